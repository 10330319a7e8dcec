// The "dictionary" message: a filter description published by the design object, read as
// second-order sections, in coefficient form, zeros-poles-gain form or both, then the views of
// the connected outlets.
#include "respscope.h"
#include "respscope/filter_description.h"
#include "respscope/poly.h"
#include "respscope_description.h"
#include "respscope/zpk.h"

namespace {

using respscope::object::DescriptionEntry;

// Copies the numbers of an entry that the reading found well formed.
void copy_numbers(double *dst, const DescriptionEntry &entry) {
    for (int64_t k = 0; k < entry.count; ++k) {
        const t_atom &a = entry.atoms[k];
        dst[k] = a.type == VT_FLOAT ? a.value.f : static_cast<double>(a.value.l);
    }
}

// Replaces an instance array by a new one holding the entry's values (atom_getfloat).
void replace_with_atoms(double **array, const DescriptionEntry &entry) {
    if (*array)
        sysmem_freeptr(*array);
    *array = static_cast<double *>(sysmem_newptr(respscope_doubles_bytes(entry.count)));
    for (int64_t k = 0; k < entry.count; ++k)
        (*array)[k] = atom_getfloat(entry.atoms + k);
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

// Installs the zeros-poles-gain form the reading found complete: its gain, zeros and poles
// and its count n; missing zeros are filled in at the origin.
void install_zpk(t_respscope *x, const respscope::object::DescriptionEntries &e,
                 const respscope::object::DescriptionReading &reading) {
    replace_with_atoms(&x->zeros, e.zeros);
    replace_with_atoms(&x->poles, e.poles);
    x->zpk_form = 1;
    x->gain = atom_getfloat(e.gain.atoms);
    const int64_t n = reading.zpk_count;
    x->zpk_count = n;
    // The form takes as many zeros as poles; a shorter list means zeros at the origin, each
    // the factor 1 - 0 z^-1, so the tail is zero-filled rather than read past the atoms.
    if (e.zeros.count < 2 * n - 2)
        x->zeros = static_cast<double *>(
            sysmem_resizeptrclear(x->zeros, static_cast<long>((2 * n - 2) * sizeof(double))));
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

// A zeros-poles-gain set that stops short at "poles" leaves the zeros it read before (the
// getters run gain, zeroes, poles and stop at the first that fails).
void keep_zeros_read(t_respscope *x, const respscope::object::DescriptionEntries &e) {
    using Kind = DescriptionEntry::Kind;
    const bool gain = e.gain.kind == Kind::value &&
                      (e.gain.atoms[0].type == VT_FLOAT || e.gain.atoms[0].type == VT_LONG);
    if (gain && (e.zeros.kind == Kind::value || e.zeros.kind == Kind::array))
        replace_with_atoms(&x->zeros, e.zeros);
}

// Installs the form the reading chose and runs the connected views.
void install_and_run(t_respscope *x, const respscope::object::DescriptionEntries &e,
                     const respscope::object::DescriptionReading &reading) {
    if (reading.has_sections) {
        respscope_size_sections(x, reading.section_count);
        copy_numbers(x->sos, e.sections);
        x->sos_form = 1;
        x->sos_time = 1;
        run_connected(x);
        return;
    }
    if (reading.has_coefficients) {
        respscope_size_coefs(x, e.numerator.count, e.denominator.count);
        copy_numbers(x->num, e.numerator);
        copy_numbers(x->den, e.denominator);
    }
    if (reading.has_zpk) {
        install_zpk(x, e, reading);
        // With the dictionary's own coefficient pair the time views keep it as installed;
        // otherwise they run the sections paired from the zeros and poles, whose cascade stays
        // stable where the expanded polynomial's roots leave the unit circle; the expansion only
        // for a record that no pairing fits.
        if (!reading.has_coefficients) {
            const int64_t n = x->zpk_count;
            respscope_size_coefs(x, n, n);
            if ((connected(x, RESPSCOPE_OUT_IMPULSE) || connected(x, RESPSCOPE_OUT_STEP)) &&
                !respscope_sections_from_zpk(x))
                convert_zpk(x, n);
        }
    } else {
        keep_zeros_read(x, e);
    }
    run_connected(x);
}

} // namespace

void respscope_dictionary(t_respscope *x, t_symbol *name) {
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d)
        return;
    const respscope::object::DescriptionEntries entries = respscope::object::description_entries(d);
    const respscope::object::DescriptionReading reading =
        respscope::object::read_description(entries);
    if (reading.described) {
        x->response = reading.response ? reading.response : _common_symbols->default_sym;
        x->topology = reading.topology ? reading.topology : _common_symbols->default_sym;
        x->ripple = reading.ripple;
        respscope_sections_off(x);
        if (!reading.has_zpk)
            x->zpk_form = 0;
        if (!reading.refused) {
            install_and_run(x, entries, reading);
        } else {
            if (entries.sections.kind == DescriptionEntry::Kind::absent)
                keep_zeros_read(x, entries);
            object_error(&x->header, "%s", respscope::object::kRefusalLine);
        }
    }
    dictobj_release(d);
}
