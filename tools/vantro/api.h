// The local server's request handler: the JSON API (/api/run, /api/design, /api/roots, and
// GET /api/views), the Host check and the page's asset files. Transport-free, so tests and
// fuzzers call it directly.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "host_thread.h"
#include "vantro/object.h"

namespace vantro_cli {

// Limits of one request.
constexpr size_t kMaxBodyBytes = 1 << 20;            // larger bodies: 413
constexpr size_t kMaxMessages = 100;                 // more messages: 400
constexpr size_t kMaxAnswerBytes = size_t{64} << 20; // longer lists in one answer: 400
constexpr int kMaxNesting = 64;                      // deeper JSON bodies: 400

struct HttpRequest {
    std::string method; // "GET", "POST", ...
    std::string path;   // decoded path, without the query
    std::string host;   // the Host header (empty when absent)
    std::string body;
    std::string content_type; // the Content-Type header (empty when absent)
};

struct HttpAnswer {
    int status = 200;
    std::string content_type;
    std::string body;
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

// Reads the page's files from `dir` (index.html, app.js, style.css and uPlot's two files).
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
    HttpAnswer design(const std::string &body) const;
    HttpAnswer roots(const std::string &body) const;
    // The views table (respscope/views.h): {"views":[{"outlet", "view", "key", "axis", "unit",
    // "domain", "quantity"}, ...]} in outlet order.
    HttpAnswer views() const;

private:
    HostThread *host_;
    t_class *class_;
    Assets assets_;
    std::vector<std::string> allowed_hosts_;
};

// The Host header values that name a server bound to `bind` on `port`: the address itself
// ("[::1]:8765" for IPv6) and, for a loopback address, "localhost:PORT".
std::vector<std::string> served_hosts(const std::string &bind, int port);

// {"error":"<line>"} as an answer with that status.
HttpAnswer error_answer(int status, const std::string &line);

} // namespace vantro_cli
