#include "capture/capture_problem.h"

#include <initializer_list>

namespace glint {

namespace {

std::wstring Joined(std::initializer_list<std::wstring_view> parts) {
    std::wstring text;
    for (std::wstring_view part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += L"\n\n";
        text += part;
    }
    return text;
}

std::wstring Quoted(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }

std::wstring_view ClipboardNote(ClipboardKept clipboard) {
    switch (clipboard) {
        case ClipboardKept::Capture:
            return L"The capture is on the clipboard.";
        case ClipboardKept::Busy:
            return L"The clipboard was in use by another program, so the capture is not on the "
                   L"clipboard.";
        case ClipboardKept::Refused:
            return L"The clipboard did not take the capture, so it is not on the clipboard.";
    }
    return L"";
}

}  // namespace

std::wstring CaptureProblemText(const CaptureProblem& problem, std::wstring_view systemReason) {
    const std::wstring notSaved = L"The capture could not be saved as " + Quoted(problem.fileName) + L".";
    std::wstring why;
    switch (problem.failed) {
        case CaptureStep::None:
            // Saved: only a clipboard that did not take the capture is news.
            if (problem.clipboard == ClipboardKept::Capture) return L"";
            return std::wstring(ClipboardNote(problem.clipboard)) + L" It was saved.";
        case CaptureStep::ReadScreen:
            return L"The screen could not be read. Nothing was saved.";
        case CaptureStep::KeepPicture:
            return L"The capture could not be kept in memory. Nothing was saved.";
        case CaptureStep::ReopenClipboard:
            return L"The capture was put on the clipboard, but the clipboard could not be opened "
                   L"again to read it back. Nothing was saved; press Capture again.";
        case CaptureStep::ClipboardTaken:
            return L"The capture was put on the clipboard, but another program replaced it "
                   L"before it could be saved. Nothing was saved; press Capture again.";
        case CaptureStep::ReadBack:
            return L"The capture is on the clipboard, but it could not be read back from there. "
                   L"Nothing was saved; press Capture again.";
        case CaptureStep::NameRefused:
            why = problem.detail;
            break;
        case CaptureStep::FolderMissing:
            why = L"The folder " + Quoted(problem.detail) + L" could not be opened.";
            break;
        case CaptureStep::FolderIsFile:
            why = Quoted(problem.detail) + L" is a file, not a folder.";
            break;
        case CaptureStep::WriteFile:
            break;
        case CaptureStep::EveryNameTaken:
            return Joined({L"The capture could not be saved: every name it could take is in use, "
                           L"up to " + Quoted(problem.fileName) + L". Nothing was written.",
                           ClipboardNote(problem.clipboard)});
    }
    return Joined({notSaved, why, systemReason, ClipboardNote(problem.clipboard)});
}

}  // namespace glint
