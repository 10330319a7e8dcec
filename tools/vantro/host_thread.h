// The host thread of the server: every host call (module, dictionaries, instances, messages)
// runs on this one thread, in the order the jobs arrive, as the real host runs messages.
#pragma once
#include <atomic>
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
    // Marks the server as stopping: jobs still run, but those that check stopping() end early.
    void begin_stop() { stopping_jobs_.store(true); }
    bool stopping() const { return stopping_jobs_.load(); }

private:
    void loop();
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::atomic<bool> stopping_jobs_{false};
    std::thread thread_;
};

} // namespace vantro_cli
