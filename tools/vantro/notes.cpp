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
#include "respscope/same_response.h"
#include "respscope_description.h"
#include "respscope_limits.h"
#include "vantro/host.h"

namespace vantro_cli {

namespace {

namespace key = respscope::description;
using respscope::object::atom_text;
using respscope::object::DescriptionEntries;
using respscope::object::DescriptionEntry;
using respscope::object::entry_numbers;
using respscope::object::joined;
using respscope::object::key_text;
using Kind = DescriptionEntry::Kind;

// A key this close to a known one (edits) is taken for a misspelling of it.
constexpr size_t kMaxSpellingEdits = 2;

const char *const kKnownKeys[] = {key::kSchema,      key::kResponse, key::kTopology,
                                  key::kRipple,      key::kOrder,    key::kNumerator,
                                  key::kDenominator, key::kGain,     key::kZeros,
                                  key::kPoles,       key::kSections, key::kRequirements};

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
        served = "the object takes 0 as " + std::to_string(RESPSCOPE_DEFAULT_POINTS) + " points";
    else if (n <= 0)
        served = "the views are empty lists";
    else if (n > RESPSCOPE_MAX_POINTS)
        served = "the views have " + std::to_string(RESPSCOPE_MAX_POINTS) +
                 " points, the most a list carries";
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

using cplx = std::complex<long double>;

long double ld(double v) {
    return static_cast<long double>(v);
}

// |H| on the unit circle at angle w for each form; absent forms give NaN.
long double sections_magnitude(const std::vector<double> &sos, long double w) {
    const cplx z1 = std::polar(1.0L, -w), z2 = z1 * z1;
    long double m = 1.0L;
    for (size_t s = 0; s + key::kSectionNumbers <= sos.size(); s += key::kSectionNumbers)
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

// The other complete forms beside the sections, as the object would read them without "sos".
respscope::object::DescriptionReading without_sections(DescriptionEntries e) {
    e.sections = DescriptionEntry{};
    return respscope::object::read_description(e);
}

// The largest difference between the sections' magnitude and the other complete forms' on a
// grid of the band, relative to the sections' peak; 0 when there is no other complete form.
long double other_forms_departure(const DescriptionEntries &e) {
    constexpr size_t kGrid = 256;
    const std::vector<double> s = entry_numbers(e.sections);
    const respscope::object::DescriptionReading others = without_sections(e);
    const bool coefficients = others.has_coefficients;
    // Non-numbers among the zeros and poles make another response than the sections'.
    const bool zpk = others.has_zpk && e.zeros.kind == Kind::array && e.poles.kind == Kind::array &&
                     std::all_of(e.zeros.atoms, e.zeros.atoms + e.zeros.count, is_number) &&
                     std::all_of(e.poles.atoms, e.poles.atoms + e.poles.count, is_number);
    const std::vector<double> b = entry_numbers(e.numerator), a = entry_numbers(e.denominator),
                              z = entry_numbers(e.zeros), p = entry_numbers(e.poles);
    const long double k = zpk ? static_cast<long double>(entry_numbers(e.gain)[0]) : 0.0L;
    const auto angle = [](size_t i) { return 3.141592653589793238L * i / kGrid; };
    const auto sections = [&s](long double w) { return sections_magnitude(s, w); };
    long double worst = 0.0L;
    if (coefficients)
        worst =
            respscope::response_departure<long double>(kGrid, angle, sections, [&](long double w) {
                return polynomial_magnitude(b, w) / polynomial_magnitude(a, w);
            }).worst;
    if (zpk)
        worst = std::max(
            worst,
            respscope::response_departure<long double>(kGrid, angle, sections, [&](long double w) {
                return std::abs(k) * roots_magnitude(z, w) / roots_magnitude(p, w);
            }).worst);
    return worst;
}

// Sections that the object takes as the filter beside other forms that describe another
// response (the design tool writes all three of one response: they need no note).
void overridden_note(const DescriptionEntries &e, const std::string &prefix,
                     std::vector<std::string> *out) {
    std::vector<std::string> overridden;
    for (const auto &[k, entry] :
         {std::pair<const char *, const DescriptionEntry *>{key::kNumerator, &e.numerator},
          {key::kDenominator, &e.denominator},
          {key::kGain, &e.gain},
          {key::kZeros, &e.zeros},
          {key::kPoles, &e.poles}})
        if (entry->kind != Kind::absent)
            overridden.push_back(key_text(k));
    if (!overridden.empty() && !(other_forms_departure(e) <= respscope::kSameResponseRel))
        out->push_back(prefix + key_text(key::kSections) + " is the filter: " + joined(overridden) +
                       (overridden.size() == 1 ? " is" : " are") +
                       " not read, and they describe another response");
}

// The schema's note, or empty when the object reads the dictionary.
std::string schema_note(const DescriptionEntry &schema, const std::string &prefix) {
    if (schema.kind == Kind::absent)
        return prefix + "no " + key_text(key::kSchema) +
               ": the object ignores it (a filter description has " + key_text(key::kSchema) +
               ": " + key_text(key::kSchemaName) + ")";
    const std::string what = schema.kind == Kind::value ? quoted(atom_text(schema.atoms[0]))
                                                        : std::string("not a symbol");
    return prefix + key_text(key::kSchema) + " is " + what + ", not " + key_text(key::kSchemaName) +
           ": the object ignores the dictionary";
}

// Keys that are near misses of a known one (other keys, a "comment" say, are the writer's own).
void spelling_notes(t_dictionary *d, const std::string &prefix, std::vector<std::string> *out) {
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
            out->push_back(prefix + "the object does not read the key " + key_text(entry.c_str()) +
                           " (did you mean " + key_text(nearest) + "?)");
    }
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
                                std::to_string(RESPSCOPE_DEFAULT_POINTS));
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

namespace {

// Notes on a "dictionary" message with these arguments, and on the dictionary it names.
void dictionary_message_notes(const std::vector<t_atom> &args, const std::string &prefix,
                              std::vector<std::string> *notes) {
    if (args.empty()) {
        notes->push_back(prefix +
                         "no name: the object finds no dictionary and ignores the message");
        return;
    }
    if (args[0].type != VT_SYM)
        return; // the host refuses it with its own line
    if (args.size() > 1)
        notes->push_back(prefix + "only the first name counts");
    t_symbol *name = args[0].value.s;
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d) {
        notes->push_back(prefix + "no dictionary named " + quoted(name->name) +
                         " is registered (--dict NAME=FILE.json): the object ignores the message");
        return;
    }
    const std::vector<std::string> more = dictionary_notes(d, name->name);
    notes->insert(notes->end(), more.begin(), more.end());
    dictobj_release(d);
}

} // namespace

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
        if (argc != key::kSectionNumbers) {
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
        dictionary_message_notes(args, prefix, &notes);
    }
    return notes;
}

std::vector<std::string> dictionary_notes(t_dictionary *d, const std::string &name) {
    std::vector<std::string> notes;
    const std::string prefix = "dictionary " + quoted(name) + ": ";
    const DescriptionEntries entries = respscope::object::description_entries(d);
    const respscope::object::DescriptionReading reading =
        respscope::object::read_description(entries);
    if (!reading.described) {
        notes.push_back(schema_note(entries.schema, prefix));
        return notes;
    }
    spelling_notes(d, prefix, &notes);
    for (const respscope::object::DescriptionProblem &p : reading.problems)
        notes.push_back(prefix + p.message);
    if (reading.has_sections)
        overridden_note(entries, prefix, &notes);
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

void NotePrinter::begin_message(const std::string &text) {
    std::fflush(stdout); // the lists printed so far stand before the note
    if (next_ == 0)
        print_notes(out_, creation_notes(creation_args_));
    const bool follows = next_ < filter_follows_.size() && filter_follows_[next_];
    ++next_;
    print_notes(out_, message_notes(text, follows));
}

} // namespace vantro_cli
