// The server targets' filter for slow inputs: the points a request asks for, read from its text.
#pragma once
#include <cstdlib>
#include <string>

namespace fuzz {

// More points than this make one input slow (100 messages of 6 views each): such inputs are
// left out, as the other targets draw mostly cheap sizes.
constexpr double kMaxServePoints = 2048;

// The largest number that follows a "numpoints" in the text (0 when none).
inline double largest_points(const std::string &text) {
    double largest = 0;
    for (size_t at = text.find("numpoints"); at != std::string::npos;
         at = text.find("numpoints", at + 1)) {
        size_t k = at + 9;
        while (k < text.size() &&
               (text[k] == ' ' || text[k] == '\t' || text[k] == '"' || text[k] == '\\'))
            ++k;
        const double v = std::strtod(text.c_str() + k, nullptr);
        if (!(v <= largest))
            largest = v; // NaN counts as large
    }
    return largest;
}

} // namespace fuzz
