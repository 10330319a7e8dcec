// Loading the module and the collecting instance shared by the module tests, the soak test
// and the fuzz targets.
#include "support/module_host.h"

#include "respscope.h"

namespace respscope::test {

// Runs the respscope module in a host and records what its outlets send. The module is loaded
// first, then its class is looked up, then each ModuleInstance makes one object and connects
// receive to the chosen outlets, which appends an entry to received_ on each delivery. Around
// that, the instance compares counts of live host blocks, so that a test can tell whether messages
// or freeing left memory behind.
t_module *load_module(const char *path, t_console_sink sink, void *ctx, std::string *error) {
    vantro_console_set_sink(sink, ctx);
    char text[512] = {0};
    t_module *module = vantro_module_load(path, text, sizeof text);
    if (!module && error)
        *error = text;
    return module;
}

t_class *find_respscope_class() {
    return class_findbyname(common_symbols_gettable()->class_namespace, gensym("respscope"));
}

ModuleInstance::ModuleInstance(t_class *cls, std::vector<t_atom> args,
                               const std::vector<int> &receivers, bool keep_values)
    : keep_values_(keep_values) {
    if (cls)
        object_ = object_new_typed(cls, static_cast<long>(args.size()), args.data());
    if (!object_)
        return;
    taps_.reserve(receivers.size()); // receivers keep pointers into the vector
    for (int outlet : receivers) {
        t_outlet *o = outlet >= 0 && outlet < object_outlet_count(object_)
                          ? object_outlet(object_, outlet)
                          : nullptr;
        if (!o)
            continue;
        taps_.push_back(Tap{this, outlet});
        outlet_connect(o, receive, &taps_.back());
    }
    // Counted after the receivers are connected, so whatever connecting allocates belongs to the
    // baseline.
    baseline_blocks_ = sysmem_live_blocks();
}

ModuleInstance::~ModuleInstance() {
    release();
}

// Counts one block for each non-null array. The object is read as a t_respscope, so the class
// given to the constructor must be respscope.
long ModuleInstance::own_blocks() const {
    if (!object_)
        return 0;
    const t_respscope *r = reinterpret_cast<const t_respscope *>(object_);
    return (r->num != nullptr) + (r->den != nullptr) + (r->zeros != nullptr) +
           (r->poles != nullptr) + (r->sos != nullptr);
}

long ModuleInstance::extra_blocks() const {
    return sysmem_live_blocks() - baseline_blocks_ - own_blocks();
}

long ModuleInstance::release() {
    if (!object_)
        return 0;
    // Both counts come before object_free, after which the arrays can no longer be inspected. With
    // 12 blocks before and 3 of its own, 9 left gives 0 and 10 left gives 1.
    const long before = sysmem_live_blocks();
    const long own = own_blocks();
    object_free(object_);
    object_ = nullptr;
    return sysmem_live_blocks() - (before - own);
}

void ModuleInstance::receive(void *ctx, t_outlet *, t_symbol *selector, long argc,
                             const t_atom *argv) {
    Tap *tap = static_cast<Tap *>(ctx);
    ModuleInstance *self = tap->self;
    ReceivedList list{
        tap->outlet, argc, selector == common_symbols_gettable()->list, sysmem_live_bytes(), {}};
    for (long i = 0; i < argc; ++i)
        list.well_formed = list.well_formed && argv[i].type == VT_FLOAT;
    if (self->keep_values_) {
        list.values.reserve(static_cast<size_t>(argc));
        for (long i = 0; i < argc; ++i)
            list.values.push_back(argv[i].value.f);
    }
    self->received_.push_back(std::move(list));
}

} // namespace respscope::test
