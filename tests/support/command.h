// Runs a command line from a test: its exit status, its standard output and its standard error.
#pragma once
#include <string>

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

// `text` quoted for /bin/sh as one word.
std::string shell_quote(const std::string &text);

} // namespace respscope::test
