// Command-line options of vantro: parsing and the help text.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "svg_plot.h"

namespace vantro_cli {

// jsonl and csv print each list as it leaves; table prints one block per message; none prints
// nothing (the outlets stay connected, so the object computes as for a printing run).
enum class Format { jsonl, csv, table, none };

struct Options {
    std::string module;         // module file; empty: the build's own module
    std::string args;           // creation arguments, as typed into the box
    bool connect_given = false; // false: every outlet is connected
    std::vector<long> connect;  // outlets to connect when connect_given
    std::string script;         // file of messages, one a line; empty: none
    Format format = Format::jsonl;
    std::vector<std::pair<std::string, std::string>> dicts; // (name, JSON file), in order
    std::vector<std::string> messages; // messages from the command line, in order
    std::string plot;                  // --plot: SVG page of the last lists; empty: none
    respscope::plot::MagnitudeScale magnitude =
        respscope::plot::MagnitudeScale::decibel; // --magnitude
    bool magnitude_given = false;
    bool quiet = false;   // --quiet: no "vantro: note:" lines
    bool measure = false; // --measure: the figures of each filter message instead of its lists
    std::string mask;     // --mask TEXT, as typed (read with --fs by the run); empty: none
    // Plot settings, checked here, given their meaning by the plotter.
    std::string
        db_range;       // --db-range LOW:HIGH, as typed (checked by parse_range); empty: automatic
    long time_span = 0; // --time-span N: samples shown of the time views; 0 = automatic
    std::string delay_range;        // --delay-range LOW:HIGH, as typed; empty: automatic
    bool log_freq = false;          // --log-freq: logarithmic frequency axis
    double fs = 0;                  // --fs RATE: sampling rate in Hz; 0 = normalised frequency
    bool serve = false;             // --serve: run the local server instead of messages
    long port = 8765;               // --port N (0: one the system picks)
    std::string bind = "127.0.0.1"; // --bind ADDRESS
    bool port_or_bind_given = false;
};

enum class ParseResult { run, help, version, error };

// Parses argv[1 .. argc - 1]. On error, *error holds a one-line reason (no program name).
// Every argument that is not an option or an option's value is a message, in order; "--" makes
// every later argument a message.
ParseResult parse_options(int argc, const char *const *argv, Options *options, std::string *error);

// Parses "0,1,5" into outlet indices (empty text: none). False with a reason on a bad item.
bool parse_outlet_list(const std::string &text, std::vector<long> *outlets, std::string *error);

// Parses "LOW:HIGH" (two finite numbers, LOW < HIGH). False with a reason otherwise; *low and
// *high are then left untouched.
bool parse_range(const std::string &text, double *low, double *high, std::string *error);

// Parses a sampling rate in Hz (a number from 1e-300 to 1e300, nothing around it) into *fs;
// false, *fs untouched, otherwise. kRateWanted says so in a message.
bool parse_rate(const std::string &value, double *fs);
constexpr const char *kRateWanted = "wants a sampling rate in Hz from 1e-300 to 1e300";

// The --help text.
std::string usage_text();

// The short line printed when there is no message to send (no program name, no newline).
std::string usage_line();

// The --version text: the program name and the project version, with a newline.
std::string version_text();

} // namespace vantro_cli
