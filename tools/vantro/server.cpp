// vantro --serve: cpp-httplib carries the requests to the handler of api.h on its worker pool;
// the module lives on the host thread; SIGINT and SIGTERM stop it through a signal-waiting thread.
#include "server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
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
// Workers of the pool: each holds one connection at a time, so many more than the clients that
// send at once; a slow or idle connection holds one for at most the limits below.
constexpr unsigned kMinWorkers = 128;
// Seconds a kept-alive connection may stay idle between requests.
constexpr int kIdleMillis = 5000;
// Requests one connection may carry (the library's default is 5): the page sends four for
// each step of a drag, and a new connection for every other step costs the browser more than
// the smaller answers take.
constexpr size_t kRequestsPerConnection = 1000;
// A request's line and headers: at most this many bytes, all of them within this time of the
// request's first byte (a client sending a byte a second is dropped after two).
constexpr size_t kMaxHeadBytes = size_t{64} << 10;
constexpr int kHeadMillis = 2000;
// The body, once the headers are in: within this time. A chunked body may spend this many bytes
// on its chunk sizes and line breaks beyond kMaxBodyBytes (the handler checks the body itself).
constexpr int kBodyMillis = 10000;
constexpr size_t kMaxChunkFraming = size_t{64} << 10;
// The whole answer: within this time of its first byte.
constexpr int kAnswerMillis = 10000;
// Every wait checks this often whether the server is stopping.
constexpr int kSliceMillis = 50;
// After a refusal the connection closes; what the client still sends is read (and dropped) for
// this long first, so that the refusal is not lost to a reset.
constexpr int kLingerMillis = 200;

// The library listens with a backlog of 5, so a burst of clients connecting at once waits for
// SYN retransmissions (a second each); listening again on the bound socket widens the queue.
constexpr int kListenBacklog = 256;

using Clock = std::chrono::steady_clock;

// One accepted connection as the library's stream: reads buffered across requests (so that
// pipelined requests are all answered), each request's line and headers and its body bounded in
// bytes and time, writes that need only the socket to be writable (so that a client that has
// half-closed still gets its answer), and every wait cut short when the server stops.
class Connection final : public httplib::Stream {
public:
    Connection(int sock, const std::atomic<bool> &stopping) : sock_(sock), stopping_(stopping) {}

    // Waits up to `idle_ms` for the next request's first byte; false at the end of the stream, on
    // a stop or when none comes. Starts that request's limits.
    bool next_request(int idle_ms) {
        if (off_ == len_ && !fill(Clock::now() + std::chrono::milliseconds(idle_ms)))
            return false;
        phase_ = Phase::head;
        used_ = 0;
        limit_ = kMaxHeadBytes;
        deadline_ = Clock::now() + std::chrono::milliseconds(kHeadMillis);
        answer_started_ = false;
        over_limit_ = false;
        keep_ = false;
        line_start_ = false;
        range_matched_ = 0;
        head_done_ = false;
        return true;
    }
    // The headers are in: the body may take `limit` bytes from here on.
    void begin_body(size_t limit) {
        phase_ = Phase::body;
        used_ = 0;
        limit_ = limit;
        deadline_ = Clock::now() + std::chrono::milliseconds(kBodyMillis);
    }
    // The request's body was read whole and answered by the handler: the connection may stay.
    void keep() { keep_ = true; }
    bool kept() const { return keep_; }
    // True when the request read past its line-and-headers or body limit.
    bool over_limit() const { return over_limit_; }
    bool in_head() const { return phase_ == Phase::head; }

