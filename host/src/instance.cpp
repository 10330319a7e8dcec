// Instances: allocation and release, attribute access, outlets, message dispatch and the
// host calls into a class's hooks.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "vantro/dictionary.h"
#include "vantro/host.h"
#include "vantro/object.h"

using vantro_internal::AttrRecord;
using vantro_internal::console_printf;
using vantro_internal::MethodRecord;
using vantro_internal::ObjectPrivate;

namespace {

// Function types the host calls methods through; the type codes say which one applies.
using MethodNone = void (*)(t_object *);
using MethodSym = void (*)(t_object *, t_symbol *);
using MethodLong = void (*)(t_object *, int64_t);
using MethodFloat = void (*)(t_object *, double);
using MethodWhole = void (*)(t_object *, t_symbol *, long, t_atom *);
using MethodImp = void *(*)(t_object *, void *, void *);
using AssistHook = void (*)(t_object *, void *, long, long, char *);
using CreatorNone = void *(*)();
using CreatorWhole = void *(*)(t_symbol *, long, t_atom *);
// Custom attribute accessors. The getter receives a buffer of *argc atoms in *argv and
// sets *argc to the number it wrote.
using AttrSetter = long (*)(t_object *, t_object *, long, t_atom *);
using AttrGetter = long (*)(t_object *, t_object *, long *, t_atom **);

// Hosts hand assist hooks a buffer of this size.
constexpr size_t kAssistBuffer = 512;

const char *class_text(t_object *x) {
    return class_name(x->cls)->name;
}

// Never hand a module a null atom pointer, even for an empty message.
t_atom *nonnull_atoms(t_atom *argv) {
    // One zeroed atom is shared by all calls that have no arguments. It stands in for a missing
    // array only, so the callee must still go by argc and read nothing when that is 0.
    static t_atom empty[1];
    return argv ? argv : empty;
}

// Size of the field a default accessor reads or writes for an attribute type; 0 if unknown.
size_t field_size(t_symbol *type) {
    const t_common_symbols *cs = common_symbols_gettable();
    if (type == cs->long_type)
        return sizeof(int64_t);
    if (type == cs->float_type)
        return sizeof(double);
    if (type == cs->symbol_type)
        return sizeof(t_symbol *);
    // Interned symbols have one address per text, so comparing pointers is enough. These three
    // types are looked up by text through gensym on each call.
    if (type == gensym("float32"))
        return sizeof(float);
    if (type == gensym("char"))
        return sizeof(char);
    if (type == gensym("atom"))
        return sizeof(t_atom);
    return 0;
}

// Returns null for an unknown type or a field that would not lie wholly inside the instance. With
// a class size of 48, an 8-byte field at offset 40 is accepted (40 + 8 = 48) and one at 41 is
// refused. The negative test must come before the cast to size_t, which would turn a negative
// offset into a huge one.
char *field_of(t_object *x, const AttrRecord *a) {
    const size_t size = field_size(a->type);
    if (size == 0 || a->offset < 0 ||
        static_cast<size_t>(a->offset) + size > static_cast<size_t>(x->cls->size))
        return nullptr;
    return reinterpret_cast<char *>(x) + a->offset;
}

// A custom setter replaces the default path entirely and its status is passed on. The default path
// converts the first atom to the field's type, ignores further atoms, and returns 0 or
// VANTRO_ERR_GENERIC.
long attr_set(t_object *x, AttrRecord *a, long argc, t_atom *argv) {
    if (a->set)
        return reinterpret_cast<AttrSetter>(a->set)(x, &a->ob, argc, nonnull_atoms(argv));
    // Reached only without a custom setter; a custom one is called even with no atoms and decides
    // for itself what that means.
    if (argc < 1 || !argv)
        return 0; // no value: nothing to set
    char *field = field_of(x, a);
    if (!field) {
        console_printf("%s: attribute '%s' cannot be set", class_text(x), a->name->name);
        return VANTRO_ERR_GENERIC;
    }
    const t_common_symbols *cs = common_symbols_gettable();
    if (a->type == cs->long_type) {
        // Copying from a local of exactly the field's type keeps the write to the size field_of
        // checked, and makes no demand on the alignment of the offset.
        const int64_t v = atom_getlong(argv);
        std::memcpy(field, &v, sizeof v);
    } else if (a->type == cs->float_type) {
        const double v = atom_getfloat(argv);
        std::memcpy(field, &v, sizeof v);
    } else if (a->type == cs->symbol_type) {
        t_symbol *v = atom_getsym(argv);
        std::memcpy(field, &v, sizeof v);
    } else if (a->type == gensym("float32")) {
        const float v = static_cast<float>(atom_getfloat(argv));
        std::memcpy(field, &v, sizeof v);
    } else if (a->type == gensym("char")) {
        // Only the low byte survives: 300 is stored as 44.
        const char v = static_cast<char>(atom_getlong(argv));
        std::memcpy(field, &v, sizeof v);
    } else {
        // Only "atom" gets here, because field_of has already turned away unknown types. A type
        // added to field_size needs its own branch here and in attr_get, or a whole t_atom would
        // be copied over a field of another size.
        std::memcpy(field, argv, sizeof(t_atom));
    }
    return 0;
}

// Returns the number of atoms written to argv, or -1 on failure; a default accessor yields at most
// one atom.
long attr_get(t_object *x, AttrRecord *a, long max, t_atom *argv) {
    if (a->get) {
        // n carries the capacity in and the count out. The getter has to fill the buffer it is
        // given, since a changed out pointer is not looked at afterwards.
        long n = max;
        t_atom *out = argv;
        const long status = reinterpret_cast<AttrGetter>(a->get)(x, &a->ob, &n, &out);
        if (status != 0)
            return -1;
        // The count is held to the capacity: with max 4, a getter that reports 6 yields 4, so
        // callers never read past their buffer.
        return n < 0 ? -1 : (n > max ? max : n);
    }
    char *field = field_of(x, a);
    if (!field)
        return -1;
    // Tested after the field, so a capacity of 0 still tells a readable attribute (0) from an
    // unreadable one (-1).
    if (max < 1)
        return 0;
    const t_common_symbols *cs = common_symbols_gettable();
    if (a->type == cs->long_type) {
        int64_t v;
        std::memcpy(&v, field, sizeof v);
        atom_setlong(argv, v);
    } else if (a->type == cs->float_type) {
        double v;
        std::memcpy(&v, field, sizeof v);
        atom_setfloat(argv, v);
    } else if (a->type == cs->symbol_type) {
        t_symbol *v;
        std::memcpy(&v, field, sizeof v);
        atom_setsym(argv, v);
    } else if (a->type == gensym("float32")) {
        float v;
        std::memcpy(&v, field, sizeof v);
        atom_setfloat(argv, v);
    } else if (a->type == gensym("char")) {
        // Going through signed char makes the byte 0xFF read as -1 whether or not plain char is
        // signed on the platform.
        atom_setlong(argv, static_cast<signed char>(*field));
    } else {
        std::memcpy(argv, field, sizeof(t_atom));
    }
    return 1;
}

bool is_number(const t_atom *a) {
    return a->type == VT_LONG || a->type == VT_FLOAT;
}

// The recorded types choose the function type for the cast, which has to match the method's real
// signature. Handles no arguments, the whole message, or a single typed argument; atoms after the
// first are ignored for the latter. Returns 0 once the method was called, whatever it did.
long call_method(t_object *x, MethodRecord *m, t_symbol *sel, long argc, t_atom *argv) {
    const std::vector<long> &t = m->types;
    if (t.empty()) {
        reinterpret_cast<MethodNone>(m->fn)(x); // extra arguments are ignored
        return 0;
    }
    if (t.size() == 1) {
        switch (t[0]) {
        case VT_WHOLE:
            reinterpret_cast<MethodWhole>(m->fn)(x, sel, argc, nonnull_atoms(argv));
            return 0;
        case VT_SYM:
            // Leaving the switch leads to the shared "bad arguments" report below it. A missing
            // argument is no error: the method gets a default instead.
            if (argc >= 1 && argv[0].type != VT_SYM)
                break;
            reinterpret_cast<MethodSym>(m->fn)(x, argc >= 1 ? atom_getsym(argv) : gensym(""));
            return 0;
        case VT_LONG:
            // Either number type will do, so a float atom can reach a long method, converted by
            // atom_getlong.
            if (argc >= 1 && !is_number(argv))
                break;
            reinterpret_cast<MethodLong>(m->fn)(x, argc >= 1 ? atom_getlong(argv) : 0);
            return 0;
        case VT_FLOAT:
            if (argc >= 1 && !is_number(argv))
                break;
            reinterpret_cast<MethodFloat>(m->fn)(x, argc >= 1 ? atom_getfloat(argv) : 0.0);
            return 0;
        default:
            console_printf("%s: message '%s' has argument types this host cannot call",
                           class_text(x), sel->name);
            return VANTRO_ERR_GENERIC;
        }
        console_printf("%s: bad arguments for message '%s'", class_text(x), sel->name);
        return VANTRO_ERR_BAD_ARG;
    }
    console_printf("%s: message '%s' has argument types this host cannot call", class_text(x),
                   sel->name);
    return VANTRO_ERR_GENERIC;
}

// Empties the list but leaves the outlet itself usable. The head is cleared first, so the field
// modules read shows no connection before any node is deleted.
void free_connections(t_outlet *o) {
    t_connection *c = o->connections;
    o->connections = nullptr;
    while (c) {
        t_connection *next = c->next;
        delete c;
        c = next;
    }
}

} // namespace

