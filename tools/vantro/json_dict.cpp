// JSON files as host dictionaries, parsed with nlohmann-json.
#include "json_dict.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>
#include <vector>

namespace vantro_cli {

namespace {

using json = nlohmann::json;

// Sub-dictionaries nested deeper than this are refused (the conversion recurses).
constexpr int kMaxDepth = 64;

const char *kind_name(const json &v) {
    switch (v.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::object:
        return "an object";
    case json::value_t::array:
        return "an array";
    case json::value_t::string:
        return "a string";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a real number";
    default:
        return "an unsupported value";
    }
}

// A scalar as an atom; false for null and containers.
bool scalar_atom(const json &v, t_atom *a) {
    switch (v.type()) {
    case json::value_t::string:
        atom_setsym(a, gensym(v.get_ref<const std::string &>().c_str()));
        return true;
    case json::value_t::boolean:
        atom_setlong(a, v.get<bool>() ? 1 : 0);
        return true;
    case json::value_t::number_integer:
        atom_setlong(a, v.get<int64_t>());
        return true;
    case json::value_t::number_unsigned: {
        const uint64_t u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            atom_setlong(a, static_cast<int64_t>(u));
        else
            atom_setfloat(a, static_cast<double>(u));
        return true;
    }
    case json::value_t::number_float:
        atom_setfloat(a, v.get<double>());
        return true;
    default:
        return false;
    }
}

// A text that a symbol would cut short at its NUL byte.
bool has_nul(const std::string &text) {
    return text.find('\0') != std::string::npos;
}

// The key's path as a line shows it (a NUL byte as \u0000).
std::string shown(const std::string &path) {
    std::string out;
    for (char c : path)
        out += c == '\0' ? std::string("\\u0000") : std::string(1, c);
    return out;
}

// True when no key or string value holds a NUL byte; else false with the reason. Deeper than
// fill() goes it looks no further (fill() refuses that depth).
bool free_of_nul(const json &v, const std::string &path, std::string *why, int depth = 0) {
    if (depth > kMaxDepth + 1)
        return true;
    if (v.is_string() && has_nul(v.get_ref<const std::string &>())) {
        *why = "key '" + shown(path) + "': a NUL byte in a string value";
        return false;
    }
    if (v.is_array())
        for (const json &x : v)
            if (!free_of_nul(x, path, why, depth + 1))
                return false;
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string sub = path.empty() ? it.key() : path + "." + it.key();
            if (has_nul(it.key())) {
                *why = "key '" + shown(sub) + "': a NUL byte in a key";
                return false;
            }
            if (!free_of_nul(it.value(), sub, why, depth + 1))
                return false;
        }
    return true;
}

bool fill(t_dictionary *d, const json &object, const std::string &prefix, int depth,
          std::string *why) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string path = prefix.empty() ? it.key() : prefix + "." + it.key();
        t_symbol *key = gensym(it.key().c_str());
        const json &v = it.value();
        t_atom a;
        if (scalar_atom(v, &a)) {
            if (a.type == VT_SYM)
                dictionary_appendsym(d, key, a.value.s);
            else if (a.type == VT_LONG)
                dictionary_appendlong(d, key, a.value.l);
            else
                dictionary_appendfloat(d, key, a.value.f);
        } else if (v.is_array()) {
            std::vector<t_atom> atoms;
            atoms.reserve(v.size());
            for (size_t k = 0; k < v.size(); ++k) {
                if (!scalar_atom(v[k], &a)) {
                    *why = "key '" + path + "', element " + std::to_string(k) + ": " +
                           kind_name(v[k]) + " inside an array is not supported";
                    return false;
                }
                atoms.push_back(a);
            }
            dictionary_appendatoms(d, key, static_cast<long>(atoms.size()), atoms.data());
        } else if (v.is_object()) {
            if (depth >= kMaxDepth) {
                *why = "key '" + path + "': objects nested deeper than " +
                       std::to_string(kMaxDepth) + " levels are not supported";
                return false;
            }
            t_dictionary *child = dictionary_new();
            if (!fill(child, v, path, depth + 1, why)) {
                dictionary_free(child);
                return false;
            }
            dictionary_appenddictionary(d, key, child);
        } else {
            *why = "key '" + path + "': " + kind_name(v) + " is not supported";
            return false;
        }
    }
    return true;
}

// Builds the value as json::parse does but keeps the first error instead of throwing it: the
// parser reports a number beyond the double range as out_of_range, an exception that carries
// no position, so the position is taken here from the offset the parser passes.
class DomKeepingError : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit DomKeepingError(json &root) : json_sax_dom_parser(root, false) {}
    template <class Exception>
    bool parse_error(std::size_t offset, const std::string &token, const Exception &e) {
        failed = true;
        with_position = std::is_same<Exception, nlohmann::detail::parse_error>::value;
        start = offset >= token.size() ? offset - token.size() : 0;
        what = e.what();
        return false;
    }
    bool failed = false;
    bool with_position = false; // what() already names the line and column
    std::size_t start = 0;      // byte offset of the offending token
    std::string what;
};

// 1-based line and column of a byte offset.
std::string position(const std::string &text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

t_dictionary *dictionary_from_json_text(const std::string &text, const std::string &name,
                                        std::string *error) {
    json root;
    DomKeepingError sax(root);
    if (!json::sax_parse(text, &sax) || sax.failed) {
        // what() reads "[json.exception.parse_error.101] parse error at line 1, column 5: ...".
        std::string what = sax.what;
        const size_t close = what.find("] ");
        if (close != std::string::npos)
            what = what.substr(close + 2);
        *error = name + ": " + (sax.with_position ? "" : position(text, sax.start) + ": ") + what;
        return nullptr;
    }
    if (!root.is_object()) {
        const size_t start = text.find_first_not_of(" \t\r\n");
        *error = name + ": " + position(text, start == std::string::npos ? 0 : start) +
                 ": the top level is " + kind_name(root) + ", not an object";
        return nullptr;
    }
    std::string why;
    if (!free_of_nul(root, "", &why)) {
        *error = name + ": " + why;
        return nullptr;
    }
    t_dictionary *d = dictionary_new();
    if (!fill(d, root, "", 0, &why)) {
        dictionary_free(d);
        *error = name + ": " + why;
        return nullptr;
    }
    return d;
}

t_dictionary *dictionary_from_json_file(const std::string &path, std::string *error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *error = "cannot read " + path + ": it is a folder, not a JSON file";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        *error = "cannot read " + path;
        return nullptr;
    }
    return dictionary_from_json_text(text.str(), path, error);
}

} // namespace vantro_cli
