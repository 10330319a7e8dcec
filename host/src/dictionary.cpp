// Dictionaries (ordered key/value entries), atom arrays as host objects, and the named
// registry with retain/release bookkeeping.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "internal.h"
#include "vantro/dictionary.h"

using vantro_internal::HostObject;

namespace {

// Stores ordered key/value entries, each holding one atom, an atom array or a child dictionary,
// and shares dictionaries by name with counted retains. The append calls go through slot, which
// frees the old payload before the new one is written; the get calls go through lookup and then
// check the entry's kind. A dictionary has one owner at a time, the caller, a parent or the
// registry, told apart by parent and registered. One that is replaced or unregistered while
// retained moves to the retired list and is freed at its last release.
void destroy_nothing(t_object *) {} // atom arrays belong to their dictionary

struct AtomArray;
void *atomarray_getatoms64(t_object *x, void *count, void *atoms);

// The getter is added while the class is being built, so the first array already has a class that
// answers getatoms64.
t_class *atomarray_class() {
    static t_class *c = [] {
        t_class *k = vantro_internal::host_class("atomarray", destroy_nothing);
        class_addmethod(k, reinterpret_cast<t_method>(atomarray_getatoms64), "getatoms64",
                        VT_PRIVATE, VT_NONE);
        return k;
    }();
    return c;
}

struct AtomArray : HostObject {
    std::vector<t_atom> atoms;
    explicit AtomArray(std::vector<t_atom> a)
        : HostObject(atomarray_class()), atoms(std::move(a)) {}
};

// "getatoms64": p1 is an int64_t * for the count, p2 a t_atom ** for the atoms (owned by the
// array). Returns null (success).
void *atomarray_getatoms64(t_object *x, void *count, void *atoms) {
    AtomArray *a = vantro_internal::record_of<AtomArray>(x);
    // The method returns a pointer, so an error code travels as a pointer-sized integer, while
    // null means success.
    if (!a || !count || !atoms)
        return reinterpret_cast<void *>(static_cast<intptr_t>(VANTRO_ERR_BAD_ARG));
    *static_cast<int64_t *>(count) = static_cast<int64_t>(a->atoms.size());
    *static_cast<t_atom **>(atoms) = a->atoms.data();
    return nullptr;
}

enum class Kind { Atom, Array, Dictionary };

// The kind says which payload counts. An Entry does not free dict by itself, so slot and the
// destructor of t_dictionary have to delete it.
struct Entry {
    t_symbol *key;
    Kind kind;
    t_atom atom;                      // Kind::Atom
    std::unique_ptr<AtomArray> array; // Kind::Array
    t_dictionary *dict = nullptr;     // Kind::Dictionary, owned
};

} // namespace

struct t_dictionary {
    std::vector<Entry> entries;
    bool registered = false;
    t_dictionary *parent = nullptr; // the dictionary that holds this one as an entry, if any
    // Each child deletes its own children in turn, so freeing a root frees the whole tree. Entries
    // of other kinds have a null dict, for which delete does nothing.
    ~t_dictionary() {
        for (Entry &e : entries)
            delete e.dict;
    }
    Entry *find(t_symbol *key) {
        for (Entry &e : entries)
            if (e.key == key)
                return &e;
        return nullptr;
    }
    // Replaces the entry of that key in place, or appends a new one.
    Entry &slot(t_symbol *key) {
        // An existing key keeps its position. The owned payloads are released but kind keeps its
        // old value, so the caller must set kind and the new payload straight away.
        if (Entry *e = find(key)) {
            delete e->dict;
            e->dict = nullptr;
            e->array.reset();
            return *e;
        }
        // Growing the vector may move the entries, so Entry pointers and references taken earlier
        // must not be used after this.
        entries.push_back(Entry{key, Kind::Atom, t_atom{}, nullptr, nullptr});
        return entries.back();
    }
};

namespace {

struct Registered {
    t_dictionary *dict;
    long retains; // outstanding retains of this dictionary
};

struct Registry {
    std::recursive_mutex lock;
    std::map<t_symbol *, Registered> by_name;
    // Dictionaries replaced or unregistered while still retained; freed at their last release.
    std::vector<Registered> retired;
    long retain_total = 0;
    long release_total = 0;
};

Registry &registry() {
    // Allocated once and not destroyed, so calls made during static destruction still find a live
    // lock.
    static Registry *r = new Registry;
    return *r;
}

// A retired dictionary keeps its registered flag, which makes dictionary_free and dictobj_register
// refuse it while holders still use it. The caller removes the name from by_name itself.
void retire(Registry &r, Registered reg) {
    if (reg.retains > 0) {
        r.retired.push_back(reg);
    } else {
        reg.dict->registered = false;
        delete reg.dict;
    }
}

long lookup(t_dictionary *d, t_symbol *key, Entry **out) {
    if (!d || !key)
        return VANTRO_ERR_BAD_ARG;
    *out = d->find(key);
    return *out ? VANTRO_OK : VANTRO_ERR_NOT_FOUND;
}

} // namespace

