// Stand-in for the design tool's library call (tools/design/design_cli.h) while the tool has none:
// the same interface, so the server is written against it.
#pragma once

#include <string>
#include <vector>

namespace respscope::design {

struct CliOutcome {
    int exit_status; // 0 written, 1 the design failed, 2 bad arguments
    std::string out; // the JSON dictionary text the tool writes
    std::string err; // its diagnostics, one line each
};

// Runs the tool on args (without the program name). Never throws.
CliOutcome run_cli(const std::vector<std::string> &args);

} // namespace respscope::design
