// vantro --serve: cpp-httplib carries the requests to the handler of api.h on its worker pool;
// the module lives on the host thread; SIGINT and SIGTERM stop it through a signal-waiting thread.
#include "server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "api.h"
#include "host_thread.h"
#include "session.h"

#ifndef VANTRO_WEB_DIR
#define VANTRO_WEB_DIR "web"
#endif
#ifndef VANTRO_INSTALLED_WEB_DIR
#define VANTRO_INSTALLED_WEB_DIR "../share/respscope/web"
#endif

namespace vantro_cli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
// Workers of the pool: enough for many clients with kept-alive connections at once.
constexpr unsigned kMinWorkers = 32;
// Seconds a kept-alive connection may stay idle, and reads and writes may stall.
constexpr time_t kIdleSeconds = 5;

// The library listens with a backlog of 5, so a burst of clients connecting at once waits for
// SYN retransmissions (a second each); listening again on the bound socket widens the queue.
constexpr int kListenBacklog = 256;

class HttpServer : public httplib::Server {
public:
    bool widen_backlog() { return ::listen(svr_sock_, kListenBacklog) == 0; }
};

} // namespace

struct Server::State {
    HostThread host;
    std::unique_ptr<Module> module = std::make_unique<Module>(); // loaded, used, unloaded there
    std::unique_ptr<Api> api;
    HttpServer http;
    std::thread listener;
    int port = 0;
    bool started = false;

    ~State() {
        if (started) {
            http.stop();
            listener.join();
        }
        api.reset();
        host.run([this] { module.reset(); });
    }
};

Server::Server() : state_(std::make_unique<State>()) {}

Server::~Server() = default;

bool Server::start(const ServeOptions &options, const char *argv0, std::string *error) {
    State &s = *state_;
    const std::string path = options.module.empty() ? default_module(argv0) : options.module;
    bool loaded = false;
    s.host.run([&] { loaded = s.module->load(path, error); });
    if (!loaded)
        return false;

    // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
    // server bind the same port. TCP_NODELAY (accepted connections inherit it): headers and body
    // leave in separate writes, and with Nagle's algorithm the body of an answer on a kept-alive
    // connection waited for the client's delayed acknowledgement (about 40 ms).
    s.http.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    if (options.port == 0) {
        s.port = s.http.bind_to_any_port(options.bind);
        if (s.port <= 0)
            s.port = 0;
    } else if (s.http.bind_to_port(options.bind, options.port)) {
        s.port = options.port;
    }
    if (s.port == 0) {
        *error = "cannot listen on " + options.bind + " port " + std::to_string(options.port) +
                 ": " + std::strerror(errno);
        return false;
    }

    if (!s.http.widen_backlog()) {
        *error = std::string("cannot listen: ") + std::strerror(errno);
        return false;
    }

    const std::string web = options.web_dir.empty() ? default_web_dir(argv0) : options.web_dir;
    s.api = std::make_unique<Api>(&s.host, s.module->object_class(), load_assets(web),
                                  served_hosts(options.bind, s.port));
    const Api *api = s.api.get();
    const unsigned workers = std::max(kMinWorkers, std::thread::hardware_concurrency());
    s.http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    s.http.set_payload_max_length(kMaxBodyBytes);
    s.http.set_keep_alive_timeout(kIdleSeconds);
    s.http.set_read_timeout(kIdleSeconds);
    s.http.set_write_timeout(kIdleSeconds);
    // The Host check comes before the body is read.
    s.http.set_pre_routing_handler([api](const httplib::Request &req, httplib::Response &res) {
        if (api->host_allowed(req.get_header_value("Host")))
            return httplib::Server::HandlerResponse::Unhandled;
        const HttpAnswer a = error_answer(403, "the Host header does not name this server");
        res.status = a.status;
        res.set_content(a.body, a.content_type.c_str());
        return httplib::Server::HandlerResponse::Handled;
    });
    const auto handler = [api](const httplib::Request &req, httplib::Response &res) {
        const HttpAnswer a =
            api->handle(HttpRequest{req.method, req.path, req.get_header_value("Host"), req.body,
                                    req.get_header_value("Content-Type")});
        res.status = a.status;
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(a.body, a.content_type.c_str());
    };
    s.http.Get(".*", handler).Post(".*", handler).Put(".*", handler);
    s.http.Patch(".*", handler).Delete(".*", handler).Options(".*", handler);
    // Errors the library answers itself (413 for a long body, 400 for a bad request line).
    s.http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty())
            return;
        const HttpAnswer a =
            error_answer(res.status, res.status == 413 ? "the body exceeds 1 MiB" : "bad request");
        res.set_content(a.body, a.content_type.c_str());
    });
    s.listener = std::thread([&s] { s.http.listen_after_bind(); });
    s.started = true;
    // stop() only stops a server that runs: a stop right after start must not be lost.
    while (!s.http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

int Server::port() const {
    return state_->port;
}

void Server::stop() {
    State &s = *state_;
    if (!s.started)
        return;
    s.http.stop();
    s.listener.join();
    s.started = false;
}

void Server::on_host_thread(const std::function<void()> &job) {
    state_->host.run(job);
}

std::string default_web_dir(const char *argv0) {
    return build_or_installed(VANTRO_WEB_DIR, VANTRO_INSTALLED_WEB_DIR, argv0);
}

int serve(const ServeOptions &options, const char *argv0) {
    // Every thread started from here on inherits the blocked signals; one thread waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // A shell starts background jobs with SIGINT ignored; ignored signals never reach sigwait.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    Server server;
    std::string error;
    if (!server.start(options, argv0, &error)) {
        for (char &c : error) // one line, whatever the address or the module's name hold
            if (c == '\n' || c == '\r')
                c = ' ';
        std::fprintf(stderr, "vantro: %s\n", error.c_str());
        return kExitUsage;
    }
    const bool v6 = options.bind.find(':') != std::string::npos;
    std::fprintf(stderr, "vantro: serving http://%s%s%s:%d/ (stop with Ctrl-C)\n", v6 ? "[" : "",
                 options.bind.c_str(), v6 ? "]" : "", server.port());
    std::fflush(stderr);
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    server.stop();
    return kExitOk;
}

} // namespace vantro_cli
