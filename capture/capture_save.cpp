// The saving of captures: the capture command's part on the window's
// thread (what is taken at the capture, and the telling of how each save
// ended, in press order) and the save itself, on the save thread.
#include "capture/capture_save.h"

#include <new>
#include <span>
#include <vector>

#include "bmp/bmp_writer.h"
#include "capture/capture_command.h"
#include "capture/game_window.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/picture.h"
#include "png/png_codec.h"
#include "png/png_pixels.h"

namespace glint {

namespace {

// The file made ahead when it lies in `directory` and is ready, else a new one.
PendingFile TemporaryFileIn(const std::wstring& directory, PreparedFile* prepared) {
    if (prepared && prepared->file && prepared->directory == directory &&
        prepared->file->ReadyToWrite()) {
        PendingFile file(std::move(*prepared->file));
        prepared->file.reset();
        return file;
    }
    return PendingFile(directory);
}

// The capture's file, complete on disk under a temporary name in `directory`.
PendingFile WriteCaptureFile(const DibPixels& picture, SaveFormat format,
                             const std::wstring& directory, PreparedFile* prepared) {
    if (format == SaveFormat::Png) {
        const std::optional<PngPixels> pixels = PngPixelsOf(picture.description, picture.rows);
        if (!pixels) return PendingFile(ERROR_INVALID_DATA);
        const PngEncoding png = EncodePng(*pixels);
        if (png.bytes.empty()) return PendingFile(static_cast<unsigned long>(png.error));
        PendingFile file = TemporaryFileIn(directory, prepared);
        file.Write({std::span<const std::uint8_t>(png.bytes)});
        return file;
    }
    const std::vector<std::uint8_t> header = EncodeBmpHeader(picture.description);
    if (header.empty()) return PendingFile(ERROR_INVALID_DATA);
    PendingFile file = TemporaryFileIn(directory, prepared);
    file.Write({std::span<const std::uint8_t>(header), std::span<const std::uint8_t>(picture.rows)});
    return file;
}

// The folder a name points into, when it has one, is there and is a folder.
bool FolderHolds(CaptureProblem& problem) {
    const std::wstring folder(FolderOf(problem.fileName));
    if (folder.empty()) return true;
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        problem.failed = CaptureStep::FolderMissing;
        problem.systemError = ::GetLastError();
        problem.detail = folder;
        return false;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        problem.failed = CaptureStep::FolderIsFile;
        problem.systemError = ERROR_DIRECTORY;
        problem.detail = folder;
        return false;
    }
    return true;
}

// A file or folder of that name is there; a name that cannot be looked at
// for any reason but its absence counts as there, so nothing is guessed free.
bool NameExists(const std::wstring& name) {
    if (::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

SaveOutcome Save(const SaveRequest& request, CounterChain& chain) {
    SaveOutcome outcome;
    CaptureProblem& problem = outcome.problem;
    problem.clipboard = request.clipboard;
    const std::wstring_view extension = SaveFormatExtension(request.format);
    const std::int16_t first =
        request.afterEarlierSaves && chain.known ? chain.next : request.counterShown;
    const CaptureNames names =
        request.counterNaming
            ? CaptureNames::Counter(request.prefix, first, extension)
            : CaptureNames::TimeStamp(request.prefix, request.date, request.time, extension);
    problem.fileName = names.Name(0);
    if (!request.picture) {
        problem.failed = CaptureStep::WriteFile;
        problem.systemError = ERROR_INVALID_DATA;
        return outcome;
    }
    if (auto reason = FileNameProblem(problem.fileName)) {
        problem.failed = CaptureStep::NameRefused;
        problem.detail = std::move(*reason);
        return outcome;
    }
    if (!FolderHolds(problem)) return outcome;
    // Written once, complete on disk, then given the first name no file has:
    // the rename itself refuses a name that exists, so no file is replaced,
    // not even one another program saves between the try and the rename.
    PendingFile file = WriteCaptureFile(*request.picture, request.format,
                                        std::wstring(DirectoryPartOf(problem.fileName)),
                                        request.prepared.get());
    if (file.error()) {
        problem.failed = CaptureStep::WriteFile;
        problem.systemError = file.error();
        return outcome;
    }
    unsigned long renameError = 0;
    const FreeNameResult saved = SaveUnderFreeName(names, NameExists, [&](const std::wstring& name) {
        const unsigned long error = file.TakeName(name);
        if (error == ERROR_SUCCESS) return NameTry::Saved;
        if (error == ERROR_ALREADY_EXISTS) return NameTry::Taken;
        renameError = error;
        return NameTry::Failed;
    });
    problem.fileName = saved.name;
    switch (saved.outcome) {
        case FreeNameResult::Outcome::Saved:
            if (request.counterNaming) {
                outcome.counter = NextCounter(names.CounterAt(saved.index));
                chain = {true, *outcome.counter};
            }
            break;
        case FreeNameResult::Outcome::EveryNameTaken:
            problem.failed = CaptureStep::EveryNameTaken;
            break;
        case FreeNameResult::Outcome::Refused:
            problem.failed = CaptureStep::NameRefused;
            problem.detail = saved.refusal;
            break;
        case FreeNameResult::Outcome::Failed:
            problem.failed = CaptureStep::WriteFile;
            problem.systemError = renameError;
            break;
    }
    return outcome;
}

}  // namespace

SaveOutcome SaveCapture(const SaveRequest& request, CounterChain& chain) {
    try {
        return Save(request, chain);
    } catch (const std::bad_alloc&) {
        SaveOutcome outcome;
        outcome.problem.clipboard = request.clipboard;
        outcome.problem.failed = CaptureStep::WriteFile;
        outcome.problem.systemError = ERROR_NOT_ENOUGH_MEMORY;
        return outcome;
    }
}

// Saves waiting beyond this many make the next capture wait for room: each
// holds its picture, and a burst of large game-window captures must not
// run the process out of memory. Each capture hands over two jobs: the
// making of its file and its save.
constexpr std::size_t kMostSavesWaiting = 16;

void CaptureCommand::PrepareSave() {
    if (!saves_) {
        saves_ = std::make_unique<JobQueue>(window_.hwnd(), kMsgSavesDone);
        counterChain_ = std::make_shared<CounterChain>();
    }
    // Taken before this capture's first job is handed over.
    earlierSavesUnderWay_ = saves_->Busy();
    auto prepared = std::make_shared<PreparedFile>();
    // Counter and time stamp hold no separator: this is the folder of the name.
    prepared->directory = std::wstring(DirectoryPartOf(controls_.prefix.Text() + L"0"));
    prepared_ = prepared;
    saves_->Submit([prepared] {
        prepared->file.emplace(prepared->directory);
        return std::function<void()>();
    });
}

CaptureProblem CaptureCommand::Save(const std::shared_ptr<const Picture>& picture,
                                    ClipboardKept clipboard) {
    auto request = std::make_shared<SaveRequest>();
    request->format = saveFormat_;
    request->prefix = controls_.prefix.Text();
    request->counterNaming = IsIncremental(controls_.saveType.Caption());
    request->counterShown = ParseCounter(controls_.counter.Caption());
    request->afterEarlierSaves = earlierSavesUnderWay_;
    // One reading of the clock for both, so a capture at midnight never
    // pairs one day's date with the next day's time.
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    request->date = LocalDate{now.wYear, now.wMonth, now.wDay};
    request->time = LocalTime{now.wHour, now.wMinute, now.wSecond};
    request->clipboard = clipboard;
    // Shared with the thumbnail, which only draws it.
    request->picture = SharedDibPixels(picture);
    request->prepared = std::move(prepared_);
    saves_->WaitForRoom(2 * kMostSavesWaiting);
    const Start start = saving_;
    const bool gameInFront = savingBehindGame_;
    saves_->Submit([this, request, chain = counterChain_, start, gameInFront] {
        auto outcome = std::make_shared<SaveOutcome>(SaveCapture(*request, *chain));
        return std::function<void()>(
            [this, outcome, start, gameInFront] { SaveDone(*outcome, start, gameInFront); });
    });
    handedToSaves_ = true;
    return CaptureProblem{};
}

void CaptureCommand::SaveDone(const SaveOutcome& outcome, Start start, bool gameInFront) {
    if (outcome.counter && window_.IsOpen()) {
        controls_.counter.SetCaption(CounterText(*outcome.counter));
    }
    const CaptureProblem& problem = outcome.problem;
    // The name it was saved under: the first one free.
    if (problem.failed == CaptureStep::None) lastSaved_ = problem.fileName;
    NoteOnThumbnail(problem);
    if (start == Start::Button) {
        if (!problem.Silent()) Tell(MessageFor(problem), false);
        return;
    }
    // By the hotkey with the game in front: nothing may take the keyboard
    // from it, unless the user has come to this program since. With this
    // program in front it is told at once, as the button's: the window
    // restored may not be active again yet.
    const bool quietly = gameInFront && !IsThisProgramsWindow(::GetForegroundWindow());
    if (problem.failed == CaptureStep::None) {
        HotkeyCaptureSaved(problem, quietly);
    } else {
        HotkeyCaptureFailed(problem, quietly);
    }
}

void CaptureCommand::FinishSaves() {
    closing_ = true;
    if (saves_) saves_->Finish();
}

void CaptureCommand::ReadSaveFormat() {
    saveFormat_ =
        SaveFormatFromSetting(ReadSetting(settings_.application, settings_.section, kKeySaveFormat,
                                          SaveFormatText(kDefaultSaveFormat)));
}

void CaptureCommand::ChooseSaveFormat(SaveFormat format) {
    if (format == saveFormat_) return;
    saveFormat_ = format;
    if (const unsigned long error = WriteSetting(settings_.application, settings_.section,
                                                 kKeySaveFormat, SaveFormatText(format))) {
        ShowError(window_.hwnd(),
                  L"The save format is used from now on, but it could not be saved for the next "
                  L"start.",
                  error);
    }
}

}  // namespace glint
