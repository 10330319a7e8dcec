// JSON files as host dictionaries, parsed with nlohmann-json.
#include "json_dict.h"

#include <algorithm>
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

#include "respscope/filter_description.h"

namespace vantro_cli {

namespace {

using json = nlohmann::json;

// Sub-dictionaries nested deeper than this are refused (the conversion recurses).
constexpr int kMaxDepth = 64;

// Names a value's kind in the words of a refusal line, article included. Both integer types of the
// library read "an integer", since the parser tells them apart only by sign.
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
    // Converts by the stored type, so 1 becomes a long and 1.0 a float. On false the atom is left
    // as it was, and callers must not read it.
    switch (v.type()) {
    case json::value_t::string:
        // The symbol is made from a C string, which ends at the first NUL byte. That is why
        // free_of_nul() goes over the document before fill() calls this.
        atom_setsym(a, gensym(v.get_ref<const std::string &>().c_str()));
        return true;
    case json::value_t::boolean:
        atom_setlong(a, v.get<bool>() ? 1 : 0);
        return true;
    case json::value_t::number_integer:
        atom_setlong(a, v.get<int64_t>());
        return true;
    case json::value_t::number_unsigned: {
        // The parser stores integers without a minus sign as unsigned. 9223372036854775807 still
        // fits a long; 9223372036854775808 is one too many and becomes the float
        // 9.223372036854775808e18. A plain cast would turn it negative.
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
    // Without the replacement, a NUL byte in the path would end the error line early wherever it
    // is handled as a C string.
    std::string out;
    for (char c : path)
        out += c == '\0' ? std::string("\\u0000") : std::string(1, c);
    return out;
}

// True when no key or string value holds a NUL byte; else false with the reason. Deeper than
// fill() goes it looks no further (fill() refuses that depth).
bool free_of_nul(const json &v, const std::string &path, std::string *why, int depth = 0) {
    // Bounds the recursion, so a very deeply nested text cannot exhaust the stack here. The values
    // of the deepest object fill() accepts are at depth kMaxDepth + 1.
    if (depth > kMaxDepth + 1)
        return true;
    if (v.is_string() && has_nul(v.get_ref<const std::string &>())) {
        *why = "key '" + shown(path) + "': a NUL byte in a string value";
        return false;
    }
    // Elements keep the path of their array, so the reason names the key but not the index.
    if (v.is_array())
        for (const json &x : v)
            if (!free_of_nul(x, path, why, depth + 1))
                return false;
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it) {
            // Paths join keys with dots: key "b" inside the object "a" is shown as a.b. At the top
            // level the path is empty and the key stands alone.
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

// Copies the members of one object into d, calling itself for sub-objects. On false, d may already
// hold the members before the refused one, so the caller has to free it rather than use it.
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
                // Only scalars fit in an atom list, so a null, an array or an object in here is
                // refused with its index, counted from 0. The [re, im] pairs and section rows of a
                // filter description have been flattened by layouts::read() before this runs.
                if (!scalar_atom(v[k], &a)) {
                    *why = "key '" + path + "', element " + std::to_string(k) + ": " +
                           kind_name(v[k]) + " inside an array is not supported";
                    return false;
                }
                atoms.push_back(a);
            }
            dictionary_appendatoms(d, key, static_cast<long>(atoms.size()), atoms.data());
        } else if (v.is_object()) {
            // The depth is that of the object being filled, with the root at 0. An object at depth
            // 64 is still filled, but an object inside it is refused.
            if (depth >= kMaxDepth) {
                *why = "key '" + path + "': objects nested deeper than " +
                       std::to_string(kMaxDepth) + " levels are not supported";
                return false;
            }
            // The child is filled before it is attached. Until then d does not know it, so a
            // failure must free it here; freeing d would not reach it.
            t_dictionary *child = dictionary_new();
            if (!fill(child, v, path, depth + 1, why)) {
                dictionary_free(child);
                return false;
            }
            // From here the child is left to d: a later failure frees only the outermost
            // dictionary.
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
    // The false turns off the base class's exceptions, so errors arrive through parse_error()
    // below.
    explicit DomKeepingError(json &root) : json_sax_dom_parser(root, false) {}
    template <class Exception>
    bool parse_error(std::size_t offset, const std::string &token, const Exception &e) {
        failed = true;
        with_position = std::is_same<Exception, nlohmann::detail::parse_error>::value;
        // The offset passed is the count of bytes read up to the end of the token, so taking off
        // the token's length gives its start: offset 10 with the token 1e999 gives 5. The token
        // text can be longer than its source, because control characters are spelled out, hence
        // the floor at 0.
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

// The layouts other tools write for a filter description, read into the flat lists the object
// takes: "sos" as rows of six (b0 b1 b2 a0 a1 a2, divided by a0) or of five, and zeros and
// poles as [re, im] pairs. Only top-level entries whose array holds arrays are touched; each
// reading adds one note. False with a one-line reason for rows that are neither.
namespace layouts {

namespace key = respscope::description;

std::string quoted_key(const char *name) {
    return std::string("\"") + name + "\"";
}

std::string count_of(size_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One array among the elements is enough, so a list mixing rows and plain numbers goes to the
// reader, which refuses it by row. Flat and empty lists stay as they are.
bool holds_arrays(const json &v) {
    return v.is_array() && !v.empty() &&
           std::any_of(v.begin(), v.end(), [](const json &e) { return e.is_array(); });
}

// The numbers of a row; false when one is not a number.
bool row_numbers(const json &row, std::vector<double> *out) {
    // Callers reuse one vector for all rows, so the numbers of the row before must go first.
    // Booleans do not count as numbers here, though scalar_atom() takes them as 1 and 0.
    out->clear();
    for (const json &e : row) {
        if (!e.is_number())
            return false;
        out->push_back(e.get<double>());
    }
    return true;
}

// Checks and converts all rows into a separate list, and replaces sos and adds the note only when
// every row has passed.
bool read_sections(json &sos, std::vector<std::string> *notes, std::string *why) {
    const size_t rows = sos.size();
    // The first row sets the width for all. If the first element is not an array, the width is 0
    // and the loop refuses row 0.
    const size_t width = sos[0].is_array() ? sos[0].size() : 0;
    json flat = json::array();
    std::vector<size_t> scaled;
    std::vector<double> v;
    for (size_t r = 0; r < rows; ++r) {
        const json &row = sos[r];
        if (!row.is_array() || (width != 5 && width != 6) || row.size() != width ||
            !row_numbers(row, &v)) {
            *why = "key '" + std::string(key::kSections) + "', row " + std::to_string(r) +
                   ": rows of \"sos\" are all six numbers (b0 b1 b2 a0 a1 a2) or all five "
                   "(b0 b1 b2 a1 a2)";
            return false;
        }
        // Six numbers carry a0 in the fourth place. The row 2 4 2 2 1 0.5 has a0 = 2 and becomes 1
        // 2 1 0.5 0.25; a0 itself is dropped, being 1 after the division.
        if (width == 6) {
            const double a0 = v[3];
            if (a0 == 0.0) {
                *why = "key '" + std::string(key::kSections) + "', row " + std::to_string(r) +
                       ": a0 is 0, not a filter section";
                return false;
            }
            if (a0 != 1.0)
                scaled.push_back(r);
            v = {v[0] / a0, v[1] / a0, v[2] / a0, v[4] / a0, v[5] / a0};
        }
        for (double x : v)
            flat.push_back(x);
    }
    std::string note = quoted_key(key::kSections) + " read as " +
                       count_of(rows, "row of ", "rows of ") + (width == 6 ? "six" : "five") +
                       (width == 6 ? " (b0 b1 b2 a0 a1 a2)" : " (b0 b1 b2 a1 a2)") +
                       ", passed to the object as the flat list of five per section";
    if (!scaled.empty()) {
        // Joins the row numbers as a sentence would: rows 0, 2 and 5 give "0, 2 and 5", and two
        // rows are joined by "and" alone.
        std::string which;
        for (size_t k = 0; k < scaled.size(); ++k)
            which +=
                (k ? (k + 1 == scaled.size() ? " and " : ", ") : "") + std::to_string(scaled[k]);
        note += "; " + std::string(scaled.size() == 1 ? "row " : "rows ") + which +
                (scaled.size() == 1 ? " has" : " have") + " a0 other than 1: divided by it";
    }
    notes->push_back(note);
    // sos refers to the entry inside the parsed document, so this changes what fill() will see.
    sos = std::move(flat);
    return true;
}

// Flattens pairs in order: [1, 0] and [0, -1] become 1 0 0 -1. As with the sections, the entry is
// replaced only after all pairs have passed.
bool read_pairs(const char *name, json &roots, std::vector<std::string> *notes, std::string *why) {
    json flat = json::array();
    std::vector<double> v;
    for (size_t r = 0; r < roots.size(); ++r) {
        if (!roots[r].is_array() || roots[r].size() != 2 || !row_numbers(roots[r], &v)) {
            *why = "key '" + std::string(name) + "', element " + std::to_string(r) +
                   ": complex values are pairs [re, im] of numbers";
            return false;
        }
        flat.push_back(v[0]);
        flat.push_back(v[1]);
    }
    notes->push_back(quoted_key(name) + " read as " +
                     count_of(roots.size(), "[re, im] pair", "[re, im] pairs") +
                     ", passed to the object as the flat list re im re im ...");
    roots = std::move(flat);
    return true;
}

// Rewrites the entries in place and leaves absent keys alone. A failure can come after an earlier
// entry was already rewritten, so the caller must drop the document then.
bool read(json &root, std::vector<std::string> *notes, std::string *why) {
    auto it = root.find(key::kSections);
    if (it != root.end() && holds_arrays(*it) && !read_sections(*it, notes, why))
        return false;
    for (const char *name : {key::kZeros, key::kPoles}) {
        it = root.find(name);
        if (it != root.end() && holds_arrays(*it) && !read_pairs(name, *it, notes, why))
            return false;
    }
    return true;
}

} // namespace layouts

} // namespace

// The order of the steps matters: the top level must be an object before its keys are searched,
// NUL bytes are looked for before symbols are made, and the layouts are flattened before fill(),
// which would refuse their nested arrays.
t_dictionary *dictionary_from_json_text(const std::string &text, const std::string &name,
                                        std::string *error, std::vector<std::string> *notes) {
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
        // The top-level value starts at the first byte that is not JSON white space. Text of white
        // space alone has already failed in the parser.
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
    // Collected apart from the caller's list, so that a refusal by a later entry does not leave
    // the notes of an earlier one behind.
    std::vector<std::string> read_notes;
    if (!layouts::read(root, &read_notes, &why)) {
        *error = name + ": " + why;
        return nullptr;
    }
    if (notes)
        for (const std::string &n : read_notes)
            notes->push_back(name + ": " + n);
    t_dictionary *d = dictionary_new();
    if (!fill(d, root, "", 0, &why)) {
        dictionary_free(d);
        *error = name + ": " + why;
        return nullptr;
    }
    return d;
}

t_dictionary *dictionary_from_json_file(const std::string &path, std::string *error,
                                        std::vector<std::string> *notes) {
    // With an error code the check does not throw. A path that does not exist gives false and is
    // reported by the open below. Folders are caught first because on some platforms opening one
    // succeeds and only reading fails.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *error = "cannot read " + path + ": it is a folder, not a JSON file";
        return nullptr;
    }
    // Binary mode keeps the bytes as they are in the file, without line-end translation, so
    // reported offsets match it.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::ostringstream text;
    // An empty file leaves the text empty, which the parser then refuses as invalid JSON.
    text << in.rdbuf();
    if (in.bad()) {
        *error = "cannot read " + path;
        return nullptr;
    }
    return dictionary_from_json_text(text.str(), path, error, notes);
}

} // namespace vantro_cli
