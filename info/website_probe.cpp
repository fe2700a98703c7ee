/*
 * Supplies the website command with names, paths, error codes and message text, through functions
 * that share no state and make no system calls. Turning a code into the system's words is left to
 * the caller, since the message builder takes the reason as finished text.
 */
#include "info/website_probe.h"

namespace glint {

namespace {

// The shell's own failure values and the system error codes that carry the
// same meaning, so the user reads the system's words for them. The shell's
// values 2 to 11 are system error codes already.
constexpr std::intptr_t kShellOutOfResources = 0;
constexpr std::intptr_t kShellSharingViolation = 26;
constexpr std::intptr_t kShellAssociationIncomplete = 27;
constexpr std::intptr_t kShellDdeTimeout = 28;
constexpr std::intptr_t kShellDdeFailed = 29;
constexpr std::intptr_t kShellDdeBusy = 30;
constexpr std::intptr_t kShellNoAssociation = 31;
constexpr std::intptr_t kShellDllNotFound = 32;

constexpr unsigned long kErrorNotEnoughMemory = 8;
// As a system code 32 is a sharing violation, but as a shell value it is a missing DLL, so the two
// sets of numbers must never be mixed.
constexpr unsigned long kErrorSharingViolation = 32;
constexpr unsigned long kErrorNoAssociation = 1155;
constexpr unsigned long kErrorDdeFail = 1156;
constexpr unsigned long kErrorDllNotFound = 1157;

}  // namespace

std::wstring ProbeFileName(std::uint32_t processId, std::uint32_t attempt) {
    // Process 1234 on attempt 2 gives ~glint-web-1234-2.html. The process number keeps two running
    // copies of the program apart, the attempt number the tries of one.
    return L"~glint-web-" + std::to_wstring(processId) + L"-" + std::to_wstring(attempt) + L".html";
}

std::wstring ProgramPathFromLookup(std::wstring_view buffer) {
    const std::size_t end = buffer.find(L'\0');
    if (end != std::wstring_view::npos) buffer = buffer.substr(0, end);
    const std::size_t first = buffer.find_first_not_of(L' ');
    // An empty buffer, or one of spaces only, ends here; npos as a start would make substr throw.
    if (first == std::wstring_view::npos) return {};
    const std::size_t last = buffer.find_last_not_of(L' ');
    // Both positions are inclusive, hence the + 1: in " a b " first is 1 and last is 3, which
    // gives the three characters "a b".
    return std::wstring(buffer.substr(first, last - first + 1));
}

unsigned long ShellResultError(std::intptr_t result) {
    switch (result) {
        case kShellOutOfResources:
            return kErrorNotEnoughMemory;
        case kShellSharingViolation:
            return kErrorSharingViolation;
        case kShellAssociationIncomplete:
        case kShellNoAssociation:
            return kErrorNoAssociation;
        case kShellDdeTimeout:
        case kShellDdeFailed:
        case kShellDdeBusy:
            return kErrorDdeFail;
        case kShellDllNotFound:
            return kErrorDllNotFound;
        default:
            // Other values up to 32, such as 2 or 5, pass through unchanged. 32 itself does not
            // get here, because its case above turns it into 1157.
            return result > 32 ? 0 : static_cast<unsigned long>(result);
    }
}

std::wstring WebsiteProblemText(WebsiteProblem problem, std::wstring_view detail,
                                std::wstring_view reason, std::wstring_view address) {
    std::wstring what;
    std::wstring advice;
    switch (problem) {
        case WebsiteProblem::NoProgram:
            what =
                L"No program is set up to open web pages (.html files), so the Bramblegate "
                L"website could not be opened.";
            advice =
                L"Choose a default web browser in Windows, or open this address in your "
                L"browser yourself:";
            break;
        case WebsiteProblem::ProbeNotWritten:
            // The path on a line of its own, where it wraps at its own width.
            what =
                L"The Bramblegate website could not be opened, because the temporary file "
                L"used to find your web browser could not be written in ";
            // Without a folder the sentence ends here; with one it ends in a colon and a line
            // break, and the folder follows. Appending an empty `detail` adds nothing, so that
            // step needs no test.
            what += detail.empty() ? L"the temporary folder." : L"this folder:\n";
            what += detail;
            advice =
                L"Check that the folder exists and that you may write to it, or open this "
                L"address in your web browser yourself:";
            break;
        case WebsiteProblem::LookupFailed:
            what =
                L"Windows could not tell which program opens web pages (.html files), so the "
                L"Bramblegate website could not be opened.";
            advice = L"Open this address in your web browser yourself:";
            break;
        case WebsiteProblem::LaunchFailed:
            what =
                L"The Bramblegate website could not be opened, because the program that "
                L"opens web pages (.html files) could not be started:\n";
            what += detail;
            advice =
                L"Check that this program is still installed, or open this address in your "
                L"web browser yourself:";
            break;
    }
    std::wstring text = what;
    // An empty reason leaves out its line breaks too, so one blank line still separates the
    // problem from the advice.
    if (!reason.empty()) {
        text += L"\n\n";
        text += reason;
    }
    text += L"\n\n" + advice + L"\n";
    text += address;
    return text;
}

}  // namespace glint
