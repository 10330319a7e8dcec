// The tools' diagnostics: one line each, named by the program.
#pragma once
#include <string>

namespace respscope {

// "PROGRAM: MESSAGE\n", on one line also when a value quoted in the message holds a break.
inline std::string diagnostic_line(const char *program, std::string message) {
    for (char &c : message)
        if (c == '\n' || c == '\r')
            c = ' ';
    return std::string(program) + ": " + message + "\n";
}

} // namespace respscope
