// Subprocess runner of the tests: /bin/sh -c through posix_spawn, both output streams read
// through pipes with poll, so that neither can fill up and stall the child.
#include "support/command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// A command runs in a child shell whose stdout and stderr each lead into a pipe of their own. The
// parent polls both read ends, appends what arrives to the matching string of the result, and
// collects the exit status once reading is over. If a pipe or the spawn fails, the result keeps
// its default status of -1.
extern char **environ;

namespace respscope::test {

namespace {

// Reads what is there; false at end of stream or on an error.
bool drain(int fd, std::string *into) {
    // One successful read per call: poll has announced data or end of stream for one read, and a
    // second could block.
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into->append(buffer, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

} // namespace

CommandResult run_command(const std::string &command) {
    CommandResult result;
    int out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the pipe ends themselves out of the shell; the copies dup2 makes as
    // descriptors 1 and 2 do not inherit the flag.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    char shell[] = "/bin/sh", flag[] = "-c";
    std::string text = command;
    char *argv[] = {shell, flag, &text[0], nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, shell, &actions, nullptr, argv, environ);
    // The parent's write ends close next, since read reports end of stream only when no process
    // holds one open.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (spawned == 0) {
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        std::string *sinks[2] = {&result.out, &result.err};
        int open = 2;
        while (open > 0) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0)
                    continue;
                if (!drain(fds[i].fd, sinks[i])) {
                    fds[i].fd = -1; // poll skips negative descriptors
                    --open;
                }
            }
        }
        int status = 0;
        pid_t waited;
        while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        result.status = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return result;
}

// No character can be escaped inside single quotes, so a quote in the text closes the quoting,
// adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
std::string shell_quote(const std::string &text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace respscope::test