namespace vantro_internal {

// Only for instances from object_alloc, whose ObjectPrivate is a separate allocation; host objects
// embed theirs. Clearing the pointer at the end makes a repeated call do nothing.
void release_instance_private(t_object *x) {
    ObjectPrivate *p = private_of(x);
    if (!p)
        return;
    for (t_outlet *o : p->outlets) {
        free_connections(o);
        delete o;
    }
    delete p;
    x->host_private = nullptr;
}

} // namespace vantro_internal

void *object_alloc(t_class *c) {
    if (!c)
        return nullptr;
    // Instances come from the standard allocator: the host's bookkeeping counts only what
    // modules allocate themselves.
    t_object *x = static_cast<t_object *>(std::calloc(1, static_cast<size_t>(c->size)));
    if (!x)
        return nullptr;
    x->cls = c;
    // Allocated with new, apart from the instance's calloc block, so object_free has to release
    // the two separately.
    x->host_private = new ObjectPrivate;
    return x;
}

t_object *object_new_typed(t_class *c, long argc, t_atom *argv) {
    if (!c || !c->creator || argc < 0 || (argc > 0 && !argv))
        return nullptr;
    // A creator declared without arguments is still called when some were given; they are dropped.
    if (c->creator_types.empty())
        return static_cast<t_object *>(reinterpret_cast<CreatorNone>(c->creator)());
    if (c->creator_types[0] == VT_WHOLE)
        return static_cast<t_object *>(
            reinterpret_cast<CreatorWhole>(c->creator)(c->name, argc, nonnull_atoms(argv)));
    console_printf("%s: creator argument types this host cannot call", c->name->name);
    return nullptr;
}

