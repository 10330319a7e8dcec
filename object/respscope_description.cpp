// The reading of a filter description: the object's rules for each entry and form, and the
// problems found on the way, each as one line.
#include "respscope_description.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "respscope/filter_description.h"

namespace respscope::object {

namespace {

namespace key = respscope::description;
using Kind = DescriptionEntry::Kind;

// Integer and float atoms both count as numbers; a symbol does not, even when its text looks like
// one.
bool is_number(const t_atom &a) {
    return a.type == VT_LONG || a.type == VT_FLOAT;
}

// Compares the text, not the symbol's address, and tests for a null symbol before its name is
// read.
bool is_symbol_named(const t_atom &a, const char *name) {
    return a.type == VT_SYM && a.value.s && std::string(a.value.s->name) == name;
}

std::string quoted(const std::string &s) {
    return "'" + s + "'";
}

// Only exactly 1 takes the singular: 1 gives "1 section", 0 gives "0 sections".
std::string plural(int64_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The index of the first atom that is not a number, or -1.
int64_t first_non_number(const DescriptionEntry &e) {
    // An empty entry never enters the loop and gives -1, so it passes as holding numbers only.
    for (int64_t k = 0; k < e.count; ++k)
        if (!is_number(e.atoms[k]))
            return k;
    return -1;
}

// What an entry that is not what the object wants holds.
std::string described(const DescriptionEntry &e) {
    // An absent entry would fall to the default and be called a dictionary, so callers sort out
    // absent entries first.
    switch (e.kind) {
    case Kind::array:
        return "an array";
    case Kind::value:
        return e.atoms[0].type == VT_SYM ? "the symbol " + quoted(atom_text(e.atoms[0]))
                                         : "a single value (" + atom_text(e.atoms[0]) + ")";
    default:
        return "a dictionary";
    }
}

// An array of numbers only, as the object reads "sos", "numerator" and "denominator": empty
// text when the entry is one, else why not.
std::string number_array_fault(const DescriptionEntry &e) {
    // A single number is a fault too, since only the array kind passes, while an empty array is
    // accepted. The text is a fragment: the caller puts the key before it and the consequence
    // after it.
    if (e.kind != Kind::array)
        return "is " + described(e) + ", not an array";
    const int64_t bad = first_non_number(e);
    if (bad >= 0)
        return "holds " + quoted(atom_text(e.atoms[bad])) + " at index " + std::to_string(bad) +
               ", not a number";
    return "";
}

void add(DescriptionReading *r, const char *name, std::string message) {
    r->problems.push_back(DescriptionProblem{name, std::move(message)});
}

// A flat "sos" that also reads as rows of six with a0 = 1 (the layout other tools write, laid
// flat): the object reads it as sections of five, which is another filter.
void sections_of_six_note(const DescriptionEntry &sos, DescriptionReading *r) {
    constexpr int64_t kRowOfSix = 6;
    // The caller has already made sure of a multiple of five, so only multiples of 30 get past
    // this test: 30 numbers are six sections of five or five rows of six.
    if (sos.count % kRowOfSix != 0)
        return;
    const std::vector<double> v = entry_numbers(sos);
    // Index 3 of each row is where a0 would be: 3, 9, 15, 21 and 27 for 30 numbers. One value
    // other than 1 rules the row layout out, and no note is written.
    for (int64_t row = 0; row < sos.count; row += kRowOfSix)
        if (v[static_cast<size_t>(row + 3)] != 1.0)
            return;
    add(r, key::kSections,
        key_text(key::kSections) + " holds " + plural(sos.count, "number", "numbers") +
            " that also read as " + plural(sos.count / kRowOfSix, "row", "rows") +
            " of six (b0 b1 b2 a0 a1 a2, every a0 1): the object reads " +
            plural(sos.count / key::kSectionNumbers, "section", "sections") +
            " of five (b0 b1 b2 a1 a2); rows of six are read as such when written as rows "
            "[[b0, b1, b2, a0, a1, a2], ...]");
}

// Either refuses the description or makes the sections the source of both the frequency and the
// time views. Ten numbers give two sections; twelve are refused, because two are left over.
void read_sections(const DescriptionEntry &sos, DescriptionReading *r) {
    std::string fault = number_array_fault(sos);
    // The lower bound catches an empty array, whose count of 0 would pass the remainder test. The
    // count is judged only when the entry is an array of numbers, so one fault is reported, not
    // two.
    if (fault.empty() &&
        (sos.count < key::kSectionNumbers || sos.count % key::kSectionNumbers != 0))
        fault = "holds " + plural(sos.count, "number", "numbers") +
                ", not one or more sections of five (b0 b1 b2 a1 a2)";
    // Returns before has_sections, the count and the forms are set, so a refused reading keeps
    // their defaults.
    if (!fault.empty()) {
        r->refused = true;
        add(r, key::kSections,
            key_text(key::kSections) + " " + fault + ": the object refuses it on its console");
        return;
    }
    r->has_sections = true;
    r->section_count = sos.count / key::kSectionNumbers;
    // Only adds a note; the entry is still read as sections of five.
    sections_of_six_note(sos, r);
    r->frequency_form = r->time_form = Form::sections;
}

// Whether a coefficient array is usable; a problem when it is there but not usable.
bool coefficient_usable(const char *name, const DescriptionEntry &e, DescriptionReading *r) {
    // Absence is no problem by itself, since another form may be complete; choose_forms names the
    // missing keys when it matters.
    if (e.kind == Kind::absent)
        return false;
    const std::string fault = number_array_fault(e);
    if (fault.empty())
        return true;
    add(r, name, key_text(name) + " " + fault + ": the object reads it as absent");
    return false;
}

// The counts of a complete zeros-poles-gain set, and their problems.
void zpk_counts(const DescriptionEntry &zeros, const DescriptionEntry &poles,
                DescriptionReading *r) {
    // The poles decide the size. With five pole numbers, used is 4 and zpk_count is 3: two whole
    // pairs, plus one as the record's n counts it.
    const int64_t pc = poles.count, zc = zeros.count;
    const int64_t used = pc / 2 * 2; // numbers of the whole (re, im) pairs; as many zeros as poles
    r->zpk_count = pc / 2 + 1;
    if (pc % 2 != 0)
        add(r, key::kPoles,
            key_text(key::kPoles) + " holds " + plural(pc, "number", "numbers") +
                ", an odd count: its last value is ignored");
    // Zeros are compared with used, not with the raw pole count. For four pole numbers, six zero
    // numbers leave two ignored, and two zero numbers leave one zero to be put at the origin.
    if (zc > used)
        add(r, key::kZeros,
            key_text(key::kZeros) + " holds " + plural(zc, "number", "numbers") +
                ": the object takes as many zeros as poles, " + plural(used / 2, "zero", "zeros") +
                " (" + std::to_string(used) + " numbers); the rest is ignored");
    else if (zc < used)
        add(r, key::kZeros,
            key_text(key::kZeros) + " holds " + plural(zc, "number", "numbers") + " for " +
                plural(used / 2, "pole", "poles") +
                ": the object puts the missing zeros at the origin");
}

// The zeros-poles-gain set: true when all three are readable (a number; two lists, whose
// non-numbers read as 0).
bool read_zpk(const DescriptionEntries &e, DescriptionReading *r) {
    // A failure clears this flag without leaving the function, so one reading reports the problems
    // of gain, zeros and poles together.
    bool complete = true;
    // Reports a gain that is present but not a single number. An absent gain adds no problem here;
    // the line after this block only marks the set incomplete.
    if (e.gain.kind != Kind::absent &&
        !(e.gain.kind == Kind::value && is_number(e.gain.atoms[0]))) {
        add(r, key::kGain,
            key_text(key::kGain) + " is " + described(e.gain) +
                ", not a number: the object reads it as absent");
        complete = false;
    }
    complete = complete && e.gain.kind != Kind::absent;
    for (const auto &[name, entry] :
         {std::pair<const char *, const DescriptionEntry *>{key::kZeros, &e.zeros},
          std::pair<const char *, const DescriptionEntry *>{key::kPoles, &e.poles}}) {
        // Only an absent entry or a dictionary makes the set incomplete. A single value goes
        // through like an array, and a non-number inside is reported but still counts as readable.
        if (entry->kind == Kind::absent || entry->kind == Kind::dictionary) {
            if (entry->kind == Kind::dictionary)
                add(r, name,
                    key_text(name) + " is " + described(*entry) +
                        ", not a list: the object reads it as absent");
            complete = false;
            continue;
        }
        const int64_t bad = first_non_number(*entry);
        if (bad >= 0)
            add(r, name,
                key_text(name) + " holds " + quoted(atom_text(entry->atoms[bad])) + " at index " +
                    std::to_string(bad) + ": the object reads it as 0");
    }
    // The counts are compared only for a complete set, because an incomplete one is not used for
    // any view.
    if (complete)
        zpk_counts(e.zeros, e.poles, r);
    return complete;
}

// The first denominator value, when the time views take it as 1 regardless.
void leading_denominator(const DescriptionEntry &den, bool zpk_form, DescriptionReading *r) {
    // The caller has found both coefficient arrays usable, so the first atom, if there is one, is
    // a number. zpk_form shortens the message: with a complete zeros-poles-gain set the frequency
    // views do not use the denominator.
    if (den.count == 0) {
        add(r, key::kDenominator,
            key_text(key::kDenominator) + " is empty: the time views take its first value as 1" +
                (zpk_form ? "" : ", the frequency views divide by 0"));
        return;
    }
    const t_atom &a0 = den.atoms[0];
    // An integer is converted before the comparison, so both 1 and 1.0 pass without a remark.
    if ((a0.type == VT_FLOAT ? a0.value.f : static_cast<double>(a0.value.l)) == 1.0)
        return;
    add(r, key::kDenominator,
        key_text(key::kDenominator) + " starts with " + atom_text(a0) +
            ", not 1: the time views take that value as 1" +
            (zpk_form ? "" : " (the frequency views use it as written)"));
}

// Lists only entries that are not there at all. One that is present but unusable already has its
// own problem line and is not called missing.
std::vector<std::string>
absent_keys(std::initializer_list<std::pair<const char *, const DescriptionEntry *>> entries) {
    std::vector<std::string> missing;
    for (const auto &[name, entry] : entries)
        if (entry->kind == Kind::absent)
            missing.push_back(key_text(name));
    return missing;
}

// Which complete forms the views use when there are no sections, and why not the others.
void choose_forms(const DescriptionEntries &e, DescriptionReading *r) {
    // Needs the has_ flags set beforehand. The frequency views prefer zeros, poles and gain, the
    // time views prefer coefficients, so a description with both forms uses each for its own
    // views.
    const bool coefficients = r->has_coefficients, zpk = r->has_zpk;
    std::vector<std::string> missing;
    if (!coefficients)
        missing =
            absent_keys({{key::kNumerator, &e.numerator}, {key::kDenominator, &e.denominator}});
    const std::vector<std::string> zpk_missing =
        absent_keys({{key::kGain, &e.gain}, {key::kZeros, &e.zeros}, {key::kPoles, &e.poles}});
    // With only a numerator and a gain present, the message lists the denominator, zeros and poles
    // as missing. When every key is present but some are unusable, the list is empty and the
    // bracket is left out.
    if (!coefficients && !zpk) {
        r->refused = true;
        missing.insert(missing.end(), zpk_missing.begin(), zpk_missing.end());
        add(r, "",
            std::string(
                "neither a numerator-denominator pair nor gain, zeroes and poles complete") +
                (missing.empty() ? std::string() : " (missing: " + joined(missing) + ")") +
                ": the object refuses it on its console");
        return;
    }
    r->frequency_form = zpk ? Form::zpk : Form::coefficients;
    r->time_form = coefficients ? Form::coefficients : Form::zpk_sections;
    // Past the refusal, no zpk means the coefficients are complete. Three missing keys mean that
    // form was not attempted, so nothing is said; fewer mean it was started or holds an unusable
    // entry. The other branch covers a complete zpk set beside just one usable coefficient array.
    if (!zpk && zpk_missing.size() < 3)
        add(r, "",
            "gain, zeroes and poles are not complete" +
                (zpk_missing.empty() ? std::string() : " (missing: " + joined(zpk_missing) + ")") +
                ": the object uses the numerator and denominator only");
    else if (zpk && r->has_numerator != r->has_denominator)
        add(r, r->has_numerator ? key::kNumerator : key::kDenominator,
            key_text(r->has_numerator ? key::kNumerator : key::kDenominator) +
                " without its pair is not used: the time views run on coefficients of the "
                "zeros, poles and gain");
}

} // namespace

// Collects the reading in stages: the schema, the descriptive entries, then the filter forms. The
// order matters, since leading_denominator needs has_zpk and choose_forms needs all the flags.
DescriptionReading read_description(const DescriptionEntries &e) {
    DescriptionReading r;
    // Without the expected schema symbol the default reading is returned, with described not set
    // and no problem added.
    if (!(e.schema.kind == Kind::value && is_symbol_named(e.schema.atoms[0], key::kSchemaName)))
        return r;
    r.described = true;
    // Response, topology and ripple are optional: an entry of another type is passed over silently
    // and the default stays.
    if (e.response.kind == Kind::value && e.response.atoms[0].type == VT_SYM)
        r.response = e.response.atoms[0].value.s;
    if (e.topology.kind == Kind::value && e.topology.atoms[0].type == VT_SYM)
        r.topology = e.topology.atoms[0].value.s;
    if (e.ripple.kind == Kind::value && is_number(e.ripple.atoms[0]))
        r.ripple = entry_numbers(e.ripple)[0];
    // Only an integer atom counts as an order; a float such as 4.0 leaves has_order false.
    r.has_order = e.order.kind == Kind::value && e.order.atoms[0].type == VT_LONG;
    if (r.has_order)
        r.order = e.order.atoms[0].value.l;
    // Sections, when present, are the filter: the other forms are not read.
    if (e.sections.kind != Kind::absent) {
        // Returns even when the sections are refused, so a bad sections entry does not fall back
        // to coefficients or zeros and poles.
        read_sections(e.sections, &r);
        return r;
    }
    r.has_numerator = coefficient_usable(key::kNumerator, e.numerator, &r);
    r.has_denominator = coefficient_usable(key::kDenominator, e.denominator, &r);
    r.has_coefficients = r.has_numerator && r.has_denominator;
    r.has_zpk = read_zpk(e, &r);
    if (r.has_coefficients)
        leading_denominator(e.denominator, r.has_zpk, &r);
    choose_forms(e, &r);
    return r;
}

std::string atom_text(const t_atom &a) {
    switch (a.type) {
    case VT_LONG:
        return std::to_string(a.value.l);
    case VT_FLOAT: {
        // Handled apart so that the text does not depend on the sign or kind of a not-a-number
        // value.
        if (std::isnan(a.value.f))
            return "nan";
        if (std::isinf(a.value.f))
            return a.value.f > 0 ? "inf" : "-inf";
        // Without a format argument, to_chars writes the shortest text that reads back as the same
        // value, whatever the locale: 0.1 gives 0.1 and 1.0 gives 1. That fits easily in 32
        // characters. No terminator is written, so r.ptr marks the end.
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, a.value.f);
        return std::string(buf, r.ptr);
    }
    case VT_SYM:
        return a.value.s ? a.value.s->name : "";
    default:
        return "?";
    }
}

std::string key_text(const char *name) {
    return std::string("\"") + name + "\"";
}

std::string joined(const std::vector<std::string> &items) {
    std::string s;
    // Three items give "a, b and c", two give "a and b". A single item gets no separator, and an
    // empty list gives empty text.
    for (size_t k = 0; k < items.size(); ++k) {
        if (k)
            s += k + 1 == items.size() ? " and " : ", ";
        s += items[k];
    }
    return s;
}

// Gives one value per atom, so indices match those of the entry; a count of zero or below gives an
// empty vector. Non-numbers become 0, which keeps the pairing of real and imaginary parts in zeros
// and poles.
std::vector<double> entry_numbers(const DescriptionEntry &entry) {
    std::vector<double> v(static_cast<size_t>(entry.count > 0 ? entry.count : 0));
    for (size_t k = 0; k < v.size(); ++k) {
        const t_atom &a = entry.atoms[k];
        v[k] = a.type == VT_FLOAT  ? a.value.f
               : a.type == VT_LONG ? static_cast<double>(a.value.l)
                                   : 0.0;
    }
    return v;
}

} // namespace respscope::object
