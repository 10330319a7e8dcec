// Command-line options of vantro.
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vantro_cli {

namespace {

// Stores one option's value in the options; false with a reason when the value is bad.
using OptionSetter = bool (*)(const std::string &value, Options *options, std::string *error);

bool set_module(const std::string &value, Options *o, std::string *error) {
    if (value.empty()) {
        *error = "option --module needs a file";
        return false;
    }
    o->module = value;
    return true;
}

bool set_args(const std::string &value, Options *o, std::string *) {
    o->args = value;
    return true;
}

bool set_connect(const std::string &value, Options *o, std::string *error) {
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
    if (value == "jsonl") {
        o->format = Format::jsonl;
    } else if (value == "csv") {
        o->format = Format::csv;
    } else {
        *error = "unknown format '" + value + "' (want jsonl or csv)";
        return false;
    }
    return true;
}

bool add_dict(const std::string &value, Options *o, std::string *error) {
    const size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
        *error = "option --dict wants NAME=FILE.json, not '" + value + "'";
        return false;
    }
    o->dicts.emplace_back(value.substr(0, eq), value.substr(eq + 1));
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
    o->magnitude_given = true;
    if (svgplot::parse_magnitude_scale(value, &o->magnitude)) return true;
    *error = "unknown magnitude scale '" + value + "' (want db or linear)";
    return false;
}

// Options that take a value, as "--name VALUE" or "--name=VALUE". New options go here.
struct ValueOption {
    const char *name;
    OptionSetter set;
};
const ValueOption kValueOptions[] = {
    {"--module", set_module}, {"--args", set_args},     {"--connect", set_connect},
    {"--script", set_script}, {"--format", set_format}, {"--dict", add_dict},
    {"--plot", set_plot},     {"--magnitude", set_magnitude},
};

} // namespace

bool parse_outlet_list(const std::string &text, std::vector<long> *outlets, std::string *error) {
    outlets->clear();
    size_t start = 0;
    if (text.find_first_not_of(" \t") == std::string::npos) return true; // connect none
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(start, comma - start);
        const size_t b = item.find_first_not_of(" \t");
        const size_t e = item.find_last_not_of(" \t");
        item = b == std::string::npos ? std::string() : item.substr(b, e - b + 1);
        char *end = nullptr;
        errno = 0;
        const long v = item.empty() ? -1 : std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || errno != 0 || v < 0 || item[0] == '+' || item[0] == '-') {
            *error = "bad outlet '" + item + "' in --connect \"" + text + "\" (want indices such as 0,1,5)";
            return false;
        }
        bool seen = false;
        for (long o : *outlets) seen = seen || o == v;
        if (!seen) outlets->push_back(v);
        start = comma + 1;
    }
    return true;
}

ParseResult parse_options(int argc, const char *const *argv, Options *options, std::string *error) {
    bool only_messages = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (only_messages || arg[0] != '-' || arg[1] != '-') {
            // Messages may start with '-' ("-1 0 0 0 0" is a list); only "--" marks an option.
            options->messages.emplace_back(arg);
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            only_messages = true;
            continue;
        }
        if (std::strcmp(arg, "--help") == 0) return ParseResult::help;
        const ValueOption *option = nullptr;
        std::string value;
        for (const ValueOption &o : kValueOptions) {
            const size_t len = std::strlen(o.name);
            if (std::strncmp(arg, o.name, len) != 0) continue;
            if (arg[len] == '=') {
                value = arg + len + 1;
            } else if (arg[len] == '\0') {
                if (i + 1 >= argc) {
                    *error = std::string("option ") + o.name + " needs a value";
                    return ParseResult::error;
                }
                value = argv[++i];
            } else {
                continue; // a longer name that only starts like this one
            }
            option = &o;
            break;
        }
        if (!option) {
            *error = std::string("unknown option '") + arg + "' (see --help)";
            return ParseResult::error;
        }
        if (!option->set(value, options, error)) return ParseResult::error;
    }
    if (options->magnitude_given && options->plot.empty()) {
        *error = "option --magnitude applies to --plot only";
        return ParseResult::error;
    }
    return ParseResult::run;
}

std::string usage_text() {
    return R"(usage: vantro [--module PATH] [--args "CREATION ARGS"] [--connect 0,1,5] [--script FILE]
              [--format jsonl|csv] [--dict NAME=FILE.json ...]
              [--plot FILE.svg [--magnitude db|linear]] [MESSAGE ...]

Loads a module as the host does (opens the file, calls its ext_main), makes one respscope
object and sends it each message in turn. Every list that leaves a connected outlet is printed
on stdout as it leaves, in that order.

  --module PATH     the module file (default: the module this build produced)
  --args TEXT       creation arguments, e.g. "@numpoints 1024"
  --connect LIST    connect only these outlets, e.g. 0,4 (default: all; "" connects none, so
                    the object still computes but nothing is printed)
  --script FILE     messages, one a line; blank lines and lines starting with # are skipped.
                    They are sent before the MESSAGE arguments.
  --format FORMAT   jsonl (default): {"outlet":5,"view":"step response","values":[1,1.5]}
                    where "view" is the object's own assistance text for that outlet;
                    csv: one row per list, the outlet first, then the values.
                    Numbers in shortest round-trip form; non-finite values as inf, -inf, nan
                    (strings in jsonl).
  --dict NAME=FILE  registers the JSON object in FILE as the dictionary NAME before any
                    message runs (repeatable). string -> symbol, integer -> long, real -> float,
                    true/false -> 1/0, array -> atom array of those, object -> sub-dictionary.
  --plot FILE.svg   also draws the lists in one SVG page that opens in any browser: a panel
                    per connected outlet (magnitude, phase, phase delay, group delay,
                    impulse and step response; the last list of each outlet), frequency in
                    x pi rad/sample, phases in radians, delays and time in samples, the
                    messages as title. Non-finite values are left out and marked in red.
  --magnitude SCALE db (default): the magnitude panel shows 20 log10 |H|; linear: the values
                    the object sends. Only with --plot.
  --help            this text
  --                every later argument is a message

A MESSAGE is typed as into a message box: "list 1 0 0 -0.5 0", "1 0 0 -0.5 0" (a list),
"numpoints 64", "buttertest_double", "dictionary lp". Options may also be given as
--name=VALUE.

Console lines of the host and the object go to stderr (a message the object does not
understand gets the host's own line there and changes nothing).

Exit status: 0 when every message was delivered; 2, with one line on stderr naming the
problem, for a bad option, an unreadable file, invalid JSON, a message that cannot be parsed,
an outlet the object does not have, a module that does not load, a class that is not there
or a plot file that cannot be written.
)";
}

} // namespace vantro_cli
