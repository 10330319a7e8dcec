// Classes: creation, typed methods, attributes at record offsets and their own attributes,
// the namespace registry and the common-symbol table.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>

#include "internal.h"
#include "vantro/dictionary.h"
#include "vantro/host.h"
#include "vantro/object.h"

using vantro_internal::AttrEntry;
using vantro_internal::AttrRecord;
using vantro_internal::HostObject;
using vantro_internal::MethodRecord;
using vantro_internal::ObjectPrivate;

namespace {

// Longest argument-type list read from a class_addmethod call; guards a missing terminator.
constexpr int kMaxMethodTypes = 16;

// Keeps classes in one process-wide registry and lets callers attach methods, attributes and
// attributes of those. A class is made by class_new, filled by class_addmethod and class_addattr,
// and found by name only after class_register. The registry owns the classes, while its name map
// holds plain pointers to them. Method and attribute records are host objects too, so a caller can
// take the method table from class_extra_lookup, fetch a record with hashtab_lookup and pass it to
// object_addattr_parse; class_method_getattr reads the result back. The lock covers the registry's
// own fields, not the contents of a class.
struct ClassRegistry {
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<t_class>> classes; // every class ever made and not unloaded
    std::map<std::pair<t_symbol *, t_symbol *>, t_class *> by_name; // (namespace, name)
    t_module *loading = nullptr;
};

ClassRegistry &registry() {
    static ClassRegistry *r = new ClassRegistry; // outlives static destructors of modules
    return *r;
}

void destroy_nothing(t_object *) {} // records belong to their class

// Built on first use and then kept, so method records share one class pointer.
t_class *method_class() {
    static t_class *c = vantro_internal::host_class("method", destroy_nothing);
    return c;
}

// class_addattr compares against this pointer to tell attribute records from other objects, so
// there must be just one such class.
t_class *attribute_class() {
    static t_class *c = vantro_internal::host_class("attribute", destroy_nothing);
    return c;
}

} // namespace

namespace vantro_internal {

// Names are interned, so comparing pointers compares texts. The result points into attrs and may
// stop being valid once set_attr appends another entry.
AttrEntry *ObjectPrivate::find_attr(t_symbol *name) {
    for (AttrEntry &e : attrs)
        if (e.name == name)
            return &e;
    return nullptr;
}

void ObjectPrivate::set_attr(t_symbol *name, t_symbol *type, long flags,
                             std::vector<t_atom> atoms) {
    // An attribute that is set again keeps its position but loses its old type, flags and atoms.
    if (AttrEntry *e = find_attr(name)) {
        e->type = type;
        e->flags = flags;
        e->atoms = std::move(atoms);
        return;
    }
    attrs.push_back(AttrEntry{name, type, flags, std::move(atoms)});
}

ObjectPrivate *private_of(t_object *x) {
    return static_cast<ObjectPrivate *>(x->host_private);
}

// Links header and bookkeeping both ways: host_private leads from the header to priv, and
// priv.self leads back to the whole record. These pointers refer to this very object, so a record
// must stay at its address. The class holds its records through unique_ptr, so growing or trimming
// those vectors moves no record.
HostObject::HostObject(t_class *c) {
    ob.cls = c;
    ob.host_private = &priv;
    priv.self = this;
}

MethodRecord::MethodRecord(t_symbol *n, t_method f, std::vector<long> t)
    : HostObject(method_class()), name(n), fn(f), types(std::move(t)) {}

AttrRecord::AttrRecord(t_symbol *n, t_symbol *ty, long fl, t_method g, t_method s, long off)
    : HostObject(attribute_class()), name(n), type(ty), flags(fl), get(g), set(s), offset(off) {}

t_module *loading_module() {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    return registry().loading;
}

// class_new stamps each class with the module set here, and destroy_classes_of selects by that
// stamp. The module therefore has to be set before its classes are made.
void set_loading_module(t_module *m) {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    registry().loading = m;
}

void destroy_classes_of(t_module *m) {
    ClassRegistry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // Names go first, because this loop reads the module through the class pointer, which would
    // dangle once the classes are erased below. The whole map is scanned since one class may be
    // registered in several namespaces.
    for (auto it = r.by_name.begin(); it != r.by_name.end();) {
        if (it->second->module == m)
            it = r.by_name.erase(it);
        else
            ++it;
    }
    r.classes.erase(
        std::remove_if(r.classes.begin(), r.classes.end(),
                       [m](const std::unique_ptr<t_class> &c) { return c->module == m; }),
        r.classes.end());
}

// Makes a class for the host's own objects. The registry owns it, but it gets no entry in by_name
// and is not stamped with the loading module as class_new would do.
t_class *host_class(const char *name, void (*destroy)(t_object *)) {
    auto c = std::make_unique<t_class>();
    c->name = gensym(name);
    c->size = sizeof(t_object);
    c->host_destroy = destroy;
    t_class *raw = c.get();
    ClassRegistry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.classes.push_back(std::move(c));
    return raw;
}

} // namespace vantro_internal

