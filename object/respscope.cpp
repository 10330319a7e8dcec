// The respscope class: module entry, instance creation and release, the "list" and test-filter
// messages, assistance texts, the coefficient sizing rule and the response run.
#include "respscope.h"
#include "respscope/filter_description.h"

#include <stddef.h>
#include <string.h>

// Registers the class with the host and turns filter messages into changes of the instance record,
// followed by a run of the views. The host calls the on_ adapters, which cast the object header to
// the record and pass the arguments to a handler. The list and test-filter handlers install
// coefficients first and call respscope_run_all last, because the run reads the filter from the
// record. ext_main has to come before everything else: it fills _common_symbols, which
// registration needs, and s_respscope_class, which respscope_new allocates from.
t_class *s_respscope_class = nullptr;

namespace {

void *respscope_new(t_symbol *, long argc, t_atom *argv);
void respscope_free(t_respscope *x);
void respscope_biquad(t_respscope *x, t_symbol *, long argc, t_atom *argv);
void respscope_buttertest_float(t_respscope *x);
void respscope_buttertest_double(t_respscope *x);
void respscope_assist(t_respscope *x, void *box, long kind, long index, char *text);

void common_symbols_init() {
    _common_symbols = common_symbols_gettable();
}

// Marks a registered method "undocumented"; a class without a method table, or without the
// method, is left as it is.
void mark_undocumented(t_class *c, const char *method) {
    t_hashtab *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
    if (!methods)
        return;
    t_object *m = nullptr;
    hashtab_lookup(methods, gensym(method), &m);
    if (m)
        object_addattr_parse(m, "undocumented", _common_symbols->long_type, 0, "1");
}

void *respscope_new(t_symbol *, long argc, t_atom *argv) {
    t_respscope *x = static_cast<t_respscope *>(object_alloc(s_respscope_class));
    if (!x)
        return nullptr;
    // Each new outlet lands left of the existing ones: create from the rightmost.
    for (int i = RESPSCOPE_OUTLETS - 1; i >= 0; --i)
        x->outlets[i] = outlet_new(x, nullptr);
    // Runs before the default below, so that a point count given at creation is kept.
    attr_args_process(x, static_cast<short>(argc), argv);
    // Zero means the attribute was not given, or was given as 0; both get the default. A negative
    // value stays here, and respscope_points clamps it to 0.
    if (x->numpoints == 0)
        x->numpoints = RESPSCOPE_DEFAULT_POINTS;
    return x;
}

// Goes through the addresses of the five owned arrays, so that each pointer can be nulled after
// its release. Arrays that were never allocated are null and are skipped.
void respscope_free(t_respscope *x) {
    double **arrays[] = {&x->num, &x->den, &x->zeros, &x->poles, &x->sos};
    for (double **a : arrays) {
        if (*a)
            sysmem_freeptr(*a);
        *a = nullptr;
    }
}

void respscope_biquad(t_respscope *x, t_symbol *, long argc, t_atom *argv) {
    using respscope::description::kSectionNumbers; // one section: b0 b1 b2 a1 a2
    if (argc != kSectionNumbers)
        return;
    double v[kSectionNumbers];
    for (int i = 0; i < kSectionNumbers; ++i)
        v[i] = atom_getfloat(argv + i);
    // May leave both arrays with undefined contents, so all six values have to be written below.
    respscope_size_coefs(x, 3, 3);
    x->num[0] = v[0];
    x->num[1] = v[1];
    x->num[2] = v[2];
    x->den[0] = 1.0;
    x->den[1] = v[3];
    x->den[2] = v[4];
    // Left at 1, this would keep magnitude and phase on the zeros, poles and gain of an earlier
    // filter.
    x->zpk_form = 0;
    respscope_sections_off(x);
    respscope_run_all(x);
}

void respscope_buttertest_float(t_respscope *x) {
    respscope_install_testfilter(x, true);
    respscope_run_all(x);
}

void respscope_buttertest_double(t_respscope *x) {
    respscope_install_testfilter(x, false);
    respscope_run_all(x);
}

// Kind 1 gets one fixed text whatever the index; for other kinds the index selects the view, and
// an index outside the outlets leaves text unwritten.
void respscope_assist(t_respscope *, void *, long kind, long index, char *text) {
    if (kind == 1) {
        strcpy(text, "bang generates filter responses");
        return;
    }
    if (index >= 0 && index < RESPSCOPE_OUTLETS)
        strcpy(text, respscope::kViews[index].text);
}

} // namespace

