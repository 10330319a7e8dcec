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

#include "notes_support.h"
#include "output.h"
#include "respscope/companion_roots.h"
#include "respscope/constants.h"
#include "respscope/filter_description.h"
#include "respscope/views.h"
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
using namespace notes_support;

// A key this close to a known one (edits) is taken for a misspelling of it.
constexpr size_t kMaxSpellingEdits = 2;

// Serves twice in spelling_notes(): an exact match needs no note, and the rest are the candidates
// for a suggestion. A key the object newly reads belongs here, or it may be reported as a
// misspelling of another.
const char *const kKnownKeys[] = {key::kSchema, key::kResponse,  key::kTopology,    key::kRipple,
                                  key::kOrder,  key::kNumerator, key::kDenominator, key::kGain,
                                  key::kZeros,  key::kPoles,     key::kSections};
// Written by the design tool beside the filter, not read by the object: no misspelling.
const char *const kToolKeys[] = {key::kRate, key::kBands, key::kRequirements};

// Only 1 takes the singular: "1 value", but "0 values" and "2 values".
std::string plural(long n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the "numpoints" value `v` gives, or an empty text when it is served as written.
// `creation`: a creation argument (where 0 means the default).
std::string numpoints_reading(const t_atom &v, bool creation) {
    // The text is built from two parts, how the value is read and what the views then contain.
    // Either may be empty, and when both are the caller writes no note.
    std::string reading;
    const int64_t n = atom_getlong(&v);
    if (!is_number(v)) {
        reading = "the symbol " + quoted(atom_text(v)) + " is read as 0";
    } else if (v.type == VT_FLOAT && static_cast<double>(n) != v.value.f) {
        // A float without a fraction, 512.0 say, equals its integer reading and gets no remark.
        reading = "read as " + std::to_string(n);
    }
    // The creation case must be tested before n <= 0, because a creation argument of 0 gives the
    // default number of points, while a message with 0 gives empty lists.
    std::string served;
    if (n == 0 && creation)
        served = "the object takes 0 as " + std::to_string(RESPSCOPE_DEFAULT_POINTS) + " points";
    else if (n <= 0)
        served = "the views are empty lists";
    else if (n > RESPSCOPE_MAX_POINTS)
        served = "the views have " + std::to_string(RESPSCOPE_MAX_POINTS) +
                 " points, the most a list carries";
    // With both parts present they are joined by a semicolon, so a symbol sent as a message reads
    // as 0 and then tells that the views are empty lists.
    if (reading.empty())
        return served;
    return served.empty() ? reading : reading + "; " + served;
}

// Levenshtein distance, for telling a misspelt key.
size_t edits(const std::string &a, const std::string &b) {
    // One row of the distance table is enough: before round i, row[j] holds the distance between
    // the first i - 1 characters of a and the first j of b. The starting row is the cost of
    // inserting j characters.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous round's value at j - 1, which row[0] = i and the later writes
        // overwrite but the substitution below still needs.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // Letters are compared without regard to case, so a key that differs only in case has
            // distance 0. The casts are needed because std::tolower is undefined for negative char
            // values.
            const size_t change =
                diagonal + (std::tolower(static_cast<unsigned char>(a[i - 1])) !=
                                    std::tolower(static_cast<unsigned char>(b[j - 1]))
                                ? 1
                                : 0);
            // The cheapest of a deletion, an insertion and a substitution. Two swapped neighbours
            // cost 2: "zeors" is two edits from "zeros", just within kMaxSpellingEdits.
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A time view on a filter with a pole on or outside the unit circle: it grows, or never settles.
void unstable_note(const FormNumbers &time, const std::string &prefix,
                   std::vector<std::string> *out) {
    const double modulus = largest_pole_modulus(time);
    // Written as a negated comparison so that a NaN modulus also returns without a note.
    if (!(modulus >= 1.0))
        return;
    char text[32];
    // The rounding affects only the printed text. A modulus of 1.0000001 prints as 1, yet the
    // choice of wording below uses the full value and says that the views grow.
    std::snprintf(text, sizeof text, "%.6g", modulus);
    out->push_back(
        prefix + "the filter of the impulse and step responses has a pole of modulus " + text +
        (modulus > 1.0 ? ": the time views grow without bound" : ": the time views do not decay"));
}

// Complex zeros or poles without their conjugate: the frequency views take them as written, the
// time views real coefficients (the real part of the roots' product), another filter.
void conjugate_note(const DescriptionEntries &e, const respscope::object::DescriptionReading &r,
                    const std::string &prefix, std::vector<std::string> *out) {
    // Without zeros and poles in use there is nothing to pair, and zpk_count would not describe
    // any lists.
    if (!r.has_zpk)
        return;
    const FormNumbers f = form_numbers(e, respscope::object::Form::zpk, false, r.zpk_count);
    std::vector<std::string> unpaired;
    for (const auto &[name, roots] :
         {std::pair<const char *, const std::vector<double> *>{key::kZeros, &f.z},
          {key::kPoles, &f.p}}) {
        // One flag per root, not per number, as the lists hold (re, im) pairs. The flag makes sure
        // a root serves as partner only once.
        std::vector<bool> matched(roots->size() / 2, false);
        long lone = 0;
        for (size_t i = 0; i < matched.size(); ++i) {
            const double re = (*roots)[2 * i], im = (*roots)[2 * i + 1];
            // Real roots need no partner, and a root claimed by an earlier one is already settled.
            if (im == 0.0 || matched[i])
                continue;
            // Relative for large roots and absolute for small ones: 3+4i has modulus 5 and gets
            // 5e-9, while 0.3+0.4i gets 1e-9.
            const double tolerance = 1e-9 * std::max(1.0, std::hypot(re, im));
            // Only later roots are searched, since an earlier one that matched would already have
            // claimed this root. For 0.5+0.1i twice and 0.5-0.1i once, the first takes the partner
            // at index 2, the second runs to the end of the list, and one lone value is counted.
            size_t j = i + 1;
            while (j < matched.size() &&
                   (matched[j] || std::abs((*roots)[2 * j] - re) > tolerance ||
                    std::abs((*roots)[2 * j + 1] + im) > tolerance))
                ++j;
            if (j < matched.size())
                matched[i] = matched[j] = true;
            else
                ++lone;
        }
        if (lone > 0)
            unpaired.push_back(key_text(name) + " has " + plural(lone, "value", "values") +
                               " without a conjugate partner");
    }
    if (unpaired.empty())
        return;
    // One note covers both lists. Its ending depends on the time form: with coefficients present
    // the time views run on those and not on the roots.
    out->push_back(prefix + joined(unpaired) +
                   ": the frequency views take them as written (a response of complex "
                   "coefficients), " +
                   (r.time_form == respscope::object::Form::coefficients
                        ? "the time views run on " + key_text(key::kNumerator) + " and " +
                              key_text(key::kDenominator)
                        : std::string("the time views on the real part of their product, "
                                      "another filter")));
}

// Coefficients and zeros-poles-gain beside each other that describe different responses: the
// frequency views come from one, the time views from the other.
void mixed_forms_note(const DescriptionEntries &e, const respscope::object::DescriptionReading &r,
                      const std::string &prefix, std::vector<std::string> *out) {
    using respscope::object::Form;
    // Other combinations take both kinds of view from one source, or are the business of
    // overridden_note().
    if (!(r.frequency_form == Form::zpk && r.time_form == Form::coefficients))
        return;
    // The angles run from 0 to just below pi in steps of pi/256. The comparison is done in long
    // double on the numbers as the two forms hold them.
    constexpr size_t kGrid = 256;
    const FormNumbers frequency = form_numbers(e, Form::zpk, false, r.zpk_count);
    const FormNumbers time = form_numbers(e, Form::coefficients, true, r.zpk_count);
    const auto d = respscope::response_departure<long double>(
        kGrid, [](size_t i) { return 3.141592653589793238L * i / kGrid; },
        [&](long double w) { return response_at(frequency, w); },
        [&](long double w) { return response_at(time, w); });
    // Two ways of writing one filter are normal and need no note; only a real difference between
    // the responses is reported.
    if (respscope::same_response(d))
        return;
    out->push_back(prefix + "the magnitude, phase and delays come from " + key_text(key::kGain) +
                   ", " + key_text(key::kZeros) + " and " + key_text(key::kPoles) +
                   ", the impulse and step responses from " + key_text(key::kNumerator) + " and " +
                   key_text(key::kDenominator) + ", and the two describe different responses");
}

// Sections that the object takes as the filter beside other forms that describe another
// response (the design tool writes all three of one response: they need no note).
void overridden_note(const DescriptionEntries &e, const std::string &prefix,
                     std::vector<std::string> *out) {
    // Lists whichever of the other entries are present, even malformed ones, because the object
    // passes over them all alike once it uses the sections.
    std::vector<std::string> overridden;
    for (const auto &[k, entry] :
         {std::pair<const char *, const DescriptionEntry *>{key::kNumerator, &e.numerator},
          {key::kDenominator, &e.denominator},
          {key::kGain, &e.gain},
          {key::kZeros, &e.zeros},
          {key::kPoles, &e.poles}})
        if (entry->kind != Kind::absent)
            overridden.push_back(key_text(k));
    // Negated so that a departure of NaN, which compares false with anything, also produces the
    // note.
    if (!overridden.empty() && !(other_forms_departure(e) <= respscope::kSameResponseRel))
        out->push_back(prefix + key_text(key::kSections) + " is the filter: " + joined(overridden) +
                       (overridden.size() == 1 ? " is" : " are") +
                       " not read, and they describe another response");
}

// The schema's note, or empty when the object reads the dictionary.
std::string schema_note(const DescriptionEntry &schema, const std::string &prefix) {
    // Call this only when the reading came out as not described: past the absent case the text
    // states that the schema is a wrong one, without testing it again.
    if (schema.kind == Kind::absent)
        return prefix + "no " + key_text(key::kSchema) +
               ": the object ignores it (a filter description has " + key_text(key::kSchema) +
               ": " + key_text(key::kSchemaName) + ")";
    // The atoms are read only for an entry of kind value; any other kind gets a fixed text, as
    // there may be no first atom to quote.
    const std::string what = schema.kind == Kind::value ? quoted(atom_text(schema.atoms[0]))
                                                        : std::string("not a symbol");
    return prefix + key_text(key::kSchema) + " is " + what + ", not " + key_text(key::kSchemaName) +
           ": the object ignores the dictionary";
}

// Keys that are near misses of a known one (other keys, a "comment" say, are the writer's own).
void spelling_notes(t_dictionary *d, const std::string &prefix, std::vector<std::string> *out) {
    for (long k = 0; k < dictionary_entry_count(d); ++k) {
        const std::string entry = dictionary_entry_key(d, k)->name;
        // This comparison is exact, unlike edits(). A known key in different case passes it and is
        // then reported with its proper spelling.
        if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), entry) != std::end(kKnownKeys))
            continue;
        if (std::find(std::begin(kToolKeys), std::end(kToolKeys), entry) != std::end(kToolKeys))
            continue;
        const char *nearest = nullptr;
        // Starts one above the limit, so that only distances of 0 to 2 can win and nearest stays
        // null otherwise.
        size_t best = kMaxSpellingEdits + 1;
        for (const char *known : kKnownKeys) {
            const size_t e = edits(entry, known);
            // Strictly smaller, so of two equally near keys the one earlier in kKnownKeys is
            // suggested.
            if (e < best)
                best = e, nearest = known;
        }
        if (nearest)
            out->push_back(prefix + "the object does not read the key " + key_text(entry.c_str()) +
                           " (did you mean " + key_text(nearest) + "?)");
    }
}

} // namespace

