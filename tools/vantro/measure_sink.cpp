// The figures of each filter message, from the forms the object reads.
#include "measure_sink.h"

#include <cmath>
#include <cstdlib>

#include "respscope/companion_roots.h"
#include "respscope/poly.h"
#include "respscope/filter_description.h"
#include "respscope/same_response.h"
#include "respscope/sos.h"
#include "respscope/zpk.h"
#include "respscope_description.h"
#include "respscope_testfilter_coefficients.h"
#include "vantro/host.h"
#include "vantro/memory.h"

namespace vantro_cli {

namespace {

namespace rm = respscope::measure;
namespace obj = respscope::object;
namespace key = respscope::description;
using rm::Complex;
using rm::Form;

// The largest polynomial degree whose roots are looked for (an eigenvalue problem of that
// size); longer filters get no figures.
constexpr size_t kMaxRootDegree = 4096;

// Takes both lists by value and moves them in, so a caller that passes temporaries or std::move
// pays for no copy.
Form coefficient_form(std::vector<double> numerator, std::vector<double> denominator) {
    Form f;
    f.kind = Form::Kind::coefficients;
    f.numerator = std::move(numerator);
    f.denominator = std::move(denominator);
    return f;
}

// The numbers lie flat, b0 b1 b2 a1 a2 for one section after another; a0 is not stored and counts
// as 1.
Form sections_form(std::vector<double> sections) {
    Form f;
    f.kind = Form::Kind::sections;
    f.sections = std::move(sections);
    return f;
}

// The first 2m numbers of an interleaved (re, im) list as m complex values, zero past its end.
std::vector<Complex> complexes(const std::vector<double> &v, size_t m) {
    // With m = 2 and v = {0.5, 0.1, 0.3} the result is (0.5, 0.1) and (0.3, 0), as the last
    // imaginary part lies past the end.
    std::vector<Complex> out(m);
    for (size_t k = 0; k < m; ++k)
        out[k] =
            Complex(2 * k < v.size() ? v[2 * k] : 0.0, 2 * k + 1 < v.size() ? v[2 * k + 1] : 0.0);
    return out;
}

// The zeros and poles of a coefficient or sections form; false when a polynomial's roots
// cannot be found.
bool roots_of(const Form &f, std::vector<Complex> *zeros, std::vector<Complex> *poles) {
    // Both lists are emptied first, since add() appends. After a false return they may hold the
    // roots found up to the failure and must not be used.
    zeros->clear();
    poles->clear();
    // Appends the roots of one polynomial to a list, so that the sections of a cascade add up to
    // the roots of the whole filter.
    const auto add = [](const std::vector<double> &c, std::vector<Complex> *to) {
        std::vector<Complex> r;
        if (!respscope::companion_roots(c, kMaxRootDegree, &r))
            return false;
        to->insert(to->end(), r.begin(), r.end());
        return true;
    };
    if (f.kind == Form::Kind::coefficients)
        return add(f.numerator, zeros) && add(f.denominator, poles);
    // The bound leaves out an incomplete last group: twelve numbers give two sections, and the two
    // numbers left over are not read.
    for (size_t s = 0; s + key::kSectionNumbers <= f.sections.size(); s += key::kSectionNumbers) {
        // The denominator gets its leading 1 back before its roots are sought, as a section stores
        // only a1 and a2.
        const double *v = f.sections.data() + s;
        if (!add({v[0], v[1], v[2]}, zeros) || !add({1.0, v[3], v[4]}, poles))
            return false;
    }
    return true;
}

// Points at which a pairing of the zeros and poles is checked against the record, as the
// object checks it: off the grid and off the usual band edges and centres.
constexpr double kCheckAngles[] = {0.0173, 0.0611, 0.2239, 0.4987, 0.9431,
                                   1.4177, 1.9323, 2.4519, 2.8871, 3.0989};

// The time form of a zeros-poles-gain record without coefficients, as the object makes it:
// the sections the library pairs (by the record's family, then the other pairings) when
// their cascade is the record's filter, else the coefficients expanded from the record.
Form zpk_time_form(const Form &record, const std::vector<double> &zeros,
                   const std::vector<double> &poles, t_symbol *response, t_symbol *topology,
                   bool *paired) {
    // The number of poles sets the size for both lists. The caller fills record.zeros and
    // record.poles with the same count, and the raw lists below are brought to 2m numbers to
    // match.
    const int64_t m = static_cast<int64_t>(record.poles.size());
    // Working copies, padded with zeros or cut to m pairs just as complexes() does, so that the
    // library gets the same roots that the record holds.
    std::vector<double> z(zeros), p(poles);
    z.resize(static_cast<size_t>(2 * m), 0.0);
    p.resize(static_cast<size_t>(2 * m), 0.0);
    // Held until zpk_free() at the end, because both the pairing attempts and the expansion into
    // coefficients read it.
    t_zpk *r = zpk_new_init(z.data(), 2 * m, p.data(), 2 * m, record.gain);
    // Tried in this order, and the first pairing that reproduces the record wins. The record's own
    // response and topology come first.
    t_symbol *const attempts[][2] = {
        {response, topology}, {gensym("chebyshev-2"), gensym("")}, {gensym(""), gensym("")}};
    *paired = false;
    Form time;
    for (const auto &attempt : attempts) {
        double *sos = nullptr;
        // Starts at 0 in each attempt, so a call that delivers nothing gives no sections and the
        // next pairing is tried.
        int64_t count = 0;
        filtermath_zpk2sos(r, attempt[0], attempt[1], &sos, &count);
        // The library's count is in numbers, not sections: 10 numbers are two sections.
        const int64_t sections = count / key::kSectionNumbers;
        if (sections >= 1) {
            Form cascade =
                sections_form(std::vector<double>(sos, sos + sections * key::kSectionNumbers));
            constexpr size_t kPoints = sizeof kCheckAngles / sizeof kCheckAngles[0];
            // A pairing is accepted only when its response agrees with the record's at the check
            // angles; a cascade that merely has the right size is not enough.
            if (respscope::same_response(respscope::response_departure<double>(
                    kPoints, [](size_t i) { return kCheckAngles[i]; },
                    [&record](double w) { return rm::response_at(record, w); },
                    [&cascade](double w) { return rm::response_at(cascade, w); }))) {
                // The cascade owns a copy of the numbers, so it can be kept although the library's
                // buffer is released just below.
                time = std::move(cascade);
                *paired = true;
            }
        }
        // Released before the loop can be left, so that an accepted attempt gives its buffer back
        // as well as a rejected one.
        sysmem_freeptr(sos);
        if (*paired)
            break;
    }
    // No pairing reproduced the record, so the filter is expanded into one numerator and one
    // denominator.
    if (!*paired) {
        double *num = nullptr, *den = nullptr;
        int64_t num_count = 0, den_count = 0;
        filtermath_zpk2tf(r, topology, &num, &num_count, &den, &den_count);
        // A filter with m roots has m + 1 coefficients. Both lists start as zeros and are filled
        // only as far as the library delivered: with m = 2 and two numerator numbers the third
        // stays 0. Numbers beyond m + 1 are dropped.
        std::vector<double> b(static_cast<size_t>(m + 1), 0.0), a(b);
        for (int64_t k = 0; k <= m; ++k) {
            b[static_cast<size_t>(k)] = k < num_count ? num[k] : 0.0;
            a[static_cast<size_t>(k)] = k < den_count ? den[k] : 0.0;
        }
        sysmem_freeptr(num);
        sysmem_freeptr(den);
        time = coefficient_form(std::move(b), std::move(a));
    }
    zpk_free(r);
    return time;
}

// The texts complete the note "frequency figures from ...". The form zpk_sections has no fixed
// name here, because measured_description() names it by whether the pairing succeeded.
const char *source_name(obj::Form form) {
    switch (form) {
    case obj::Form::sections:
        return "the sections (\"sos\")";
    case obj::Form::zpk:
        return "the zeros, poles and gain";
    case obj::Form::coefficients:
        return "the numerator and denominator";
    case obj::Form::zpk_sections:
    case obj::Form::none:
        break;
    }
    return "";
}

} // namespace

// Reads the dictionary with the object's own description reader, builds one form for the frequency
// figures and one for the time figures, and then finds the roots of the time form. The two forms
// may come from different entries of the same description.
std::optional<MeasuredFilter> measured_description(t_dictionary *d, const std::string &label,
                                                   std::string *why) {
    const obj::DescriptionEntries e = obj::description_entries(d);
    const obj::DescriptionReading reading = obj::read_description(e);
    // A dictionary that is no description and a description that is refused end alike: no filter,
    // and the same reason.
    if (!reading.described || reading.refused) {
        *why = "the object reads no filter from " + label + ": no figures";
        return std::nullopt;
    }
    MeasuredFilter f;
    const std::vector<double> zeros = obj::entry_numbers(e.zeros),
                              poles = obj::entry_numbers(e.poles);
    // Filled only when the description has zeros, poles and gain; the other forms are built
    // straight from their entries.
    Form record;
    if (reading.has_zpk) {
        // zpk_count is one more than the number of roots in each list, so 3 stands for two zeros
        // and two poles. It must be at least 1 when has_zpk is set, or the unsigned cast would
        // give a huge size.
        const size_t m = static_cast<size_t>(reading.zpk_count - 1);
        record.kind = Form::Kind::zpk;
        record.gain = obj::entry_numbers(e.gain)[0];
        record.zeros = complexes(zeros, m);
        record.poles = complexes(poles, m);
    }
    // Any form other than sections and zpk is built from the numerator and denominator. The form
    // zpk_sections therefore must not get here, and the branch below handles it first.
    const auto form_of = [&](obj::Form which) {
        if (which == obj::Form::sections)
            return sections_form(obj::entry_numbers(e.sections));
        if (which == obj::Form::zpk)
            return record;
        return coefficient_form(obj::entry_numbers(e.numerator), obj::entry_numbers(e.denominator));
    };
    f.frequency = form_of(reading.frequency_form);
    f.frequency_source = source_name(reading.frequency_form);
    bool paired = false;
    if (reading.time_form == obj::Form::zpk_sections) {
        // A description without a response or topology passes the empty symbol, so the pairing
        // gets a symbol and not a null pointer.
        f.time =
            zpk_time_form(record, zeros, poles, reading.response ? reading.response : gensym(""),
                          reading.topology ? reading.topology : gensym(""), &paired);
        f.time_source = paired ? "the sections paired from the zeros and poles"
                               : "the coefficients expanded from the zeros, poles and gain";
    } else {
        f.time = form_of(reading.time_form);
        f.time_source = source_name(reading.time_form);
    }
    // The record's roots are taken over as written, which spares solving for them again. Without a
    // pairing they are computed from the time form, and a failure there drops the whole filter,
    // frequency form included.
    if (paired) { // the cascade's roots are the record's
        f.time_zeros = record.zeros;
        f.time_poles = record.poles;
    } else if (!roots_of(f.time, &f.time_zeros, &f.time_poles)) {
        *why = "the roots of " + label + " cannot be found: no figures";
        return std::nullopt;
    }
    f.requirements = description_requirements(d);
    return f;
}

// All or nothing: a missing edge list, a value that is not a number or a missing "gstop" gives no
// mask at all, not a partial one.
std::optional<rm::Mask> description_requirements(t_dictionary *d) {
    t_dictionary *r = nullptr;
    if (dictionary_getdictionary(d, gensym(key::kRequirements), &r) != VANTRO_OK || !r)
        return std::nullopt;
    rm::Mask mask;
    // Appends the numbers under one key. Integers and floats both count; a symbol among them fails
    // the call, and the caller then discards the half-filled mask.
    const auto edges = [r](const char *name, std::vector<double> *to) {
        long argc = 0;
        t_atom *argv = nullptr;
        if (dictionary_getatoms(r, gensym(name), &argc, &argv) != VANTRO_OK)
            return false;
        for (long k = 0; k < argc; ++k) {
            if (argv[k].type != VT_FLOAT && argv[k].type != VT_LONG)
                return false;
            to->push_back(atom_getfloat(&argv[k]));
        }
        return true;
    };
    if (!edges("pass", &mask.pass) || !edges("stop", &mask.stop) ||
        dictionary_getfloat(r, gensym("gstop"), &mask.gstop_db) != VANTRO_OK)
        return std::nullopt;
    // A window design is asked only its attenuation, and its passband deviates about as much
    // as its stopband: without "gpass" the loss that deviation allows.
    if (dictionary_getfloat(r, gensym("gpass"), &mask.gpass_db) != VANTRO_OK)
        mask.gpass_db = -20.0 * std::log10(1.0 - std::pow(10.0, -mask.gstop_db / 20.0));
    // Judged only now, so that a derived "gpass" is checked along with the rest. With a "gstop" of
    // 40 the deviation is 10^-2 = 0.01, and the derived loss is -20 log10(0.99), about 0.087 dB.
    if (!rm::mask_problem(mask).empty())
        return std::nullopt;
    return mask;
}

// Splits the text into atoms and chooses by the first one: a registered dictionary, a section of
// five numbers, or the test filter. Any other message returns nothing and leaves *why empty, which
// the caller takes as nothing to report.
std::optional<MeasuredFilter> measured_filter(const std::string &text, std::string *why) {
    why->clear();
    long argc = 0;
    t_atom *argv = nullptr;
    // The atom array is freed on this path too; it may still be null, which std::free accepts.
    if (atoms_from_text(text.c_str(), &argc, &argv) != 0) {
        std::free(argv);
        return std::nullopt;
    }
    std::optional<MeasuredFilter> filter;
    const bool selector = argc > 0 && argv[0].type == VT_SYM;
    const std::string first = selector ? argv[0].value.s->name : "";
    // Skips the selector, so that "list 1 0 0 0 0" and "1 0 0 0 0" leave the same five atoms.
    const t_atom *numbers = argv + (selector ? 1 : 0);
    const long count = argc - (selector ? 1 : 0);
    // Needs exactly one section's worth of values, and the loop below also wants them all numeric:
    // a symbol among the five means no figures.
    bool all_numbers = (first == "list" || !selector) && count == key::kSectionNumbers;
    for (long k = 0; all_numbers && k < count; ++k)
        all_numbers = numbers[k].type == VT_LONG || numbers[k].type == VT_FLOAT;
    if (first == "dictionary" && argc >= 2 && argv[1].type == VT_SYM) {
        t_symbol *name = argv[1].value.s;
        t_dictionary *d = dictobj_findregistered_retain(name);
        // The lookup retains the dictionary, so it is released once the filter has been read. An
        // unregistered name leaves both the filter and *why empty.
        if (d) {
            filter = measured_description(d, std::string("dictionary \"") + name->name + "\"", why);
            dictobj_release(d);
        }
    } else if (all_numbers) {
        MeasuredFilter f;
        std::vector<double> section;
        for (long k = 0; k < count; ++k)
            section.push_back(atom_getfloat(&numbers[k]));
        // One section serves both the frequency and the time figures, so both forms and both
        // source names are set alike.
        f.frequency = f.time = sections_form(std::move(section));
        f.frequency_source = f.time_source = "the list's section";
        if (roots_of(f.time, &f.time_zeros, &f.time_poles))
            filter = std::move(f);
    } else if (first == "buttertest_double" || first == "buttertest_float") {
        namespace tf = respscope::testfilter;
        // Both test messages use the same coefficient tables; the float one passes each value
        // through tf::single() first.
        const bool single = first == "buttertest_float";
        std::vector<double> b, a;
        for (int k = 0; k < tf::kTaps; ++k) {
            b.push_back(single ? tf::single(tf::kNumerator[k]) : tf::kNumerator[k]);
            a.push_back(single ? tf::single(tf::kDenominator[k]) : tf::kDenominator[k]);
        }
        MeasuredFilter f;
        f.frequency = f.time = coefficient_form(std::move(b), std::move(a));
        f.frequency_source = f.time_source = "the test filter's numerator and denominator";
        if (roots_of(f.time, &f.time_zeros, &f.time_poles))
            filter = std::move(f);
    }
    // Freed only here, after the branches above have finished reading the atoms.
    std::free(argv);
    return filter;
}

// The ordered JSON type keeps "message" before "measure". Bytes that are not valid UTF-8 are
// replaced in the output, where the library's default handler would throw.
std::string MeasureSink::json_line(const std::string &text, const std::vector<rm::Row> &rows) {
    nlohmann::ordered_json line;
    line["message"] = text;
    line["measure"] = rm::report_json(rows);
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<rm::TextRow> text_rows(const std::vector<rm::Row> &rows) {
    // Only floating-point values go through format_number(); integers, null and the like keep
    // their JSON spelling.
    const auto value_text = [](const nlohmann::json &v) {
        if (v.is_number_float())
            return format_number(v.get<double>());
        return v.dump();
    };
    std::vector<rm::TextRow> out;
    for (const rm::Row &row : rows) {
        if (row.value.is_object()) { // {min, max, mean}: a row each
            for (const auto &item : row.value.items())
                out.push_back({row.name + "_" + item.key(), value_text(item.value()), row.unit,
                               item.value().dump()});
        } else if (row.value.is_array()) { // the edges: one cell, separated by spaces
            // A space goes before each value but the first, so an empty array gives an empty cell.
            std::string values;
            for (const auto &v : row.value)
                values += (values.empty() ? "" : " ") + value_text(v);
            out.push_back({row.name, values, row.unit, row.value.dump()});
        } else {
            out.push_back({row.name, value_text(row.value), row.unit, row.value.dump()});
        }
    }
    return out;
}

std::string MeasureSink::table_block(const std::string &text, const std::vector<rm::Row> &rows) {
    // Only the message text goes through cell(). Row names, values and units are written as they
    // are, so they must hold no comma, quote or line break.
    const auto cell = [](const std::string &s) {
        if (s.find_first_of(",\"\n\r") == std::string::npos)
            return s;
        // Quotes inside the text are doubled and the whole is wrapped in quotes: dictionary "a"
        // becomes "dictionary ""a""".
        std::string q = "\"";
        for (char c : s)
            q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    std::string block = "name,value,unit\nmessage," + cell(text) + ",\n";
    for (const rm::TextRow &row : text_rows(rows))
        block += row.name + "," + row.value + "," + row.unit + "\n";
    // Drops the last newline, which end_message() adds back. The block is not empty here, since
    // the header has been written.
    block.pop_back();
    return block;
}

std::optional<MessageFigures> message_figures(const std::string &text,
                                              const std::optional<rm::Mask> &mask, double fs,
                                              std::string *why) {
    std::optional<MeasuredFilter> f = measured_filter(text, why);
    if (!f)
        return std::nullopt;
    // A given mask replaces the description's requirements as a whole; the two are not merged.
    // This must be settled before *f is moved from on the next line.
    std::optional<rm::Mask> checked = mask ? mask : f->requirements;
    MessageFigures m{std::move(*f), std::move(checked), {}};
    // Reads m.filter and not *f, whose contents have been moved away.
    const rm::Figures figures = rm::measure(m.filter.frequency, m.filter.time, m.filter.time_zeros,
                                            m.filter.time_poles, m.mask);
    // The sample rate enters only here, when the rows are made; the figures themselves are
    // computed without it.
    m.rows = rm::report_rows(figures, fs);
    return m;
}

// Works on the text that begin_message() stored, so it must be called after it. A message without
// a filter prints nothing to the output, and a note only if there is a reason to give.
void MeasureSink::end_message() {
    std::string why;
    const std::optional<MessageFigures> m = message_figures(text_, mask_, fs_, &why);
    if (!m) {
        if (notes_ && !why.empty())
            std::fprintf(notes_, "vantro: note: %s\n", why.c_str());
        return;
    }
    if (notes_) {
        std::string line = "frequency figures from " + m->filter.frequency_source +
                           ", step and pole figures from " + m->filter.time_source;
        // A set mask_ means the mask came from the option, because message_figures() prefers it to
        // the requirements.
        if (m->mask)
            line += mask_ ? "; mask from --mask" : "; mask from the description's requirements";
        std::fprintf(notes_, "vantro: note: %s\n", line.c_str());
    }
    // The empty line goes before a block, not after it, and only once another block has been
    // printed. Messages without figures therefore leave no stray empty lines.
    if (table_) {
        std::fprintf(out_, "%s%s\n", wrote_block_ ? "\n" : "", table_block(text_, m->rows).c_str());
        wrote_block_ = true;
    } else {
        std::fprintf(out_, "%s\n", json_line(text_, m->rows).c_str());
    }
}

} // namespace vantro_cli
