// The host thread of the server: every host call (module, dictionaries, instances, messages)
// runs on this one thread, in the order the jobs arrive, as the real host runs messages.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vantro_cli {

class HostThread {
public:
    // Starts the thread.
    HostThread();
    HostThread(const HostThread &) = delete;
    HostThread &operator=(const HostThread &) = delete;
    // Runs the jobs still queued, then joins the thread.
    ~HostThread();
    // Runs `job` on the host thread and returns when it has run. Jobs must not throw; a job that
    // does is caught there and its exception rethrown to the caller. Never call it from a job.
    void run(const std::function<void()> &job);

private:
    void loop();
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vantro_cli
