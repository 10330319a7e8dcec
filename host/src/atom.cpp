// Atoms and the message-box text parser.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "vantro/atom.h"
#include "vantro/dictionary.h"
#include "vantro/host.h"

// Stores and reads tagged atoms, and turns message text into them. The setters write a type tag
// with its value; the getters check the tag, convert between integer and float, and fall back to
// zero or the empty-text symbol for other types. Text passes through tokenize and then
// atom_of_token, which picks integer, float or symbol for each token. atoms_from_text returns the
// result as a C array, while parse_typed also converts it towards an attribute's type.
long atom_setfloat(t_atom *a, double value) {
    if (!a)
        return VANTRO_ERR_BAD_ARG;
    a->type = VT_FLOAT;
    a->value.f = value;
    return 0;
}

long atom_setlong(t_atom *a, int64_t value) {
    if (!a)
        return VANTRO_ERR_BAD_ARG;
    a->type = VT_LONG;
    a->value.l = value;
    return 0;
}

long atom_setsym(t_atom *a, t_symbol *s) {
    if (!a)
        return VANTRO_ERR_BAD_ARG;
    a->type = VT_SYM;
    a->value.s = s ? s : gensym("");
    return 0;
}

double atom_getfloat(const t_atom *a) {
    if (!a)
        return 0.0;
    if (a->type == VT_FLOAT)
        return a->value.f;
    // Integers beyond 2^53 may be rounded here: 9007199254740993 comes back as 9007199254740992.
    if (a->type == VT_LONG)
        return static_cast<double>(a->value.l);
    return 0.0;
}

int64_t atom_getlong(const t_atom *a) {
    if (!a)
        return 0;
    if (a->type == VT_LONG)
        return a->value.l;
    if (a->type == VT_FLOAT) {
        const double f = a->value.f;
        // NaN has to be caught first, since it fails both range checks below and casting it to an
        // integer is undefined. Values in range lose their fraction towards zero, so -2.9 gives
        // -2.
        if (std::isnan(f))
            return 0;
        // 2^63 is exact as a double; anything at or beyond it saturates.
        if (f >= 9223372036854775808.0)
            return INT64_MAX;
        if (f <= -9223372036854775808.0)
            return INT64_MIN;
        return static_cast<int64_t>(f);
    }
    return 0;
}

t_symbol *atom_getsym(const t_atom *a) {
    if (a && a->type == VT_SYM && a->value.s)
        return a->value.s;
    return gensym("");
}

namespace {

struct Token {
    std::string text;
    bool quoted;
};

// Splits on white space; a double-quoted run is one token (backslash escapes the next character).
bool tokenize(const char *text, std::vector<Token> *out) {
    const char *p = text;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (!*p)
            break;
        Token t{std::string(), false};
        // A quote is special only at the start of a token, so ab"c is one plain word. Text right
        // after a closing quote starts a new token: "a"b gives a and b.
        if (*p == '"') {
            t.quoted = true;
            ++p;
            while (*p && *p != '"') {
                // Testing p[1] keeps the scan from stepping over the terminator; a backslash at
                // the very end is taken as itself.
                if (*p == '\\' && p[1])
                    ++p;
                t.text.push_back(*p++);
            }
            if (*p != '"')
                return false; // unterminated quote
            ++p;
        } else {
            while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
                t.text.push_back(*p++);
        }
        out->push_back(std::move(t));
    }
    return true;
}

// Decimal number syntax only: [+-] digits [. digits] [e [+-] digits], at least one digit in
// the mantissa. Words such as "inf" or "nan" and hexadecimal forms stay symbols.
bool is_decimal_number(const std::string &s, bool *integral) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    bool fraction = false;
    if (i < s.size() && s[i] == '.') {
        fraction = true;
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    // Digits before and after the point share one count, so 5. and .5 pass while a lone point or
    // sign does not.
    if (digits == 0)
        return false;
    bool exponent = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++exp_digits;
        if (exp_digits == 0)
            return false;
    }
    if (i != s.size())
        return false;
    *integral = !fraction && !exponent;
    return true;
}

t_atom atom_of_token(const Token &t) {
    t_atom a;
    bool integral = false;
    if (!t.quoted && is_decimal_number(t.text, &integral)) {
        if (integral) {
            // strtoll signals overflow through errno and does not clear it on success, so it is
            // reset first. 9223372036854775808 is one too large and falls through to strtod.
            errno = 0;
            char *end = nullptr;
            const long long v = std::strtoll(t.text.c_str(), &end, 10);
            if (errno == 0) {
                atom_setlong(&a, static_cast<int64_t>(v));
                return a;
            }
            // Out of the integer range: keep it as a (rounded) float.
        }
        atom_setfloat(&a, std::strtod(t.text.c_str(), nullptr));
        return a;
    }
    atom_setsym(&a, gensym(t.text.c_str()));
    return a;
}

} // namespace

long atoms_from_text(const char *text, long *argc, t_atom **argv) {
    if (!text || !argc || !argv)
        return VANTRO_ERR_BAD_ARG;
    std::vector<Token> tokens;
    // The outputs are written only once the text has been split, so a missing closing quote leaves
    // them untouched.
    if (!tokenize(text, &tokens))
        return VANTRO_ERR_BAD_ARG;
    *argc = 0;
    *argv = nullptr;
    if (tokens.empty())
        return 0;
    // The array comes from malloc and passes to the caller on success.
    t_atom *atoms = static_cast<t_atom *>(std::malloc(tokens.size() * sizeof(t_atom)));
    if (!atoms)
        return VANTRO_ERR_GENERIC;
    for (size_t i = 0; i < tokens.size(); ++i)
        atoms[i] = atom_of_token(tokens[i]);
    *argc = static_cast<long>(tokens.size());
    *argv = atoms;
    return 0;
}

namespace vantro_internal {

// Null text and an unterminated quote give an empty list, just as blank text does.
std::vector<t_atom> parse_typed(const char *text, t_symbol *type) {
    std::vector<Token> tokens;
    std::vector<t_atom> atoms;
    if (!text || !tokenize(text, &tokens))
        return atoms;
    const t_common_symbols *cs = common_symbols_gettable();
    for (const Token &t : tokens) {
        // The token is first read by its own syntax, then adjusted: 3.7 becomes 3 for a long
        // attribute, 3 becomes 3.0 for a float one, and 42 becomes the text "42" for a symbol one.
        // A word in a numeric attribute stays a symbol.
        t_atom a = atom_of_token(t);
        if (type == cs->symbol_type) {
            atom_setsym(&a, gensym(t.text.c_str())); // a symbol attribute keeps the text
        } else if (type == cs->long_type && a.type == VT_FLOAT) {
            atom_setlong(&a, atom_getlong(&a));
        } else if (type == cs->float_type && a.type == VT_LONG) {
            atom_setfloat(&a, atom_getfloat(&a));
        }
        atoms.push_back(a);
    }
    return atoms;
}

} // namespace vantro_internal
