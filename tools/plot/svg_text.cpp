// XML escaping with UTF-8 validation, and number formatting for SVG pages.
#include "svg_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace respscope::plot {
namespace {

// Appends the UTF-8 encoding of code point cp.
void append_utf8(std::string &out, unsigned cp) {
    // The thresholds are the largest values that fit in 7, 11 and 16 payload bits, so each code
    // point gets its shortest form, the only one decode_utf8 accepts back.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // The ellipsis U+2026 takes this branch: 0xE0 | 2 gives E2, the middle six bits are 0 and
        // give 80, and 0x80 | 0x26 gives A6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is malformed
// (overlong forms, surrogates and values above U+10FFFF included).
size_t decode_utf8(const std::string &text, size_t i, unsigned *cp) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned b0 = byte(i);
    size_t length;
    unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        // Lead bytes C0 and C1 are left out because they could only spell values below 0x80 in two
        // bytes.
        length = 2;
        *cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        *cp = b0 & 0x0F;
        // After E0 a second byte below A0 would give a value under 0x800, which has a shorter
        // form; after ED one above 9F would give a surrogate, D800 to DFFF.
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        *cp = b0 & 0x07;
        // The same narrowing for four bytes: F0 with less than 90 stays under 0x10000, and F4 with
        // more than 8F passes U+10FFFF.
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; testing this first keeps the loop
    // below inside the string.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned b = byte(i + k);
        if (b < (k == 1 ? lo : 0x80u) || b > (k == 1 ? hi : 0xBFu))
            return 0;
        *cp = (*cp << 6) | (b & 0x3F);
    }
    return length;
}

// Surrogates need no test here, since decode_utf8 has already refused them.
bool is_xml_char(unsigned cp) {
    if (cp < 0x20)
        return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    return cp != 0xFFFE && cp != 0xFFFF;
}

} // namespace

std::string fmt(const char *format, ...) {
    va_list args, again;
    va_start(args, format);
    // The measuring call uses up args, so the writing call needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // One extra byte leaves room for the terminating null that vsnprintf writes; the second
        // resize drops it again. A format error (n < 0) leaves the string empty.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), format, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

std::string coord(double v) {
    return fmt("%.1f", v);
}

std::string xml_escape(const std::string &text) {
    return escape_limited(text, std::string::npos);
}

std::string escape_limited(const std::string &text, size_t limit) {
    std::string out;
    out.reserve(text.size());
    size_t characters = 0;
    // The count advances on every pass, so a replaced byte or a dropped control character uses up
    // the limit like a visible one. An entity such as &amp; counts as one.
    for (size_t i = 0; i < text.size(); ++characters) {
        // Tested only while text remains, so a text of exactly limit characters gets no ellipsis.
        if (characters == limit) {
            append_utf8(out, 0x2026); // "…"
            break;
        }
        unsigned cp = 0;
        const size_t length = decode_utf8(text, i, &cp);
        if (length == 0) {
            append_utf8(out, 0xFFFD);
            // Skipping a single byte lets decoding resume at the next possible start: the bytes C3
            // 28 give U+FFFD followed by "(".
            ++i;
            continue;
        }
        i += length;
        switch (cp) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (is_xml_char(cp))
                append_utf8(out, cp);
        }
    }
    return out;
}

std::string exact_number(double v) {
    if (!std::isfinite(v))
        return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    if (v == 0)
        return "0"; // −0 too
    // Plain decimals for everyday sizes, the exponent form for the others.
    const bool plain = std::fabs(v) >= 1e-6 && std::fabs(v) < 1e15;
    // Precision grows until the text reads back as v, so the first hit is the shortest: 0.25 tries
    // "0" and "0.2" before "0.25" matches.
    for (int digits = plain ? 0 : 1; digits <= (plain ? 24 : 16); ++digits) {
        const std::string text = plain ? fmt("%.*f", digits, v) : fmt("%.*g", digits, v);
        if (std::strtod(text.c_str(), nullptr) == v)
            return text;
    }
    return fmt("%.17g", v);
}

} // namespace respscope::plot
