// The local server's request handler: JSON in and out with nlohmann-json, host work on the host
// thread, assets from a fixed table.
#include "api.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>

#include "design_cli.h"
#include "families.h"
#include "json_dict.h"
#include "measure_sink.h"
#include "notes.h"
#include "output.h"
#include "respscope/filter_description.h"
#include "respscope/views.h"
#include "roots.h"
#include "plot_sink.h"
#include "session.h"
#include "vantro/host.h"
#include "svg_plot.h"

namespace vantro_cli {

namespace {

using json = nlohmann::json;

// With a charset the library does not compress the answer (brotli took ~0.5 s for 4096 points).
constexpr const char *kJson = "application/json; charset=utf-8";

// A body the handler refuses: status and one line.
struct Refusal {
    int status;
    std::string line;
};

std::string dump(const json &j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string one_line(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    for (char &c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

// Deepest nesting of arrays and objects in a JSON text (strings skipped), so that nothing deeper
// than kMaxNesting reaches the recursive parts of the JSON library.
int nesting(const std::string &text) {
    int depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The body as a JSON object.
json parse_object(const std::string &body) {
    if (nesting(body) > kMaxNesting)
        throw Refusal{400, "JSON nested deeper than " + std::to_string(kMaxNesting) + " levels"};
    json j;
    try {
        j = json::parse(body);
    } catch (const json::exception &e) {
        std::string what = e.what();
        const size_t close = what.find("] ");
        if (close != std::string::npos)
            what = what.substr(close + 2);
        throw Refusal{400, "malformed JSON: " + what};
    }
    if (!j.is_object())
        throw Refusal{400, "the body is not a JSON object"};
    return j;
}

[[noreturn]] void wrong_type(const std::string &key, const char *want) {
    throw Refusal{400, "\"" + key + "\" must be " + want};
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

void refuse_nul(const std::string &text, const std::string &what) {
    if (text.find('\0') != std::string::npos)
        throw Refusal{400, what + " holds a NUL byte"};
}

// The words of a message or of creation arguments, split as the host splits them (at blanks).
std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool is_number(const std::string &word) {
    char *end = nullptr;
    std::strtod(word.c_str(), &end);
    return !word.empty() && end == word.c_str() + word.size();
}

// The keys and string values of a description, at every depth.
void collect_names(const json &v, std::vector<std::string> *names) {
    if (v.is_string()) {
        names->push_back(v.get<std::string>());
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            names->push_back(it.key());
            collect_names(it.value(), names);
        }
    } else if (v.is_array()) {
        for (const json &x : v)
            collect_names(x, names);
    }
}

// The object's points: by default, and at most.
constexpr uint64_t kDefaultPoints = 512;
constexpr uint64_t kMostPoints = 32767;

constexpr uint64_t kMessageWeight = 60; // a biquad, the test filter, any other message

// The weight of one point of a description (see kMaxRunWork).
uint64_t description_weight(const json &d) {
    namespace key = respscope::description;
    static const std::pair<const char *, uint64_t> kWeights[] = {
        {key::kNumerator, 1}, {key::kDenominator, 1}, {key::kTaps, 1},
        {key::kSections, 2},  {key::kZeros, 12},      {key::kPoles, 12}};
    uint64_t w = 0;
    for (const auto &kw : kWeights) {
        const auto it = d.find(kw.first);
        if (it != d.end() && it->is_array())
            w += kw.second * it->size();
    }
    return std::max(w, kMessageWeight);
}

// The points a "numpoints" value gives (the largest for one the object does not take as is).
uint64_t points_of(const std::string &word) {
    char *end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    return v >= 1 && v <= kMostPoints ? static_cast<uint64_t>(v) : kMostPoints;
}

// The work bound of a run: points times weight, message after message.
uint64_t run_work(const RunRequest &run, const std::map<std::string, uint64_t> &weights) {
    uint64_t points = kDefaultPoints;
    const std::vector<std::string> args = words(run.args);
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "@numpoints")
            points = points_of(args[i + 1]);
    uint64_t work = 0;
    for (const Message &m : run.messages) {
        const std::vector<std::string> w = words(m.text);
        if (w.size() >= 2 && w[0] == "numpoints") {
            points = points_of(w[1]);
            continue;
        }
        uint64_t weight = kMessageWeight;
        if (w.size() >= 2 && w[0] == "dictionary") {
            const auto it = weights.find(w[1]);
            weight = it == weights.end() ? 0 : it->second;
        }
        work += points * weight;
    }
    return work;
}

RunRequest run_request(const json &j) {
    RunRequest run;
    std::map<std::string, uint64_t> weights; // dictionary name -> weight of its description
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string &key = it.key();
        const json &v = it.value();
        if (key == "args") {
            if (!v.is_string())
                wrong_type(key, "a string");
            run.args = v.get<std::string>();
            refuse_nul(run.args, "\"args\"");
            for (const std::string &w : words(run.args))
                if (!is_number(w))
                    run.names.push_back(w);
        } else if (key == "connect") {
            if (!v.is_array())
                wrong_type(key, "an array of outlet indices");
            run.connection.all = false;
            for (const json &o : v) {
                if (!o.is_number_integer())
                    wrong_type(key, "an array of outlet indices");
                if (o.is_number_unsigned() && o.get<uint64_t>() > uint64_t{1} << 62)
                    wrong_type(key, "an array of outlet indices");
                const long index = static_cast<long>(o.get<int64_t>());
                bool seen = false; // duplicates connect once, as on the command line
                for (long k : run.connection.outlets)
                    seen = seen || k == index;
                if (!seen)
                    run.connection.outlets.push_back(index);
            }
        } else if (key == "dicts") {
            if (!v.is_object())
                wrong_type(key, "an object of filter descriptions");
            for (auto d = v.begin(); d != v.end(); ++d) {
                if (d.key().empty())
                    throw Refusal{400, "a dictionary name is empty"};
                refuse_nul(d.key(), "a dictionary name");
                run.dicts.emplace_back(d.key(), dump(d.value()));
                run.names.push_back(d.key());
                collect_names(d.value(), &run.names);
                if (d.value().is_object())
                    weights[d.key()] = description_weight(d.value());
            }
        } else if (key == "messages") {
            if (!v.is_array())
                wrong_type(key, "an array of strings");
            if (v.size() > kMaxMessages)
                throw Refusal{400, "more than " + std::to_string(kMaxMessages) + " messages"};
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_string())
                    wrong_type(key, "an array of strings");
                run.messages.push_back(
                    Message{v[i].get<std::string>(), "messages[" + std::to_string(i) + "]"});
                refuse_nul(run.messages.back().text, run.messages.back().origin);
                for (const std::string &w : words(run.messages.back().text))
                    if (!is_number(w))
                        run.names.push_back(w);
            }
        } else {
            throw Refusal{400, "unknown key \"" + key + "\""};
        }
    }
    run.work = run_work(run, weights);
    if (run.work > kMaxRunWork)
        throw Refusal{413, "the run's work (points times filter terms, " +
                               std::to_string(run.work) + ") exceeds " +
                               std::to_string(kMaxRunWork) + "; send fewer points or terms"};
    return run;
}

// Refuses a run that would bring too many new names into the host's symbol table (on the host
// thread, which alone interns them while the server runs).
bool names_refused(const RunRequest &run, HttpAnswer *answer) {
    std::set<std::string> fresh;
    size_t fresh_bytes = 0;
    for (const std::string &n : run.names)
        if (!symbol_find(n.c_str()) && fresh.insert(n).second)
            fresh_bytes += n.size() + 1;
    if (fresh.size() > kMaxNewNames) {
        *answer = error_answer(413, "the request brings " + std::to_string(fresh.size()) +
                                        " new names, more than " + std::to_string(kMaxNewNames));
        return true;
    }
    size_t count = 0, bytes = 0;
    symbol_table_size(&count, &bytes);
    if (!fresh.empty() &&
        (count + fresh.size() > kMaxNames || bytes + fresh_bytes > kMaxNameBytes)) {
        *answer = error_answer(503, "the server holds as many names as it keeps (" +
                                        std::to_string(kMaxNames) +
                                        "); restart it for requests with new names");
        return true;
    }
    return false;
}

// Keeps each list as the line vantro prints for it, up to kMaxAnswerBytes in all.
class ListCollector : public ListSink {
public:
    void on_list(long outlet, const std::string &view, long argc, const t_atom *argv) override {
        if (overflow)
            return;
        std::string line = JsonlWriter::line(outlet, view, argc, argv);
        if (text.size() + line.size() + 1 > kMaxAnswerBytes) {
            overflow = true;
            return;
        }
        if (!text.empty())
            text += ',';
        text += line;
    }
    std::string text;
    bool overflow = false;
};

HttpAnswer stopping_answer() {
    return error_answer(503, "the server is stopping");
}

// Keeps the lists of the first message that sends any, as the plotter's series.
class FirstSeries : public ListSink {
public:
    void begin_message(const std::string &) override { current_ = !done_; }
    void end_message() override { done_ = done_ || !series.outlets.empty(); }
    void on_list(long outlet, const std::string &, long argc, const t_atom *argv) override {
        if (!current_ || done_)
            return;
        series.outlets[static_cast<int>(outlet)] = list_values(argc, argv);
    }
    respscope::plot::Series series;

private:
    bool current_ = false, done_ = false;
};

// The axes the plot draws for the series: {VIEW: {"x": [LOW, HIGH], "y": [LOW, HIGH]}, ...};
// *passband gets the passband detail's (null when the plot has none).
json axes_of(const respscope::plot::Series &series, json *passband) {
    json axes = json::object();
    *passband = nullptr;
    respscope::plot::Figure figure;
    figure.series.push_back(series);
    for (const respscope::plot::DrawnRanges &r : respscope::plot::drawn_ranges(figure))
        (r.detail ? *passband : axes[r.view]) = {{"x", {r.x.low, r.x.high}},
                                                 {"y", {r.y.low, r.y.high}}};
    return axes;
}

// The run on the host thread; the answer's body or a refusal.
HttpAnswer host_run(t_class *c, const RunRequest &run, const HostThread &host) {
    if (host.stopping())
        return stopping_answer();
    HttpAnswer refused;
    if (names_refused(run, &refused))
        return refused;
    std::string error;
    for (const Message &m : run.messages)
        if (!check_message(m, &error))
            return error_answer(400, error);
    Registrations registered;
    std::vector<std::string> intake_notes; // the layouts read, before the run's notes as in vantro
    for (const auto &nd : run.dicts) {
        t_dictionary *d =
            dictionary_from_json_text(nd.second, "dicts." + nd.first, &error, &intake_notes);
        if (!d)
            return error_answer(400, error);
        registered.add(nd.first, d);
    }
    if (run.messages.empty())
        return error_answer(400, "no message to send");
    std::vector<std::string> texts;
    for (const Message &m : run.messages)
        texts.push_back(m.text);
    NotePrinter notes(nullptr, run.args, texts); // first, as vantro prints them
    ListCollector lists;
    FirstSeries first;
    ConsoleCapture console;
    bool stopped = false;
    if (!run_instance(
            c, run.args, run.connection, run.messages, {&notes, &lists, &first}, &error,
            [&host] { return host.stopping(); }, &stopped))
        return error_answer(400, error);
    if (stopped)
        return stopping_answer();
    if (lists.overflow)
        return error_answer(400, "the lists exceed " + std::to_string(kMaxAnswerBytes >> 20) +
                                     " MiB; send fewer messages or fewer points");
    std::string body = "{\"lists\":[" + lists.text + "],\"console\":";
    body += dump(json(console.lines())) + ",\"notes\":";
    intake_notes.insert(intake_notes.end(), notes.kept().begin(), notes.kept().end());
    body += dump(json(intake_notes));
    json passband;
    body += ",\"axes\":" + dump(axes_of(first.series, &passband));
    body += ",\"passband\":" + dump(passband) + "}";
    return HttpAnswer{200, kJson, std::move(body)};
}

// Design parameters as the design tool's arguments: "--key=value" for a scalar (so a value
// never reads as an option), "--key" then the values for an array, "--key" alone for true.
std::vector<std::string> design_arguments(const json &j) {
    std::vector<std::string> args;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string &key = it.key();
        const json &v = it.value();
        bool plain = !key.empty() && std::islower(static_cast<unsigned char>(key[0]));
        for (char c : key)
            plain = plain && (std::islower(static_cast<unsigned char>(c)) ||
                              std::isdigit(static_cast<unsigned char>(c)) || c == '-');
        if (!plain || key == "help" || key == "version")
            throw Refusal{400, "unknown design parameter \"" + key + "\""};
        const auto text = [&](const json &x) -> std::string {
            if (x.is_string())
                return x.get<std::string>();
            if (x.is_number_integer())
                return x.dump();
            if (x.is_number_float())
                return format_number(x.get<double>());
            wrong_type(key, "a string, a number or an array of numbers");
        };
        if (v.is_boolean()) {
            if (v.get<bool>())
                args.push_back("--" + key);
        } else if (v.is_array()) {
            if (v.empty())
                wrong_type(key, "a non-empty array");
            args.push_back("--" + key);
            for (const json &x : v) {
                if (!x.is_number())
                    wrong_type(key, "an array of numbers");
                args.push_back(text(x));
            }
        } else {
            args.push_back("--" + key + "=" + text(v));
        }
    }
    return args;
}

const char *content_type(const std::string &name) {
    const auto ends = [&](const char *suffix) {
        const std::string s(suffix);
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

const char *quantity_name(respscope::ViewQuantity q) {
    switch (q) {
    case respscope::ViewQuantity::magnitude:
        return "magnitude";
    case respscope::ViewQuantity::phase:
        return "phase";
    case respscope::ViewQuantity::delay:
        return "delay";
    case respscope::ViewQuantity::amplitude:
        return "amplitude";
    }
    return "";
}

const char kMissingPage[] =
    "<!doctype html><meta charset=utf-8><title>respscope</title>"
    "<p>The page's assets are missing from this build: %s. Run <code>scripts/deps.sh</code> "
    "(it installs the page's npm packages), then build again. The API at <code>/api/run</code> "
    "works without them.</p>\n";

} // namespace

Assets load_assets(const std::string &dir) {
    static const char *const kFiles[] = {
        "index.html", "style.css",  "page.js",  "design.js",         "plots.js",
        "roots.js",   "figures.js", "setup.js", "uPlot.iife.min.js", "uPlot.min.css"};
    Assets assets;
    for (const char *name : kFiles) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        if (!in) {
            assets.missing += (assets.missing.empty() ? "" : ", ") + std::string(name);
            continue;
        }
        assets.files["/" + std::string(name)] = Assets::File{content_type(name), body.str()};
    }
    if (!assets.missing.empty()) {
        std::string page = kMissingPage;
        page.replace(page.find("%s"), 2, assets.missing);
        assets.files["/index.html"] = Assets::File{content_type(".html"), page};
    }
    assets.files["/"] = assets.files["/index.html"];
    return assets;
}

std::vector<std::string> served_hosts(const std::string &bind, int port) {
    const std::string p = ":" + std::to_string(port);
    const auto host = [&p](const std::string &address) {
        return (address.find(':') != std::string::npos ? "[" + address + "]" : address) + p;
    };
    std::vector<std::string> hosts{host(bind)};
    const bool any = bind == "0.0.0.0" || bind == "::";
    if (any || bind == "::1" || bind.rfind("127.", 0) == 0)
        hosts.push_back("localhost" + p);
    if (!any)
        return hosts;
    // Bound to every address: the loopback names and each address of the machine's interfaces.
    hosts.push_back(host("127.0.0.1"));
    hosts.push_back(host("::1"));
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return hosts;
    for (const ifaddrs *i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr)
            continue;
        char text[INET6_ADDRSTRLEN] = "";
        const int family = i->ifa_addr->sa_family;
        if (family == AF_INET)
            inet_ntop(family, &reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr, text,
                      sizeof text);
        else if (family == AF_INET6)
            inet_ntop(family, &reinterpret_cast<const sockaddr_in6 *>(i->ifa_addr)->sin6_addr, text,
                      sizeof text);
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

bool Api::host_allowed(const std::string &host) const {
    for (const std::string &h : allowed_hosts_)
        if (h.size() == host.size() &&
            std::equal(h.begin(), h.end(), host.begin(), [](char a, char b) {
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
    if (first == std::string::npos)
        return false;
    const std::string bare = type.substr(first, last - first + 1);
    static const std::string kJson = "application/json";
    return bare.size() == kJson.size() &&
           std::equal(bare.begin(), bare.end(), kJson.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

} // namespace

HttpAnswer Api::handle(const HttpRequest &request) const {
    try {
        if (!host_allowed(request.host))
            return error_answer(403, "the Host header does not name this server");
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
            if (request.path == "/api/measure")
                return measure(request.body);
            return error_answer(404, "no such endpoint: " + request.path);
        }
        if (request.method != "GET" && request.method != "HEAD")
            return error_answer(405, "the page's files take GET requests");
        const auto it = assets_.files.find(request.path);
        if (it == assets_.files.end())
            return error_answer(404, "no such file");
        return HttpAnswer{200, it->second.content_type, it->second.body};
    } catch (const std::exception &e) {
        return error_answer(500, std::string("internal error: ") + e.what());
    }
}

HttpAnswer Api::run(const std::string &body) const {
    RunRequest wanted;
    try {
        wanted = run_request(parse_object(body));
    } catch (const Refusal &r) {
        return error_answer(r.status, r.line);
    }
    if (host_->stopping())
        return stopping_answer();
    HttpAnswer answer;
    host_->run([&] { answer = host_run(class_, wanted, *host_); });
    return answer;
}

HttpAnswer Api::design(const std::string &body) const {
    std::vector<std::string> args;
    try {
        args = design_arguments(parse_object(body));
    } catch (const Refusal &r) {
        return error_answer(r.status, r.line);
    }
    if (host_->stopping())
        return stopping_answer();
    respscope::design::CliOutcome outcome{};
    // The design calls the filter math library, which allocates from the host.
    host_->run([&] { outcome = respscope::design::run_cli(args); });
    if (outcome.exit_status != 0) {
        std::string line = outcome.err.substr(0, outcome.err.find('\n'));
        const std::string prefix = "respscope-design: ";
        if (line.rfind(prefix, 0) == 0)
            line = line.substr(prefix.size());
        return error_answer(400, line.empty() ? "the design failed" : line);
    }
    return HttpAnswer{200, kJson, outcome.out};
}

HttpAnswer Api::families() const {
    static const std::string table = respscope::design::family_table_json();
    return HttpAnswer{200, kJson, table};
}

namespace {

// A description for an endpoint that finds its roots: refused (413) when a polynomial is
// longer than the root finder takes, with the refusals of the other endpoints.
bool roots_refused(const std::string &body, HttpAnswer *answer) {
    try {
        const json j = parse_object(body); // the same refusals as the other endpoints
        for (const char *k :
             {respscope::description::kNumerator, respscope::description::kDenominator,
              respscope::description::kTaps}) {
            const auto it = j.find(k);
            if (it != j.end() && it->is_array() && it->size() > kMaxRootDegree + 1) {
                *answer = error_answer(413, "\"" + std::string(k) + "\" has " +
                                                std::to_string(it->size()) +
                                                " terms; the roots are found up to degree " +
                                                std::to_string(kMaxRootDegree));
                return true;
            }
        }
    } catch (const Refusal &r) {
        *answer = error_answer(r.status, r.line);
        return true;
    }
    return false;
}

} // namespace

HttpAnswer Api::roots(const std::string &body) const {
    HttpAnswer refusal_answer;
    if (roots_refused(body, &refusal_answer))
        return refusal_answer;
    FilterRoots found;
    RootsRefusal refusal;
    bool known = false;
    // The description is read as a host dictionary, as /api/run reads it.
    host_->run([&] { known = filter_roots(body, class_name(class_)->name, &found, &refusal); });
    if (!known)
        return HttpAnswer{
            400, kJson,
            dump(json{{"error", one_line(refusal.line)}, {"console", json(refusal.console)}})};
    const auto pairs = [](const std::vector<std::complex<double>> &v) {
        json out = json::array();
        for (const auto &z : v)
            out.push_back({z.real(), z.imag()});
        return out;
    };
    return HttpAnswer{200, kJson,
                      dump(json{{"form", found.form},
                                {"zeros", pairs(found.zeros)},
                                {"poles", pairs(found.poles)}})};
}

HttpAnswer Api::measure(const std::string &body) const {
    HttpAnswer answer;
    if (roots_refused(body, &answer))
        return answer;
    std::optional<MeasuredFilter> filter;
    std::string why;
    // The description is read as a host dictionary; the pairing of its zeros and poles
    // allocates from the host.
    host_->run([&] {
        t_dictionary *d = dictionary_from_json_text(body, "the filter description", &why);
        if (!d)
            return;
        filter = measured_description(d, "the description", &why);
        dictionary_free(d);
    });
    if (!filter)
        return error_answer(400, why);
    namespace rm = respscope::measure;
    const rm::Figures figures = rm::measure(filter->frequency, filter->time, filter->time_zeros,
                                            filter->time_poles, filter->requirements);
    const std::vector<rm::Row> rows = rm::report_rows(figures, 0);
    // In the rows' order, as vantro --measure prints them.
    nlohmann::ordered_json reply, units = nlohmann::ordered_json::object();
    for (const rm::Row &row : rows)
        units[row.name] = row.unit;
    reply["frequency_form"] = filter->frequency_source;
    reply["time_form"] = filter->time_source;
    reply["measure"] = rm::report_json(rows);
    reply["units"] = units;
    return HttpAnswer{200, kJson, reply.dump(-1, ' ', false, json::error_handler_t::replace)};
}

HttpAnswer Api::views() const {
    json views = json::array();
    for (const respscope::ViewInfo &v : respscope::kViews)
        views.push_back({{"outlet", respscope::outlet_of(v.id)},
                         {"view", v.text},
                         {"key", v.key},
                         {"axis", v.axis},
                         {"unit", v.unit},
                         {"domain", v.domain == respscope::ViewDomain::time ? "time" : "frequency"},
                         {"quantity", quantity_name(v.quantity)}});
    return HttpAnswer{200, kJson, dump(json{{"views", views}})};
}

} // namespace vantro_cli