void respscope_size_coefs(t_respscope *x, int64_t nb, int64_t na) {
    if (x->num_count != nb || x->den_count != na) {
        if (x->num)
            sysmem_freeptr(x->num);
        if (x->den)
            sysmem_freeptr(x->den);
        // Null pointers make the two allocation tests below treat both arrays as absent, even when
        // only one count changed: going from 3 and 3 to 21 and 3 replaces den as well.
        x->num = nullptr;
        x->den = nullptr;
        x->num_count = 0;
        x->den_count = 0;
    }
    if (!x->num)
        x->num = static_cast<double *>(sysmem_newptr(static_cast<long>(nb * sizeof(double))));
    if (!x->den)
        x->den = static_cast<double *>(sysmem_newptr(static_cast<long>(na * sizeof(double))));
    x->num_count = nb;
    x->den_count = na;
}

void respscope_run_all(t_respscope *x) {
    respscope_run(x, RESPSCOPE_VIEWS_ALL);
}

// The host calls every handler with its instance as a plain object header; these adapters
// give each handler exactly the signature its type code implies.
namespace {
// The compiler picks the overload from the adapter's parameters, so an adapter with a parameter
// list not covered here does not compile.
t_method as_method(void (*f)(t_object *)) {
    return reinterpret_cast<t_method>(f);
}
t_method as_method(void (*f)(t_object *, t_symbol *)) {
    return reinterpret_cast<t_method>(f);
}
t_method as_method(void (*f)(t_object *, t_symbol *, long, t_atom *)) {
    return reinterpret_cast<t_method>(f);
}
t_method as_method(void (*f)(t_object *, void *, long, long, char *)) {
    return reinterpret_cast<t_method>(f);
}
// Valid because header is the first member of t_respscope, so both share one address; it must stay
// first.
t_respscope *self(t_object *o) {
    return reinterpret_cast<t_respscope *>(o);
}

void on_free(t_object *o) {
    respscope_free(self(o));
}
void on_buttertest_float(t_object *o) {
    respscope_buttertest_float(self(o));
}
void on_buttertest_double(t_object *o) {
    respscope_buttertest_double(self(o));
}
void on_dictionary(t_object *o, t_symbol *name) {
    respscope_dictionary(self(o), name);
}
void on_list(t_object *o, t_symbol *s, long argc, t_atom *argv) {
    respscope_biquad(self(o), s, argc, argv);
}
void on_assist(t_object *o, void *box, long kind, long index, char *text) {
    respscope_assist(self(o), box, kind, index, text);
}
} // namespace

extern "C" RESPSCOPE_API void ext_main(void) {
    // respscope_new is cast directly because it returns a pointer, which no as_method overload
    // accepts.
    t_class *c = class_new("respscope", reinterpret_cast<t_method>(respscope_new),
                           as_method(on_free), sizeof(t_respscope), nullptr, VT_WHOLE, VT_NONE);
    common_symbols_init();

    // In these calls the type codes must agree with the adapter: VT_NONE alone passes just the
    // object, VT_SYM adds one symbol, VT_WHOLE adds symbol, count and atoms.
    class_addmethod(c, as_method(on_buttertest_float), "buttertest_float", VT_NONE);
    mark_undocumented(c, "buttertest_float");
    class_addmethod(c, as_method(on_buttertest_double), "buttertest_double", VT_NONE);
    mark_undocumented(c, "buttertest_double");
    class_addmethod(c, as_method(on_dictionary), "dictionary", VT_SYM, VT_NONE);
    class_addmethod(c, as_method(on_list), "list", VT_WHOLE, VT_NONE);
    class_addmethod(c, as_method(on_assist), "assist", VT_PRIVATE, VT_NONE);
    class_addattr(c, attr_offset_new("numpoints", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(t_respscope, numpoints)));
    class_attr_addattr_format(c, "numpoints", "label", gensym("symbol"), 0, "s",
                              gensym_tr("Number of Points"));
    class_attr_addattr_parse(c, "numpoints", "category", gensym("symbol"), 0,
                             str_tr("Miscellaneous"));
    class_attr_addattr_parse(c, "numpoints", "basic", gensym("long"), 0, "1");

    s_respscope_class = c;
    class_register(_common_symbols->class_namespace, c);
}
