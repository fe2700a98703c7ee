#include "capture/save/save_queue.h"

#include <utility>

#include "capture/save/dib_save.h"
#include "platform/form.h"
#include "platform/picture.h"

namespace glint {

namespace {

// Saves waiting beyond this many make the next capture wait for room: each
// holds its picture, and a burst of large game-window captures must not
// run the process out of memory. Each capture hands over two jobs: the
// making of its file and its save.
constexpr std::size_t kMostSavesWaiting = 16;

}  // namespace

SaveQueue::SaveQueue(const Form& window, UINT message) : window_(window), message_(message) {}

PreparedSave SaveQueue::Prepare(const std::wstring& prefix) {
    if (!jobs_) {
        jobs_ = std::make_unique<JobQueue>(window_.hwnd(), message_);
        chain_ = std::make_shared<CounterChain>();
    }
    PreparedSave prepared;
    // Taken before this capture's first job is handed over.
    prepared.afterEarlierSaves = jobs_->Busy();
    auto file = std::make_shared<PreparedFile>();
    // Counter and time stamp hold no separator: this is the folder of the name.
    file->directory = std::wstring(DirectoryPartOf(prefix + L"0"));
    prepared.file = file;
    jobs_->Submit([file] {
        file->file.emplace(file->directory);
        return std::function<void()>();
    });
    return prepared;
}

void SaveQueue::Save(const std::shared_ptr<const Picture>& picture, ClipboardKept clipboard,
                     SaveFormat format, const SaveNaming& naming, PreparedSave prepared,
                     Told told) {
    auto request = std::make_shared<SaveRequest>();
    request->format = format;
    request->prefix = naming.prefix;
    request->counterNaming = IsIncremental(naming.saveType);
    request->counterShown = ParseCounter(naming.counter);
    request->afterEarlierSaves = prepared.afterEarlierSaves;
    // One reading of the clock for both, so a capture at midnight never
    // pairs one day's date with the next day's time.
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    request->date = LocalDate{now.wYear, now.wMonth, now.wDay};
    request->time = LocalTime{now.wHour, now.wMinute, now.wSecond};
    request->clipboard = clipboard;
    // Shared with the thumbnail, which only draws it.
    request->picture = SharedDibPixels(picture);
    request->prepared = std::move(prepared.file);
    jobs_->WaitForRoom(2 * kMostSavesWaiting);
    jobs_->Submit([request, chain = chain_, told = std::move(told)]() mutable {
        auto outcome = std::make_shared<SaveOutcome>(SaveCapture(*request, *chain));
        return std::function<void()>([outcome, told = std::move(told)] { told(*outcome); });
    });
}

void SaveQueue::Wait() {
    if (jobs_) jobs_->Wait();
}

void SaveQueue::DeliverOutcomes() {
    if (jobs_) jobs_->DeliverResults();
}

void SaveQueue::Finish() {
    if (jobs_) jobs_->Finish();
}

}  // namespace glint
