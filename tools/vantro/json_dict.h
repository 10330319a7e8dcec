// JSON files as host dictionaries, for vantro's --dict option.
#pragma once
#include <string>
#include <vector>

#include "vantro/dictionary.h"

namespace vantro_cli {

// Reads the JSON object in the file at `path` into a new dictionary (the caller owns it).
// Mapping: string -> symbol, integer -> long (beyond the 64-bit range: float), real -> float,
// true/false -> long 1/0, array of those -> atom array, object -> sub-dictionary.
// Null, nested arrays and objects inside arrays are refused, except the layouts other tools write
// for a filter description at the top level: "sos" as rows of six (b0 b1 b2 a0 a1 a2, each row
// divided by its a0; a0 = 0 is refused) or of five, and "zeroes" and "poles" as [re, im] pairs,
// all read into the flat lists the object takes, with one line each appended to *notes (when not
// null; the notes name the file, without the "vantro: note: " prefix). On failure returns null and sets
// *error to one line naming the file: the position (line, column) for invalid JSON or a top level
// that is not an object, the key for an unsupported value.
t_dictionary *dictionary_from_json_file(const std::string &path, std::string *error,
                                        std::vector<std::string> *notes = nullptr);

// The same for JSON text; `name` stands for the file in messages.
t_dictionary *dictionary_from_json_text(const std::string &text, const std::string &name,
                                        std::string *error,
                                        std::vector<std::string> *notes = nullptr);

} // namespace vantro_cli
