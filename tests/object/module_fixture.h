// Test fixture for the loaded module: one respscope instance with receivers on chosen
// outlets, the lists they captured, the console lines, and the host allocator's balance.
#pragma once
#include <string>
#include <vector>

#include "respscope.h"
#include "support/module_host.h"
#include "vantro/host.h"
#include "vantro/vantro.h"

namespace object_test {

// The "respscope" class of the module, loaded once per process (fails the test if absent).
t_class *respscope_class();

// Console lines written since the last clear_console().
const std::vector<std::string> &console();
void clear_console();

// One list an outlet delivered (values kept).
using Sent = respscope::test::ReceivedList;

// Every outlet of the object, from 0.
std::vector<int> all_outlets();

// An instance made with creation arguments (typed text, e.g. "@numpoints 64") and receivers
// on the listed outlets. After each message sent through it, the host allocator must hold
// exactly the instance's own arrays beyond what it held when the instance was made.
class Scope {
public:
    explicit Scope(const char *args = "", std::vector<int> connect = all_outlets());
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    // Sends a typed message; returns the host's status. Checks the allocator balance.
    long send(const char *text);
    // Sends "dictionary NAME" through object_send with a symbol atom.
    long send_dictionary(const char *name);

    // Every list captured, in delivery order; cleared by clear().
    const std::vector<Sent> &sent() const { return instance_.received(); }
    void clear() { instance_.clear_received(); }
    // The outlets in the order their lists arrived.
    std::vector<int> order() const;
    // The single list captured from the outlet (fails the test unless exactly one).
    std::vector<double> list(int outlet) const;

    t_object *object() const { return instance_.object(); }
    // White-box view of the instance record.
    const t_respscope *record() const { return reinterpret_cast<const t_respscope *>(object()); }
    // Host allocator blocks held beyond the instance's own arrays (0 when balanced).
    long extra_blocks() const { return instance_.extra_blocks(); }

private:
    respscope::test::ModuleInstance instance_;
};

// Builds and registers a dictionary; entries are added in the order they are given.
class DictBuilder {
public:
    DictBuilder();
    ~DictBuilder(); // frees the dictionary unless registered
    DictBuilder &sym(const char *key, const char *value);
    DictBuilder &number(const char *key, double value);
    DictBuilder &integer(const char *key, int64_t value);
    DictBuilder &numbers(const char *key, const std::vector<double> &values);
    DictBuilder &atoms(const char *key, const std::vector<t_atom> &values);
    void publish(const char *name);

private:
    t_dictionary *d_;
};

t_atom float_atom(double v);
t_atom long_atom(int64_t v);
t_atom sym_atom(const char *s);

} // namespace object_test
