// JSON files as host dictionaries, for vantro's --dict option.
#pragma once
#include <string>

#include "vantro/dictionary.h"

namespace vantro_cli {

// Reads the JSON object in the file at `path` into a new dictionary (the caller owns it).
// Mapping: string -> symbol, integer -> long (beyond the 64-bit range: float), real -> float,
// true/false -> long 1/0, array of those -> atom array, object -> sub-dictionary.
// Null, nested arrays and objects inside arrays are refused. On failure returns null and sets
// *error to one line naming the file: the position (line, column) for invalid JSON or a top level
// that is not an object, the key for an unsupported value.
t_dictionary *dictionary_from_json_file(const std::string &path, std::string *error);

// The same for JSON text; `name` stands for the file in messages.
t_dictionary *dictionary_from_json_text(const std::string &text, const std::string &name,
                                        std::string *error);

} // namespace vantro_cli