void object_free(void *ptr) {
    t_object *x = static_cast<t_object *>(ptr);
    if (!x || !x->cls)
        return;
    // Host objects embed their bookkeeping and were not made by calloc, so the steps below must
    // not run on them.
    if (x->cls->host_destroy) {
        x->cls->host_destroy(x);
        return;
    }
    // The releaser runs while the instance's memory and outlets still exist, so it can use both.
    // Releasing the bookkeeping earlier would leave it with dangling outlet pointers.
    if (x->cls->releaser)
        reinterpret_cast<MethodNone>(x->cls->releaser)(x);
    vantro_internal::release_instance_private(x);
    std::free(x);
}

// Takes each @name with the atoms up to the next symbol starting with '@' as its value. For 5
// @gain 0.5 @mode 1 2, the 5 is skipped, gain gets one atom (i = 1, j = 3) and mode gets two (i =
// 3, j = 6). Unknown names and failed sets do not stop the scan, and the result is 0 regardless.
long attr_args_process(void *ptr, short argc, t_atom *argv) {
    t_object *x = static_cast<t_object *>(ptr);
    if (!x || !x->cls || argc <= 0 || !argv)
        return 0;
    long i = 0;
    while (i < argc) {
        const t_atom *a = &argv[i];
        // A lone "@" names nothing: it ends the value before it and is then skipped, along with
        // the atoms up to the next real name.
        if (a->type != VT_SYM || !a->value.s || a->value.s->name[0] != '@' ||
            a->value.s->name[1] == '\0') {
            ++i; // not an attribute argument
            continue;
        }
        t_symbol *name = gensym(a->value.s->name + 1);
        long j = i + 1;
        while (j < argc &&
               !(argv[j].type == VT_SYM && argv[j].value.s && argv[j].value.s->name[0] == '@'))
            ++j;
        // The count is 0 when a name has no value. The pointer may then be one past the end of
        // argv, so a setter must check the count before reading.
        if (AttrRecord *rec = x->cls->find_attr(name))
            attr_set(x, rec, j - i - 1, argv + i + 1);
        else
            console_printf("%s: no attribute '%s'", class_text(x), name->name);
        i = j;
    }
    return 0;
}

