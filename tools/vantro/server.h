// vantro --serve: the local HTTP server (cpp-httplib) over the request handler of api.h, with the
// module loaded and every host call made on one host thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace vantro_cli {

struct ServeOptions {
    std::string module;             // module file (empty: the default module)
    std::string bind = "127.0.0.1"; // address to listen on
    int port = 8765;                // 0: one the system picks
    std::string web_dir;            // the page's files (empty: the default folder)
};

// A running server: listening once start() has returned true, until stop() or destruction.
class Server {
public:
    Server();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
    // Loads the module (on the host thread), binds and starts listening on a thread of its own.
    // False with a one-line reason when the module does not load or the address cannot be bound.
    bool start(const ServeOptions &options, const char *argv0, std::string *error);
    // The port it listens on, once started.
    int port() const;
    // Stops listening and waits for the requests in progress.
    void stop();
    // Runs `job` on the host thread (tests read the host's bookkeeping there).
    void on_host_thread(const std::function<void()> &job);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The folder of the page's files: the build tree's when it is there, else the installed one.
std::string default_web_dir(const char *argv0);

// vantro --serve: starts the server, writes "vantro: serving http://ADDRESS:PORT/" on stderr and
// runs until SIGINT or SIGTERM. Returns the exit status (0 after a signal, 2 when it cannot
// start, with one line on stderr).
int serve(const ServeOptions &options, const char *argv0);

} // namespace vantro_cli
