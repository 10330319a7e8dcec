// The respscope-design command line as a library call, so that other programs (the local web
// server) run the tool without a process: same options, output and exit statuses.
#pragma once

#include <string>
#include <vector>

namespace respscope::design {

struct CliOutcome {
    int exit_status; // 0 written, 1 the design failed, 2 bad arguments
    std::string out; // what the tool writes on stdout: the JSON dictionary text (or --help)
    std::string err; // what it writes on stderr: diagnostics, one line each
};

// Runs the tool on args (without the program name). Never throws; writes nothing itself.
CliOutcome run_cli(const std::vector<std::string> &args);

} // namespace respscope::design
