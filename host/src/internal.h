// Host-internal records shared by the stand-in's sources: classes, instance bookkeeping,
// outlets, method and attribute records. Everything here uses the standard allocator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vantro/host.h"
#include "vantro/object.h"

namespace vantro_internal {

// Attributes attached to a host object (an instance, a method or an attribute record):
// named atom lists in the order they were added.
struct AttrEntry {
    t_symbol *name;
    t_symbol *type;
    long flags;
    std::vector<t_atom> atoms;
};

struct HostObject;

struct ObjectPrivate {
    HostObject *self = nullptr;      // the record that embeds this, for host objects
    std::vector<t_outlet *> outlets; // index 0 is the leftmost outlet
    std::vector<AttrEntry> attrs;
    AttrEntry *find_attr(t_symbol *name);
    void set_attr(t_symbol *name, t_symbol *type, long flags, std::vector<t_atom> atoms);
};

ObjectPrivate *private_of(t_object *x);

// Host objects that are not module instances (method and attribute records, atom arrays)
// start with the header and embed their bookkeeping.
struct HostObject {
    t_object ob;
    ObjectPrivate priv;
    explicit HostObject(t_class *c);
    HostObject(const HostObject &) = delete;
    HostObject &operator=(const HostObject &) = delete;
};

// The record of type T behind a host object's header (null for module instances).
template <class T>
T *record_of(t_object *x) {
    return x && x->host_private ? static_cast<T *>(private_of(x)->self) : nullptr;
}

struct MethodRecord : HostObject {
    t_symbol *name;
    t_method fn;
    std::vector<long> types;
    MethodRecord(t_symbol *n, t_method f, std::vector<long> t);
};

struct AttrRecord : HostObject {
    t_symbol *name;
    t_symbol *type;
    long flags;
    t_method get;
    t_method set;
    long offset;
    AttrRecord(t_symbol *n, t_symbol *ty, long fl, t_method g, t_method s, long off);
};

} // namespace vantro_internal

struct t_hashtab {
    std::unordered_map<t_symbol *, t_object *> entries;
};

// One connection of an outlet; a singly linked list.
struct t_connection {
    t_list_receiver receiver;
    void *ctx;
    t_connection *next;
};

// The layout modules rely on: the third pointer-sized field is the connection list,
// non-null exactly when the outlet has a connection.
struct t_outlet {
    t_object *owner;
    t_symbol *type;
    t_connection *connections;
};
static_assert(offsetof(t_outlet, connections) == 2 * sizeof(void *),
              "the connection field must be the third pointer-sized field");

struct t_class {
    t_symbol *name = nullptr;
    t_method creator = nullptr;
    std::vector<long> creator_types;
    t_method releaser = nullptr;
    long size = 0;
    t_hashtab methods; // values are MethodRecord objects
    std::vector<std::unique_ptr<vantro_internal::MethodRecord>> method_records;
    std::vector<std::unique_ptr<vantro_internal::AttrRecord>> attrs;
    t_module *module = nullptr;     // the module whose ext_main made the class, if any
    t_symbol *name_space = nullptr; // set by class_register
    // Host classes (atom arrays, records) free their instances themselves.
    void (*host_destroy)(t_object *) = nullptr;

    vantro_internal::MethodRecord *find_method(t_symbol *s) const;
    vantro_internal::AttrRecord *find_attr(t_symbol *s) const;
};

namespace vantro_internal {

// Writes one formatted console line.
void console_printf(const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Class bookkeeping used by module loading.
t_module *loading_module();
void set_loading_module(t_module *m);
void destroy_classes_of(t_module *m);

// A host class that is never registered (records, atom arrays).
t_class *host_class(const char *name, void (*destroy)(t_object *));

// Parses `text` into atoms typed by `type` (long, float64, symbol; other types keep the parse).
std::vector<t_atom> parse_typed(const char *text, t_symbol *type);

// Frees the outlets and bookkeeping of an instance made by object_alloc.
void release_instance_private(t_object *x);

} // namespace vantro_internal
