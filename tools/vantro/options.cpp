// Command-line options of vantro, parsed with CLI11.
#include "options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifndef VANTRO_VERSION
// Fallback for a build that defines no version; --version then prints "vantro unknown". A build
// that defines the macro must give it as a quoted string, since version_text appends it to a
// std::string.
#define VANTRO_VERSION "unknown"
#endif

namespace vantro_cli {

namespace {

// CLI11 keeps the arguments no option took, with how it classified each, in a protected list;
// messages are those arguments, so the parser reads the list in order.
class Parser : public CLI::App {
public:
    using CLI::App::App;
    // Filled by parse(), so it means something only afterwards. The reference points into the
    // parser, which must stay alive while the list is read.
    const missing_t &left_over() const { return missing_; }
};

const char *const kDescription =
    "Loads a module as the host does (opens the file, calls its ext_main), makes one respscope\n"
    "object and sends it each message in turn. Every list that leaves a connected outlet is "
    "printed\n"
    "on stdout as it leaves, in that order (--format table: per message).";

// Hand-written, not derived from the options: a format added to set_format, or a changed limit or
// exit status, has to be changed here as well.
const char *const kFooter =
    R"(Formats (numbers in shortest round-trip form everywhere; non-finite values as inf, -inf,
nan, strings in jsonl):
  jsonl   {"outlet":5,"view":"step response","values":[1,1.5]} per list, where "view" is the
          object's own assistance text for that outlet.
  csv     one row per list: the outlet first, then the values.
  table   comma-separated, for spreadsheets: one block per message that sent lists, blocks
          separated by an empty line. Each block has one header row, then one row per grid
          index i = 0 .. N-1 (N: the length of the lists) with the columns index, frequency,
          then one column per view that was sent, outlet 0 first; the magnitude also in dB
          (20 log10 |H|). The frequency of row i is the object's grid, i/N in x pi rad/sample,
          or i * RATE / (2N) in Hz with --fs RATE. The time views share the index column:
          row i holds sample i.
  none    nothing on stdout; the outlets are connected as for the other formats, so the object
          computes what it would print (to time a message from the command line).

A MESSAGE is typed as into a message box: "list 1 0 0 -0.5 0", "1 0 0 -0.5 0" (a list),
"numpoints 64", "buttertest_double", "dictionary lp". Options may also be given as
--name=VALUE; arguments starting with a single '-' are messages.

Console lines of the host and the object go to stderr (a message the object does not
understand gets the host's own line there and changes nothing). Inputs the object ignores
or reads otherwise than a user may expect (a list of other than five numbers, a symbol in a
list, a dictionary without the right "schema", a misspelt key, numpoints outside 1 .. 32767,
a denominator not starting with 1, ...) get a line "vantro: note: ..." on stderr; they do not
change stdout or the exit status.

Exit status: 0 when every message was delivered; 1, with one line on stderr, when the output
cannot be written (a full disk, a closed pipe); 2, with one line on stderr naming the
problem, for a bad option or option value, no message to send, an unreadable file, invalid
JSON, a message that cannot be parsed, an outlet the object does not have, a module that does
not load, a class that is not there or a plot file that cannot be written.
)";

// The help's first line names the messages, which are no CLI11 positional.
class Formatter : public CLI::Formatter {
public:
    // Both parameters are ignored: the usage line is fixed, and usage_line() is its only source,
    // so --help and the short usage message agree.
    std::string make_usage(const CLI::App *, std::string) const override {
        return usage_line() + "\n\n" + kDescription + "\n";
    }
};

// A value that an option's check refused; the text is the whole line.
struct BadValue : CLI::ValidationError {
    // The one-argument base constructor keeps the text as it is; the two-argument one would put an
    // option name and a colon in front, which the setters' reasons don't need.
    explicit BadValue(const std::string &line) : CLI::ValidationError(line) {}
};

// A text option whose value `set` checks and stores; a false result ends the parse with the
// reason `set` gave.
using Setter = bool (*)(const std::string &value, Options *options, std::string *error);

// Binds one text option to a setter. CLI11 runs the callback after gathering the arguments and,
// under the TakeLast default set in make_parser, hands it the last value only: "--format bogus
// --format csv" selects csv without a complaint. The callback keeps the raw pointer `o`, so the
// Options must outlive every parse.
CLI::Option *add_checked(Parser &app, const char *name, Options *o, Setter set, const char *type,
                         const char *description) {
    return app
        .add_option_function<std::string>(
            name,
            [o, set](const std::string &value) {
                // The setter's reason travels inside the exception, because a CLI11 callback of
                // this kind returns nothing; parse_options copies it to its caller's string.
                std::string error;
                if (!set(value, o, &error))
                    throw BadValue(error);
            },
            description)
        ->type_name(type);
}

bool set_module(const std::string &value, Options *o, std::string *error) {
    // An empty module stands for the build's own one in Options, so "--module=" is refused instead
    // of quietly meaning the default. --script, --mask and --plot refuse an empty value likewise,
    // as empty means "none" for them.
    if (value.empty()) {
        *error = "option --module needs a file";
        return false;
    }
    o->module = value;
    return true;
}

// Empty is accepted here, as it equals the default: no creation arguments.
bool set_args(const std::string &value, Options *o, std::string *) {
    o->args = value;
    return true;
}

bool set_connect(const std::string &value, Options *o, std::string *error) {
    // Tells "no outlets" from "option absent": "--connect=" leaves the list empty with the flag
    // set, which connects none, while an absent option connects every outlet.
    o->connect_given = true;
    return parse_outlet_list(value, &o->connect, error);
}

bool set_script(const std::string &value, Options *o, std::string *error) {
    if (value.empty()) {
        *error = "option --script needs a file";
        return false;
    }
    o->script = value;
    return true;
}

bool set_format(const std::string &value, Options *o, std::string *error) {
    const std::pair<const char *, Format> formats[] = {{"jsonl", Format::jsonl},
                                                       {"csv", Format::csv},
                                                       {"table", Format::table},
                                                       {"none", Format::none}};
    // The match is exact and case-sensitive, so "CSV" is refused.
    for (const auto &f : formats) {
        if (value == f.first) {
            o->format = f.second;
            return true;
        }
    }
    *error = "unknown format '" + value + "' (want jsonl, csv, table or none)";
    return false;
}

bool add_dict(const std::string &value, Options *o, std::string *error) {
    // The first '=' splits, so a file name may hold one but a dictionary name can't: "lp=a=b.json"
    // gives the name "lp" and the file "a=b.json". An empty name or file is refused.
    const size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
        *error = "option --dict wants NAME=FILE.json, not '" + value + "'";
        return false;
    }
    // Appends without looking for an equal name, so repeated names stay in the list in the order
    // given.
    o->dicts.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    return true;
}

