// Work done on a thread of its own, every job in the order it was handed
// over, none dropped: the saving of captures, which the window need not wait
// for. Each job's result runs on the window's thread, in the same order,
// through a posted message; Finish waits for all of them, for a window that
// is closing.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/handles.h"

namespace glint {

class JobQueue {
public:
    // What a job does on the worker thread. It turns its own failures into
    // its result, which is what is to run on the window's thread.
    using Work = std::function<std::function<void()>()>;

    // Results ready are told by posting `message` to `window`, whose
    // handler then calls DeliverResults.
    JobQueue(HWND window, UINT message);
    // Finishes the jobs still waiting (their results are not run).
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Queues `work` behind every job handed over before it. Without a
    // thread to be had, it runs here and now; its result still comes by the
    // message.
    void Submit(Work work);
    // On the window's thread: runs the results that are ready, oldest first.
    void DeliverResults();
    // On the window's thread: waits until every job handed over is done;
    // their results are still to run (DeliverResults).
    void Wait();
    // Waits as Wait does, then runs the results, oldest first. Nothing is
    // posted after this for those jobs.
    void Finish();
    // Jobs handed over whose results have not run yet.
    bool Busy() const;
    // Waits until fewer than `most` jobs are waiting or running.
    void WaitForRoom(std::size_t most);

private:
    struct Shared;
    static DWORD WINAPI Run(void* parameter);
    static void RunOne(Shared& shared);
    std::shared_ptr<Shared> shared_;
    unique_handle thread_;
};

}  // namespace glint
