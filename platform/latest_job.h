// Work that must not hold up a window, done on a thread of its own: one job
// at a time, and only the newest. A job handed over while another waits
// takes its place, and the running one is told to stop, so that a list run
// through with the keys held down loads only where it comes to rest. A
// job's result reaches the window's thread through a posted message, and
// only if no newer job came meanwhile.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/handles.h"

namespace glint {

class LatestJob {
public:
    // What a job does on the worker thread; it should return soon once
    // `stop` is true. It returns what is to run on the window's thread.
    using Work = std::function<std::function<void()>(const std::atomic<bool>& stop)>;

    // A result ready is told by posting `message` to `window`, whose handler
    // then calls DeliverResult.
    LatestJob(HWND window, UINT message);
    ~LatestJob();
    LatestJob(const LatestJob&) = delete;
    LatestJob& operator=(const LatestJob&) = delete;

    void Submit(Work work);
    // On the window's thread: runs the newest job's result if it is ready.
    void DeliverResult();
    // Drops the waiting job, tells the running one to stop and waits a
    // moment for it. One that does not end in time (a read from a hung
    // network share, say) is left to end on its own: it holds what it uses,
    // and its result is never delivered. Nothing is posted after this.
    void Stop();

private:
    struct Shared;
    static DWORD WINAPI Run(void* parameter);
    void RunHere();
    std::shared_ptr<Shared> shared_;
    unique_handle thread_;
};

}  // namespace glint