// Walks the atoms in groups, an "@name" with its values, after collecting whatever stands in front
// of the first one. Only numpoints is examined; other attributes pass without a note.
std::vector<std::string> creation_notes(const std::string &args) {
    const std::vector<t_atom> atoms = atoms_of(args);
    std::vector<std::string> notes;
    size_t i = 0;
    std::string skipped;
    // The host's attribute arguments: "@name" and the values up to the next "@name"; anything
    // before the first one is skipped.
    auto is_attribute = [](const t_atom &a) {
        // The order of the tests matters: name[1] is looked at only when name[0] is '@', so an
        // empty name is not read past its end.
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
        // j becomes the end of the group that starts at i. A lone "@" ends a group too:
        // "@numpoints 256 @ 3" splits into the atoms 0 to 1 and 2 to 3.
        size_t j = i + 1;
        while (j < atoms.size() && !(atoms[j].type == VT_SYM && atoms[j].value.s->name[0] == '@'))
            ++j;
        // Groups start at an atom beginning with '@', so one that fails this test can only be the
        // bare sign.
        if (!is_attribute(atoms[i])) { // a lone "@": it and its values are skipped
            notes.push_back(
                "creation argument '@' names no attribute: the host skips it and its values");
            i = j;
            continue;
        }
        const std::string name = atoms[i].value.s->name + 1;
        if (name == "numpoints") {
            // The group is put together again as written, so that the note quotes all its values
            // and not just the one that counts.
            std::string text = "@numpoints";
            for (size_t k = i + 1; k < j; ++k)
                text += " " + atom_text(atoms[k]);
            if (j == i + 1) {
                notes.push_back(quoted(text) + " has no value: numpoints stays " +
                                std::to_string(RESPSCOPE_DEFAULT_POINTS));
            } else {
                // Read with the creation rule, under which 0 stands for the default number of
                // points.
                const std::string reading = numpoints_reading(atoms[i + 1], true);
                if (!reading.empty())
                    notes.push_back(quoted(text) + ": " + reading);
                // The name takes one place and the first value another, so more than two atoms
                // means surplus values.
                if (j > i + 2)
                    notes.push_back(quoted(text) + ": only the first value counts");
            }
        }
        i = j;
    }
    return notes;
}