long object_attr_getatoms(t_object *x, t_symbol *attr, long max, t_atom *argv) {
    if (!x || !x->cls || !attr || max < 0 || (max > 0 && !argv))
        return -1;
    AttrRecord *rec = x->cls->find_attr(attr);
    if (!rec)
        return -1;
    return attr_get(x, rec, max, argv);
}

t_outlet *outlet_new(void *ptr, const char *type) {
    t_object *x = static_cast<t_object *>(ptr);
    if (!x || !x->host_private)
        return nullptr;
    ObjectPrivate *p = vantro_internal::private_of(x);
    t_outlet *o = new t_outlet{x, type ? gensym(type) : nullptr, nullptr};
    // A module that creates outlets A and then B finds B at index 0 and A at index 1. The instance
    // owns them, and they are deleted with its bookkeeping.
    p->outlets.insert(p->outlets.begin(), o); // the new outlet is the leftmost
    return o;
}

void *outlet_list(t_outlet *o, t_symbol *selector, short argc, t_atom *argv) {
    if (!o || argc < 0 || (argc > 0 && !argv))
        return nullptr;
    // A snapshot, so that a receiver may change the connections while it runs.
    std::vector<t_connection> receivers;
    // Nodes are copied by value, so a receiver disconnected during the send is still called from
    // the copy and its ctx must stay valid until the send ends. One connected during the send
    // first hears the next message.
    for (t_connection *c = o->connections; c; c = c->next)
        receivers.push_back(*c);
    t_symbol *sel = selector ? selector : common_symbols_gettable()->list;
    for (const t_connection &c : receivers)
        c.receiver(c.ctx, o, sel, argc, nonnull_atoms(argv));
    return nullptr;
}

long object_outlet_count(t_object *x) {
    if (!x || !x->host_private)
        return 0;
    return static_cast<long>(vantro_internal::private_of(x)->outlets.size());
}

t_outlet *object_outlet(t_object *x, long index) {
    // The count is 0 for a null object or one without bookkeeping, so this test also guards the
    // access below.
    if (index < 0 || index >= object_outlet_count(x))
        return nullptr;
    return vantro_internal::private_of(x)->outlets[static_cast<size_t>(index)];
}