t_dictionary *dictobj_findregistered_retain(t_symbol *name) {
    if (!name)
        return nullptr;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.by_name.find(name);
    if (it == r.by_name.end())
        return nullptr;
    // Counted under the lock, so a later unregister sees the retain and retires the dictionary
    // instead of deleting it.
    ++it->second.retains;
    ++r.retain_total;
    return it->second.dict;
}

long dictobj_release(t_dictionary *d) {
    if (!d)
        return VANTRO_ERR_BAD_ARG;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // Every call counts, so that a release without its retain shows in the totals.
    ++r.release_total;
    for (auto &kv : r.by_name) {
        if (kv.second.dict != d)
            continue;
        if (kv.second.retains == 0)
            return VANTRO_ERR_GENERIC;
        // Reaching zero frees nothing here, because the dictionary still belongs to its name.
        --kv.second.retains;
        return VANTRO_OK;
    }
    for (auto it = r.retired.begin(); it != r.retired.end(); ++it) {
        if (it->dict != d)
            continue;
        // Only dictionaries with at least one retain get into this list. With two, the first
        // release leaves one, and the second deletes the dictionary and its record. The erase
        // invalidates the iterator, so the function returns right after it.
        if (--it->retains == 0) {
            it->dict->registered = false;
            delete it->dict;
            r.retired.erase(it);
        }
        return VANTRO_OK;
    }
    return VANTRO_ERR_GENERIC;
}

long dictobj_register(t_dictionary *d, t_symbol *name) {
    if (!d || !name || d->registered || d->parent)
        return VANTRO_ERR_BAD_ARG;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.by_name.find(name);
    if (it != r.by_name.end()) {
        // Holders of the old dictionary keep it until they release it, while later lookups get the
        // new one, which starts with zero retains.
        retire(r, it->second);
        r.by_name.erase(it);
    }
    d->registered = true;
    r.by_name[name] = Registered{d, 0};
    return VANTRO_OK;
}

long dictobj_unregister(t_symbol *name) {
    if (!name)
        return VANTRO_ERR_BAD_ARG;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.by_name.find(name);
    if (it == r.by_name.end())
        return VANTRO_ERR_NOT_FOUND;
    // retire takes its argument by value, so the retain count survives the erase that follows.
    retire(r, it->second);
    r.by_name.erase(it);
    return VANTRO_OK;
}

long dictobj_retain_total(void) {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    return registry().retain_total;
}

long dictobj_release_total(void) {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    return registry().release_total;
}

long dictobj_outstanding(void) {
    std::lock_guard<std::recursive_mutex> guard(registry().lock);
    // This can go below zero, as unmatched releases are counted too: two retains and three
    // releases of non-null pointers give -1.
    return registry().retain_total - registry().release_total;
}

t_dictionary *dictionary_new(void) {
    return new t_dictionary;
}

void dictionary_free(t_dictionary *d) {
    if (!d || d->registered || d->parent)
        return; // the registry or the parent owns it
    delete d;
}

namespace {

long append_atom(t_dictionary *d, t_symbol *key, const t_atom &a) {
    if (!d || !key)
        return VANTRO_ERR_BAD_ARG;
    Entry &e = d->slot(key);
    e.kind = Kind::Atom;
    e.atom = a;
    return VANTRO_OK;
}

} // namespace

long dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value) {
    // Refused here because atom_setsym would turn null into the empty-text symbol and the error
    // would go unnoticed.
    if (!value)
        return VANTRO_ERR_BAD_ARG;
    t_atom a;
    atom_setsym(&a, value);
    return append_atom(d, key, a);
}

long dictionary_appendlong(t_dictionary *d, t_symbol *key, int64_t value) {
    t_atom a;
    atom_setlong(&a, value);
    return append_atom(d, key, a);
}

long dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value) {
    t_atom a;
    atom_setfloat(&a, value);
    return append_atom(d, key, a);
}

long dictionary_appendatoms(t_dictionary *d, t_symbol *key, long argc, const t_atom *argv) {
    if (!d || !key || argc < 0 || (argc > 0 && !argv))
        return VANTRO_ERR_BAD_ARG;
    // The copy must come before slot, which frees the key's old array. argv may point into that
    // array when it was obtained from dictionary_getatoms for the same key.
    std::vector<t_atom> copy(argv, argv + argc);
    Entry &e = d->slot(key);
    e.kind = Kind::Array;
    e.array = std::make_unique<AtomArray>(std::move(copy));
    return VANTRO_OK;
}

long dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_dictionary *child) {
    if (!d || !key || !child || child->registered || child->parent)
        return VANTRO_ERR_BAD_ARG;
    // One owner each and no cycle: child must not be d or hold d.
    for (const t_dictionary *p = d; p; p = p->parent)
        if (p == child)
            return VANTRO_ERR_BAD_ARG;
    // From here d owns the child, and dictionary_free on the child does nothing. The walk above
    // refuses loops: if outer holds inner, adding outer to inner visits inner, then its parent
    // outer, and stops there with an error.
    child->parent = d;
    Entry &e = d->slot(key);
    e.kind = Kind::Dictionary;
    e.dict = child;
    return VANTRO_OK;
}

long dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value) {
    Entry *e = nullptr;
    if (!value)
        return VANTRO_ERR_BAD_ARG;
    // Any nonzero status is passed on as it is, and *value stays unchanged.
    if (long status = lookup(d, key, &e))
        return status;
    if (e->kind != Kind::Atom || e->atom.type != VT_SYM)
        return VANTRO_ERR_WRONG_TYPE;
    *value = e->atom.value.s;
    return VANTRO_OK;
}

long dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value) {
    Entry *e = nullptr;
    if (!value)
        return VANTRO_ERR_BAD_ARG;
    if (long status = lookup(d, key, &e))
        return status;
    // An integer entry is accepted and converted, so 3 reads as 3.0; a symbol is refused even if
    // its text looks like a number.
    if (e->kind != Kind::Atom || (e->atom.type != VT_FLOAT && e->atom.type != VT_LONG))
        return VANTRO_ERR_WRONG_TYPE;
    *value = atom_getfloat(&e->atom);
    return VANTRO_OK;
}

long dictionary_getatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv) {
    Entry *e = nullptr;
    if (!argc || !argv)
        return VANTRO_ERR_BAD_ARG;
    if (long status = lookup(d, key, &e))
        return status;
    // The atoms are lent, not copied. They last until this key is replaced or the dictionary is
    // freed.
    if (e->kind == Kind::Array) {
        *argc = static_cast<long>(e->array->atoms.size());
        *argv = e->array->atoms.data();
        return VANTRO_OK;
    }
    // A single atom is presented as a list of one. Its address lies inside the entry vector, so
    // appending another key may already invalidate it.
    if (e->kind == Kind::Atom) {
        *argc = 1;
        *argv = &e->atom;
        return VANTRO_OK;
    }
    return VANTRO_ERR_WRONG_TYPE;
}

long dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value) {
    Entry *e = nullptr;
    if (!value)
        return VANTRO_ERR_BAD_ARG;
    if (long status = lookup(d, key, &e))
        return status;
    // Unlike dictionary_getatoms, this does not present a single atom as an array; only an entry
    // stored by dictionary_appendatoms qualifies.
    if (e->kind != Kind::Array)
        return VANTRO_ERR_WRONG_TYPE;
    *value = &e->array->ob;
    return VANTRO_OK;
}

long dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_dictionary **value) {
    Entry *e = nullptr;
    if (!value)
        return VANTRO_ERR_BAD_ARG;
    if (long status = lookup(d, key, &e))
        return status;
    // The child is lent and still belongs to d, so the caller must not keep it past a change of
    // this key.
    if (e->kind != Kind::Dictionary)
        return VANTRO_ERR_WRONG_TYPE;
    *value = e->dict;
    return VANTRO_OK;
}

long dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def) {
    if (!value)
        return VANTRO_ERR_BAD_ARG;
    // A missing key and a wrong type both give the default and still return VANTRO_OK. Only a null
    // d or key reports an error, and *value holds the default then as well.
    if (dictionary_getsym(d, key, value) != VANTRO_OK)
        *value = def;
    return d && key ? VANTRO_OK : VANTRO_ERR_BAD_ARG;
}

long dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def) {
    if (!value)
        return VANTRO_ERR_BAD_ARG;
    // An integer entry counts as found here, so the default replaces only missing or non-numeric
    // entries.
    if (dictionary_getfloat(d, key, value) != VANTRO_OK)
        *value = def;
    return d && key ? VANTRO_OK : VANTRO_ERR_BAD_ARG;
}

long dictionary_entry_count(t_dictionary *d) {
    return d ? static_cast<long>(d->entries.size()) : 0;
}

t_symbol *dictionary_entry_key(t_dictionary *d, long index) {
    // Positions follow the order of first insertion. Replacing a value keeps its place, so doing
    // that while walking the indexes neither skips nor repeats a key.
    if (!d || index < 0 || index >= static_cast<long>(d->entries.size()))
        return nullptr;
    return d->entries[static_cast<size_t>(index)].key;
}
