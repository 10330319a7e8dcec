// vantro: loads the module, makes one object, sends it messages and prints its lists.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json_dict.h"
#include "measure_sink.h"
#include "respscope/diagnostic.h"
#include "notes.h"
#include "options.h"
#include "output.h"
#include "plot_sink.h"
#include "server.h"
#include "session.h"

namespace {

using namespace vantro_cli;

// Status 1 comes only from flush_output(). Whatever goes through fail() ends in 2, from a bad
// option to a module that does not load or a sink that cannot finish.
constexpr int kExitOk = 0;
constexpr int kExitOutput = 1;
constexpr int kExitUsage = 2;

// Returns the exit status so that a caller can report and leave in one statement, return
// fail(error).
int fail(std::string line) {
    std::fputs(respscope::diagnostic_line("vantro", std::move(line)).c_str(), stderr);
    return kExitUsage;
}

// Flushes stdout; 0, or 1 with one line when any write to it failed (a full disk, a closed pipe).
int flush_output(int status) {
    const bool flushed = std::fflush(stdout) == 0;
    // Saved at once, because the calls below may change errno before the reason is printed.
    const int why = errno;
    // A write that failed earlier leaves the stream's error flag set even when this last flush
    // succeeds, so both are tested. In that case errno no longer belongs to the failed write, and
    // the line is printed without a reason.
    if (flushed && !std::ferror(stdout))
        return status;
    std::fprintf(stderr, "vantro: cannot write the output%s%s\n", flushed ? "" : ": ",
                 flushed ? "" : std::strerror(why));
    return kExitOutput;
}

// Whether the --plot file can be written, found before any message runs: an existing file must
// be writable, a new one's folder must take it. The reason in write_svg's wording otherwise.
bool plot_path_writable(const std::string &path, std::string *error) {
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // The folder is what stands before the last slash: "out.svg" gives ".", "/out.svg" gives "/",
    // and "a/b.svg" gives "a".
    const size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    // Stays 0 while nothing is wrong. A directory needs its own test because access() may well
    // report it writable, and it sets no errno, so EISDIR is filled in by hand. Making a new file
    // needs both write and search permission on its folder, hence W_OK | X_OK.
    int fault = 0;
    if (exists && S_ISDIR(st.st_mode))
        fault = EISDIR;
    else if (exists ? ::access(path.c_str(), W_OK) != 0
                    : ::access(folder.c_str(), W_OK | X_OK) != 0)
        fault = errno;
    if (fault == 0)
        return true;
    *error = "cannot open " + path + ": " + std::strerror(fault);
    return false;
}

// The --mask the measures (and the plot's figures) are checked against (none without it).
bool read_mask(const Options &options, std::optional<respscope::measure::Mask> *mask,
               std::string *error) {
    // Without the option *mask is left as the caller made it, and that counts as success.
    if (options.mask.empty())
        return true;
    if (!options.measure && options.plot.empty()) {
        *error = "option --mask needs --measure or --plot";
        return false;
    }
    *mask = respscope::measure::parse_mask(options.mask, options.fs, error);
    // A failed parse leaves the optional empty, so its presence is also the result.
    return mask->has_value();
}

// The script's messages, then those of the command line, each checked.
bool gather_messages(const Options &options, std::vector<Message> *messages, std::string *error) {
    if (!options.script.empty() && !read_script(options.script, messages, error))
        return false;
    // Arguments are numbered from 1 in the text that tells where a message came from, so the first
    // reads "argument 1".
    for (size_t i = 0; i < options.messages.size(); ++i)
        messages->push_back(Message{options.messages[i], "argument " + std::to_string(i + 1)});
    // The whole list is checked here, before run() loads the module, so a bad last message stops
    // the run before the first is sent.
    for (const Message &m : *messages)
        if (!check_message(m, error))
            return false;
    return true;
}

// The writer of the chosen format (none for Format::none).
std::unique_ptr<ListSink> make_writer(const Options &options,
                                      const std::optional<respscope::measure::Mask> &mask) {
    std::unique_ptr<ListSink> writer;
    // Measuring takes precedence over the list writers: the table format prints blocks, and any
    // other format except none prints JSON lines.
    if (options.measure) {
        if (options.format != Format::none)
            writer =
                std::make_unique<MeasureSink>(stdout, options.quiet ? nullptr : stderr,
                                              options.format == Format::table, options.fs, mask);
    } else if (options.format == Format::csv)
        writer = std::make_unique<CsvWriter>(stdout);
    else if (options.format == Format::jsonl)
        writer = std::make_unique<JsonlWriter>(stdout);
    else if (options.format == Format::table)
        writer = std::make_unique<TableWriter>(stdout, options.fs);
    return writer;
}

int run(const Options &options, const char *argv0) {
    std::vector<Message> messages;
    std::string error;
    std::optional<respscope::measure::Mask> mask;
    if (!read_mask(options, &mask, &error))
        return fail(error);
    if (!gather_messages(options, &messages, &error))
        return fail(error);

    // Declared before the module, so it is destroyed after it: the registrations outlast the
    // loaded module on each way out of this function.
    Registrations registered;
    std::vector<std::string> intake_notes = option_notes(options);
    // The dictionaries are registered before any message runs, because a "dictionary NAME" message
    // looks its name up in the registry.
    for (const auto &nd : options.dicts) {
        t_dictionary *d = dictionary_from_json_file(nd.second, &error, &intake_notes);
        if (!d)
            return fail(error);
        registered.add(nd.first, d);
    }
    if (!options.plot.empty() && !plot_path_writable(options.plot, &error))
        return fail(error);
    // Held back until the checks above have passed, so that an error from them is not preceded by
    // notes.
    if (!options.quiet)
        print_notes(stderr, intake_notes);

    const std::string path = options.module.empty() ? default_module(argv0) : options.module;
    Module module;
    if (!module.load(path, &error))
        return fail(error);

    if (messages.empty())
        return fail("no message to send; " + usage_line());

    const std::unique_ptr<ListSink> writer = make_writer(options, mask);
    // Plain pointers to sinks owned by the unique_ptrs in this function, which must live until the
    // finish() loop has ended.
    std::vector<ListSink *> sinks;
    std::unique_ptr<NotePrinter> notes;
    if (!options.quiet) { // first, so that a message's notes stand before its lists
        // NotePrinter needs the texts in advance, since a note on "numpoints" depends on whether a
        // filter message comes later.
        std::vector<std::string> texts;
        for (const Message &m : messages)
            texts.push_back(m.text);
        notes = std::make_unique<NotePrinter>(stderr, options.args, texts);
        sinks.push_back(notes.get());
    }
    if (writer)
        sinks.push_back(writer.get()); // Format::none: connected, nothing printed
    std::unique_ptr<PlotSink> plot;
    if (!options.plot.empty()) {
        plot = std::make_unique<PlotSink>(options.plot, plot_axes(options), options.dicts, mask);
        sinks.push_back(plot.get());
    }

    const Connection connection{!options.connect_given, options.connect};
    if (!run_instance(module.object_class(), options.args, connection, messages, sinks, &error))
        return fail(error);
    // Flushed before any finish(), so that a run whose lists could not be written ends here with
    // 1.
    if (flush_output(kExitOk) != kExitOk)
        return kExitOutput;

    // The first sink that cannot finish ends the run; those after it are not finished.
    for (ListSink *s : sinks)
        if (!s->finish(&error))
            return fail(error);
    // Covers whatever finish() itself wrote to stdout.
    return flush_output(kExitOk);
}

} // namespace

// Help and version texts also end in flush_output(), so printing them into a closed pipe gives 1
// and not 0.
int main(int argc, char **argv) {
    Options options;
    std::string error;
    switch (parse_options(argc, argv, &options, &error)) {
    case ParseResult::help:
        std::fputs(usage_text().c_str(), stdout);
        return flush_output(kExitOk);
    case ParseResult::version:
        std::fputs(version_text().c_str(), stdout);
        return flush_output(kExitOk);
    case ParseResult::error:
        return fail(error);
    case ParseResult::run:
        break;
    }
    // Serving branches off before run(), so none of run()'s checks on masks, messages or the plot
    // file apply to it.
    if (options.serve)
        return serve(ServeOptions{options.module, options.bind, static_cast<int>(options.port), ""},
                     argv[0]);
    return run(options, argv[0]);
}
