// The "dictionary" message: a filter description published by the design object, read as
// second-order sections, in coefficient form, zeros-poles-gain form or both, then the views of
// the connected outlets.
#include "respscope.h"
#include "respscope/filter_description.h"
#include "respscope/poly.h"
#include "respscope/zpk.h"

namespace {

bool is_number(const t_atom *a) {
    return a->type == VT_FLOAT || a->type == VT_LONG;
}

enum class Entry { absent, malformed, valid };

// An atom array of numbers: its count and atoms (owned by the dictionary). Present in any other
// shape, or holding anything but numbers, it is malformed.
Entry read_number_array(t_dictionary *d, t_symbol *key, int64_t *count, t_atom **atoms) {
    t_object *array = nullptr;
    const long status = dictionary_getatomarray(d, key, &array);
    if (status == VANTRO_ERR_NOT_FOUND)
        return Entry::absent;
    if (status != VANTRO_OK || !array)
        return Entry::malformed;
    int64_t c = 0;
    t_atom *v = nullptr;
    object_method_imp(array, gensym("getatoms64"), &c, &v);
    if (c < 0 || (c > 0 && !v))
        return Entry::malformed;
    for (int64_t k = 0; k < c; ++k)
        if (!is_number(v + k))
            return Entry::malformed;
    *count = c;
    *atoms = v;
    return Entry::valid;
}

// A coefficient array that is absent or malformed counts as absent.
bool read_coef_array(t_dictionary *d, t_symbol *key, int64_t *count, t_atom **atoms) {
    return read_number_array(d, key, count, atoms) == Entry::valid;
}

// The sections entry: one or more sections of five numbers each.
Entry read_sections(t_dictionary *d, int64_t *count, t_atom **atoms) {
    const Entry e = read_number_array(d, gensym(respscope::description::kSections), count, atoms);
    if (e == Entry::valid && (*count < 5 || *count % 5 != 0))
        return Entry::malformed;
    return e;
}

void copy_numbers(double *dst, const t_atom *src, int64_t count) {
    for (int64_t k = 0; k < count; ++k)
        dst[k] = src[k].type == VT_FLOAT ? src[k].value.f : static_cast<double>(src[k].value.l);
}

// Replaces an instance array by a new one holding the atoms' values (atom_getfloat).
void replace_with_atoms(double **array, long argc, const t_atom *argv) {
    if (*array)
        sysmem_freeptr(*array);
    const long count = argc > 0 ? argc : 0;
    *array = static_cast<double *>(sysmem_newptr(count * static_cast<long>(sizeof(double))));
    for (long k = 0; k < count; ++k)
        (*array)[k] = atom_getfloat(argv + k);
}

// Coefficients for the time views converted from the zeros, poles and gain (n of each).
void convert_zpk(t_respscope *x, int64_t n) {
    t_zpk *record = zpk_new_init(x->zeros, 2 * n - 2, x->poles, 2 * n - 2, x->gain);
    double *num = nullptr;
    double *den = nullptr;
    int64_t num_count = 0;
    int64_t den_count = 0;
    filtermath_zpk2tf(record, x->topology, &num, &num_count, &den, &den_count);
    for (int64_t k = 0; k < n; ++k) {
        x->num[k] = k < num_count ? num[k] : 0.0;
        x->den[k] = k < den_count ? den[k] : 0.0;
    }
    zpk_free(record);
    sysmem_freeptr(num);
    sysmem_freeptr(den);
}

// Reads gain, zeroes and poles into the instance; false at the first entry that is missing.
// On success sets the form and its count n; missing zeros are filled in at the origin.
bool read_zpk(t_respscope *x, t_dictionary *d) {
    double gain = 0.0;
    if (dictionary_getfloat(d, gensym("gain"), &gain) != VANTRO_OK)
        return false;
    long zc = 0;
    t_atom *zv = nullptr;
    if (dictionary_getatoms(d, gensym("zeroes"), &zc, &zv) != VANTRO_OK)
        return false;
    replace_with_atoms(&x->zeros, zc, zv);
    long pc = 0;
    t_atom *pv = nullptr;
    if (dictionary_getatoms(d, gensym("poles"), &pc, &pv) != VANTRO_OK)
        return false;
    replace_with_atoms(&x->poles, pc, pv);

    x->zpk_form = 1;
    x->gain = gain;
    const int64_t n = (pc > 0 ? pc : 0) / 2 + 1;
    x->zpk_count = n;
    // The form takes as many zeros as poles; a shorter list means zeros at the origin, each
    // the factor 1 - 0 z^-1, so the tail is zero-filled rather than read past the atoms.
    if ((zc > 0 ? zc : 0) < 2 * n - 2)
        x->zeros = static_cast<double *>(
            sysmem_resizeptrclear(x->zeros, static_cast<long>((2 * n - 2) * sizeof(double))));
    return true;
}

bool connected(const t_respscope *x, int outlet) {
    return respscope_outlet_connected(x->outlets[outlet]);
}

// Only the connected views run (any of outlets 1 to 3 runs the phase family), in one run that
// shares the frequency evaluation.
void run_connected(t_respscope *x) {
    unsigned views = 0;
    for (int outlet = 0; outlet < RESPSCOPE_OUTLETS; ++outlet)
        if (connected(x, outlet))
            views |= respscope_view(outlet);
    if (views)
        respscope_run(x, views);
}

} // namespace

