// The save of a capture, on the save thread.
#include "capture/save/capture_save.h"

#include <new>
#include <span>
#include <vector>

#include "bmp/bmp_writer.h"
#include "platform/file_io.h"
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
    file.Write(
        {std::span<const std::uint8_t>(header), std::span<const std::uint8_t>(picture.rows)});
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
    const std::int16_t first = FirstCounter(request.counterShown, request.afterEarlierSaves, chain);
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
    PendingFile file =
        WriteCaptureFile(*request.picture, request.format,
                         std::wstring(DirectoryPartOf(problem.fileName)), request.prepared.get());
    if (file.error()) {
        problem.failed = CaptureStep::WriteFile;
        problem.systemError = file.error();
        return outcome;
    }
    unsigned long renameError = 0;
    const FreeNameResult saved =
        SaveUnderFreeName(names, NameExists, [&](const std::wstring& name) {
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

}  // namespace glint
