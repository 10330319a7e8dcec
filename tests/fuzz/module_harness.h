// Drives the respscope module through the host stand-in for the fuzz targets and the soak
// test: one loaded module, instances with counting receivers, random messages and random
// filter description dictionaries drawn from a ByteSource, and the checks every message
// must pass (list shapes and order, allocator balance, dictionary retains).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"
#include "fuzz_check.h"
#include "support/module_host.h"
#include "vantro/host.h"
#include "vantro/vantro.h"

namespace fuzz {

// Loads the module once per process (aborts when it cannot) and routes the console to a
// counter; returns the class.
t_class *respscope_class(const char *module_path);
// Console lines written so far, and whether the last one is the object's error line.
long console_lines();
bool last_line_is_filter_error();

// One message as a patch could send it.
struct Message {
    t_symbol *selector;
    std::vector<t_atom> atoms;
};

// Limits of what the generators draw, so that one message stays cheap.
struct Limits {
    int max_atoms = 8;             // atoms of a message
    int max_array = 48;            // doubles of an ordinary dictionary array
    int max_huge_array = 3000;     // doubles of an occasional huge array
    int max_longest_array = 70000; // coefficients or zeros of a rare very long array (> 32767)
    int64_t max_points = 32767;    // the largest numpoints drawn outside the full 64-bit range
    bool small_points = false;     // numpoints mostly below 64 (the soak)
    bool fresh_symbols = true;     // symbols of random text too (they stay interned for good)
};

// An atom of any type the host knows (and now and then an unknown type code).
t_atom random_atom(ByteSource &in, const Limits &lim);
t_symbol *random_symbol(ByteSource &in, const Limits &lim);
// A "numpoints" value: anything from the signed 32-bit range, the full 64-bit range now and then,
// as long, float (NaN and infinities included) or symbol.
t_atom random_points_atom(ByteSource &in, const Limits &lim);
Message random_message(ByteSource &in, const Limits &lim);
// A dictionary whose keys are each present or absent, of the right or a wrong value type, with
// arrays of any length; the caller registers or frees it.
t_dictionary *random_dictionary(ByteSource &in, const Limits &lim, bool *huge_arrays);

// An instance with `connections[i]` receivers on outlet i (0, 1 or 2).
class Instance {
public:
    Instance(t_class *cls, std::vector<t_atom> args, const int (&connections)[6]);
    ~Instance();
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

    t_object *object() const { return instance_.object(); }
    // Host blocks the instance owns (its coefficient, zero, pole and section arrays).
    long own_blocks() const { return instance_.own_blocks(); }
    // The number of points each view serves now: numpoints clamped to 0 ... 32767.
    int64_t served_points() const;

    // Sends the message and checks what must hold after it: the host's status, the lists
    // (which outlets, in which order, how long, all floats), no host block left behind.
    void send(const Message &m);
    // Sends "dictionary name" and checks the outcome against the dictionary registered under
    // that name (or its absence), the retain balance and the allocator balance.
    void send_dictionary(t_symbol *name);

private:
    // Every connected outlet exactly once per connection, from the rightmost to the leftmost.
    void expect_all_views(const char *what) const;
    void expect_nothing(const char *what) const;
    void check_balance(const char *what) const;

    respscope::test::ModuleInstance instance_; // counts the lists, keeps no values
    int connections_[6] = {0, 0, 0, 0, 0, 0};
};

} // namespace fuzz
