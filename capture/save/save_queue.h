// The saves of captures: handed over on the window's thread and done one
// after another on a thread of their own, in press order. Each capture's
// temporary file is made there while the capture is taken; its names come
// from the window's naming at the capture and the counter the saves before
// it leave; how each save ended comes back on the window's thread as a
// value, in the same order.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "capture/capture_naming.h"
#include "capture/capture_problem.h"
#include "capture/save/capture_save.h"
#include "capture/save/save_format.h"
#include "platform/job_queue.h"

namespace glint {

class Form;
class Picture;

// A capture's save, made ready as the capture starts.
struct PreparedSave {
    // The temporary file, made on the save thread until the save takes it;
    // let go with this value when the capture is not saved.
    std::shared_ptr<PreparedFile> file;
    // Saves of earlier captures were under way as it was made ready: the
    // counter goes on from where they leave it.
    bool afterEarlierSaves = false;
};

// The main window's naming as it stands at the capture.
struct SaveNaming {
    std::wstring prefix;
    std::wstring saveType;  // "Incremental" counts; anything else is a time stamp
    std::wstring counter;   // the counter as the window shows it
};

class SaveQueue {
public:
    // How one save ended, on the window's thread.
    using Told = std::function<void(const SaveOutcome&)>;

    // `window` is the main window, which outlives the queue's use; the save
    // thread, which starts with the first capture, posts it `message` when
    // outcomes are ready.
    SaveQueue(const Form& window, UINT message);
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    // Has the save thread make the temporary file for a name of `prefix`
    // while the capture is taken.
    PreparedSave Prepare(const std::wstring& prefix);
    // Hands the capture over, after its Prepare; `told` runs once it is
    // saved or has failed, when DeliverOutcomes is called after the
    // message. Waits first while too many saves wait already.
    void Save(const std::shared_ptr<const Picture>& picture, ClipboardKept clipboard,
              SaveFormat format, const SaveNaming& naming, PreparedSave prepared, Told told);

    // Saves handed over whose outcomes have not been told yet.
    bool Busy() const { return jobs_ && jobs_->Busy(); }
    // Waits until every save handed over is done; their outcomes are still
    // to be told (DeliverOutcomes).
    void Wait();
    // Tells the outcomes that are ready, oldest first.
    void DeliverOutcomes();
    // For a window that is closing: waits for every save and tells each
    // outcome now.
    void Finish();

private:
    const Form& window_;
    UINT message_;
    // Made with the first capture, when the window exists.
    std::unique_ptr<JobQueue> jobs_;
    std::shared_ptr<CounterChain> chain_;
};

}  // namespace glint
