// Text for SVG pages: XML escaping of user text and the number formats the pages use.
#pragma once

#include <cstddef>
#include <string>

namespace respscope::plot {

// Escapes text for XML character data and attribute values: &, <, >, " and ' become
// entities, invalid UTF-8 becomes U+FFFD and characters XML 1.0 forbids are dropped.
std::string xml_escape(const std::string &text);

// As xml_escape, keeping at most `limit` characters (code points) and marking a cut with "…".
std::string escape_limited(const std::string &text, size_t limit);

// printf into a std::string.
std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));

// A pixel coordinate with one decimal: enough for screen pixels, short in the file.
std::string coord(double v);

// The shortest text that reads back as exactly v: plain decimals from 1e-6 to 1e15 in size,
// else with an exponent; 0 for both zeros; "nan", "inf" or "-inf" for the others.
std::string exact_number(double v);

} // namespace respscope::plot
