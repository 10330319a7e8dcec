// Module loading: open the file, call its ext_main once, unload with the classes it made.
#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "internal.h"
#include "vantro/host.h"

struct t_module {
    void *handle;
    std::string path;
    long refs;
};

namespace {

using ExtMain = void (*)(void);

std::mutex g_module_lock;
// Loaded modules by library handle: a module opened twice runs its ext_main only once.
std::map<void *, t_module *> &modules() {
    static std::map<void *, t_module *> *m = new std::map<void *, t_module *>;
    return *m;
}

void set_error(char *error, long size, const std::string &text) {
    if (error && size > 0)
        std::snprintf(error, static_cast<size_t>(size), "%s", text.c_str());
}

} // namespace

t_module *vantro_module_load(const char *path, char *error, long error_size) {
    set_error(error, error_size, "");
    if (!path || !*path) {
        set_error(error, error_size, "no module path given");
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_module_lock);
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        set_error(error, error_size, std::string("cannot load module: ") + (why ? why : path));
        return nullptr;
    }
    auto it = modules().find(handle);
    if (it != modules().end()) {
        ++it->second->refs;
        return it->second;
    }
    void *entry = dlsym(handle, "ext_main");
    if (!entry) {
        dlclose(handle);
        set_error(error, error_size, std::string("module has no ext_main: ") + path);
        return nullptr;
    }
    t_module *m = new t_module{handle, path, 1};
    modules()[handle] = m;
    // Classes made while ext_main runs belong to this module and go when it is unloaded.
    vantro_internal::set_loading_module(m);
    reinterpret_cast<ExtMain>(entry)();
    vantro_internal::set_loading_module(nullptr);
    return m;
}

void vantro_module_unload(t_module *m) {
    if (!m)
        return;
    std::lock_guard<std::mutex> guard(g_module_lock);
    dlclose(m->handle); // balances this load's dlopen
    if (--m->refs > 0)
        return;
    modules().erase(m->handle);
    vantro_internal::destroy_classes_of(m);
    delete m;
}
