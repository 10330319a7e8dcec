// The server's single host thread: a queue of jobs and one thread that runs them in turn.
#include "host_thread.h"

#include <exception>
#include <future>
#include <memory>

namespace vantro_cli {

HostThread::HostThread() : thread_([this] { loop(); }) {}

HostThread::~HostThread() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void HostThread::run(const std::function<void()> &job) {
    auto task = std::make_shared<std::packaged_task<void()>>(job);
    std::future<void> done = task->get_future();
    {
        std::lock_guard<std::mutex> guard(lock_);
        jobs_.emplace_back([task] { (*task)(); });
    }
    wake_.notify_one();
    done.get();
}

void HostThread::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return; // stopping, nothing left
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace vantro_cli
