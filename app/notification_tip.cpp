/*
 * Fits the tooltip by priority: the title first, then the waiting notice, and the capture's name
 * in whatever is left.
 */
#include "app/notification_tip.h"

namespace glint {

namespace {

constexpr std::wstring_view kWaiting = L"\nA message is waiting: open the window.";
constexpr std::wstring_view kLastPrefix = L"\nLast capture: ";
constexpr std::wstring_view kCut = L"...";

}  // namespace

std::wstring NotificationTipText(std::wstring_view title, std::wstring_view lastCapture,
                                 bool messageWaiting) {
    std::wstring tail = messageWaiting ? std::wstring(kWaiting) : std::wstring();
    std::wstring head(title.substr(0, kMostTipCharacters));
    // The notice is dropped whole, never cut; this also keeps the unsigned subtraction for room
    // from wrapping.
    if (head.size() + tail.size() > kMostTipCharacters) tail.clear();
    if (!lastCapture.empty()) {
        const std::size_t room = kMostTipCharacters - head.size() - tail.size();
        // More than 15 + 3, so a shortened name keeps at least one character after the dots.
        if (room > kLastPrefix.size() + kCut.size()) {
            const std::size_t forName = room - kLastPrefix.size();
            std::wstring name(lastCapture);
            if (name.size() > forName) {
                // A 5-character title and the 39-character notice leave room 83, forName 68: the
                // dots and the last 65.
                name = std::wstring(kCut) + name.substr(name.size() - (forName - kCut.size()));
            }
            head.append(kLastPrefix);
            head.append(name);
        }
    }
    return head + tail;
}

}  // namespace glint
