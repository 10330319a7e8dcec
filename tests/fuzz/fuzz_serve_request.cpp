// Fuzz target: the local server's request handler (vantro --serve without its transport), on the
// real module through its host thread. Each input picks a method, a path and a Host header from
// tables (or takes them raw) and sends the rest as the body. Every answer has a known status and,
// for the API, a JSON body: {"error": one line} or the run's lists and console; after the input
// no host block and no dictionary retain is left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "api.h"
#include "byte_source.h"
#include "fuzz_check.h"
#include "host_thread.h"
#include "serve_points.h"
#include "session.h"
#include "vantro/dictionary.h"
#include "vantro/memory.h"

namespace {

using json = nlohmann::json;

struct Served {
    vantro_cli::HostThread host;
    std::unique_ptr<vantro_cli::Module> module = std::make_unique<vantro_cli::Module>();
    std::unique_ptr<vantro_cli::Api> api;
    long baseline_blocks = 0;
};

Served *g_served = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_served = new Served;
    std::string error;
    bool loaded = false;
    g_served->host.run([&] { loaded = g_served->module->load(RESPSCOPE_MODULE_PATH, &error); });
    FUZZ_CHECK(loaded, "cannot load the module: %s", error.c_str());
    g_served->api = std::make_unique<vantro_cli::Api>(
        &g_served->host, g_served->module->object_class(), vantro_cli::load_assets(VANTRO_WEB_DIR),
        vantro_cli::served_hosts("127.0.0.1", 8765));
    g_served->host.run([] { g_served->baseline_blocks = sysmem_live_blocks(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::ByteSource in(data, size);
    static const char *const kMethods[] = {"POST", "POST", "POST", "GET", "HEAD", "PUT", "OPTIONS"};
    static const char *const kPaths[] = {"/api/run", "/api/run", "/api/design", "/api/roots",
                                         "/",        "/page.js", "/api/",       "/../index.html",
                                         "/api/run/"};
    static const char *const kHosts[] = {"127.0.0.1:8765", "localhost:8765", "",
                                         "evil.example:8765"};
    vantro_cli::HttpRequest request;
    request.method = in.pick(kMethods);
    request.path = in.pick(kPaths);
    request.host = in.chance(240) ? kHosts[0] : in.pick(kHosts);
    static const char *const kTypes[] = {"application/json", "text/plain", ""};
    request.content_type = in.chance(240) ? kTypes[0] : in.pick(kTypes);
    const size_t rest = in.remaining();
    request.body.assign(reinterpret_cast<const char *>(data) + (size - rest), rest);
    if (fuzz::largest_points(request.body) > fuzz::kMaxServePoints)
        return -1;

    const vantro_cli::HttpAnswer answer = g_served->api->handle(request);
    const int s = answer.status;
    // (503: the names a long session brought in fill the table.)
    FUZZ_CHECK(s == 200 || s == 400 || s == 403 || s == 404 || s == 405 || s == 413 || s == 415 ||
                   s == 503,
               "status %d for %s %s", s, request.method.c_str(), request.path.c_str());
    FUZZ_CHECK(!answer.content_type.empty(), "no content type (status %d)", s);
    const bool api = request.path.rfind("/api/", 0) == 0;
    if (s != 200 || api) {
        const json j = json::parse(answer.body, nullptr, false);
        FUZZ_CHECK(j.is_object(), "answer is not a JSON object (status %d): %.200s", s,
                   answer.body.c_str());
        if (s != 200) {
            // A refusal by the object's reading (/api/roots) also carries its console lines.
            const bool console = j.size() == 2 && j.contains("console") && j["console"].is_array();
            FUZZ_CHECK((j.size() == 1 || console) && j.contains("error") && j["error"].is_string(),
                       "bad error answer");
            FUZZ_CHECK(j["error"].get<std::string>().find('\n') == std::string::npos,
                       "error of two lines");
        } else if (request.path == "/api/run") {
            FUZZ_CHECK(j.contains("lists") && j["lists"].is_array() && j.contains("console"),
                       "bad run answer");
            for (const json &l : j["lists"])
                FUZZ_CHECK(l.contains("outlet") && l.contains("view") && l["values"].is_array(),
                           "bad list");
        }
    }
    long blocks = 0, outstanding = 0;
    g_served->host.run([&] {
        blocks = sysmem_live_blocks();
        outstanding = dictobj_outstanding();
    });
    FUZZ_CHECK(blocks == g_served->baseline_blocks, "%ld host blocks live after the input",
               blocks - g_served->baseline_blocks);
    FUZZ_CHECK(outstanding == 0, "dictionary retains outstanding");
    return 0;
}
