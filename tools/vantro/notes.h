// Notes on inputs that the respscope object ignores, clamps or reads otherwise than a user may
// expect. The object stays silent about them, as the host's conventions ask; vantro says so.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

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

// Writes each note as one line "vantro: note: NOTE" to `out`.
void print_notes(std::FILE *out, const std::vector<std::string> &notes);

// Prints the notes of a run as its messages are sent: those on the creation arguments and on the
// first message before the first one, then those on each message before it. Lists pass unseen.
class NotePrinter : public ListSink {
public:
    // `messages`: the run's messages in the order they will be sent. With `out` null the notes
    // are kept (kept()) instead of printed.
    NotePrinter(std::FILE *out, std::string creation_args, std::vector<std::string> messages);
    void on_list(long, const std::string &, long, const t_atom *) override {}
    void begin_message(const std::string &text) override;
    const std::vector<std::string> &kept() const { return kept_; }

private:
    void say(const std::vector<std::string> &notes);
    std::FILE *out_;
    std::vector<std::string> kept_;
    std::string creation_args_;
    std::vector<bool> filter_follows_; // by message: a filter message comes later
    size_t next_ = 0;
};

} // namespace vantro_cli
