// Runs a command line from a test: its exit status, its standard output and its standard error.
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace respscope::test {

// What a command printed on each stream, and its exit status.
struct CommandResult {
    int status = -1; // exit status; -1 when it could not start or a signal ended it
    std::string out; // standard output
    std::string err; // standard error
};

// Runs `command` with /bin/sh -c, stdin inherited, and waits for it; both output streams
// are collected whole.
CommandResult run_command(const std::string &command);

// The lines of a command's output, without their newlines.
inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// `text` quoted for /bin/sh as one word.
std::string shell_quote(const std::string &text);

} // namespace respscope::test
