// Notes on inputs that the respscope object ignores, clamps or reads otherwise than a user may
// expect. The object stays silent about them, as the host's conventions ask; vantro says so.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "options.h"
#include "output.h"
#include "vantro/dictionary.h"

namespace vantro_cli {

// Notes on the creation arguments (the text of --args): values of "@numpoints" that are not
// served as given, and arguments the host skips. One line each, without the "vantro: note: "
// prefix; none for text that does not parse (that is an error of the run).
std::vector<std::string> creation_notes(const std::string &args);

// True for a message that installs a filter and sends views: "list", a message starting with a
// number, "buttertest_float", "buttertest_double", "dictionary".
bool is_filter_message(const std::string &text);

// Notes on one message, to be printed before it is sent. `filter_follows`: a filter message
// comes later in the run (a "numpoints" change shows only from the next one). A "dictionary"
// message looks its name up in the host's registry and adds the notes on that dictionary.
std::vector<std::string> message_notes(const std::string &text, bool filter_follows);

// Notes on a filter description dictionary as the object reads it: its "schema", keys it does
// not read, which of the forms ("sos"; "numerator" and "denominator"; "gain", "zeroes" and
// "poles") it takes, and values it reads otherwise than written. `name` names it in the lines.
// The dictionary is only read.
std::vector<std::string> dictionary_notes(t_dictionary *d, const std::string &name);

// Notes on options that change nothing in this run: --log-freq and the range options without
// --plot, --fs without --plot or --format table.
std::vector<std::string> option_notes(const Options &options);

// Notes on the lists one filter message sent, by outlet (an empty list where none came): an
// impulse response not settled by its last sample, and phase steps above a quarter turn between
// grid points where the magnitude is not small, with the number of points (a power of two) that
// resolves them when the message names a filter whose response vantro can evaluate.
std::vector<std::string> list_notes(const std::string &message,
                                    const std::vector<std::vector<double>> &lists);

// Writes each note as one line "vantro: note: NOTE" to `out`.
void print_notes(std::FILE *out, const std::vector<std::string> &notes);

// Prints the notes of a run as its messages are sent: those on the creation arguments and on the
// first message before the first one, then those on each message before it; the notes on a
// message's lists (list_notes) after them, at the end of the message.
class NotePrinter : public ListSink {
public:
    // `messages`: the run's messages in the order they will be sent. With `out` null the notes
    // are kept (kept()) instead of printed.
    NotePrinter(std::FILE *out, std::string creation_args, std::vector<std::string> messages);
    void on_list(long outlet, const std::string &view, long argc, const t_atom *argv) override;
    void begin_message(const std::string &text) override;
    const std::vector<std::string> &kept() const { return kept_; }
    void end_message() override;

private:
    void say(const std::vector<std::string> &notes);
    std::FILE *out_;
    std::vector<std::string> kept_;
    std::string creation_args_;
    std::vector<bool> filter_follows_; // by message: a filter message comes later
    size_t next_ = 0;
    std::string message_;                    // the message being sent
    std::vector<std::vector<double>> lists_; // its lists by outlet
};

} // namespace vantro_cli
