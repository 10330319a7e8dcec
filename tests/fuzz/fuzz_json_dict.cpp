// Fuzz target: vantro's JSON intake (the --dict files and the server's "dicts"). Each input is
// the text of a file. Either it becomes a dictionary with one entry per key of the JSON object,
// or the intake refuses it with one line naming the file, never both; nothing stays allocated.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_check.h"
#include "json_dict.h"
#include "vantro/dictionary.h"
#include "vantro/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const long blocks_before = sysmem_live_blocks();
    std::string error;
    t_dictionary *d = vantro_cli::dictionary_from_json_text(text, "fuzz.json", &error);
    // An independent reading of the same text: the number of keys of a top-level object.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (d) {
        FUZZ_CHECK(error.empty(), "a dictionary and an error: %s", error.c_str());
        FUZZ_CHECK(j.is_object(), "a dictionary from text that is no JSON object");
        FUZZ_CHECK(dictionary_entry_count(d) == static_cast<long>(j.size()),
                   "%ld entries for %zu keys", dictionary_entry_count(d), j.size());
        dictionary_free(d);
    } else {
        FUZZ_CHECK(error.rfind("fuzz.json: ", 0) == 0, "error without the file's name: %s",
                   error.c_str());
        FUZZ_CHECK(error.find('\n') == std::string::npos, "error of two lines: %s", error.c_str());
    }
    FUZZ_CHECK(sysmem_live_blocks() == blocks_before, "%ld host blocks live after the input",
               sysmem_live_blocks() - blocks_before);
    return 0;
}
