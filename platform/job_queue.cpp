#include "platform/job_queue.h"

#include <deque>
#include <utility>

#include "platform/srw_guard.h"

namespace glint {

struct JobQueue::Shared {
    HWND window = nullptr;
    UINT message = 0;
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;  // a job came, or quitting
    CONDITION_VARIABLE done = CONDITION_VARIABLE_INIT;  // a job ended
    bool quitting = false;
    std::deque<Work> waiting;
    bool running = false;
    // Results of the jobs done, oldest first; `posted` while a message that
    // will deliver them is on its way.
    std::deque<std::function<void()>> results;
    bool posted = false;
    std::size_t undelivered = 0;  // jobs handed over whose results have not run
};

JobQueue::JobQueue(HWND window, UINT message) : shared_(std::make_shared<Shared>()) {
    shared_->window = window;
    shared_->message = message;
}

JobQueue::~JobQueue() {
    {
        SrwGuard locked(shared_->lock);
        // The waiting jobs are still done: a capture handed over is saved.
        while (!shared_->waiting.empty() || shared_->running) {
            ::SleepConditionVariableSRW(&shared_->done, &shared_->lock, INFINITE, 0);
        }
        shared_->quitting = true;
    }
    ::WakeConditionVariable(&shared_->wake);
    if (thread_) ::WaitForSingleObject(thread_.get(), INFINITE);
}

void JobQueue::Submit(Work work) {
    {
        SrwGuard locked(shared_->lock);
        shared_->waiting.push_back(std::move(work));
        ++shared_->undelivered;
    }
    ::WakeConditionVariable(&shared_->wake);
    if (!thread_) {
        // The thread holds the shared state too, for as long as it runs.
        auto* held = new std::shared_ptr<Shared>(shared_);
        thread_.reset(::CreateThread(nullptr, 0, Run, held, 0, nullptr));
        if (!thread_) {
            delete held;
            RunOne(*shared_);
        }
    }
}

// Takes the oldest waiting job, if any, runs it outside the lock and queues
// its result.
void JobQueue::RunOne(Shared& shared) {
    Work work;
    {
        SrwGuard locked(shared.lock);
        if (shared.waiting.empty()) return;
        work = std::move(shared.waiting.front());
        shared.waiting.pop_front();
        shared.running = true;
    }
    std::function<void()> result;
    try {
        result = work();
    } catch (...) {
        // Nothing may leave the thread; the job's result is then nothing.
        result = nullptr;
    }
    work = nullptr;
    bool post = false;
    {
        SrwGuard locked(shared.lock);
        shared.running = false;
        shared.results.push_back(result ? std::move(result) : std::function<void()>([] {}));
        post = !shared.posted;
        shared.posted = true;
    }
    ::WakeAllConditionVariable(&shared.done);
    if (post) ::PostMessageW(shared.window, shared.message, 0, 0);
}

DWORD WINAPI JobQueue::Run(void* parameter) {
    const std::shared_ptr<Shared> shared =
        std::move(*static_cast<std::shared_ptr<Shared>*>(parameter));
    delete static_cast<std::shared_ptr<Shared>*>(parameter);
    for (;;) {
        {
            SrwGuard locked(shared->lock);
            while (!shared->quitting && shared->waiting.empty()) {
                ::SleepConditionVariableSRW(&shared->wake, &shared->lock, INFINITE, 0);
            }
            if (shared->waiting.empty()) return 0;  // quitting with nothing left
        }
        RunOne(*shared);
    }
}

void JobQueue::DeliverResults() {
    for (;;) {
        std::function<void()> result;
        {
            SrwGuard locked(shared_->lock);
            if (shared_->results.empty()) {
                shared_->posted = false;
                return;
            }
            result = std::move(shared_->results.front());
            shared_->results.pop_front();
            --shared_->undelivered;
        }
        // A result may hand over another job or wait for the queue itself.
        result();
    }
}

void JobQueue::Wait() {
    SrwGuard locked(shared_->lock);
    while (!shared_->waiting.empty() || shared_->running) {
        ::SleepConditionVariableSRW(&shared_->done, &shared_->lock, INFINITE, 0);
    }
}

void JobQueue::Finish() {
    Wait();
    DeliverResults();
}

void JobQueue::WaitForRoom(std::size_t most) {
    SrwGuard locked(shared_->lock);
    while (shared_->waiting.size() + (shared_->running ? 1 : 0) >= most) {
        ::SleepConditionVariableSRW(&shared_->done, &shared_->lock, INFINITE, 0);
    }
}

bool JobQueue::Busy() const {
    SrwGuard locked(shared_->lock);
    return shared_->undelivered > 0;
}

}  // namespace glint
