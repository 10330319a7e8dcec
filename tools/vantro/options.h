// Command-line options of vantro: parsing and the help text.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "svg_plot.h"

namespace vantro_cli {

enum class Format { jsonl, csv };

struct Options {
    std::string module;                    // module file; empty: the build's own module
    std::string args;                      // creation arguments, as typed into the box
    bool connect_given = false;            // false: every outlet is connected
    std::vector<long> connect;             // outlets to connect when connect_given
    std::string script;                    // file of messages, one a line; empty: none
    Format format = Format::jsonl;
    std::vector<std::pair<std::string, std::string>> dicts; // (name, JSON file), in order
    std::vector<std::string> messages;     // messages from the command line, in order
    std::string plot;                      // --plot: SVG page of the last lists; empty: none
    svgplot::MagnitudeScale magnitude = svgplot::MagnitudeScale::decibel; // --magnitude
    bool magnitude_given = false;
};

enum class ParseResult { run, help, error };

// Parses argv[1 .. argc - 1]. On error, *error holds a one-line reason (no program name).
ParseResult parse_options(int argc, const char *const *argv, Options *options, std::string *error);

// Parses "0,1,5" into outlet indices (empty text: none). False with a reason on a bad item.
bool parse_outlet_list(const std::string &text, std::vector<long> *outlets, std::string *error);

// The --help text.
std::string usage_text();

} // namespace vantro_cli
