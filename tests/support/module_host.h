// The built respscope module as the host runs it, for the tests, the soak test and the fuzz
// targets: loading through the host stand-in, and one instance with receivers on chosen
// outlets that collect the lists. No GoogleTest here: callers check in their own way.
#pragma once
#include <string>
#include <vector>

#include "vantro/host.h"
#include "vantro/vantro.h"

namespace respscope::test {

// Opens the module file with the host stand-in's loader; console lines go to `sink` from then
// on (set first, so that lines written while loading arrive too). Returns the module, or
// nullptr with the loader's message in *error.
t_module *load_module(const char *path, t_console_sink sink, void *ctx, std::string *error);
// The class "respscope" as the loaded module registered it; nullptr when it is not there.
t_class *find_respscope_class();

// One list an outlet delivered.
struct ReceivedList {
    int outlet;
    long count;                 // atoms in the list
    bool well_formed;           // list selector and every atom a float
    long live_bytes;            // host allocator bytes in use while the list was delivered
    std::vector<double> values; // the atoms' float values; empty unless values are kept
};

// An instance made with creation atoms, with one receiver per entry of `receivers` (an outlet
// number; repeated for several receivers on one outlet). object() is nullptr when the host
// refused to make it; receivers go only on outlets the instance has.
class ModuleInstance {
public:
    ModuleInstance(t_class *cls, std::vector<t_atom> args, const std::vector<int> &receivers,
                   bool keep_values);
    ~ModuleInstance(); // frees the instance unless release() did
    ModuleInstance(const ModuleInstance &) = delete;
    ModuleInstance &operator=(const ModuleInstance &) = delete;

    t_object *object() const { return object_; }
    // Host blocks the instance owns: its coefficient, zero, pole and section arrays.
    long own_blocks() const;
    // Host blocks held beyond what was held once the instance was made and its own arrays
    // (0 when every message has given back what it took).
    long extra_blocks() const;

    // Every list received, in delivery order, until clear_received().
    const std::vector<ReceivedList> &received() const { return received_; }
    void clear_received() { received_.clear(); }

    // Frees the instance; returns the host blocks the release left held beyond those it
    // should give back (the instance's own arrays): 0 when it freed exactly those.
    long release();

private:
    struct Tap {
        ModuleInstance *self;
        int outlet;
    };
    static void receive(void *ctx, t_outlet *, t_symbol *selector, long argc, const t_atom *argv);

    t_object *object_ = nullptr;
    bool keep_values_;
    long baseline_blocks_ = 0;
    std::vector<Tap> taps_;
    std::vector<ReceivedList> received_;
};

} // namespace respscope::test