void respscope_dictionary(t_respscope *x, t_symbol *name) {
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d)
        return;
    t_symbol *schema = nullptr;
    dictionary_getsym(d, gensym("schema"), &schema);
    if (schema != gensym("tapsmith")) {
        dictobj_release(d);
        return;
    }
    dictionary_getdefsym(d, gensym("response"), &x->response, _common_symbols->default_sym);
    dictionary_getdefsym(d, gensym("topology"), &x->topology, _common_symbols->default_sym);
    dictionary_getdeffloat(d, gensym("ripple"), &x->ripple, 0.0);

    // Sections, when present, are the filter: the other forms are not read.
    int64_t sos_count = 0;
    t_atom *sos_atoms = nullptr;
    const Entry sections = read_sections(d, &sos_count, &sos_atoms);
    respscope_sections_off(x);
    if (sections != Entry::absent) {
        x->zpk_form = 0;
        if (sections == Entry::malformed) {
            object_error(&x->header, "invalid filter specification");
            dictobj_release(d);
            return;
        }
        respscope_size_sections(x, sos_count / 5);
        copy_numbers(x->sos, sos_atoms, sos_count);
        x->sos_form = 1;
        x->sos_time = 1;
        run_connected(x);
        dictobj_release(d);
        return;
    }

    int64_t nb = 0, na = 0;
    t_atom *bv = nullptr, *av = nullptr;
    const bool have_num = read_coef_array(d, gensym("numerator"), &nb, &bv);
    const bool have_den = read_coef_array(d, gensym("denominator"), &na, &av);
    const bool have_coefs = have_num && have_den;
    if (have_coefs) {
        respscope_size_coefs(x, nb, na);
        copy_numbers(x->num, bv, nb);
        copy_numbers(x->den, av, na);
    }

    if (read_zpk(x, d)) {
        // With the dictionary's own coefficient pair the time views keep it as installed;
        // otherwise they run the sections paired from the zeros and poles, whose cascade stays
        // stable where the expanded polynomial's roots leave the unit circle; the expansion only
        // for a record that no pairing fits.
        if (!have_coefs) {
            const int64_t n = x->zpk_count;
            respscope_size_coefs(x, n, n);
            if ((connected(x, RESPSCOPE_OUT_IMPULSE) || connected(x, RESPSCOPE_OUT_STEP)) &&
                !respscope_sections_from_zpk(x))
                convert_zpk(x, n);
        }
    } else {
        x->zpk_form = 0;
        if (!have_coefs) {
            object_error(&x->header, "invalid filter specification");
            dictobj_release(d);
            return;
        }
    }

    run_connected(x);
    dictobj_release(d);
}