// Goes by the first atom alone. Whether the object accepts the filter is not looked at, so a list
// of the wrong length counts as well.
bool is_filter_message(const std::string &text) {
    const std::vector<t_atom> atoms = atoms_of(text);
    if (atoms.empty())
        return false;
    // A message that starts with a number is a list without its selector.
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
    // The lookup retains the dictionary, so the path that finds one must reach the release at the
    // end; the early return has nothing to give back.
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d) {
        notes->push_back(prefix + "no dictionary named " + quoted(name->name) +
                         " is registered (--dict NAME=FILE.json): the object ignores the message");
        return;
    }
    // The notes are strings of their own, so they stay valid after the dictionary is released.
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
    // From here on the first atom is a number or a symbol. The branches below rely on that when
    // they read its name.
    if (!number_first && all[0].type != VT_SYM)
        return notes;
    // The message's arguments: a message starting with a number is a list of all its atoms.
    const std::vector<t_atom> args(all.begin() + (number_first ? 0 : 1), all.end());
    const long argc = static_cast<long>(args.size());
    const std::string prefix = quoted(text) + ": ";

    if (number_first || is_symbol(all[0], "list")) {
        // The count is checked first and ends the matter: an ignored list gets no notes on its
        // symbols or its poles.
        if (argc != key::kSectionNumbers) {
            notes.push_back(prefix + "a list of " + plural(argc, "value", "values") +
                            " is ignored: the object takes exactly five, b0 b1 b2 a1 a2 (a0 is 1)");
            return notes;
        }
        // Filled with the values as the object reads them, zeros for symbols included, so the pole
        // check judges the filter that is really installed. For "list 1 0 0 -2.5 1" the poles are
        // 2 and 0.5, and the note says that the time views grow.
        FormNumbers biquad;
        biquad.form = respscope::object::Form::sections;
        for (const t_atom &a : args) {
            if (!is_number(a))
                notes.push_back(prefix + "the symbol " + quoted(atom_text(a)) + " is read as 0");
            biquad.sos.push_back(is_number(a) ? atom_getfloat(&a) : 0.0);
        }
        unstable_note(biquad, prefix, &notes);
    } else if (is_symbol(all[0], "numpoints")) {
        if (argc == 0) {
            notes.push_back(prefix + "no value: numpoints does not change");
            return notes;
        }
        // Read with the message rule: here 0 is not the default but gives empty lists.
        const std::string reading = numpoints_reading(args[0], false);
        if (!reading.empty())
            notes.push_back(prefix + reading);
        if (argc > 1)
            notes.push_back(prefix + "only the first value counts");
        // Given in addition to the notes on the value, since even a good value has no effect when
        // no filter message comes after it.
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
        // The name is quoted from its second character on, which drops the '@'. Selectors that
        // match none of the branches get no note here.
        notes.push_back(prefix +
                        "@attribute arguments belong to creation (--args); as a message it is " +
                        quoted(all[0].value.s->name + 1) + " without the @");
    } else if (is_symbol(all[0], "dictionary")) {
        dictionary_message_notes(args, prefix, &notes);
    }
    return notes;
}

