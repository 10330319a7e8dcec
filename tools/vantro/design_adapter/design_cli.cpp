// Stand-in for the design tool's library call: this build has no design library to call.
#include "design_cli.h"

namespace respscope::design {

CliOutcome run_cli(const std::vector<std::string> &) {
    return CliOutcome{2, "", "respscope-design: the design library is not in this build\n"};
}

} // namespace respscope::design
