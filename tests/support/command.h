// Runs a command line from a test: its exit status, its standard output and its standard error.
#pragma once

#include <unistd.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace respscope::test {

struct CommandResult {
    int status = -1; // the exit status; -1 when the command could not run or was killed
    std::string out, err;
};

// text in single quotes for the shell.
inline std::string shell_quote(const std::string &text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs command with /bin/sh; stdout is collected through a pipe, stderr through a scratch file
// that is removed afterwards.
inline CommandResult run_command(const std::string &command) {
    static int serial = 0;
    namespace fs = std::filesystem;
    const fs::path err_file =
        fs::temp_directory_path() /
        ("respscope-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".err");
    CommandResult result;
    FILE *pipe = ::popen((command + " 2>" + shell_quote(err_file.string())).c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 8192> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(err_file);
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
    std::error_code ignored;
    fs::remove(err_file, ignored);
    return result;
}

} // namespace respscope::test
