// The one reading of a filter description dictionary: which forms it holds and whether they are
// well formed, the form each view uses, and every problem found, as the object reads it. The
// object's intake, vantro's notes, the plotter and the server's endpoints all read through it.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "vantro/atom.h"
#include "vantro/dictionary.h"
#include "vantro/symbol.h"

namespace respscope::object {

// The object's console line for a description it cannot read (its own wording).
constexpr const char *kRefusalLine = "invalid filter specification";

// One entry of a description as the host's dictionary holds it. The atoms belong to the
// dictionary: a value has one, an array `count` (possibly none).
struct DescriptionEntry {
    enum class Kind { absent, value, array, dictionary } kind = Kind::absent;
    const t_atom *atoms = nullptr;
    int64_t count = 0;
};

// The entries of a description that its reading looks at.
struct DescriptionEntries {
    DescriptionEntry schema, response, topology, ripple, order;
    DescriptionEntry numerator, denominator;
    DescriptionEntry gain, zeros, poles;
    DescriptionEntry sections;
};

// The entries of `d` under the description's keys (host calls: the dictionary's getters).
DescriptionEntries description_entries(t_dictionary *d);

// The forms a view can run on.
enum class Form {
    none,
    sections,     // the description's "sos" entry
    zpk,          // gain, zeroes and poles
    coefficients, // numerator and denominator
    // Time views of the zeros-poles-gain form without a coefficient pair: the sections the
    // library pairs from the zeros and poles when their cascade is the record's filter, else
    // the coefficients expanded from them.
    zpk_sections,
};

// Something in the description that the object reads otherwise than written, or not at all:
// the key it concerns (empty when it concerns the description) and one line saying what and
// what the object does about it.
struct DescriptionProblem {
    std::string key;
    std::string message;
};

struct DescriptionReading {
    // "schema" is "tapsmith": the object reads the description (otherwise it ignores it without
    // a word, and nothing below is filled in).
    bool described = false;
    // The object writes kRefusalLine to its console and sends no view.
    bool refused = false;
    // The forms present and well formed. Coefficients: both arrays; zeros-poles-gain: all three.
    bool has_sections = false, has_coefficients = false, has_zpk = false;
    bool has_numerator = false, has_denominator = false; // each array on its own
    Form frequency_form = Form::none;                    // magnitude and phase family
    Form time_form = Form::none;                         // impulse and step responses
    // "response" and "topology" when they are symbols (else null), "ripple" when a number.
    t_symbol *response = nullptr, *topology = nullptr;
    double ripple = 0.0;
    bool has_order = false; // "order" is an integer (no view depends on it)
    int64_t order = 0;
    int64_t section_count = 0; // sections in "sos"
    // n of the zeros-poles-gain form: n - 1 zeros and n - 1 poles (the whole pairs of "poles").
    int64_t zpk_count = 0;
    std::vector<DescriptionProblem> problems;
};

// The reading of a description's entries; pure (no host call). Every problem is listed, also
// those the object stays silent about.
DescriptionReading read_description(const DescriptionEntries &entries);

// The numbers of an entry (a value or an array) as the object takes them: longs as doubles,
// anything else as 0.
std::vector<double> entry_numbers(const DescriptionEntry &entry);

// The wording of the problems, for lines that say more about a description: an atom as quoted
// (numbers in their shortest exact form, symbols by name), a key in double quotes, and items
// joined as "a", "a and b" or "a, b and c".
std::string atom_text(const t_atom &a);
std::string key_text(const char *name);
std::string joined(const std::vector<std::string> &items);

} // namespace respscope::object