// Expects a dictionary the caller holds for the length of the call, and does not release it. The
// notes come in a fixed order: spelling, the reader's own problems, then conflicts between forms,
// and stability last.
std::vector<std::string> dictionary_notes(t_dictionary *d, const std::string &name) {
    std::vector<std::string> notes;
    const std::string prefix = "dictionary " + quoted(name) + ": ";
    const DescriptionEntries entries = respscope::object::description_entries(d);
    const respscope::object::DescriptionReading reading =
        respscope::object::read_description(entries);
    // A dictionary the object ignores gets the schema note alone; remarks on its entries would be
    // about numbers that are not used.
    if (!reading.described) {
        notes.push_back(schema_note(entries.schema, prefix));
        return notes;
    }
    spelling_notes(d, prefix, &notes);
    for (const respscope::object::DescriptionProblem &p : reading.problems)
        notes.push_back(prefix + p.message);
    // Only sections push the other forms aside, so this check is pointless without them.
    if (reading.has_sections)
        overridden_note(entries, prefix, &notes);
    mixed_forms_note(entries, reading, prefix, &notes);
    conjugate_note(entries, reading, prefix, &notes);
    // A refused description, or one without a time form, installs no filter for the time views, so
    // there are no poles to warn about.
    if (!reading.refused && reading.time_form != respscope::object::Form::none)
        unstable_note(form_numbers(entries, reading.time_form, true, reading.zpk_count), prefix,
                      &notes);
    return notes;
}

