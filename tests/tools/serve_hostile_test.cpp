// vantro --serve under hostile clients, over raw loopback sockets: refusals that close their
// connection (no smuggled second request), bodies bounded as they are read, pipelined and
// half-closed requests, slow clients, ranges, the work and name bounds, NUL bytes, Host names
// with --bind 0.0.0.0 and a prompt stop; and vantro's own output failures. Every wait is
// bounded; every socket goes to 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "serve_support.h"
#include "support/command.h"

// AddressSanitizer keeps freed blocks in quarantine and shadows every byte, so a server built
// with it says nothing about the names table through its resident size.
#if defined(__SANITIZE_ADDRESS__)
#define RESPSCOPE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RESPSCOPE_TEST_ASAN 1
#endif
#endif

namespace {

using json = nlohmann::json;
using respscope::test::ServeProcess;
using Clock = std::chrono::steady_clock;

// The longest any one exchange here waits for the server.
constexpr int kWaitMillis = 5000;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A connected loopback socket, closed on destruction.
class Socket {
public:
    explicit Socket(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ >= 0) {
            timeval t{2, 0}; // a send into a server that stopped reading gives up
            setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
        }
    }
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    bool ok() const { return fd_ >= 0; }
    // Sends all of `data`; false when the server closed or stopped reading.
    bool send_all(const std::string &data) {
        size_t off = 0;
        while (off < data.size()) {
            const ssize_t n = ::send(fd_, data.data() + off, data.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            off += static_cast<size_t>(n);
        }
        return true;
    }
    void half_close() { ::shutdown(fd_, SHUT_WR); }
    // Reads until the server closes (closed() then true) or `millis` pass.
    std::string read_all(int millis = kWaitMillis) {
        std::string out;
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(millis);
        char buf[65536];
        while (Clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0)
                continue;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    bool closed() const { return closed_; }

private:
    int fd_ = -1;
    bool closed_ = false;
};

// One HTTP/1.1 request as bytes.
std::string request(const std::string &method, const std::string &path, const std::string &host,
                    const std::string &body = "", const std::string &headers = "") {
    std::string r = method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers;
    if (!body.empty() || method == "POST")
        r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\n";
    return r + "\r\n" + body;
}

// The statuses of a stream of answers, read one after the other by their lengths.
std::vector<int> statuses(const std::string &answers) {
    std::vector<int> out;
    size_t at = 0;
    while (answers.compare(at, 9, "HTTP/1.1 ") == 0) {
        out.push_back(std::atoi(answers.c_str() + at + 9));
        const size_t end = answers.find("\r\n\r\n", at);
        if (end == std::string::npos)
            break;
        const std::string head = answers.substr(at, end - at);
        const size_t length = head.find("Content-Length: ");
        at = end + 4 + (length == std::string::npos ? 0 : std::stoul(head.substr(length + 16)));
    }
    return out;
}

std::string body_of(const std::string &answer) {
    const size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? "" : answer.substr(at + 4);
}

bool has_header(const std::string &answer, const std::string &line) {
    return answer.substr(0, answer.find("\r\n\r\n")).find("\r\n" + line + "\r\n") !=
           std::string::npos;
}

// A small run and its request.
const std::string kRunBody =
    R"({"args":"@numpoints 8","connect":[0],"messages":["buttertest_double"]})";

// Peak resident memory of a process, in KiB (0 when unknown).
long peak_rss_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

class Hostile : public respscope::test::SharedServe<Hostile> {
protected:
    static int port() { return server_->port(); }
    static std::string host() { return "127.0.0.1:" + std::to_string(port()); }
    // Sends `data` on a new connection (half-closing after it when asked) and reads the answers.
    static std::string exchange(const std::string &data, bool half_close = false,
                                bool *closed = nullptr, int millis = kWaitMillis) {
        Socket s(port());
        EXPECT_TRUE(s.ok());
        s.send_all(data);
        if (half_close)
            s.half_close();
        std::string out = s.read_all(millis);
        if (closed)
            *closed = s.closed();
        return out;
    }
};

// Requests refused on their headers, each carrying a well-formed run as its body: one answer
// with the refusal and Connection: close, then the end of the stream (the body is never read as
// a second request).
struct RefusalCase {
    const char *name;
    std::string head; // request line and headers, without the final blank line and the length
    int status;
    const char *says;
};

TEST_F(Hostile, RefusalsBeforeTheBodyCloseTheConnection) {
    const std::string inner = request("POST", "/api/run", host(), kRunBody);
    const std::string port_text = std::to_string(port());
    const std::string json_type = "Content-Type: application/json\r\n";
    const std::vector<RefusalCase> cases = {
        {"foreign_host",
         "POST /api/run HTTP/1.1\r\nHost: localhost.:" + port_text + "\r\n" + json_type, 403,
         "Host header"},
        {"two_hosts",
         "POST /api/run HTTP/1.1\r\nHost: " + host() + "\r\nHost: " + host() + "\r\n" + json_type,
         400, "exactly one Host"},
        {"gzip_body",
         "POST /api/run HTTP/1.1\r\nHost: " + host() + "\r\n" + json_type +
             "Content-Encoding: gzip\r\n",
         415, "compressed"},
        {"other_transfer_coding",
         "POST /api/run HTTP/1.1\r\nHost: " + host() + "\r\n" + json_type +
             "Transfer-Encoding: gzip, chunked\r\n",
         400, "chunked"},
        {"length_and_chunked",
         "POST /api/run HTTP/1.1\r\nHost: " + host() + "\r\n" + json_type +
             "Transfer-Encoding: chunked\r\n",
         400, "both a length"},
        {"two_lengths",
         "POST /api/run HTTP/1.1\r\nHost: " + host() + "\r\n" + json_type + "Content-Length: 5\r\n",
         400, "Content-Length"},
    };
    for (const RefusalCase &c : cases) {
        bool closed = false;
        const std::string answers = exchange(
            c.head + "Content-Length: " + std::to_string(inner.size()) + "\r\n\r\n" + inner, false,
            &closed);
        EXPECT_EQ(statuses(answers), std::vector<int>{c.status}) << c.name << "\n" << answers;
        EXPECT_TRUE(has_header(answers, "Connection: close")) << c.name;
        EXPECT_TRUE(closed) << c.name;
        EXPECT_NE(body_of(answers).find(c.says), std::string::npos) << c.name;
    }
}

// Lengths and heads beyond their limits: refused without reading them, the connection closed.
TEST_F(Hostile, BodiesAndHeadsBeyondTheirLimitsAreNotRead) {
    {
        // A declared 10 GB body: 413 at once.
        bool closed = false;
        const std::string a = exchange(
            "POST /api/run HTTP/1.1\r\nHost: " + host() +
                "\r\nContent-Type: application/json\r\nContent-Length: 10000000000\r\n\r\n{",
            false, &closed);
        EXPECT_EQ(statuses(a), std::vector<int>{413}) << a;
        EXPECT_TRUE(closed);
    }
    {
        // 100 KiB of headers: 431.
        std::string head = "GET / HTTP/1.1\r\nHost: " + host() + "\r\n";
        for (int i = 0; i < 1000; ++i)
            head += "X-Filler-" + std::to_string(i) + ": " + std::string(90, 'x') + "\r\n";
        bool closed = false;
        const std::string a = exchange(head + "\r\n", false, &closed);
        EXPECT_EQ(statuses(a), std::vector<int>{431}) << a.substr(0, 300);
        EXPECT_TRUE(closed);
    }
}

std::string chunked(const std::string &body, size_t chunk) {
    std::string out;
    char size[32];
    for (size_t at = 0; at < body.size(); at += chunk) {
        const size_t n = std::min(chunk, body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size + body.substr(at, n) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// A chunked body is read up to the limit and no further (413, the memory stays small); within
// it, it is answered as the same body with a length.
TEST_F(Hostile, ChunkedBodiesAreBoundedAsTheyAreRead) {
    const std::string head =
        "POST /api/run HTTP/1.1\r\nHost: " + host() +
        "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    {
        Socket s(port());
        ASSERT_TRUE(s.ok());
        s.send_all(head);
        // 64 MiB offered in 64 KiB chunks; the server stops reading after about 1 MiB.
        const std::string chunk = "10000\r\n" + std::string(65536, ' ') + "\r\n";
        for (int i = 0; i < 1024 && s.send_all(chunk); ++i) {
        }
        const std::string a = s.read_all();
        EXPECT_EQ(statuses(a), std::vector<int>{413}) << a.substr(0, 300);
        EXPECT_TRUE(s.closed());
        EXPECT_LT(peak_rss_kib(server_->pid()), 200 * 1024) << "KiB at peak";
    }
    const std::string plain =
        exchange(request("POST", "/api/run", host(), kRunBody, "Connection: close\r\n"));
    const std::string viachunks = exchange(head.substr(0, head.size() - 2) +
                                           "Connection: close\r\n\r\n" + chunked(kRunBody, 7));
    EXPECT_EQ(statuses(viachunks), std::vector<int>{200}) << viachunks;
    EXPECT_EQ(body_of(viachunks), body_of(plain));
}

// Pipelined requests are all answered, in order; a request followed by a half-close is answered.
TEST_F(Hostile, PipelinedAndHalfClosedRequestsAreAnswered) {
    const std::string one = request("POST", "/api/run", host(), kRunBody);
    const std::string alone = exchange(one, true);
    ASSERT_EQ(statuses(alone), std::vector<int>{200}) << alone;
    const std::string three = exchange(one + one + one, true);
    EXPECT_EQ(statuses(three), (std::vector<int>{200, 200, 200}));
    EXPECT_EQ(three.size(), 3 * alone.size());
}

// No range answers: a file asked with 2,600 ranges and an API answer asked with one come whole.
TEST_F(Hostile, RangesAreIgnored) {
    std::string ranges = "Range: bytes=0-";
    for (int i = 0; i < 2600; ++i)
        ranges += ",0-";
    ranges += "\r\n";
    const std::string whole = exchange(request("GET", "/", host(), "", "Connection: close\r\n"));
    const std::string asked =
        exchange(request("GET", "/", host(), "", ranges + "Connection: close\r\n"));
    EXPECT_EQ(statuses(asked), std::vector<int>{200});
    EXPECT_EQ(body_of(asked), body_of(whole));
    const std::string run =
        exchange(request("POST", "/api/run", host(), kRunBody, "Connection: close\r\n"));
    const std::string run_ranged = exchange(request("POST", "/api/run", host(), kRunBody,
                                                    "Range: bytes=0-10\r\nConnection: close\r\n"));
    EXPECT_EQ(statuses(run_ranged), std::vector<int>{200});
    EXPECT_EQ(body_of(run_ranged), body_of(run));
    EXPECT_EQ(run_ranged.find("Content-Range"), std::string::npos);
    // A Range the library cannot parse (it would answer 416 with a ranged body before any
    // handler), in any case of letters and after a bare line feed: the whole answer still.
    for (const char *bad : {"Range: bytes=0-10,2-0\r\n", "rAnGe: bytes=9-1\r\n"}) {
        const std::string a =
            exchange(request("GET", "/", host(), "", std::string(bad) + "Connection: close\r\n"));
        EXPECT_EQ(statuses(a), std::vector<int>{200}) << bad;
        EXPECT_EQ(body_of(a), body_of(whole)) << bad;
        EXPECT_EQ(a.find("Content-Range"), std::string::npos) << bad;
    }
    const std::string bare = exchange("GET / HTTP/1.1\r\nHost: " + host() +
                                      "\nRange: bytes=0-10,2-0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(bare.find("Content-Range"), std::string::npos) << bare.substr(0, 200);
}

// 40 clients sending a header byte now and then: a normal request is answered meanwhile, and
// each slow client is dropped once its headers' time is up.
TEST_F(Hostile, SlowClientsHoldNoWorker) {
    std::vector<std::unique_ptr<Socket>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<Socket>(port()));
        ASSERT_TRUE(slow.back()->ok());
        slow.back()->send_all("G");
    }
    std::atomic<bool> dripping{true};
    std::thread drip([&] {
        for (int k = 0; k < 40 && dripping.load(); ++k) {
            for (auto &s : slow)
                s->send_all("E");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const Clock::time_point start = Clock::now();
    const std::string a =
        exchange(request("POST", "/api/run", host(), kRunBody, "Connection: close\r\n"));
    const double answered = seconds_since(start);
    EXPECT_EQ(statuses(a), std::vector<int>{200});
    EXPECT_LT(answered, 1.0) << "seconds for a normal request beside 40 slow clients";
    for (auto &s : slow) {
        s->read_all();
        EXPECT_TRUE(s->closed()) << "a slow client still connected after " << seconds_since(start)
                                 << " s";
    }
    dripping.store(false);
    drip.join();
}

// The work bound: a run or a root search above it is refused before it runs, with one line.
TEST_F(Hostile, WorkAboveTheBoundIsRefused) {
    const auto taps = [](size_t n) {
        return json{{"schema", "tapsmith"},
                    {"numerator", std::vector<double>(n, 0.5)},
                    {"denominator", {1.0}}};
    };
    struct Case {
        const char *name;
        std::string path;
        json body;
        int status;
    };
    const std::vector<Case> cases = {
        {"524088_taps", "/api/run",
         json{{"args", "@numpoints 32767"},
              {"dicts", {{"f", taps(524088 / 8)}}},
              {"messages", {"dictionary f"}}},
         413},
        {"many_messages", "/api/run",
         json{{"args", "@numpoints 32767"},
              {"dicts", {{"f", taps(2000)}}},
              {"messages", std::vector<std::string>(20, "dictionary f")}},
         413},
        {"numpoints_message", "/api/run",
         json{{"dicts", {{"f", taps(20000)}}}, {"messages", {"numpoints 32767", "dictionary f"}}},
         413},
        {"within", "/api/run",
         json{{"args", "@numpoints 32767"},
              {"connect", {0}},
              {"dicts", {{"f", taps(2000)}}},
              {"messages", {"dictionary f"}}},
         200},
        {"root_degree", "/api/roots", taps(600), 413},
        {"root_degree_within", "/api/roots", taps(50), 200},
    };
    for (const Case &c : cases) {
        const std::string a =
            exchange(request("POST", c.path, host(), c.body.dump(), "Connection: close\r\n"));
        EXPECT_EQ(statuses(a), std::vector<int>{c.status})
            << c.name << " " << body_of(a).substr(0, 200);
        if (c.status != 200) {
            const json e = json::parse(body_of(a));
            EXPECT_EQ(e.at("error").get<std::string>().find('\n'), std::string::npos);
        }
    }
}

// A NUL byte in a message, a dictionary name, a key or a string value: 400 with one line.
TEST_F(Hostile, NulBytesAreRefused) {
    const std::string nul("\0", 1);
    const std::vector<std::pair<const char *, json>> cases = {
        {"message", json{{"messages", {"list 1 0 0 0 0" + nul + " 5"}}}},
        {"dictionary_name", json{{"dicts", {{"a" + nul + "x", {{"schema", "tapsmith"}}}}},
                                 {"messages", {"dictionary a"}}}},
        {"key", json{{"dicts", {{"f", {{"schema", "tapsmith"}, {"numer" + nul + "ator", {1.0}}}}}},
                     {"messages", {"dictionary f"}}}},
        {"string_value", json{{"dicts", {{"f", {{"schema", "taps" + nul + "mith"}}}}},
                              {"messages", {"dictionary f"}}}},
        {"args", json{{"args", "@numpoints 8" + nul}, {"messages", {"buttertest_double"}}}},
    };
    for (const auto &c : cases) {
        const std::string a =
            exchange(request("POST", "/api/run", host(), c.second.dump(), "Connection: close\r\n"));
        EXPECT_EQ(statuses(a), std::vector<int>{400}) << c.first;
        const std::string line = json::parse(body_of(a)).at("error").get<std::string>();
        EXPECT_NE(line.find("NUL"), std::string::npos) << c.first << ": " << line;
    }
}

// Names: one request brings at most kMaxNewNames; past the table's total, requests with new
// names get 503 and those without are still served. Its own server: it fills the table.
TEST(HostileNames, NewNamesAreBoundedPerRequestAndInTotal) {
    ServeProcess server(VANTRO_EXE);
    ASSERT_GT(server.port(), 0) << server.first_line();
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    int serial = 0;
    const auto with_keys = [&serial](int n) {
        json d = {{"schema", "tapsmith"}};
        for (int i = 0; i < n; ++i)
            d["k" + std::to_string(serial++)] = 1;
        return json{{"dicts", {{"f", d}}},
                    {"connect", {0}},
                    {"args", "@numpoints 4"},
                    {"messages", {"dictionary f"}}};
    };
    const auto status = [&](const json &body) {
        Socket s(server.port());
        s.send_all(request("POST", "/api/run", host, body.dump(), "Connection: close\r\n"));
        const std::vector<int> st = statuses(s.read_all());
        return st.size() == 1 ? st[0] : -1;
    };
    EXPECT_EQ(status(with_keys(5000)), 413);
    [[maybe_unused]] const long before = peak_rss_kib(server.pid()); // unread under ASan
    int accepted = 0;
    int last = 200;
    json first;
    for (int i = 0; i < 60 && last == 200; ++i) { // 200,000 names / 4,000 a request: 50
        const json body = with_keys(4000);
        last = status(body);
        accepted += last == 200;
        if (i == 0)
            first = body;
    }
    EXPECT_EQ(last, 503);
    EXPECT_GE(accepted, 45);
    EXPECT_LE(accepted, 50);
    EXPECT_EQ(status(with_keys(4000)), 503);
    // Names the table holds already are no new names.
    EXPECT_EQ(status(first), 200);
    EXPECT_EQ(status(json{{"connect", {0}}, {"messages", {"buttertest_double"}}}), 200);
#ifndef RESPSCOPE_TEST_ASAN
    EXPECT_LT(peak_rss_kib(server.pid()) - before, 200 * 1024) << "KiB more at peak";
#endif
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// SIGTERM ends the server within 2 s with a run in progress and slow and idle clients connected.
TEST(HostileStop, SigtermEndsTheServerPromptly) {
    ServeProcess server(VANTRO_EXE);
    ASSERT_GT(server.port(), 0) << server.first_line();
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    std::vector<std::unique_ptr<Socket>> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<Socket>(server.port()));
        idle.back()->send_all(i % 2 ? "P" : ""); // half of them with a byte of a request line
    }
    // A run just under the bound: ten messages of 1,500 taps at 32767 points.
    json d = {{"schema", "tapsmith"},
              {"numerator", std::vector<double>(1500, 0.5)},
              {"denominator", {1.0}}};
    const json body = {{"args", "@numpoints 32767"},
                       {"connect", {0}},
                       {"dicts", {{"f", d}}},
                       {"messages", std::vector<std::string>(10, "dictionary f")}};
    Socket running(server.port());
    running.send_all(request("POST", "/api/run", host, body.dump()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(server.stop(SIGTERM), 0);
    const double took = seconds_since(start);
    EXPECT_LT(took, 2.0) << "seconds from SIGTERM to exit";
    std::printf("  stopped %.3f s after SIGTERM\n", took);
}

// Bound to every address, the server answers to the loopback names and refuses others.
TEST(HostileBind, AnyAddressTakesTheLoopbackNames) {
    ServeProcess server(VANTRO_EXE, {"--bind", "0.0.0.0"});
    ASSERT_GT(server.port(), 0) << server.first_line();
    const std::string p = ":" + std::to_string(server.port());
    for (const std::pair<std::string, int> &c :
         std::vector<std::pair<std::string, int>>{{"127.0.0.1" + p, 200},
                                                  {"localhost" + p, 200},
                                                  {"0.0.0.0" + p, 200},
                                                  {"[::1]" + p, 200},
                                                  {"example.com" + p, 403},
                                                  {"127.0.0.1", 403}}) {
        Socket s(server.port());
        s.send_all(request("GET", "/", c.first, "", "Connection: close\r\n"));
        EXPECT_EQ(statuses(s.read_all()), std::vector<int>{c.second}) << c.first;
    }
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

const auto quote = respscope::test::shell_quote;

std::string temp_file(const std::string &name, const std::string &content) {
    const std::string path =
        ::testing::TempDir() + "vantro_hostile_" + std::to_string(getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

size_t line_count(const std::string &s) {
    size_t n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

// vantro: a failed write of its output exits 1 with one line, in every format; a NUL byte in a
// dictionary file or a script exits 2 with one line.
TEST(VantroFailures, OutputWriteFailuresAndNulBytes) {
    const std::string exe = quote(VANTRO_EXE);
    for (const char *format : {"jsonl", "csv", "table"}) {
        const respscope::test::CommandResult r = respscope::test::run_command(
            exe + " --quiet --format " + format + " buttertest_double > /dev/full");
        EXPECT_EQ(r.status, 1) << format;
        EXPECT_EQ(line_count(r.err), 1u) << format << ": " << r.err;
        EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << r.err;
    }
    const respscope::test::CommandResult help =
        respscope::test::run_command(exe + " --help > /dev/full");
    EXPECT_EQ(help.status, 1);

    const std::string nul("\0", 1);
    const std::string dict = temp_file(
        "nul.json", "{\"schema\":\"taps\\u0000mith\",\"numerator\":[1],\"denominator\":[1]}");
    const std::string script = temp_file("nul.txt", "list 1 0 0 0 0" + nul + " 5\n");
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"dict", " --dict f=" + quote(dict) + " 'dictionary f'"},
        {"script", " --script " + quote(script)},
        {"folder", " --dict f=" + quote(::testing::TempDir()) + " 'dictionary f'"},
    };
    for (const auto &c : cases) {
        const respscope::test::CommandResult r = respscope::test::run_command(exe + c.second);
        EXPECT_EQ(r.status, 2) << c.first;
        EXPECT_EQ(line_count(r.err), 1u) << c.first << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.first;
    }
    std::remove(dict.c_str());
    std::remove(script.c_str());
}

} // namespace
