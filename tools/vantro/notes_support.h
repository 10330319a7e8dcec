// What the notes share: the host's reading of a message, and the numbers of a filter's form
// with the response and pole moduli computed from them (notes.cpp and list_notes.cpp).
#pragma once
#include <complex>
#include <string>
#include <vector>

#include "respscope_description.h"
#include "vantro/atom.h"

namespace vantro_cli::notes_support {

using cplx = std::complex<long double>;

// The atoms of a text as the host parses it; empty when it does not parse.
std::vector<t_atom> atoms_of(const std::string &text);
bool is_number(const t_atom &a);
bool is_symbol(const t_atom &a, const char *name);
std::string quoted(const std::string &s);
long double ld(double v);

// The numbers of one form as a view runs on it, for notes that need the filter's response.
struct FormNumbers {
    respscope::object::Form form = respscope::object::Form::none;
    std::vector<double> sos, b, a; // sections; coefficients
    std::vector<double> z, p;      // (re, im) pairs of the zeros-poles-gain form
    double k = 0.0;
};

// The form `form` of a description. Coefficients of the time views take a0 as 1, as they do.
FormNumbers form_numbers(const respscope::object::DescriptionEntries &e,
                         respscope::object::Form form, bool time, int64_t zpk_count);
// H(e^jw) of a form.
cplx response_at(const FormNumbers &f, long double w);
// The largest pole modulus of the filter the time views run on; NaN when it cannot be found.
double largest_pole_modulus(const FormNumbers &f);
// The largest difference between the sections' magnitude and the other complete forms' on a
// grid of the band, relative to the sections' peak; 0 when there is no other complete form.
long double other_forms_departure(const respscope::object::DescriptionEntries &e);

} // namespace vantro_cli::notes_support