std::vector<std::string> option_notes(const Options &options) {
    std::vector<std::string> notes;
    // With a plot the options below all have something to act on, so there is nothing to say.
    if (!options.plot.empty())
        return notes;
    std::vector<std::string> plot_only;
    if (options.log_freq)
        plot_only.push_back("--log-freq");
    if (!options.db_range.empty())
        plot_only.push_back("--db-range");
    // Zero counts as not given, here and for fs below.
    if (options.time_span != 0)
        plot_only.push_back("--time-span");
    if (!options.delay_range.empty())
        plot_only.push_back("--delay-range");
    // The options are gathered into one note, with the verbs fitted to their number: one option
    // "sets" and "changes", several "set" and "change".
    if (!plot_only.empty())
        notes.push_back(joined(plot_only) + " set" + (plot_only.size() == 1 ? "s" : "") +
                        " the plot only: without --plot " +
                        (plot_only.size() == 1 ? "it changes" : "they change") + " nothing");
    if (options.fs != 0 && options.format != Format::table)
        notes.push_back("--fs sets the frequencies of --format table and of the plot: without "
                        "either it changes nothing");
    return notes;
}

// Uses the same prefix as the notes of MeasureSink, so the lines of both look alike on stderr.
void print_notes(std::FILE *out, const std::vector<std::string> &notes) {
    for (const std::string &n : notes)
        std::fprintf(out, "vantro: note: %s\n", n.c_str());
}

NotePrinter::NotePrinter(std::FILE *out, std::string creation_args,
                         std::vector<std::string> messages)
    : out_(out), creation_args_(std::move(creation_args)), filter_follows_(messages.size(), false) {
    // Runs backwards so that one pass is enough: an entry is true when any later message is a
    // filter message. For "list ...", "numpoints 64", "list ..." the flags are true, true, false.
    // The last entry stays false, and with no or one message the body does not run.
    for (size_t i = messages.size(); i-- > 1;)
        filter_follows_[i - 1] = filter_follows_[i] || is_filter_message(messages[i]);
}

void NotePrinter::say(const std::vector<std::string> &notes) {
    // Without a stream the notes are collected in the order they arise instead of being printed.
    if (!out_) {
        kept_.insert(kept_.end(), notes.begin(), notes.end());
        return;
    }
    std::fflush(stdout); // the lists printed so far stand before the note
    print_notes(out_, notes);
}

// Must be called once per message, in the order of the texts given to the constructor, because
// next_ picks the flag by position. A call beyond that list is treated as having no filter after
// it.
void NotePrinter::begin_message(const std::string &text) {
    // The creation arguments are commented on once, ahead of the first message's own notes.
    if (next_ == 0)
        say(creation_notes(creation_args_));
    const bool follows = next_ < filter_follows_.size() && filter_follows_[next_];
    ++next_;
    say(message_notes(text, follows));
    message_ = text;
    // Cleared so that an outlet which stays silent for this message does not show the list of the
    // one before.
    lists_.clear();
}

void NotePrinter::on_list(long outlet, const std::string &, long argc, const t_atom *argv) {
    // Negative values must go before the casts to size_t below, which would turn them into huge
    // sizes.
    if (outlet < 0 || argc < 0)
        return;
    // Grows to reach the outlet's index: a first list from outlet 2 makes three entries, and 0 and
    // 1 stay empty until theirs arrive.
    if (lists_.size() <= static_cast<size_t>(outlet))
        lists_.resize(static_cast<size_t>(outlet) + 1);
    std::vector<double> &list = lists_[static_cast<size_t>(outlet)];
    // A second list from the same outlet within one message replaces the first, so end_message()
    // judges the last one.
    list.resize(static_cast<size_t>(argc));
    for (long k = 0; k < argc; ++k)
        list[static_cast<size_t>(k)] = atom_getfloat(argv + k);
}

// The lists can be judged only now, when on_list() has delivered them all. Skipping an empty
// result also avoids a needless flush of stdout in say().
void NotePrinter::end_message() {
    const std::vector<std::string> notes = list_notes(message_, lists_);
    if (!notes.empty())
        say(notes); // after the message's lists
}

} // namespace vantro_cli
