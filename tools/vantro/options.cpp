// Command-line options of vantro.
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vantro_cli {

namespace {

// The value of an option given as "--name VALUE" or "--name=VALUE"; advances *i past it.
bool option_value(int argc, const char *const *argv, int *i, const char *name, std::string *value,
                  std::string *error, bool *matched) {
    const char *arg = argv[*i];
    const size_t len = std::strlen(name);
    *matched = false;
    if (std::strncmp(arg, name, len) != 0) return true;
    if (arg[len] == '=') {
        *matched = true;
        *value = arg + len + 1;
        return true;
    }
    if (arg[len] != '\0') return true;
    *matched = true;
    if (*i + 1 >= argc) {
        *error = std::string("option ") + name + " needs a value";
        return false;
    }
    *value = argv[++*i];
    return true;
}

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
        std::string value;
        bool matched = false;
        if (!option_value(argc, argv, &i, "--module", &value, error, &matched)) return ParseResult::error;
        if (matched) {
            if (value.empty()) {
                *error = "option --module needs a file";
                return ParseResult::error;
            }
            options->module = value;
            continue;
        }
        if (!option_value(argc, argv, &i, "--args", &value, error, &matched)) return ParseResult::error;
        if (matched) {
            options->args = value;
            continue;
        }
        if (!option_value(argc, argv, &i, "--connect", &value, error, &matched)) return ParseResult::error;
        if (matched) {
            if (!parse_outlet_list(value, &options->connect, error)) return ParseResult::error;
            options->connect_given = true;
            continue;
        }
        if (!option_value(argc, argv, &i, "--script", &value, error, &matched)) return ParseResult::error;
        if (matched) {
            if (value.empty()) {
                *error = "option --script needs a file";
                return ParseResult::error;
            }
            options->script = value;
            continue;
        }
        if (!option_value(argc, argv, &i, "--format", &value, error, &matched)) return ParseResult::error;
        if (matched) {
            if (value == "jsonl") {
                options->format = Format::jsonl;
            } else if (value == "csv") {
                options->format = Format::csv;
            } else {
                *error = "unknown format '" + value + "' (want jsonl or csv)";
                return ParseResult::error;
            }
            continue;
        }
        if (!option_value(argc, argv, &i, "--dict", &value, error, &matched)) return ParseResult::error;
        if (matched) {
            const size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
                *error = "option --dict wants NAME=FILE.json, not '" + value + "'";
                return ParseResult::error;
            }
            options->dicts.emplace_back(value.substr(0, eq), value.substr(eq + 1));
            continue;
        }
        *error = std::string("unknown option '") + arg + "' (see --help)";
        return ParseResult::error;
    }
    return ParseResult::run;
}

std::string usage_text() {
    return R"(usage: vantro [--module PATH] [--args "CREATION ARGS"] [--connect 0,1,5] [--script FILE]
              [--format jsonl|csv] [--dict NAME=FILE.json ...] [MESSAGE ...]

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
  --help            this text
  --                every later argument is a message

A MESSAGE is typed as into a message box: "list 1 0 0 -0.5 0", "1 0 0 -0.5 0" (a list),
"numpoints 64", "buttertest_double", "dictionary lp". Options may also be given as
--name=VALUE.

Console lines of the host and the object go to stderr (a message the object does not
understand gets the host's own line there and changes nothing).

Exit status: 0 when every message was delivered; 2, with one line on stderr naming the
problem, for a bad option, an unreadable file, invalid JSON, a message that cannot be parsed,
an outlet the object does not have, a module that does not load or a class that is not there.
)";
}

} // namespace vantro_cli
