#include "platform/latest_job.h"

#include <utility>

#include "platform/srw_guard.h"

namespace glint {

namespace {

// How long closing waits for a job that was told to stop.
constexpr DWORD kStopWaitMs = 2000;

}  // namespace

struct LatestJob::Shared {
    HWND window = nullptr;
    UINT message = 0;
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
    bool quitting = false;
    unsigned long long latest = 0;               // the number of the newest job handed over
    Work pending;                                // the job waiting, if any: number `latest`
    std::shared_ptr<std::atomic<bool>> running;  // the running job's stop flag
    std::function<void()> result;                // the newest job's, when it is ready
    unsigned long long resultOf = 0;
};

LatestJob::LatestJob(HWND window, UINT message) : shared_(std::make_shared<Shared>()) {
    shared_->window = window;
    shared_->message = message;
}

LatestJob::~LatestJob() { Stop(); }

void LatestJob::Submit(Work work) {
    {
        SrwGuard locked(shared_->lock);
        if (shared_->quitting) return;
        ++shared_->latest;
        shared_->pending = std::move(work);
        shared_->result = nullptr;
        if (shared_->running) shared_->running->store(true);
    }
    ::WakeConditionVariable(&shared_->wake);
    if (!thread_) {
        // The thread holds the shared state too, so it may outlive this object.
        auto* held = new std::shared_ptr<Shared>(shared_);
        thread_.reset(::CreateThread(nullptr, 0, Run, held, 0, nullptr));
        if (!thread_) {
            // No thread to be had: the job runs here and now instead.
            delete held;
            RunHere();
        }
    }
}

void LatestJob::RunHere() {
    Work work;
    {
        SrwGuard locked(shared_->lock);
        work = std::move(shared_->pending);
        shared_->pending = nullptr;
    }
    if (!work) return;
    const std::atomic<bool> stop{false};
    std::function<void()> result;
    try {
        result = work(stop);
    } catch (...) {
        result = nullptr;
    }
    SrwGuard locked(shared_->lock);
    if (!result || shared_->quitting) return;
    shared_->result = std::move(result);
    shared_->resultOf = shared_->latest;
    ::PostMessageW(shared_->window, shared_->message, 0, 0);
}

DWORD WINAPI LatestJob::Run(void* parameter) {
    const std::shared_ptr<Shared> shared =
        std::move(*static_cast<std::shared_ptr<Shared>*>(parameter));
    delete static_cast<std::shared_ptr<Shared>*>(parameter);
    for (;;) {
        Work work;
        unsigned long long number = 0;
        std::shared_ptr<std::atomic<bool>> stop;
        {
            SrwGuard locked(shared->lock);
            while (!shared->quitting && !shared->pending) {
                ::SleepConditionVariableSRW(&shared->wake, &shared->lock, INFINITE, 0);
            }
            if (shared->quitting) return 0;
            work = std::move(shared->pending);
            shared->pending = nullptr;
            number = shared->latest;
            stop = std::make_shared<std::atomic<bool>>(false);
            shared->running = stop;
        }
        std::function<void()> result;
        try {
            result = work(*stop);
        } catch (...) {
            // The job turns its own failures into its result; nothing may
            // leave the thread.
            result = nullptr;
        }
        work = nullptr;
        SrwGuard locked(shared->lock);
        shared->running.reset();
        if (shared->quitting) return 0;
        if (number == shared->latest && !stop->load() && result) {
            shared->result = std::move(result);
            shared->resultOf = number;
            ::PostMessageW(shared->window, shared->message, 0, 0);
        }
    }
}

void LatestJob::DeliverResult() {
    std::function<void()> result;
    {
        SrwGuard locked(shared_->lock);
        if (!shared_->result || shared_->resultOf != shared_->latest) return;
        result = std::move(shared_->result);
        shared_->result = nullptr;
    }
    result();
}

void LatestJob::Stop() {
    {
        SrwGuard locked(shared_->lock);
        shared_->quitting = true;
        shared_->pending = nullptr;
        shared_->result = nullptr;
        if (shared_->running) shared_->running->store(true);
    }
    ::WakeConditionVariable(&shared_->wake);
    if (!thread_) return;
    // A read that hangs (a network share gone away) is cut short.
    ::CancelSynchronousIo(thread_.get());
    ::WaitForSingleObject(thread_.get(), kStopWaitMs);
    thread_.reset();
}

}  // namespace glint