    // Half-closes, reads what the client still sends for a moment, and closes.
    void linger_and_close() {
        ::shutdown(sock_, SHUT_WR);
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kLingerMillis);
        char sink[4096];
        while (wait(POLLIN, until) && ::recv(sock_, sink, sizeof sink, 0) > 0) {
        }
        ::close(sock_);
    }

    bool is_readable() const override { return off_ < len_ || wait(POLLIN, deadline_); }
    bool is_writable() const override { return wait(POLLOUT, answer_deadline()); }

    ssize_t read(char *ptr, size_t size) override {
        if (used_ >= limit_) {
            over_limit_ = true;
            return -1;
        }
        size = std::min(size, limit_ - used_);
        if (off_ == len_ && !fill(deadline_))
            return eof_ ? 0 : -1;
        const size_t n = std::min(size, len_ - off_);
        if (phase_ == Phase::head)
            neutralise_ranges(buffer_ + off_, n);
        std::memcpy(ptr, buffer_ + off_, n);
        off_ += n;
        used_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override {
        if (!answer_started_) {
            answer_started_ = true;
            answer_deadline_ = Clock::now() + std::chrono::milliseconds(kAnswerMillis);
        }
        for (;;) {
            if (!wait(POLLOUT, answer_deadline_))
                return -1;
            const ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
            if (n >= 0 || (errno != EINTR && errno != EAGAIN))
                return n;
        }
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override {
        address(::getsockname, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    enum class Phase { head, body };

    // Renames every header whose name starts with "Range" (its fifth letter becomes 'x') as the
    // library reads the head: it answers a malformed Range with a ranged 416 before any handler
    // runs, and every answer here is whole. Stops at the blank line that ends the head.
    void neutralise_ranges(char *p, size_t n) {
        static const char kName[] = "range";
        for (size_t i = 0; i < n && !head_done_; ++i) {
            const char c = p[i];
            if (c == '\n') {
                head_done_ = line_start_ && range_matched_ == 0;
                line_start_ = true;
                range_matched_ = 0;
            } else if (c == '\r' && line_start_ && range_matched_ == 0) {
                continue; // the CR of a line end, or of the blank line
            } else if (line_start_ &&
                       std::tolower(static_cast<unsigned char>(c)) == kName[range_matched_]) {
                if (++range_matched_ == 5) {
                    p[i] = 'x';
                    line_start_ = false;
                }
            } else {
                line_start_ = false;
            }
        }
    }

    Clock::time_point answer_deadline() const {
        return answer_started_ ? answer_deadline_
                               : Clock::now() + std::chrono::milliseconds(kAnswerMillis);
    }

    // Waits until the socket is ready for `events`, in slices that check for a stop; false on a
    // stop, at `until`, or on an error.
    bool wait(short events, Clock::time_point until) const {
        for (;;) {
            if (stopping_.load())
                return false;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{sock_, events, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMillis)));
            if (r > 0)
                return true;
            if (r < 0 && errno != EINTR)
                return false;
        }
    }

    // Refills the empty buffer; false at the end of the stream (eof_ set), on an error, a stop or
    // at `until`.
    bool fill(Clock::time_point until) {
        off_ = len_ = 0;
        for (;;) {
            if (!wait(POLLIN, until))
                return false;
            const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
            if (n > 0) {
                len_ = static_cast<size_t>(n);
                return true;
            }
            if (n == 0) {
                eof_ = true;
                return false;
            }
            if (errno != EINTR && errno != EAGAIN)
                return false;
        }
    }

    template <class Get>
    void address(Get get, std::string &ip, int &port) const {
        sockaddr_storage a{};
        socklen_t size = sizeof a;
        char text[INET6_ADDRSTRLEN] = "";
        port = 0;
        if (get(sock_, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            return;
        if (a.ss_family == AF_INET) {
            const auto *v4 = reinterpret_cast<const sockaddr_in *>(&a);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&a);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    int sock_;
    const std::atomic<bool> &stopping_;
    char buffer_[4096];
    size_t off_ = 0, len_ = 0;
    bool eof_ = false;
    Phase phase_ = Phase::head;
    size_t used_ = 0, limit_ = kMaxHeadBytes;
    Clock::time_point deadline_ = Clock::now();
    bool answer_started_ = false;
    Clock::time_point answer_deadline_ = Clock::now();
    bool over_limit_ = false;
    bool keep_ = false;
    // The head's scan for Range headers: at a line's start, letters of "range" matched, done.
    bool line_start_ = false;
    int range_matched_ = 0;
    bool head_done_ = false;
};

// The connection the current worker serves, for the handlers the library calls on it.
thread_local Connection *tl_connection = nullptr;

bool equals_ignoring_case(const std::string &a, const char *b) {
    const size_t n = std::strlen(b);
    return a.size() == n && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The library's server with its connections served here: a loop of requests over one
// Connection, kept alive only while every request was read whole and answered by the handler.
class HttpServer : public httplib::Server {
public:
    bool widen_backlog() { return ::listen(svr_sock_, kListenBacklog) == 0; }
    // Stops every connection's waits; stop() then closes the listening socket.
    void begin_stop() { stopping_.store(true); }

private:
    bool process_and_close_socket(socket_t sock) override {
        Connection connection(sock, stopping_);
        tl_connection = &connection;
        bool kept = true;
        for (size_t count = keep_alive_max_count_; kept && count > 0; --count) {
            if (!connection.next_request(kIdleMillis))
                break;
            bool closed = false;
            process_request(connection, count == 1, closed, [&connection](httplib::Request &req) {
                // Chunked bodies carry their framing; other bodies are at most their limit.
                connection.begin_body(kMaxBodyBytes + kMaxChunkFraming);
                // No range answers: every answer is whole (its 200 says so).
                req.ranges.clear();
            });
            kept = connection.kept() && !closed && count > 1 && !stopping_.load();
        }
        tl_connection = nullptr;
        connection.linger_and_close();
        return true;
    }

    std::atomic<bool> stopping_{false};
};

// Refuses a request before its body is read; the connection then closes (a body left unread
// would otherwise be taken for the next request).
httplib::Server::HandlerResponse refuse(httplib::Response &res, int status,
                                        const std::string &line) {
    const HttpAnswer a = error_answer(status, line);
    res.status = a.status;
    res.set_header("Connection", "close");
    res.set_content(a.body, a.content_type.c_str());
    return httplib::Server::HandlerResponse::Handled;
}

// The checks made on the headers alone, before the body is read.
httplib::Server::HandlerResponse screen(const Api &api, const httplib::Request &req,
                                        httplib::Response &res) {
    if (req.get_header_value_count("Host") != 1)
        return refuse(res, 400, "a request needs exactly one Host header");
    if (!api.host_allowed(req.get_header_value("Host")))
        return refuse(res, 403, "the Host header does not name this server");
    const bool chunked = req.has_header("Transfer-Encoding");
    if (chunked && (req.get_header_value_count("Transfer-Encoding") != 1 ||
                    !equals_ignoring_case(req.get_header_value("Transfer-Encoding"), "chunked")))
        return refuse(res, 400, "the only transfer coding taken is chunked");
    if (chunked && req.has_header("Content-Length"))
        return refuse(res, 400, "a body with both a length and a transfer coding");
    if (req.get_header_value_count("Content-Length") > 1)
        return refuse(res, 400, "more than one Content-Length header");
    if (req.has_header("Content-Length")) {
        const std::string &length = req.get_header_value("Content-Length");
        if (length.empty() || length.size() > 19 ||
            length.find_first_not_of("0123456789") != std::string::npos)
            return refuse(res, 400, "the Content-Length is not a number");
        if (std::stoull(length) > kMaxBodyBytes)
            return refuse(res, 413, "the body exceeds 1 MiB");
    }
    if (req.has_header("Content-Encoding") &&
        !equals_ignoring_case(req.get_header_value("Content-Encoding"), "identity"))
        return refuse(res, 415, "compressed bodies are not taken");
    return httplib::Server::HandlerResponse::Unhandled;
}

// Binds options.bind at options.port (0: any free one) into *port and widens the backlog;
// false with *error set when either fails.
bool listen_on(HttpServer &http, const ServeOptions &options, int *port, std::string *error) {
    // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
    // server bind the same port. TCP_NODELAY (accepted connections inherit it): headers and body
    // leave in separate writes, and with Nagle's algorithm the body of an answer on a kept-alive
    // connection waited for the client's delayed acknowledgement (about 40 ms).
    http.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    if (options.port == 0) {
        *port = http.bind_to_any_port(options.bind);
        if (*port <= 0)
            *port = 0;
    } else if (http.bind_to_port(options.bind, options.port)) {
        *port = options.port;
    }
    if (*port == 0) {
        *error = "cannot listen on " + options.bind + " port " + std::to_string(options.port) +
                 ": " + std::strerror(errno);
        return false;
    }

    if (!http.widen_backlog()) {
        *error = std::string("cannot listen: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Every method and path goes to the api's handler, behind the Host and framing checks.
void route(HttpServer &http, const Api *api) {
    const unsigned workers = std::max(kMinWorkers, std::thread::hardware_concurrency());
    http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    http.set_payload_max_length(kMaxBodyBytes);
    http.set_keep_alive_max_count(kRequestsPerConnection);
    // The Host check and the body's framing come before the body is read.
    http.set_pre_routing_handler([api](const httplib::Request &req, httplib::Response &res) {
        return screen(*api, req, res);
    });
    const auto handler = [api](const httplib::Request &req, httplib::Response &res) {
        if (tl_connection)
            tl_connection->keep(); // the body was read whole
        HttpRequest request{req.method, req.path, req.get_header_value("Host"), req.body,
                            req.get_header_value("Content-Type")};
        for (const auto &[name, value] : req.params)
            request.query.emplace_back(name, value);
        const HttpAnswer a = api->handle(request);
        res.status = a.status;
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        for (const auto &[name, value] : a.headers)
            res.set_header(name, value);
        res.set_content(a.body, a.content_type.c_str());
    };
    http.Get(".*", handler).Post(".*", handler).Put(".*", handler);
    http.Patch(".*", handler).Delete(".*", handler).Options(".*", handler);
    // Errors the library answers itself (a bad request line or headers, a body that breaks its
    // framing or its limit): the connection closes after them.
    http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (!tl_connection || tl_connection->kept() || !res.body.empty())
            return;
        res.set_header("Connection", "close");
        std::string line = "bad request";
        if (tl_connection->over_limit() && tl_connection->in_head()) {
            res.status = 431;
            line = "the request line and headers exceed " + std::to_string(kMaxHeadBytes >> 10) +
                   " KiB";
        } else if (tl_connection->over_limit()) {
            res.status = 413;
            line = "the body exceeds 1 MiB";
        }
        const HttpAnswer a = error_answer(res.status, line);
        res.set_content(a.body, a.content_type.c_str());
    });
}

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
            host.begin_stop();
            http.begin_stop();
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

    if (!listen_on(s.http, options, &s.port, error))
        return false;

    const std::string web = options.web_dir.empty() ? default_web_dir(argv0) : options.web_dir;
    s.api = std::make_unique<Api>(&s.host, s.module->object_class(), load_assets(web),
                                  served_hosts(options.bind, s.port));
    route(s.http, s.api.get());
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
    s.host.begin_stop(); // runs waiting for the host thread are refused, a run stops early
    s.http.begin_stop();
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
