// Notes on what the respscope object ignores or reads otherwise than written, found by reading
// each message and each filter description the way the object and the host read them.
#include "notes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "output.h"
#include "respscope/filter_description.h"
#include "vantro/host.h"

namespace vantro_cli {

namespace {

namespace key = respscope::description;

// The object's "numpoints" rules: 0 at creation means the default; the views serve 0 to the
// most a list can carry (the host's list count is 16-bit).
constexpr int64_t kDefaultPoints = 512;
constexpr int64_t kMaxPoints = 32767;
// Five numbers per biquad section: b0 b1 b2 a1 a2.
constexpr long kSectionSize = 5;
// A key this close to a known one (edits) is taken for a misspelling of it.
constexpr size_t kMaxSpellingEdits = 2;
// Forms whose magnitudes differ by at most this, relative to the peak, describe one response
// (a coefficient form of a high-order design may be further off: then it is worth the note).
constexpr long double kSameResponse = 1e-6L;

const char *const kKnownKeys[] = {key::kSchema, key::kResponse,  key::kTopology,    key::kRipple,
                                  key::kOrder,  key::kNumerator, key::kDenominator, key::kGain,
                                  key::kZeros,  key::kPoles,     key::kSections};

// The atoms of a text as the host parses it; empty when it does not parse.
std::vector<t_atom> atoms_of(const std::string &text) {
    long argc = 0;
    t_atom *argv = nullptr;
    std::vector<t_atom> atoms;
    if (atoms_from_text(text.c_str(), &argc, &argv) == 0 && argv)
        atoms.assign(argv, argv + argc);
    std::free(argv);
    return atoms;
}

bool is_number(const t_atom &a) {
    return a.type == VT_LONG || a.type == VT_FLOAT;
}

bool is_symbol(const t_atom &a, const char *name) {
    return a.type == VT_SYM && a.value.s == gensym(name);
}

std::string atom_text(const t_atom &a) {
    switch (a.type) {
    case VT_LONG:
        return std::to_string(a.value.l);
    case VT_FLOAT:
        return format_number(a.value.f);
    case VT_SYM:
        return a.value.s ? a.value.s->name : "";
    default:
        return "?";
    }
}

std::string quoted(const std::string &s) {
    return "'" + s + "'";
}

std::string plural(long n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the "numpoints" value `v` gives, or an empty text when it is served as written.
// `creation`: a creation argument (where 0 means the default).
std::string numpoints_reading(const t_atom &v, bool creation) {
    std::string reading;
    const int64_t n = atom_getlong(&v);
    if (!is_number(v)) {
        reading = "the symbol " + quoted(atom_text(v)) + " is read as 0";
    } else if (v.type == VT_FLOAT && static_cast<double>(n) != v.value.f) {
        reading = "read as " + std::to_string(n);
    }
    std::string served;
    if (n == 0 && creation)
        served = "the object takes 0 as " + std::to_string(kDefaultPoints) + " points";
    else if (n <= 0)
        served = "the views are empty lists";
    else if (n > kMaxPoints)
        served =
            "the views have " + std::to_string(kMaxPoints) + " points, the most a list carries";
    if (reading.empty())
        return served;
    return served.empty() ? reading : reading + "; " + served;
}

// Levenshtein distance, for telling a misspelt key.
size_t edits(const std::string &a, const std::string &b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const size_t change =
                diagonal + (std::tolower(static_cast<unsigned char>(a[i - 1])) !=
                                    std::tolower(static_cast<unsigned char>(b[j - 1]))
                                ? 1
                                : 0);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// One entry of the description, as the object's getters see it.
struct Entry {
    enum class Kind { absent, array, value, other } kind = Kind::absent;
    std::vector<t_atom> atoms; // the array's atoms, or the one value
};

Entry entry_of(t_dictionary *d, const char *name) {
    Entry e;
    t_symbol *k = gensym(name);
    t_object *array = nullptr;
    if (dictionary_getatomarray(d, k, &array) == VANTRO_OK && array) {
        int64_t count = 0;
        t_atom *atoms = nullptr;
        object_method_imp(array, gensym("getatoms64"), &count, &atoms);
        e.kind = Entry::Kind::array;
        if (count > 0 && atoms)
            e.atoms.assign(atoms, atoms + count);
        return e;
    }
    long argc = 0;
    t_atom *argv = nullptr;
    const long status = dictionary_getatoms(d, k, &argc, &argv);
    if (status == VANTRO_OK && argc == 1) {
        e.kind = Entry::Kind::value;
        e.atoms.assign(argv, argv + 1);
    } else if (status != VANTRO_ERR_NOT_FOUND) {
        e.kind = Entry::Kind::other; // a sub-dictionary
    }
    return e;
}

// The index of the first atom that is not a number, or -1.
long first_non_number(const std::vector<t_atom> &atoms) {
    for (size_t k = 0; k < atoms.size(); ++k)
        if (!is_number(atoms[k]))
            return static_cast<long>(k);
    return -1;
}

// What an entry that is not what the object wants holds, for a note.
std::string described(const Entry &e) {
    switch (e.kind) {
    case Entry::Kind::array:
        return "an array";
    case Entry::Kind::value:
        return e.atoms[0].type == VT_SYM ? "the symbol " + quoted(atom_text(e.atoms[0]))
                                         : "a single value (" + atom_text(e.atoms[0]) + ")";
    default:
        return "a dictionary";
    }
}

// A number array as the object reads "sos", "numerator" and "denominator": an atom array of
// numbers only. Empty text when it is one, else why not.
std::string number_array_fault(const Entry &e) {
    if (e.kind != Entry::Kind::array)
        return "is " + described(e) + ", not an array";
    const long bad = first_non_number(e.atoms);
    if (bad >= 0)
        return "holds " + quoted(atom_text(e.atoms[static_cast<size_t>(bad)])) + " at index " +
               std::to_string(bad) + ", not a number";
    return "";
}

std::string key_text(const char *name) {
    return std::string("\"") + name + "\"";
}

// Keys joined as "a", "a and b" or "a, b and c".
std::string joined(const std::vector<std::string> &items) {
    std::string s;
    for (size_t k = 0; k < items.size(); ++k) {
        if (k)
            s += k + 1 == items.size() ? " and " : ", ";
        s += items[k];
    }
    return s;
}

std::vector<double> numbers_of(const Entry &e) {
    std::vector<double> v;
    for (const t_atom &a : e.atoms)
        v.push_back(a.type == VT_LONG ? static_cast<double>(a.value.l) : a.value.f);
    return v;
}

using cplx = std::complex<long double>;

long double ld(double v) {
    return static_cast<long double>(v);
}

// |H| on the unit circle at angle w for each form; absent forms give NaN.
long double sections_magnitude(const std::vector<double> &sos, long double w) {
    const cplx z1 = std::polar(1.0L, -w), z2 = z1 * z1;
    long double m = 1.0L;
    for (size_t s = 0; s + kSectionSize <= sos.size(); s += kSectionSize)
        m *= std::abs(ld(sos[s]) + ld(sos[s + 1]) * z1 + ld(sos[s + 2]) * z2) /
             std::abs(1.0L + ld(sos[s + 3]) * z1 + ld(sos[s + 4]) * z2);
    return m;
}

long double polynomial_magnitude(const std::vector<double> &c, long double w) {
    cplx sum = 0.0L;
    for (size_t k = 0; k < c.size(); ++k)
        sum += static_cast<long double>(c[k]) * std::polar(1.0L, -w * static_cast<long double>(k));
    return std::abs(sum);
}

long double roots_magnitude(const std::vector<double> &roots, long double w) {
    const cplx e = std::polar(1.0L, w);
    long double m = 1.0L;
    for (size_t k = 0; k + 1 < roots.size(); k += 2)
        m *= std::abs(e - cplx(roots[k], roots[k + 1]));
    return m;
}

// The largest difference between the sections' magnitude and the other complete forms' on a
// grid of the band, relative to the sections' peak; 0 when there is no other complete form.
long double other_forms_departure(const Entry &sos, t_dictionary *d) {
    constexpr int kGrid = 256;
    const std::vector<double> s = numbers_of(sos);
    const Entry num = entry_of(d, key::kNumerator), den = entry_of(d, key::kDenominator);
    const Entry gain = entry_of(d, key::kGain), zeros = entry_of(d, key::kZeros),
                poles = entry_of(d, key::kPoles);
    const bool coefficients = num.kind == Entry::Kind::array && den.kind == Entry::Kind::array &&
                              number_array_fault(num).empty() && number_array_fault(den).empty();
    const bool zpk = gain.kind == Entry::Kind::value && is_number(gain.atoms[0]) &&
                     zeros.kind == Entry::Kind::array && poles.kind == Entry::Kind::array &&
                     number_array_fault(zeros).empty() && number_array_fault(poles).empty();
    const std::vector<double> b = numbers_of(num), a = numbers_of(den), z = numbers_of(zeros),
                              p = numbers_of(poles);
    const long double k = zpk ? static_cast<long double>(numbers_of(gain)[0]) : 0.0L;
    std::vector<long double> ms(kGrid), mc(kGrid), mz(kGrid);
    long double peak = 0.0L;
    for (int i = 0; i < kGrid; ++i) {
        const long double w = 3.141592653589793238L * i / kGrid;
        ms[i] = sections_magnitude(s, w);
        if (coefficients)
            mc[i] = polynomial_magnitude(b, w) / polynomial_magnitude(a, w);
        if (zpk)
            mz[i] = std::abs(k) * roots_magnitude(z, w) / roots_magnitude(p, w);
        if (std::isfinite(ms[i]))
            peak = std::max(peak, ms[i]);
    }
    long double worst = 0.0L;
    for (int i = 0; i < kGrid; ++i) {
        if (coefficients)
            worst = std::max(worst, std::isfinite(mc[i]) ? std::fabs(mc[i] - ms[i]) : INFINITY);
        if (zpk)
            worst = std::max(worst, std::isfinite(mz[i]) ? std::fabs(mz[i] - ms[i]) : INFINITY);
    }
    return peak > 0.0L ? worst / peak : worst;
}

void sections_notes(const Entry &sos, t_dictionary *d, const std::string &prefix,
                    std::vector<std::string> *out) {
    std::string fault = number_array_fault(sos);
    const long count = static_cast<long>(sos.atoms.size());
    if (fault.empty() && (count < kSectionSize || count % kSectionSize != 0))
        fault = "holds " + plural(count, "number", "numbers") +
                ", not one or more sections of five (b0 b1 b2 a1 a2)";
    if (!fault.empty()) {
        out->push_back(prefix + key_text(key::kSections) + " " + fault +
                       ": the object reports an invalid filter specification");
        return;
    }
    std::vector<std::string> overridden;
    for (const char *k : {key::kNumerator, key::kDenominator, key::kGain, key::kZeros, key::kPoles})
        if (entry_of(d, k).kind != Entry::Kind::absent)
            overridden.push_back(key_text(k));
    // Forms that describe the same response (the design tool writes all three) need no note.
    if (!overridden.empty() && !(other_forms_departure(sos, d) <= kSameResponse))
        out->push_back(prefix + key_text(key::kSections) + " is the filter: " + joined(overridden) +
                       (overridden.size() == 1 ? " is" : " are") +
                       " not read, and they describe another response");
}

// Whether a coefficient array is usable; a note when it is there but not usable.
bool coefficient_usable(const char *name, const Entry &e, const std::string &prefix,
                        std::vector<std::string> *out) {
    if (e.kind == Entry::Kind::absent)
        return false;
    const std::string fault = number_array_fault(e);
    if (fault.empty())
        return true;
    out->push_back(prefix + key_text(name) + " " + fault + ": the object reads it as absent");
    return false;
}

// Notes on the zeros-poles-gain set; true when all three are readable.
bool zpk_notes(const Entry &gain, const Entry &zeros, const Entry &poles, const std::string &prefix,
               std::vector<std::string> *out) {
    bool complete = true;
    if (gain.kind != Entry::Kind::absent &&
        !(gain.kind == Entry::Kind::value && is_number(gain.atoms[0]))) {
        out->push_back(prefix + key_text(key::kGain) + " is " + described(gain) +
                       ", not a number: the object reads it as absent");
        complete = false;
    }
    complete = complete && gain.kind != Entry::Kind::absent;
    for (const auto &[name, e] : {std::pair<const char *, const Entry *>{key::kZeros, &zeros},
                                  std::pair<const char *, const Entry *>{key::kPoles, &poles}}) {
        if (e->kind == Entry::Kind::absent || e->kind == Entry::Kind::other) {
            if (e->kind == Entry::Kind::other)
                out->push_back(prefix + key_text(name) + " is " + described(*e) +
                               ", not a list: the object reads it as absent");
            complete = false;
            continue;
        }
        const long bad = first_non_number(e->atoms);
        if (bad >= 0)
            out->push_back(prefix + key_text(name) + " holds " +
                           quoted(atom_text(e->atoms[static_cast<size_t>(bad)])) + " at index " +
                           std::to_string(bad) + ": the object reads it as 0");
    }
    if (!complete)
        return false;
    const long pc = static_cast<long>(poles.atoms.size());
    const long zc = static_cast<long>(zeros.atoms.size());
    const long used = pc / 2 * 2; // numbers of the whole (re, im) pairs; as many zeros as poles
    if (pc % 2 != 0)
        out->push_back(prefix + key_text(key::kPoles) + " holds " +
                       plural(pc, "number", "numbers") +
                       ", an odd count: its last value is ignored");
    if (zc > used)
        out->push_back(
            prefix + key_text(key::kZeros) + " holds " + plural(zc, "number", "numbers") +
            ": the object takes as many zeros as poles, " + plural(used / 2, "zero", "zeros") +
            " (" + std::to_string(used) + " numbers); the rest is ignored");
    else if (zc < used)
        out->push_back(prefix + key_text(key::kZeros) + " holds " +
                       plural(zc, "number", "numbers") + " for " +
                       plural(used / 2, "pole", "poles") +
                       ": the object puts the missing zeros at the origin");
    return true;
}

// The description's first denominator value, when the time views take it as 1 regardless.
void leading_denominator_note(const Entry &den, bool zpk_form, const std::string &prefix,
                              std::vector<std::string> *out) {
    if (den.atoms.empty()) {
        out->push_back(prefix + key_text(key::kDenominator) +
                       " is empty: the time views take its first value as 1" +
                       (zpk_form ? "" : ", the frequency views divide by 0"));
        return;
    }
    const double a0 = atom_getfloat(&den.atoms[0]);
    if (a0 == 1.0)
        return;
    out->push_back(prefix + key_text(key::kDenominator) + " starts with " +
                   atom_text(den.atoms[0]) + ", not 1: the time views take that value as 1" +
                   (zpk_form ? "" : " (the frequency views use it as written)"));
}

} // namespace

std::vector<std::string> creation_notes(const std::string &args) {
    const std::vector<t_atom> atoms = atoms_of(args);
    std::vector<std::string> notes;
    size_t i = 0;
    std::string skipped;
    // The host's attribute arguments: "@name" and the values up to the next "@name"; anything
    // before the first one is skipped.
    auto is_attribute = [](const t_atom &a) {
        return a.type == VT_SYM && a.value.s && a.value.s->name[0] == '@' &&
               a.value.s->name[1] != '\0';
    };
    while (i < atoms.size() && !is_attribute(atoms[i]))
        skipped += (skipped.empty() ? "" : " ") + atom_text(atoms[i++]);
    if (!skipped.empty())
        notes.push_back(
            "creation arguments " + quoted(skipped) +
            " come before any @attribute: the host skips them (the object takes @numpoints N)");
    while (i < atoms.size()) {
        size_t j = i + 1;
        while (j < atoms.size() && !(atoms[j].type == VT_SYM && atoms[j].value.s->name[0] == '@'))
            ++j;
        if (!is_attribute(atoms[i])) { // a lone "@": it and its values are skipped
            notes.push_back(
                "creation argument '@' names no attribute: the host skips it and its values");
            i = j;
            continue;
        }
        const std::string name = atoms[i].value.s->name + 1;
        if (name == "numpoints") {
            std::string text = "@numpoints";
            for (size_t k = i + 1; k < j; ++k)
                text += " " + atom_text(atoms[k]);
            if (j == i + 1) {
                notes.push_back(quoted(text) + " has no value: numpoints stays " +
                                std::to_string(kDefaultPoints));
            } else {
                const std::string reading = numpoints_reading(atoms[i + 1], true);
                if (!reading.empty())
                    notes.push_back(quoted(text) + ": " + reading);
                if (j > i + 2)
                    notes.push_back(quoted(text) + ": only the first value counts");
            }
        }
        i = j;
    }
    return notes;
}

bool is_filter_message(const std::string &text) {
    const std::vector<t_atom> atoms = atoms_of(text);
    if (atoms.empty())
        return false;
    if (is_number(atoms[0]))
        return true;
    for (const char *s : {"list", "buttertest_float", "buttertest_double", "dictionary"})
        if (is_symbol(atoms[0], s))
            return true;
    return false;
}

std::vector<std::string> message_notes(const std::string &text, bool filter_follows) {
    const std::vector<t_atom> all = atoms_of(text);
    std::vector<std::string> notes;
    if (all.empty())
        return notes;
    const bool number_first = is_number(all[0]);
    if (!number_first && all[0].type != VT_SYM)
        return notes;
    // The message's arguments: a message starting with a number is a list of all its atoms.
    const std::vector<t_atom> args(all.begin() + (number_first ? 0 : 1), all.end());
    const long argc = static_cast<long>(args.size());
    const std::string prefix = quoted(text) + ": ";

    if (number_first || is_symbol(all[0], "list")) {
        if (argc != kSectionSize) {
            notes.push_back(prefix + "a list of " + plural(argc, "value", "values") +
                            " is ignored: the object takes exactly five, b0 b1 b2 a1 a2 (a0 is 1)");
            return notes;
        }
        for (const t_atom &a : args)
            if (!is_number(a))
                notes.push_back(prefix + "the symbol " + quoted(atom_text(a)) + " is read as 0");
    } else if (is_symbol(all[0], "numpoints")) {
        if (argc == 0) {
            notes.push_back(prefix + "no value: numpoints does not change");
            return notes;
        }
        const std::string reading = numpoints_reading(args[0], false);
        if (!reading.empty())
            notes.push_back(prefix + reading);
        if (argc > 1)
            notes.push_back(prefix + "only the first value counts");
        if (!filter_follows)
            notes.push_back(prefix +
                            "numpoints applies from the next filter message on, and none follows");
    } else if (is_symbol(all[0], "buttertest_float") || is_symbol(all[0], "buttertest_double")) {
        if (argc > 0)
            notes.push_back(prefix + "the test filters take no arguments; they are ignored");
    } else if (is_symbol(all[0], "bang")) {
        notes.push_back(
            prefix + "the inlet's help mentions bang, but the object has no bang method: a filter "
                     "message (list, dictionary, buttertest_double) computes the views");
    } else if (all[0].value.s->name[0] == '@') {
        notes.push_back(prefix +
                        "@attribute arguments belong to creation (--args); as a message it is " +
                        quoted(all[0].value.s->name + 1) + " without the @");
    } else if (is_symbol(all[0], "dictionary")) {
        if (argc == 0) {
            notes.push_back(prefix +
                            "no name: the object finds no dictionary and ignores the message");
            return notes;
        }
        if (args[0].type != VT_SYM)
            return notes; // the host refuses it with its own line
        if (argc > 1)
            notes.push_back(prefix + "only the first name counts");
        t_symbol *name = args[0].value.s;
        t_dictionary *d = dictobj_findregistered_retain(name);
        if (!d) {
            notes.push_back(
                prefix + "no dictionary named " + quoted(name->name) +
                " is registered (--dict NAME=FILE.json): the object ignores the message");
            return notes;
        }
        const std::vector<std::string> more = dictionary_notes(d, name->name);
        notes.insert(notes.end(), more.begin(), more.end());
        dictobj_release(d);
    }
    return notes;
}

std::vector<std::string> dictionary_notes(t_dictionary *d, const std::string &name) {
    std::vector<std::string> notes;
    const std::string prefix = "dictionary " + quoted(name) + ": ";
    const Entry schema = entry_of(d, key::kSchema);
    if (schema.kind == Entry::Kind::absent) {
        notes.push_back(prefix + "no " + key_text(key::kSchema) +
                        ": the object ignores it (a filter description has " +
                        key_text(key::kSchema) + ": " + key_text(key::kSchemaName) + ")");
        return notes;
    }
    if (!(schema.kind == Entry::Kind::value && is_symbol(schema.atoms[0], key::kSchemaName))) {
        const std::string what = schema.kind == Entry::Kind::value
                                     ? quoted(atom_text(schema.atoms[0]))
                                     : std::string("not a symbol");
        notes.push_back(prefix + key_text(key::kSchema) + " is " + what + ", not " +
                        key_text(key::kSchemaName) + ": the object ignores the dictionary");
        return notes;
    }

    // Other keys (a "comment", say) are the writer's own; only near misses of a key are noted.
    for (long k = 0; k < dictionary_entry_count(d); ++k) {
        const std::string entry = dictionary_entry_key(d, k)->name;
        if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), entry) != std::end(kKnownKeys))
            continue;
        const char *nearest = nullptr;
        size_t best = kMaxSpellingEdits + 1;
        for (const char *known : kKnownKeys) {
            const size_t e = edits(entry, known);
            if (e < best)
                best = e, nearest = known;
        }
        if (nearest)
            notes.push_back(prefix + "the object does not read the key " + key_text(entry.c_str()) +
                            " (did you mean " + key_text(nearest) + "?)");
    }