// Only emptiness is checked: the unit of the mask's edges depends on --fs, so the text is kept for
// the run to read.
bool set_mask(const std::string &value, Options *o, std::string *error) {
    if (value.empty()) {
        *error = "option --mask needs pass=WP:stop=WS:gpass=DB:gstop=DB";
        return false;
    }
    o->mask = value;
    return true;
}

bool set_plot(const std::string &value, Options *o, std::string *error) {
    if (value.empty()) {
        *error = "option --plot needs a file";
        return false;
    }
    o->plot = value;
    return true;
}

bool set_magnitude(const std::string &value, Options *o, std::string *error) {
    // Needed because "db" is also the default: the value alone couldn't show parse_options that
    // the option was typed without --plot.
    o->magnitude_given = true;
    if (respscope::plot::parse_magnitude_scale(value, &o->magnitude))
        return true;
    *error = "unknown magnitude scale '" + value + "' (want db or linear)";
    return false;
}

// Keeps a LOW:HIGH text as typed once parse_range accepts it.
bool keep_range(const char *option, const std::string &value, std::string *kept,
                std::string *error) {
    // The numbers are thrown away; parsing serves only as the check. On failure parse_range's
    // reason gets the option in front, as in "option --db-range: want LOW:HIGH, two numbers, not
    // '5'", and `kept` stays as it was.
    double low = 0, high = 0;
    if (!parse_range(value, &low, &high, error)) {
        *error = std::string("option ") + option + ": " + *error;
        return false;
    }
    *kept = value;
    return true;
}

bool set_db_range(const std::string &value, Options *o, std::string *error) {
    return keep_range("--db-range", value, &o->db_range, error);
}