MethodRecord *t_class::find_method(t_symbol *s) const {
    // The table maps a name to the record's header, and record_of gets from there to the record
    // itself.
    auto it = methods.entries.find(s);
    return it == methods.entries.end() ? nullptr
                                       : vantro_internal::record_of<MethodRecord>(it->second);
}

AttrRecord *t_class::find_attr(t_symbol *s) const {
    for (const auto &a : attrs)
        if (a->name == s)
            return a.get();
    return nullptr;
}

t_class *class_new(const char *name, t_method creator, t_method releaser, long size, t_method menu,
                   short type, ...) {
    (void)menu; // this host has no menu
    if (!name)
        return nullptr;
    auto c = std::make_unique<t_class>();
    c->name = gensym(name);
    c->creator = creator;
    c->releaser = releaser;
    // An instance begins with a t_object, so a smaller size, including zero or a negative one, is
    // raised to the size of that header.
    c->size = std::max<long>(size, static_cast<long>(sizeof(t_object)));
    // Creators take no arguments or the whole message; the first code says which, so the
    // rest of the list need not be read.
    if (type != VT_NONE)
        c->creator_types.push_back(type);
    c->module = vantro_internal::loading_module();
    t_class *raw = c.get();
    ClassRegistry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // From here the registry owns the class. The returned pointer is borrowed and lasts until
    // destroy_classes_of runs for the same module.
    r.classes.push_back(std::move(c));
    return raw;
}

long class_addmethod(t_class *c, t_method m, const char *name, ...) {
    if (!c || !m || !name)
        return VANTRO_ERR_BAD_ARG;
    std::vector<long> types;
    va_list ap;
    va_start(ap, name);
    for (int i = 0; i < kMaxMethodTypes; ++i) {
        // Codes are read as int because shorter integers are promoted in a variable argument list.
        // The list VT_SYM, VT_NONE stores one code; the terminator itself is not kept.
        const int t = va_arg(ap, int);
        if (t == VT_NONE)
            break;
        types.push_back(t);
    }
    va_end(ap);
    t_symbol *s = gensym(name);
    auto rec = std::make_unique<MethodRecord>(s, m, std::move(types));
    // A later registration of the same name replaces the earlier one.
    c->method_records.erase(
        std::remove_if(c->method_records.begin(), c->method_records.end(),
                       [s](const std::unique_ptr<MethodRecord> &r) { return r->name == s; }),
        c->method_records.end());
    // The table entry must be pointed at the new header, since the record it named before has just
    // been erased. The address survives the move below, which moves only the unique_ptr.
    // Attributes given to a replaced method went away with its record and have to be added again.
    c->methods.entries[s] = &rec->ob;
    c->method_records.push_back(std::move(rec));
    return 0;
}

void *class_extra_lookup(t_class *c, t_symbol *key) {
    if (!c || !key)
        return nullptr;
    // The table is returned by address, not copied, so methods added later show up in it too.
    if (key == gensym("methods"))
        return &c->methods;
    return nullptr;
}

long hashtab_lookup(t_hashtab *table, t_symbol *key, t_object **value) {
    if (!table || !key || !value)
        return VANTRO_ERR_BAD_ARG;
    auto it = table->entries.find(key);
    if (it == table->entries.end())
        return VANTRO_ERR_NOT_FOUND;
    *value = it->second;
    return 0;
}

long object_addattr_parse(t_object *x, const char *attrname, t_symbol *type, long flags,
                          const char *text) {
    if (!x || !x->host_private || !attrname || !text)
        return VANTRO_ERR_BAD_ARG;
    // Works alike for instances, methods and attributes, because each of them keeps its own
    // attribute list behind host_private.
    vantro_internal::private_of(x)->set_attr(gensym(attrname), type, flags,
                                             vantro_internal::parse_typed(text, type));
    return 0;
}

t_object *attr_offset_new(const char *name, t_symbol *type, long flags, t_method get, t_method set,
                          long offset) {
    if (!name || !type || offset < 0)
        return nullptr;
    // The record is handed out as a bare header and belongs to the caller until class_addattr
    // takes it over.
    return &(new AttrRecord(gensym(name), type, flags, get, set, offset))->ob;
}

long class_addattr(t_class *c, t_object *attr) {
    if (!c || !attr || attr->cls != attribute_class())
        return VANTRO_ERR_BAD_ARG;
    // Ownership passes here, after the checks, so a rejected object stays with the caller. The
    // record must not belong to a class already, since two owners would both free it. An earlier
    // attribute of the same name is destroyed below, along with its own attributes.
    std::unique_ptr<AttrRecord> rec(vantro_internal::record_of<AttrRecord>(attr));
    t_symbol *s = rec->name;
    c->attrs.erase(
        std::remove_if(c->attrs.begin(), c->attrs.end(),
                       [s](const std::unique_ptr<AttrRecord> &a) { return a->name == s; }),
        c->attrs.end());
    c->attrs.push_back(std::move(rec));
    return 0;
}

