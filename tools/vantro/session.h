// One run of vantro as a reusable unit: the module, the dictionaries of a run, the messages and
// the instance whose lists go to sinks. The command line and the local server both use it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "output.h"
#include "vantro/dictionary.h"
#include "vantro/host.h"

namespace vantro_cli {

// The class every run makes its instance of.
constexpr const char *kClassName = "respscope";

// A message as text, with where it came from for error lines ("argument 2", "file:3").
struct Message {
    std::string text;
    std::string origin;
};

// Appends the messages of a script file (one a line; blank lines and lines starting with '#'
// skipped, a trailing '\r' dropped). False with a one-line reason when the file cannot be read.
bool read_script(const std::string &path, std::vector<Message> *out, std::string *error);

// True when the message parses into at least one atom and holds no NUL byte (which would cut
// it short); else false with a one-line reason.
bool check_message(const Message &m, std::string *error);

// `build_path` when it exists, else `installed` (relative to this program's folder, found through
// /proc/self/exe, or argv0 when that fails) when that exists, else `build_path`.
std::string build_or_installed(const std::string &build_path, const std::string &installed,
                               const char *argv0);

// The module of the build tree when it is there, else the one installed relative to this
// program (found through /proc/self/exe, or argv0 when that fails).
std::string default_module(const char *argv0);

// A loaded module and its respscope class; unloaded on destruction (instances freed first).
class Module {
public:
    Module() = default;
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;
    ~Module();
    // Loads the module file and finds the class. False with a one-line reason on failure.
    bool load(const std::string &path, std::string *error);
    t_class *object_class() const { return class_; }

private:
    t_module *module_ = nullptr;
    t_class *class_ = nullptr;
};

// Dictionaries registered for one run; each is unregistered (and so freed) on destruction.
class Registrations {
public:
    Registrations() = default;
    Registrations(const Registrations &) = delete;
    Registrations &operator=(const Registrations &) = delete;
    ~Registrations();
    // Registers `d` under `name`; the registry takes ownership.
    void add(const std::string &name, t_dictionary *d);

private:
    std::vector<t_symbol *> names_;
};

// Which outlets a run connects: all of them, or the listed ones.
struct Connection {
    bool all = true;
    std::vector<long> outlets; // used when !all
};

// Makes one instance of `c` from the creation arguments (text as typed into the box), connects
// the chosen outlets to the sinks (every list goes to every sink, in the order lists leave),
// sends each message in turn, between the sinks' begin_message() and end_message(), and frees the
// instance. Unknown selectors get the host's console line and are no error. False with a
// one-line reason, before any message runs, for creation arguments that do not parse, an object
// that cannot be made or an outlet it does not have. finish() of the sinks is left to the caller.
// When `stop` is given and returns true before a message, the messages left are not sent and
// *stopped is set.
bool run_instance(t_class *c, const std::string &args, const Connection &connection,
                  const std::vector<Message> &messages, const std::vector<ListSink *> &sinks,
                  std::string *error, const std::function<bool()> &stop = {},
                  bool *stopped = nullptr);

// Keeps the host's console lines while it lives (they no longer reach stderr); the console goes
// back to stderr on destruction. One at a time, on the thread that runs the messages.
class ConsoleCapture {
public:
    ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;
    ~ConsoleCapture();
    const std::vector<std::string> &lines() const { return lines_; }

private:
    static void on_line(void *ctx, const char *line);
    std::vector<std::string> lines_;
};

} // namespace vantro_cli