long outlet_connect(t_outlet *o, t_list_receiver receiver, void *ctx) {
    if (!o || !receiver)
        return VANTRO_ERR_BAD_ARG;
    t_connection *c = new t_connection{receiver, ctx, nullptr};
    // Walking the address of each link lets an empty list and a filled one be handled alike.
    // Duplicates are not filtered: a receiver connected twice is called twice per message.
    t_connection **tail = &o->connections; // receivers are called in the order they connected
    while (*tail)
        tail = &(*tail)->next;
    *tail = c;
    return 0;
}

void outlet_disconnect_all(t_outlet *o) {
    if (o)
        free_connections(o);
}

long object_send(t_object *x, t_symbol *selector, long argc, t_atom *argv) {
    if (!x || !x->cls || !selector || argc < 0 || (argc > 0 && !argv))
        return VANTRO_ERR_BAD_ARG;
    MethodRecord *m = x->cls->find_method(selector);
    // A method hides an attribute of the same name. A private hook does not: its selector falls
    // through to the attribute lookup.
    if (m && !(m->types.size() == 1 && m->types[0] == VT_PRIVATE)) // hooks are not messages
        return call_method(x, m, selector, argc, argv);
    if (AttrRecord *a = x->cls->find_attr(selector))
        return attr_set(x, a, argc, argv);
    console_printf("%s: no method for '%s'", class_text(x), selector->name);
    return VANTRO_ERR_NOT_FOUND;
}

long object_send_text(t_object *x, const char *text) {
    if (!x)
        return VANTRO_ERR_BAD_ARG;
    long argc = 0;
    t_atom *argv = nullptr;
    if (atoms_from_text(text, &argc, &argv) != 0)
        return VANTRO_ERR_BAD_ARG;
    if (argc == 0)
        return VANTRO_ERR_BAD_ARG;
    long status;
    // The leading symbol becomes the selector and is not counted: "gain 0.5" sends gain with one
    // atom, while "1 2 3" sends list with all three.
    if (argv[0].type == VT_SYM)
        status = object_send(x, argv[0].value.s, argc - 1, argc > 1 ? argv + 1 : nullptr);
    else // a message that starts with a number is a list
        status = object_send(x, common_symbols_gettable()->list, argc, argv);
    // The atoms live only for the duration of the send; a method that wants them later has to copy
    // them.
    std::free(argv);
    return status;
}

void *object_method_imp(void *ptr, t_symbol *s, void *p1, void *p2) {
    t_object *x = static_cast<t_object *>(ptr);
    if (!x || !x->cls || !s)
        return nullptr;
    MethodRecord *m = x->cls->find_method(s);
    if (!m)
        return nullptr;
    // The declared types are not consulted, and private hooks can be reached this way. The method
    // must really take the object and two pointers and return a pointer.
    return reinterpret_cast<MethodImp>(m->fn)(x, p1, p2);
}

long object_assist(t_object *x, long kind, long index, char *text, long size) {
    // Cleared before any check, so the caller has an empty string on the error returns too.
    if (text && size > 0)
        text[0] = '\0';
    if (!x || !x->cls)
        return VANTRO_ERR_BAD_ARG;
    MethodRecord *m = x->cls->find_method(gensym("assist"));
    if (!m)
        return VANTRO_ERR_NOT_FOUND;
    // The hook writes into a buffer of the size hosts give; the caller gets what fits.
    char buffer[kAssistBuffer] = {0};
    reinterpret_cast<AssistHook>(m->fn)(x, nullptr, kind, index, buffer);
    // Ends the text even if the hook filled all 512 bytes.
    buffer[kAssistBuffer - 1] = '\0';
    if (text && size > 0) {
        // strncpy adds no terminator when it cuts the text, hence the explicit one after it. With
        // size 10 the caller gets at most 9 characters.
        std::strncpy(text, buffer, static_cast<size_t>(size - 1));
        text[size - 1] = '\0';
    }
    return 0;
}
