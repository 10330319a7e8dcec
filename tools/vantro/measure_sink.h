// vantro --measure: for each filter message the figures a designer reads off the filter it
// installs, from the forms the object's views use, instead of its lists.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "measure.h"
#include "report.h"
#include "output.h"
#include "vantro/dictionary.h"

namespace vantro_cli {

// A filter as the object reads it: the form its frequency views run on and the one its time
// views run on, with the zeros and poles of the latter, what each form is called in a note,
// and the requirements a description carries.
struct MeasuredFilter {
    respscope::measure::Form frequency, time;
    std::vector<respscope::measure::Complex> time_zeros, time_poles;
    std::string frequency_source, time_source;
    std::optional<respscope::measure::Mask> requirements;
};

// The filter a message installs: a "dictionary NAME" (looked up in the host's registry, as
// the object does), "list b0 b1 b2 a1 a2" or five bare numbers (one section), or the built-in
// test filter. Nothing for other messages, a description the object ignores or refuses, or
// one whose roots cannot be found; *why then says so when there is something to say.
std::optional<MeasuredFilter> measured_filter(const std::string &text, std::string *why);

// The filter of a description dictionary, as above; `label` names it in *why.
std::optional<MeasuredFilter> measured_description(t_dictionary *d, const std::string &label,
                                                   std::string *why);

// The requirements a description dictionary carries under "requirements", as a mask (without
// "gpass", a window design's, the loss of a passband deviation equal to the stopband's);
// nothing when there are none or they do not make a well-formed mask.
std::optional<respscope::measure::Mask> description_requirements(t_dictionary *d);

// The figures of the filter a message installs, as --measure computes them: checked against
// `mask` when given, else against the description's requirements (`mask` then says which, if
// any). Nothing, and *why as measured_filter() sets it, when no filter is known.
struct MessageFigures {
    MeasuredFilter filter;
    std::optional<respscope::measure::Mask> mask;
    std::vector<respscope::measure::Row> rows;
};
std::optional<MessageFigures> message_figures(const std::string &text,
                                              const std::optional<respscope::measure::Mask> &mask,
                                              double fs, std::string *why);

// The rows as --format table prints them: the passband delay's {min, max, mean} as three rows
// (NAME_min, ...), the edges in one cell separated by spaces, numbers in format_number()'s form;
// with each value as the JSON line prints it.
std::vector<respscope::measure::TextRow>
text_rows(const std::vector<respscope::measure::Row> &rows);

// Prints the figures of each filter message when it has run: one JSON line
// {"message": TEXT, "measure": {...}}, or with `table` one block of name,value,unit rows
// (blocks separated by an empty line). `notes` (null: none) gets a line per filter saying
// which form the figures came from. `mask` takes precedence over a description's
// requirements. Lists are not printed.
class MeasureSink : public ListSink {
public:
    MeasureSink(std::FILE *out, std::FILE *notes, bool table, double fs,
                std::optional<respscope::measure::Mask> mask)
        : out_(out), notes_(notes), table_(table), fs_(fs), mask_(std::move(mask)) {}
    void on_list(long, const std::string &, long, const t_atom *) override {}
    void begin_message(const std::string &text) override { text_ = text; }
    void end_message() override;
    // The JSON line or table block of a message's figures, without the final newline.
    static std::string json_line(const std::string &text,
                                 const std::vector<respscope::measure::Row> &rows);
    static std::string table_block(const std::string &text,
                                   const std::vector<respscope::measure::Row> &rows);

private:
    std::FILE *out_, *notes_;
    bool table_;
    double fs_;
    std::optional<respscope::measure::Mask> mask_;
    std::string text_;
    bool wrote_block_ = false;
};

} // namespace vantro_cli