bool set_delay_range(const std::string &value, Options *o, std::string *error) {
    return keep_range("--delay-range", value, &o->delay_range, error);
}

bool set_time_span(const std::string &value, Options *o, std::string *error) {
    char *end = nullptr;
    // strtol reports overflow only through errno and never clears it, so an earlier error would
    // otherwise make a good number fail.
    errno = 0;
    const long n = std::strtol(value.c_str(), &end, 10);
    // strtol alone is too lenient: it reads empty text as 0, skips leading blanks and takes a '+'.
    // Each is tested here, and *end catches trailing text as in "12x". The empty test comes first
    // and ends the chain before value[0] is looked at.
    if (value.empty() || *end != '\0' || errno != 0 || n < 0 || value[0] == '+' ||
        std::isspace(static_cast<unsigned char>(value[0]))) {
        *error =
            "option --time-span wants a number of samples (0 = automatic), not '" + value + "'";
        return false;
    }
    o->time_span = n;
    return true;
}

// The plot's time axis divides by the rate and the table multiplies a grid index (below 32767)
// by it; within these bounds both stay finite.
constexpr double kMinRate = 1e-300;
// At the upper bound the largest product is about 32766 * 1e300 = 3.3e304, and 32767 samples
// divided by the lower bound give about the same; a double reaches about 1.8e308.
constexpr double kMaxRate = 1e300;

} // namespace

// Stands outside the unnamed namespace because options.h declares it for other callers, which is
// why that namespace closes above and opens again below.
bool parse_rate(const std::string &value, double *fs) {
    char *end = nullptr;
    // `end` stays null for empty text, so the empty test in the next condition must come before
    // *end is read.
    const double rate = value.empty() ? 0.0 : std::strtod(value.c_str(), &end);
    // Written as a negated "within bounds" so that "nan", for which every comparison is false, is
    // refused too. Overflow gives infinity and fails the same test, so errno isn't needed. Zero is
    // refused, which leaves fs = 0 free to mean normalised frequency.
    if (value.empty() || *end != '\0' || !(rate >= kMinRate && rate <= kMaxRate) ||
        std::isspace(static_cast<unsigned char>(value[0])))
        return false;
    *fs = rate;
    return true;
}

