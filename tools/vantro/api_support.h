// What the request handler's files share: the JSON answers and refusals, the body as a JSON
// object, and a run as the host thread needs it.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "api.h"
#include "session.h"

namespace vantro_cli {

using json = nlohmann::json;

// With a charset the library does not compress the answer (brotli took ~0.5 s for 4096 points).
constexpr const char *kJson = "application/json; charset=utf-8";

// A body the handler refuses: status and one line.
struct Refusal {
    int status;
    std::string line;
};

inline std::string dump(const json &j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

inline std::string one_line(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    for (char &c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

// The body as a JSON object (refused when malformed, too deep or not an object).
json parse_object(const std::string &body);

[[noreturn]] void wrong_type(const std::string &key, const char *want);

inline HttpAnswer stopping_answer() {
    return error_answer(503, "the server is stopping");
}

// One run as the host thread needs it.
struct RunRequest {
    std::string args;
    Connection connection;
    std::vector<std::pair<std::string, std::string>> dicts; // name, JSON text
    std::vector<Message> messages;
    std::vector<std::string> names; // texts the run may intern (words, keys, string values)
    uint64_t work = 0;              // the work bound of kMaxRunWork
};

// The run a body asks for, within the limits of one run (a refusal beyond them).
RunRequest run_request(const json &j);

} // namespace vantro_cli