long class_attr_addattr_format(t_class *c, const char *attrname, const char *attrname2,
                               t_symbol *type, long flags, const char *fmt, ...) {
    if (!c || !attrname || !attrname2 || !fmt)
        return VANTRO_ERR_BAD_ARG;
    AttrRecord *rec = c->find_attr(gensym(attrname));
    if (!rec)
        return VANTRO_ERR_NOT_FOUND;
    std::vector<t_atom> atoms;
    va_list ap;
    va_start(ap, fmt);
    long status = 0;
    for (const char *f = fmt; *f && status == 0; ++f) {
        t_atom a;
        // Each letter must match the type really passed. For "sl" the caller gives a t_symbol *
        // and then a long; a plain int literal needs an L suffix.
        switch (*f) {
        case 's':
            atom_setsym(&a, va_arg(ap, t_symbol *));
            break;
        case 'l':
            atom_setlong(&a, va_arg(ap, long));
            break;
        case 'f':
            atom_setfloat(&a, va_arg(ap, double));
            break;
        default:
            status = VANTRO_ERR_BAD_ARG;
            // This continue belongs to the loop, which then ends on status, so the unset atom is
            // not pushed.
            continue; // an unknown letter: nothing is stored
        }
        atoms.push_back(a);
    }
    va_end(ap);
    if (status != 0)
        return status;
    // Reached only when the whole format was understood, so an unknown letter leaves an existing
    // attribute as it was. The values are stored as read; type does not convert them here, unlike
    // in class_attr_addattr_parse.
    rec->priv.set_attr(gensym(attrname2), type, flags, std::move(atoms));
    return 0;
}

long class_attr_addattr_parse(t_class *c, const char *attrname, const char *attrname2,
                              t_symbol *type, long flags, const char *text) {
    if (!c || !attrname || !attrname2 || !text)
        return VANTRO_ERR_BAD_ARG;
    AttrRecord *rec = c->find_attr(gensym(attrname));
    if (!rec)
        return VANTRO_ERR_NOT_FOUND;
    rec->priv.set_attr(gensym(attrname2), type, flags, vantro_internal::parse_typed(text, type));
    return 0;
}

long class_register(t_symbol *name_space, t_class *c) {
    if (!name_space || !c)
        return VANTRO_ERR_BAD_ARG;
    ClassRegistry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto key = std::make_pair(name_space, c->name);
    auto it = r.by_name.find(key);
    // Registering the same class again under the same key passes and rewrites the same entry; only
    // a different class is refused.
    if (it != r.by_name.end() && it->second != c) {
        // The message goes out with the registry lock held. A console sink that calls back into
        // the registry on this thread gets through because the lock is recursive.
        vantro_internal::console_printf("vantro: a class named '%s' is already registered",
                                        c->name->name);
        return VANTRO_ERR_GENERIC;
    }
    r.by_name[key] = c;
    c->name_space = name_space;
    return 0;
}

t_class *class_findbyname(t_symbol *name_space, t_symbol *name) {
    if (!name_space || !name)
        return nullptr;
    ClassRegistry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.by_name.find(std::make_pair(name_space, name));
    return it == r.by_name.end() ? nullptr : it->second;
}

t_symbol *class_name(const t_class *c) {
    return c ? c->name : gensym("");
}

// parse_typed compares attribute types with these pointers, so a type must be the interned symbol,
// not a private t_symbol with the same text.
t_common_symbols *common_symbols_gettable(void) {
    static t_common_symbols table = {gensym("box"),     gensym("list"),   gensym("long"),
                                     gensym("float64"), gensym("symbol"), gensym("")};
    return &table;
}

const t_atom *class_method_getattr(t_class *c, t_symbol *method, t_symbol *attr, long *argc) {
    // Cleared before anything can fail, so that each failure reads as zero atoms.
    if (argc)
        *argc = 0;
    if (!c || !method || !attr)
        return nullptr;
    MethodRecord *m = c->find_method(method);
    if (!m)
        return nullptr;
    AttrEntry *e = m->priv.find_attr(attr);
    if (!e)
        return nullptr;
    if (argc)
        *argc = static_cast<long>(e->atoms.size());
    // The atoms still belong to the entry. Setting the same attribute again or replacing the
    // method ends the pointer's life. An attribute without atoms may also give null, so null alone
    // does not prove that it is absent.
    return e->atoms.data();
}

const t_atom *class_attr_getattr(t_class *c, t_symbol *attr, t_symbol *attrattr, long *argc) {
    if (argc)
        *argc = 0;
    // Takes the same path as class_method_getattr, but starts from an attribute record; the
    // returned atoms are borrowed in the same way.
    if (!c || !attr || !attrattr)
        return nullptr;
    AttrRecord *a = c->find_attr(attr);
    if (!a)
        return nullptr;
    AttrEntry *e = a->priv.find_attr(attrattr);
    if (!e)
        return nullptr;
    if (argc)
        *argc = static_cast<long>(e->atoms.size());
    return e->atoms.data();
}
