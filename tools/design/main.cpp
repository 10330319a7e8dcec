// respscope-design: designs a digital IIR or FIR filter with the filter math and spectral
// libraries and writes the filter description dictionary the respscope object reads, as JSON.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "design_cli.h"

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const respscope::design::CliOutcome outcome = respscope::design::run_cli(args);
    std::fputs(outcome.err.c_str(), stderr);
    const std::string &text = outcome.out;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "respscope-design: cannot write the output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return outcome.exit_status;
}
