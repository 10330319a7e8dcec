// Fuzz target: vantro --serve through its HTTP layer. Each input is sent as raw bytes to the
// server, running in this process on a loopback port, then the client half-closes and reads
// to the end. "127.0.0.1:8765" in the input stands for the server's own Host value (its port is
// the system's pick). The answers must come whole within a bounded time, one after the other,
// each with a known status and a length; refusals carry {"error": one line}; an answer saying
// Connection: close is the last; afterwards no host block is left.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_check.h"
#include "serve_points.h"
#include "server.h"
#include "vantro/memory.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Longest wait for the answers to one input: the server's own limits end every exchange sooner.
constexpr int kAnswerMillis = 15000;

vantro_cli::Server *g_server = nullptr;
long g_baseline_blocks = 0;

std::string own_host() {
    return "127.0.0.1:" + std::to_string(g_server->port());
}

// The input with the placeholder Host value replaced by the server's own.
std::string with_own_host(std::string text) {
    static const std::string kPlaceholder = "127.0.0.1:8765";
    const std::string host = own_host();
    for (size_t at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at + host.size()))
        text.replace(at, kPlaceholder.size(), host);
    return text;
}

// Sends the bytes, half-closes and reads until the server closes.
std::string exchange(const std::string &bytes) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(g_server->port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Thousands of connections a second can leave the server's queue or the loopback's ports
    // short for a moment: a refused connect is tried again on a new socket.
    int fd = -1;
    for (int attempt = 0; attempt < 200 && fd < 0; ++attempt) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        FUZZ_CHECK(fd >= 0, "no socket");
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
            ::usleep(10000);
        }
    }
    FUZZ_CHECK(fd >= 0, "cannot connect");
    timeval t{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    for (size_t off = 0; off < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the server closed or stopped reading (a refusal)
        off += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string out;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kAnswerMillis);
    char buf[65536];
    for (;;) {
        FUZZ_CHECK(Clock::now() < until, "the server did not close within %d ms", kAnswerMillis);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    // Closed with a reset: tens of thousands of inputs would otherwise use up the loopback's
    // ports in TIME_WAIT.
    linger no_wait{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &no_wait, sizeof no_wait);
    ::close(fd);
    return out;
}

bool known_status(int s) {
    for (int k : {100, 200, 400, 403, 404, 405, 413, 414, 415, 416, 431, 503})
        if (s == k)
            return true;
    return false;
}

// Reads the answers one after the other and checks each.
void check_answers(const std::string &answers) {
    size_t at = 0;
    while (at < answers.size()) {
        FUZZ_CHECK(answers.compare(at, 9, "HTTP/1.1 ") == 0, "no status line at byte %zu", at);
        const int status = std::atoi(answers.c_str() + at + 9);
        FUZZ_CHECK(known_status(status), "status %d", status);
        const size_t end = answers.find("\r\n\r\n", at);
        FUZZ_CHECK(end != std::string::npos, "answer headers cut short");
        const std::string head = answers.substr(at, end - at);
        const size_t length = head.find("\r\nContent-Length: ");
        FUZZ_CHECK(length != std::string::npos || status == 100, "an answer without a length");
        const size_t size =
            length == std::string::npos ? 0 : std::strtoul(head.c_str() + length + 18, nullptr, 10);
        FUZZ_CHECK(end + 4 + size <= answers.size(), "answer body cut short");
        const std::string body = answers.substr(end + 4, size);
        FUZZ_CHECK(head.find("Content-Range") == std::string::npos, "a range answer");
        if (status != 200 && !body.empty()) {
            const json j = json::parse(body, nullptr, false);
            FUZZ_CHECK(j.is_object() && j.size() == 1 && j.contains("error") &&
                           j["error"].is_string() &&
                           j["error"].get<std::string>().find('\n') == std::string::npos,
                       "bad error answer (status %d): %.200s", status, body.c_str());
        }
        at = end + 4 + size;
        if (head.find("\r\nConnection: close") != std::string::npos)
            FUZZ_CHECK(at == answers.size(), "bytes after an answer that closed the connection");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_server = new vantro_cli::Server;
    vantro_cli::ServeOptions options;
    options.module = RESPSCOPE_MODULE_PATH;
    options.port = 0;
    options.web_dir = VANTRO_WEB_DIR;
    std::string error;
    FUZZ_CHECK(g_server->start(options, nullptr, &error), "cannot start: %s", error.c_str());
    g_server->on_host_thread([] { g_baseline_blocks = sysmem_live_blocks(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    if (fuzz::largest_points(input) > fuzz::kMaxServePoints)
        return -1;
    const std::string answers = exchange(with_own_host(input));
    if (input.find("HEAD") == std::string::npos)
        check_answers(answers);
    else // answers to HEAD state a length but carry no body: only the first status is read
        FUZZ_CHECK(answers.empty() || (answers.compare(0, 9, "HTTP/1.1 ") == 0 &&
                                       known_status(std::atoi(answers.c_str() + 9))),
                   "bad first answer to an input with HEAD");
    long blocks = 0;
    g_server->on_host_thread([&] { blocks = sysmem_live_blocks(); });
    FUZZ_CHECK(blocks == g_baseline_blocks, "%ld host blocks live after the input",
               blocks - g_baseline_blocks);
    return 0;
}