    const Entry sos = entry_of(d, key::kSections);
    if (sos.kind != Entry::Kind::absent) {
        sections_notes(sos, d, prefix, &notes);
        return notes;
    }
    const Entry num = entry_of(d, key::kNumerator), den = entry_of(d, key::kDenominator);
    const Entry gain = entry_of(d, key::kGain), zeros = entry_of(d, key::kZeros),
                poles = entry_of(d, key::kPoles);
    const bool num_usable = coefficient_usable(key::kNumerator, num, prefix, &notes);
    const bool den_usable = coefficient_usable(key::kDenominator, den, prefix, &notes);
    const bool coefficients = num_usable && den_usable;
    const bool zpk = zpk_notes(gain, zeros, poles, prefix, &notes);
    if (coefficients)
        leading_denominator_note(den, zpk, prefix, &notes);

    std::vector<std::string> missing;
    if (!coefficients) {
        for (const auto &[k, e] : {std::pair<const char *, const Entry *>{key::kNumerator, &num},
                                   std::pair<const char *, const Entry *>{key::kDenominator, &den}})
            if (e->kind == Entry::Kind::absent)
                missing.push_back(key_text(k));
    }
    std::vector<std::string> zpk_missing;
    for (const auto &[k, e] : {std::pair<const char *, const Entry *>{key::kGain, &gain},
                               std::pair<const char *, const Entry *>{key::kZeros, &zeros},
                               std::pair<const char *, const Entry *>{key::kPoles, &poles}})
        if (e->kind == Entry::Kind::absent)
            zpk_missing.push_back(key_text(k));
    const bool some_zpk = zpk_missing.size() < 3;
    if (!coefficients && !zpk) {
        std::vector<std::string> all = missing;
        all.insert(all.end(), zpk_missing.begin(), zpk_missing.end());
        notes.push_back(prefix +
                        "neither a numerator-denominator pair nor gain, zeroes and poles complete" +
                        (all.empty() ? std::string() : " (missing: " + joined(all) + ")") +
                        ": the object reports an invalid filter specification");
    } else if (!zpk && some_zpk) {
        notes.push_back(
            prefix + "gain, zeroes and poles are not complete" +
            (zpk_missing.empty() ? std::string() : " (missing: " + joined(zpk_missing) + ")") +
            ": the object uses the numerator and denominator only");
    } else if (zpk && (num_usable != den_usable)) {
        notes.push_back(
            prefix + key_text(num_usable ? key::kNumerator : key::kDenominator) +
            " without its pair is not used: the time views run on coefficients of the zeros, poles "
            "and gain");
    }
    return notes;
}

void print_notes(std::FILE *out, const std::vector<std::string> &notes) {
    for (const std::string &n : notes)
        std::fprintf(out, "vantro: note: %s\n", n.c_str());
}

NotePrinter::NotePrinter(std::FILE *out, std::string creation_args,
                         std::vector<std::string> messages)
    : out_(out), creation_args_(std::move(creation_args)), filter_follows_(messages.size(), false) {
    for (size_t i = messages.size(); i-- > 1;)
        filter_follows_[i - 1] = filter_follows_[i] || is_filter_message(messages[i]);
}

void NotePrinter::say(const std::vector<std::string> &notes) {
    if (!out_) {
        kept_.insert(kept_.end(), notes.begin(), notes.end());
        return;
    }
    std::fflush(stdout); // the lists printed so far stand before the note
    print_notes(out_, notes);
}

void NotePrinter::begin_message(const std::string &text) {
    if (next_ == 0)
        say(creation_notes(creation_args_));
    const bool follows = next_ < filter_follows_.size() && filter_follows_[next_];
    ++next_;
    say(message_notes(text, follows));
}

} // namespace vantro_cli
