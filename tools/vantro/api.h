// The local server's request handler: the JSON API (/api/run, /api/design, /api/roots,
// /api/measure; GET
// /api/views, the views table, and GET /api/families, the design tool's family records), the
// Host check and the page's asset files. Transport-free, so tests and fuzzers call it directly.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host_thread.h"
#include "vantro/object.h"

namespace vantro_cli {

// Limits of one request.
constexpr size_t kMaxBodyBytes = 1 << 20;            // larger bodies: 413
constexpr size_t kMaxMessages = 100;                 // more messages: 400
constexpr size_t kMaxAnswerBytes = size_t{64} << 20; // longer lists in one answer: 400
constexpr int kMaxNesting = 64;                      // deeper JSON bodies: 400
// The work of one run, checked before it runs: the points of each message times its filter's
// weight (a coefficient 1, a number of a section 2, a number of a zero or pole 12, at least 60
// for a message without a description), summed over the messages. Above it: 413. A coefficient
// at one point takes about 1.6 ns here, so the limit keeps a run well under 2 s.
constexpr uint64_t kMaxRunWork = 500'000'000;
// The root finder's degree in one /api/roots request (the eigenvalues of a companion matrix of
// that size; degree 500 takes about 0.4 s here, 1000 about 3.6 s); above it: 413.
constexpr size_t kMaxRootDegree = 500;
// Names (symbols) a request may bring into the host's table that it does not hold yet: 413
// beyond. The table lives as long as the server; past these totals a request that brings new
// names is refused with 503.
constexpr size_t kMaxNewNames = 4096;
constexpr size_t kMaxNames = 200'000;
constexpr size_t kMaxNameBytes = size_t{64} << 20;

// The header of a /api/design answer that holds the design tool's stderr lines as a JSON array of
// strings (ASCII, non-ASCII characters escaped).
constexpr const char *kDesignLinesHeader = "X-Design-Lines";

struct HttpRequest {
    std::string method; // "GET", "POST", ...
    std::string path;   // decoded path, without the query
    std::string host;   // the Host header (empty when absent)
    std::string body;
    std::string content_type; // the Content-Type header (empty when absent)
    // The query's parameters, decoded (name, value), in order.
    std::vector<std::pair<std::string, std::string>> query = {};
};

struct HttpAnswer {
    HttpAnswer() = default;
    HttpAnswer(int status_code, std::string type, std::string text)
        : status(status_code), content_type(std::move(type)), body(std::move(text)) {}
    int status = 200;
    std::string content_type;
    std::string body;
    // Further response headers (name, value); values are printable ASCII.
    std::vector<std::pair<std::string, std::string>> headers;
};

// The page's files, read once at start: request path -> file. Only these are ever served.
struct Assets {
    struct File {
        std::string content_type;
        std::string body;
    };
    std::map<std::string, File> files;
    std::string missing; // files that were not found (the page then says so at "/")
};

// Reads the page's files from `dir` (index.html, style.css, the page's scripts and uPlot's
// two files).
Assets load_assets(const std::string &dir);

class Api {
public:
    // `host` runs every host call; `object_class` is the loaded module's respscope class (used on
    // the host thread only); `allowed_hosts` are the Host header values that name this server.
    Api(HostThread *host, t_class *object_class, Assets assets,
        std::vector<std::string> allowed_hosts);
    // True when the Host header names this server.
    bool host_allowed(const std::string &host) const;
    // Answers one request; safe to call from many threads at once. Never throws.
    HttpAnswer handle(const HttpRequest &request) const;

    // The endpoints, on a body already within kMaxBodyBytes.
    HttpAnswer run(const std::string &body) const;
    // The design tool on the body's parameters: the description it writes; what it said on
    // stderr in the kDesignLinesHeader header.
    HttpAnswer design(const std::string &body) const;
    HttpAnswer roots(const std::string &body) const;
    // The figures of a description (vantro --measure's, its requirements as the mask):
    // {"frequency_form", "time_form", "measure": {...}, "units": {name: unit}, "mask": null or
    // {"pass": [[low, high], ...], "stop": [...], "gpass": dB, "gstop": dB}} (fractions of
    // Nyquist).
    // With `fs` (the query's "fs", a rate in Hz; null: none) frequencies are in Hz and times in
    // seconds, as with vantro --measure --fs.
    HttpAnswer measure(const std::string &body, const std::string *fs = nullptr) const;
    // The views table (respscope/views.h): {"views":[{"outlet", "view", "key", "axis", "unit",
    // "domain", "quantity"}, ...]} in outlet order.
    HttpAnswer views() const;
    // The design families as the page reads them (families.h: family_table_json).
    HttpAnswer families() const;

private:
    HostThread *host_;
    t_class *class_;
    Assets assets_;
    std::vector<std::string> allowed_hosts_;
};

// The Host header values that name a server bound to `bind` on `port`: the address itself
// ("[::1]:8765" for IPv6) and, for a loopback address, "localhost:PORT"; bound to every address
// ("0.0.0.0", "::"), also the loopback names and every address of the machine's interfaces.
std::vector<std::string> served_hosts(const std::string &bind, int port);

// {"error":"<line>"} as an answer with that status.
HttpAnswer error_answer(int status, const std::string &line);

} // namespace vantro_cli
