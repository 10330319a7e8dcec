// The local server's request handler: the Host check, the page's assets from a fixed table and
// the routing of a request to its endpoint (api_request.cpp, api_run.cpp, api_endpoints.cpp).
#include "api.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <sstream>
#include <utility>

#include "api_support.h"

namespace vantro_cli {

namespace {

const char *content_type(const std::string &name) {
    const auto ends = [&](const char *suffix) {
        const std::string s(suffix);
        // The size test comes first because the subtraction would wrap around for a name shorter
        // than the suffix.
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (ends(".html"))
        return "text/html; charset=utf-8";
    if (ends(".js"))
        return "text/javascript; charset=utf-8";
    if (ends(".css"))
        return "text/css; charset=utf-8";
    return "application/octet-stream";
}
// The %s is filled in by a text replacement in load_assets, not by printf. It must stay in the
// text, since replace throws when find comes back empty-handed.
const char kMissingPage[] =
    "<!doctype html><meta charset=utf-8><title>respscope</title>"
    "<p>The page's assets are missing from this build: %s. Run <code>scripts/deps.sh</code> "
    "(it installs the page's npm packages), then build again. The API at <code>/api/run</code> "
    "works without them.</p>\n";

} // namespace

// Reads the listed files into memory once, keyed by request path ("/page.js"). Api::handle answers
// from this map alone, so a new asset has to be added to the list before it can be served.
Assets load_assets(const std::string &dir) {
    static const char *const kFiles[] = {
        "index.html", "style.css", "page.js",  "design.js",         "plots.js",     "roots.js",
        "figures.js", "eq.js",     "setup.js", "uPlot.iife.min.js", "uPlot.min.css"};
    Assets assets;
    for (const char *name : kFiles) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        // A file that could not be opened is recorded by name and loading goes on, so the notice
        // can list every such file at once.
        if (!in) {
            assets.missing += (assets.missing.empty() ? "" : ", ") + std::string(name);
            continue;
        }
        assets.files["/" + std::string(name)] = Assets::File{content_type(name), body.str()};
    }
    if (!assets.missing.empty()) {
        // One absent file is enough to replace the index page, even if index.html itself was read;
        // the other loaded files stay available.
        std::string page = kMissingPage;
        page.replace(page.find("%s"), 2, assets.missing);
        assets.files["/index.html"] = Assets::File{content_type(".html"), page};
    }
    // Has to come after the replacement above, so that "/" shows the notice too.
    assets.files["/"] = assets.files["/index.html"];
    return assets;
}

// Builds the values a Host header may have, port included. An address with a colon is IPv6 and
// goes in brackets: bind "::1" with port 8080 gives "[::1]:8080" and "localhost:8080".
std::vector<std::string> served_hosts(const std::string &bind, int port) {
    const std::string p = ":" + std::to_string(port);
    const auto host = [&p](const std::string &address) {
        return (address.find(':') != std::string::npos ? "[" + address + "]" : address) + p;
    };
    std::vector<std::string> hosts{host(bind)};
    const bool any = bind == "0.0.0.0" || bind == "::";
    // The name localhost is accepted only when the server listens on a loopback address or on all
    // of them.
    if (any || bind == "::1" || bind.rfind("127.", 0) == 0)
        hosts.push_back("localhost" + p);
    if (!any)
        return hosts;
    // Bound to every address: the loopback names and each address of the machine's interfaces.
    hosts.push_back(host("127.0.0.1"));
    hosts.push_back(host("::1"));
    ifaddrs *list = nullptr;
    // If the interfaces can't be listed, the bound address and the loopback names still work.
    if (getifaddrs(&list) != 0)
        return hosts;
    for (const ifaddrs *i = list; i; i = i->ifa_next) {
        // getifaddrs may report an interface without an address.
        if (!i->ifa_addr)
            continue;
        // Stays empty for other address families, which the test below then skips.
        char text[INET6_ADDRSTRLEN] = "";
        const int family = i->ifa_addr->sa_family;
        if (family == AF_INET)
            inet_ntop(family, &reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr, text,
                      sizeof text);
        else if (family == AF_INET6)
            inet_ntop(family, &reinterpret_cast<const sockaddr_in6 *>(i->ifa_addr)->sin6_addr, text,
                      sizeof text);
        // The loopback interface normally reports addresses added above, hence the search for
        // duplicates.
        if (text[0] && std::find(hosts.begin(), hosts.end(), host(text)) == hosts.end())
            hosts.push_back(host(text));
    }
    freeifaddrs(list);
    return hosts;
}

HttpAnswer error_answer(int status, const std::string &line) {
    return HttpAnswer{status, kJson, dump(json{{"error", one_line(line)}})};
}

Api::Api(HostThread *host, t_class *object_class, Assets assets,
         std::vector<std::string> allowed_hosts)
    : host_(host), class_(object_class), assets_(std::move(assets)),
      allowed_hosts_(std::move(allowed_hosts)) {}

// Compares the whole value, port included and ignoring case, so a host without its port matches
// only if the list holds it that way. The sizes are compared first because std::equal takes the
// second length on trust.
bool Api::host_allowed(const std::string &host) const {
    for (const std::string &h : allowed_hosts_)
        if (h.size() == host.size() &&
            std::equal(h.begin(), h.end(), host.begin(), [](char a, char b) {
                // tolower is undefined for negative values, which a plain char can hold for bytes
                // above 0x7F.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
    return false;
}

namespace {

// "application/json", in any case, with or without parameters such as a charset.
bool is_json_media_type(const std::string &value) {
    const std::string type = value.substr(0, value.find(';'));
    const size_t first = type.find_first_not_of(" \t");
    const size_t last = type.find_last_not_of(" \t");
    // Reached for an empty header, or one with nothing but blanks before the first semicolon.
    if (first == std::string::npos)
        return false;
    const std::string bare = type.substr(first, last - first + 1);
    static const std::string kJson = "application/json";
    return bare.size() == kJson.size() &&
           std::equal(bare.begin(), bare.end(), kJson.begin(), [](char a, char b) {
               // Lowering one side is enough, as the constant is already in lower case.
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

} // namespace

// The checks run from general to specific: host, then method, body size and media type, and last
// the endpoint. The first that fails decides the status, and a standard exception from any step
// becomes a 500 instead of leaving this method.
HttpAnswer Api::handle(const HttpRequest &request) const {
    try {
        // Comes before all routing, so neither the files nor the endpoints answer a request made
        // under a foreign name that happens to resolve to this machine.
        if (!host_allowed(request.host))
            return error_answer(403, "the Host header does not name this server");
        // This path and /api/views are read with GET or HEAD, so they must be handled before the
        // POST requirement below.
        if (request.path == "/api/families") {
            if (request.method != "GET" && request.method != "HEAD")
                return error_answer(405, "/api/families takes GET requests");
            return families();
        }
        if (request.path.rfind("/api/", 0) == 0) {
            if (request.path == "/api/views")
                return request.method == "GET" || request.method == "HEAD"
                           ? views()
                           : error_answer(405, "/api/views takes GET requests");
            if (request.method != "POST")
                return error_answer(405, "the API takes POST requests");
            if (request.body.size() > kMaxBodyBytes)
                return error_answer(413, "the body exceeds 1 MiB");
            // A page of another site can send a form or plain text without asking first, but
            // not JSON: insisting on it keeps such pages from making the server compute.
            if (!is_json_media_type(request.content_type))
                return error_answer(415, "the API takes application/json bodies");
            if (request.path == "/api/run")
                return run(request.body);
            if (request.path == "/api/design")
                return design(request.body);
            if (request.path == "/api/roots")
                return roots(request.body);
            if (request.path == "/api/measure") {
                const std::string *fs = nullptr;
                // If fs is repeated, the last one visited counts. Without it the pointer stays
                // null, which lets measure tell an absent value from an empty one; it points into
                // request, which outlives the call.
                for (const auto &[name, value] : request.query)
                    if (name == "fs")
                        fs = &value;
                return measure(request.body, fs);
            }
            // An unknown API path gets here only as a POST with a JSON body of allowed size; a GET
            // for it has already been answered with 405.
            return error_answer(404, "no such endpoint: " + request.path);
        }
        if (request.method != "GET" && request.method != "HEAD")
            return error_answer(405, "the page's files take GET requests");
        // The path is only a key into the loaded table and never becomes a file name, so "/../x"
        // simply finds nothing.
        const auto it = assets_.files.find(request.path);
        if (it == assets_.files.end())
            return error_answer(404, "no such file");
        return HttpAnswer{200, it->second.content_type, it->second.body};
    } catch (const std::exception &e) {
        return error_answer(500, std::string("internal error: ") + e.what());
    }
}

} // namespace vantro_cli
