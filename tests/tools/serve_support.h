// The built `vantro --serve` as a child process for tests: started on a port the system picks,
// its address read from its stderr line, stopped by a signal with its exit status kept.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace respscope::test {

class ServeProcess {
public:
    // Starts `exe --serve --port 0 extra...` and waits for its address line (empty on failure).
    explicit ServeProcess(const std::string &exe, const std::vector<std::string> &extra = {}) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            std::vector<std::string> args{exe, "--serve", "--port", "0"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char *> argv;
            for (std::string &a : args)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        err_ = fdopen(fds[0], "r");
        char line[512];
        if (pid_ > 0 && err_ && std::fgets(line, sizeof line, err_)) {
            first_line_ = line;
            // "http://ADDRESS:PORT/": the port after the address's last colon.
            const size_t at = first_line_.find("http://");
            const size_t end = first_line_.find('/', at == std::string::npos ? 0 : at + 7);
            const size_t colon = first_line_.rfind(':', end);
            if (at != std::string::npos && end != std::string::npos && colon != std::string::npos &&
                colon > at + 7)
                port_ = std::stoi(first_line_.substr(colon + 1));
        }
    }
    ServeProcess(const ServeProcess &) = delete;
    ServeProcess &operator=(const ServeProcess &) = delete;
    ~ServeProcess() {
        if (pid_ > 0 && status_ == kRunning)
            stop(SIGKILL);
        if (err_)
            std::fclose(err_);
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string &first_line() const { return first_line_; }
    // Sends the signal and waits; the exit status, or -1 when it did not exit normally.
    int stop(int signal_number) {
        if (pid_ <= 0)
            return -1;
        kill(pid_, signal_number);
        int raw = 0;
        waitpid(pid_, &raw, 0);
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return status_;
    }

private:
    static constexpr int kRunning = -2;
    pid_t pid_ = -1;
    FILE *err_ = nullptr;
    std::string first_line_;
    int port_ = 0;
    int status_ = kRunning;
};

// A fixture whose suite shares one server (one per Suite, the deriving fixture), stopped with
// SIGTERM at the end, which must exit with 0.
template <class Suite>
class SharedServe : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new ServeProcess(VANTRO_EXE);
        ASSERT_GT(server_->port(), 0) << server_->first_line();
    }
    static void TearDownTestSuite() {
        EXPECT_EQ(server_->stop(SIGTERM), 0);
        delete server_;
        server_ = nullptr;
    }
    static ServeProcess *server_;
};

template <class Suite>
ServeProcess *SharedServe<Suite>::server_ = nullptr;

} // namespace respscope::test