namespace {

bool set_fs(const std::string &value, Options *o, std::string *error) {
    // parse_rate leaves o->fs untouched when it fails, so the normalised default survives a bad
    // value.
    if (!parse_rate(value, &o->fs)) {
        *error = "option --fs " + std::string(kRateWanted) + ", not '" + value + "'";
        return false;
    }
    return true;
}

bool set_port(const std::string &value, Options *o, std::string *error) {
    // Set for any use of the option, since a typed 8765 looks the same as the default;
    // parse_options refuses it without --serve.
    o->port_or_bind_given = true;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(value.c_str(), &end, 10);
    // Requiring a digit first rules out the blanks and signs strtol accepts, such as " 80", "+80"
    // and "-0". The cast is needed because isdigit is undefined for negative char values.
    if (value.empty() || *end != '\0' || errno != 0 || v < 0 || v > 65535 ||
        !std::isdigit(static_cast<unsigned char>(value[0]))) {
        *error = "option --port wants a port from 0 to 65535, not '" + value + "'";
        return false;
    }
    o->port = v;
    return true;
}

bool set_bind(const std::string &value, Options *o, std::string *error) {
    // Shared with set_port, so parse_options makes one check for both options. The address itself
    // is checked here only for being non-empty.
    o->port_or_bind_given = true;
    if (value.empty()) {
        *error = "option --bind needs an address";
        return false;
    }
    o->bind = value;
    return true;
}

// "--name=" with nothing after the sign gives the option an empty value; CLI11 would take the
// next argument instead.
std::vector<std::string> split_empty_values(int argc, const char *const *argv) {
    std::vector<std::string> args;
    bool only_messages = false;
    // Starts at 1 to leave out the program's name, which CLI11 doesn't expect in a vector of
    // arguments.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Stays true from the first "--" on, so a later message that happens to look like
        // "--name=" is passed on whole.
        only_messages = only_messages || arg == "--";
        // The only '=' must be the last character: "--plot=" is split, while "--dict=lp=" goes
        // through whole and add_dict refuses it. The size test leaves a bare "--=" alone.
        if (!only_messages && arg.size() > 3 && arg.compare(0, 2, "--") == 0 && arg.back() == '=' &&
            arg.find('=') == arg.size() - 1) {
            args.push_back(arg.substr(0, arg.size() - 1));
            // The empty string becomes an argument of its own, so "--connect=" reaches CLI11 as
            // "--connect" followed by "".
            args.emplace_back();
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

// The options of what runs: the module, its arguments and outlets, the messages, the output.
void add_run_options(Parser &app, Options *o) {
    // The order of these calls, and of the add_ functions in make_parser, is the order of the
    // options in --help.
    add_checked(app, "--module", o, set_module, "PATH",
                "the module file (default: the module this build produced)");
    add_checked(app, "--args", o, set_args, "TEXT", "creation arguments, e.g. \"@numpoints 1024\"");
    add_checked(app, "--connect", o, set_connect, "LIST",
                "connect only these outlets, e.g. 0,4 (default: all; \"\" connects\n"
                "none, so the object still computes but nothing is printed)");
    add_checked(app, "--script", o, set_script, "FILE",
                "messages, one a line; blank lines and lines starting with # are\n"
                "skipped. They are sent before the MESSAGE arguments.");
    add_checked(app, "--format", o, set_format, "FORMAT",
                "jsonl (default), csv, table or none; see below");
    // Not made with add_checked, which would keep only the last --dict. TakeAll collects every
    // value and the callback gets them together, stopping at the first bad one. Without the limit
    // to one value per use, a vector option would also swallow the messages that follow it.
    app.add_option_function<std::vector<std::string>>(
           "--dict",
           [o](const std::vector<std::string> &values) {
               std::string error;
               for (const std::string &v : values)
                   if (!add_dict(v, o, &error))
                       throw BadValue(error);
           },
           "registers the JSON object in FILE as the dictionary NAME before\n"
           "any message runs (repeatable). string -> symbol, integer -> long,\n"
           "real -> float, true/false -> 1/0, array -> atom array of those,\n"
           "object -> sub-dictionary.")
        ->type_name("NAME=FILE")
        ->expected(1) // one file per --dict; the next argument is a message
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// The plot's options, and the sampling rate the table shares with it.
void add_plot_options(Parser &app, Options *o) {
    add_checked(app, "--plot", o, set_plot, "FILE.svg",
                "also draws the lists in one SVG page that opens in any browser: a\n"
                "panel per connected outlet (magnitude with a passband detail, phase,\n"
                "phase delay, group delay, impulse and step response) and the poles\n"
                "and zeros of a known filter; one series per filter message (the\n"
                "last 8), titled from the dictionary or list. The first filter's\n"
                "figures (as --measure gives them) get a panel, and its mask (--mask\n"
                "or its requirements) is shaded on the magnitude. Axes follow the\n"
                "data unless set below; non-finite values are left out and marked in\n"
                "red.");
    add_checked(app, "--magnitude", o, set_magnitude, "SCALE",
                "db (default): the magnitude panel shows 20 log10 |H|; linear: the\n"
                "values the object sends. Only with --plot.");
    add_checked(app, "--db-range", o, set_db_range, "LOW:HIGH", "plot: the magnitude axis in dB");
    add_checked(app, "--time-span", o, set_time_span, "N",
                "plot: samples shown of the time views (0, default: automatic)");
    add_checked(app, "--delay-range", o, set_delay_range, "LOW:HIGH",
                "plot: the delay axes in samples");
    // A flag writes straight into its bool; with no value to check, it needs no setter.
    app.add_flag("--log-freq", o->log_freq, "plot: a logarithmic frequency axis");
    // Accepted without --plot, since the table and --measure use the rate too.
    add_checked(app, "--fs", o, set_fs, "RATE",
                "sampling rate in Hz: frequencies in Hz in the table and the plot\n"
                "(default: x pi rad/sample)");
}

// The notes, the figures instead of the lists, and the server.
void add_measure_serve_options(Parser &app, Options *o) {
    app.add_flag("--quiet", o->quiet, "no \"vantro: note:\" lines");
    app.add_flag("--measure", o->measure,
                 "for each filter message, instead of its lists, the figures read off\n"
                 "the filter: {\"message\": TEXT, \"measure\": {...}} a line (--format\n"
                 "table: a block of name,value,unit rows); with --fs in Hz and seconds");
    add_checked(app, "--mask", o, set_mask, "MASK",
                "--measure and --plot against pass=WP[,WP2]:stop=WS[,WS2]:gpass=DB:\n"
                "gstop=DB (edges in x pi rad/sample, Hz with --fs), over a\n"
                "description's requirements");
    app.add_flag("--serve", o->serve,
                 "runs a local web server instead: the page at / shows the six\n"
                 "views of a filter as its controls change; POST /api/run takes\n"
                 "{\"args\", \"connect\", \"dicts\", \"messages\"} and answers the lists\n"
                 "as vantro prints them. One line on stderr gives the address; it\n"
                 "runs until SIGINT or SIGTERM.");
    // The default port and address in these texts repeat the initialisers in Options; change them
    // together.
    add_checked(app, "--port", o, set_port, "N",
                "the server's port (default 8765; 0: one the system picks)");
    add_checked(app, "--bind", o, set_bind, "ADDRESS",
                "the address the server listens on (default 127.0.0.1: this\n"
                "machine only)");
}

// The parser, its options bound to `o`.
std::unique_ptr<Parser> make_parser(Options *o) {
    auto app = std::make_unique<Parser>("", "vantro");
    // Without this CLI11 would throw on the first message; with it, arguments that no option took
    // are kept for left_over().
    app->allow_extras();
    // CLI11 copies these defaults into an option when it is added, so this line must stay ahead of
    // the add_ calls. CLI11's own default refuses a repeated single-value option.
    app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Replaces CLI11's "-h,--help", so "-h" is no option here and counts as a message, like other
    // arguments with a single '-'.
    app->set_help_flag("--help", "this text");
    app->set_version_flag("--version", version_text(), "the program's version");
    auto formatter = std::make_shared<Formatter>();
    formatter->column_width(22);
    app->formatter(formatter);
    app->footer(kFooter);
    add_run_options(*app, o);
    add_plot_options(*app, o);
    add_measure_serve_options(*app, o);
    return app;
}

// The option named at the start of a CLI11 message ("--module: 1 required TEXT missing").
std::string option_of(const CLI::Error &e) {
    const std::string what = e.what();
    // Without a colon find gives npos and the whole text is returned.
    return what.substr(0, what.find(':'));
}

} // namespace

bool parse_outlet_list(const std::string &text, std::vector<long> *outlets, std::string *error) {
    // Cleared at once, so after a failure the list holds the items before the bad one: "0,x"
    // leaves 0.
    outlets->clear();
    size_t start = 0;
    if (text.find_first_not_of(" \t") == std::string::npos)
        return true; // connect none
    // "<=" makes a trailing comma count: for "0," the second pass starts at 2, the text's size,
    // finds an empty item and refuses it. After a last item without a comma, start becomes size +
    // 1 and the loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        std::string item = text.substr(start, comma - start);
        const size_t b = item.find_first_not_of(" \t");
        const size_t e = item.find_last_not_of(" \t");
        // Blanks around an item are dropped, so "0, 4" works; an item of blanks only becomes empty
        // and is refused below.
        item = b == std::string::npos ? std::string() : item.substr(b, e - b + 1);
        char *end = nullptr;
        errno = 0;
        const long v = item.empty() ? -1 : std::strtol(item.c_str(), &end, 10);
        // The empty test must come first, as `end` is null then. The sign tests catch what the
        // range test lets through, such as "+1" and "-0". Whether the object has such an outlet
        // isn't checked here.
        if (item.empty() || *end != '\0' || errno != 0 || v < 0 || item[0] == '+' ||
            item[0] == '-') {
            *error = "bad outlet '" + item + "' in --connect \"" + text +
                     "\" (want indices such as 0,1,5)";
            return false;
        }
        // A repeated index is dropped and the first mention keeps its place: "4,0,4" gives 4, 0.
        bool seen = false;
        for (long o : *outlets)
            seen = seen || o == v;
        if (!seen)
            outlets->push_back(v);
        start = comma + 1;
    }
    return true;
}

bool parse_range(const std::string &text, double *low, double *high, std::string *error) {
    const size_t colon = text.find(':');
    // With no colon the first part is the whole text and the second is empty; the loop's first
    // pass then refuses it.
    const std::string parts[2] = {text.substr(0, colon),
                                  colon == std::string::npos ? "" : text.substr(colon + 1)};
    // Parsed into locals, so *low and *high change only once both numbers and their order have
    // passed.
    double values[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const std::string &p = parts[k];
        char *end = nullptr;
        values[k] = p.empty() ? 0.0 : std::strtod(p.c_str(), &end);
        // A second colon is caught by *end: in "1:2:3" the second part is "2:3" and strtod stops
        // at its ':'. The finite test refuses "inf", "nan" and overflowing text such as "1e999".
        if (colon == std::string::npos || p.empty() ||
            std::isspace(static_cast<unsigned char>(p[0])) || *end != '\0' ||
            !std::isfinite(values[k])) {
            *error = "want LOW:HIGH, two numbers, not '" + text + "'";
            return false;
        }
    }
    // Equal ends are refused too, so an accepted range has a width above zero.
    if (!(values[0] < values[1])) {
        *error = "LOW must be below HIGH in '" + text + "'";
        return false;
    }
    *low = values[0];
    *high = values[1];
    return true;
}

// The setters write into *options while CLI11 parses, so after any result but `run` it may be
// partly filled. The checks that involve two options wait until parsing is over, so the order of
// options on the command line doesn't matter to them.
ParseResult parse_options(int argc, const char *const *argv, Options *options, std::string *error) {
    std::unique_ptr<Parser> app = make_parser(options);
    std::vector<std::string> args = split_empty_values(argc, argv);
    std::reverse(args.begin(), args.end()); // CLI11 takes them last first
    try {
        // The handler for ArgumentMismatch has to stay ahead of the one for ParseError, its base
        // class, or a missing value would be reported in CLI11's words.
        app->parse(args);
    } catch (const CLI::CallForHelp &) {
        return ParseResult::help;
    } catch (const CLI::CallForVersion &) {
        return ParseResult::version;
    } catch (const BadValue &e) {
        *error = e.what();
        return ParseResult::error;
    } catch (const CLI::ArgumentMismatch &e) {
        *error = "option " + option_of(e) + " needs a value";
        return ParseResult::error;
    } catch (const CLI::ParseError &e) {
        *error = e.what();
        return ParseResult::error;
    }
    for (const auto &[kind, text] : app->left_over()) {
        // An unmatched argument starting with "--" is taken for a misspelt option. After a "--"
        // CLI11 no longer classifies arguments that way, so the same text becomes a message.
        if (kind == CLI::detail::Classifier::LONG) {
            *error = "unknown option '" + text + "' (see --help)";
            return ParseResult::error;
        }
        // The "--" itself is in the list too and must not be sent as a message. Other kinds are
        // messages, including text CLI11 takes for a short option.
        if (kind != CLI::detail::Classifier::POSITIONAL_MARK)
            options->messages.push_back(text);
    }
    if (options->magnitude_given && options->plot.empty()) {
        *error = "option --magnitude applies to --plot only";
        return ParseResult::error;
    }
    if (options->port_or_bind_given && !options->serve) {
        *error = "options --port and --bind apply to --serve only";
        return ParseResult::error;
    }
    // Tests connect_given and not the list, because "--connect=" leaves the list empty. An empty
    // --args equals the default and passes.
    if (options->serve &&
        (!options->messages.empty() || !options->dicts.empty() || !options->script.empty() ||
         !options->plot.empty() || options->connect_given || !options->args.empty())) {
        *error = "--serve takes no messages and no run options (they go in its requests)";
        return ParseResult::error;
    }
    // Having no messages isn't an error here: they may come from --script, and --serve needs none.
    return ParseResult::run;
}

std::string usage_text() {
    // The parser needs a target for its options, but nothing is parsed, so the setters never run
    // and this one is dropped.
    Options unused;
    return make_parser(&unused)->help();
}

std::string usage_line() {
    return "usage: vantro [OPTION ...] MESSAGE ...";
}

std::string version_text() {
    return std::string("vantro ") + VANTRO_VERSION + "\n";
}

} // namespace vantro_cli
