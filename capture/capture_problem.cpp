/*
 * Turns the outcome of captures into the texts the user reads. CaptureProblemText picks the
 * wording for one capture from the step that failed, and ThumbnailTipText relies on it for
 * failures and adds the saved path for successes. HeldMessagesText folds several finished messages
 * into one, and DroppedPressesText reports presses that were not taken. The functions only build
 * strings: they show nothing and keep nothing, so a caller is free to call them in whatever order
 * it needs.
 */
#include "capture/capture_problem.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace glint {

namespace {

// Empty parts are skipped along with their blank line, so callers can pass a reason that may be
// missing without testing it first.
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
    // Reached only by a value outside the enumeration; Joined then leaves the note out.
    return L"";
}

}  // namespace

// An empty result means there is nothing to tell. Steps that fail before a file name matters
// return a complete text of their own, without systemReason or a clipboard note; those that break
// out of the switch share the last return, which names the file and adds both.
std::wstring CaptureProblemText(const CaptureProblem& problem, std::wstring_view systemReason) {
    const std::wstring notSaved =
        L"The capture could not be saved as " + Quoted(problem.fileName) + L".";
    std::wstring why;
    switch (problem.failed) {
        case CaptureStep::None:
            // Saved: only a clipboard that did not take the capture is news.
            if (problem.clipboard == ClipboardKept::Capture) return L"";
            // The note opens the text here, so "It" in the added sentence refers to the capture.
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
            // The detail is already a whole sentence here, while the folder cases below take it as
            // a path and quote it.
            why = problem.detail;
            break;
        case CaptureStep::FolderMissing:
            why = L"The folder " + Quoted(problem.detail) + L" could not be opened.";
            break;
        case CaptureStep::FolderIsFile:
            why = Quoted(problem.detail) + L" is a file, not a folder.";
            break;
        case CaptureStep::WriteFile:
            // No reason is set: Joined drops the empty why, and systemReason alone explains the
            // failure.
            break;
        case CaptureStep::NoGameWindow:
            return L"There is no game window to capture: no window of another program was in "
                   L"front. Bring the game to the front first. Nothing was saved.";
        case CaptureStep::GameWindowGone:
            return L"The game's window closed before it could be captured. Nothing was saved.";
        case CaptureStep::GameWindowMinimised:
            return L"The game's window is minimised, so none of it is on the screen. Nothing was "
                   L"saved.";
        case CaptureStep::GameWindowOurs:
            return L"The window in front is one of this program's own, not the game's: press the "
                   L"capture key while the game is in front. Nothing was saved.";
        case CaptureStep::GameWindowOffScreen:
            return L"No part of the game window's inside is on a monitor. Nothing was saved.";
        case CaptureStep::EveryNameTaken:
            // fileName is the last name of the walk here, so the text says "up to" instead of
            // using notSaved, which would blame that one name.
            return Joined(
                {L"The capture could not be saved: every name it could take is in use, "
                 L"up to " +
                     Quoted(problem.fileName) + L". Nothing was written.",
                 ClipboardNote(problem.clipboard)});
    }
    return Joined({notSaved, why, systemReason, ClipboardNote(problem.clipboard)});
}

std::wstring ThumbnailTipText(const CaptureProblem& problem, std::wstring_view fullPath,
                              std::wstring_view systemReason) {
    // A failure gives the same text as the message, so the tip and the message cannot disagree;
    // fullPath is used only when the capture was saved.
    if (problem.failed != CaptureStep::None) return CaptureProblemText(problem, systemReason);
    const std::wstring saved = L"Saved as " + std::wstring(fullPath);
    if (problem.clipboard == ClipboardKept::Capture) return saved;
    return Joined({saved, ClipboardNote(problem.clipboard)});
}

// Seven messages A, A, B, C, D, E, E give a heading that counts 7 captures, then "2 times: A", B,
// C and D, and a last line saying 2 more captures had other messages.
std::wstring HeldMessagesText(std::span<const std::wstring> messages) {
    if (messages.empty()) return L"";
    // Each different message once, in the order first seen, with its count.
    std::vector<std::pair<std::wstring_view, unsigned>> kinds;
    for (const std::wstring& message : messages) {
        // Messages count as the same only when their whole text matches, so two failures that
        // differ just in the file name are listed apart. The views in kinds point into messages,
        // which must stay unchanged until the text is built.
        auto same = std::find_if(kinds.begin(), kinds.end(),
                                 [&](const auto& kind) { return kind.first == message; });
        if (same != kinds.end()) {
            ++same->second;
        } else {
            kinds.emplace_back(message, 1u);
        }
    }
    // Limits the different messages shown, not the captures: a single message repeated fifty times
    // still takes one entry.
    constexpr std::size_t kMostShown = 4;
    std::wstring text = messages.size() == 1
                            ? std::wstring(
                                  L"A capture by the capture key went wrong while "
                                  L"another program was in front:")
                            : std::to_wstring(messages.size()) +
                                  L" captures by the capture key went wrong while another program "
                                  L"was in front:";
    unsigned notShown = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i >= kMostShown) {
            // Adds up captures rather than kinds, so the closing line and the counts above it
            // together match the number in the heading.
            notShown += kinds[i].second;
            continue;
        }
        text += L"\n\n";
        if (kinds[i].second > 1) text += std::to_wstring(kinds[i].second) + L" times: ";
        text += kinds[i].first;
    }
    if (notShown) {
        text += L"\n\n... and " + std::to_wstring(notShown) +
                (notShown == 1 ? L" more capture" : L" more captures") + L" with other messages.";
    }
    return text;
}

// The noun and the verb both follow dropped: 1 gives "1 press ... was not taken", 3 gives "3
// presses ... were not taken". The caller is expected to have at least one to report, as 0 would
// still produce a sentence.
std::wstring DroppedPressesText(unsigned dropped, unsigned mostWaiting) {
    return std::wstring(dropped == 1 ? L"1 press" : std::to_wstring(dropped) + L" presses") +
           L" of Capture or the capture key came while " + std::to_wstring(mostWaiting) +
           L" captures were already waiting, and " + (dropped == 1 ? L"was" : L"were") +
           L" not taken.";
}

}  // namespace glint
