#include "capture/repaint_wait.h"

#include <chrono>

#include "platform/dib32.h"
#include "platform/dwm.h"
#include "platform/handles.h"

namespace glint {

namespace {

using Clock = std::chrono::steady_clock;

// The pixels of `area` of `source` (a screen or memory context), as 32-bit words.
std::vector<std::uint32_t> ReadPixels(HDC source, const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    std::vector<std::uint32_t> pixels;
    if (width <= 0 || height <= 0 || !source) return pixels;
    void* bits = nullptr;
    // Declared before the memory context, so it outlives its selection there.
    unique_hbitmap section = CreateTopDown32BitDib(source, width, height, bits);
    unique_hdc memory(::CreateCompatibleDC(source));
    if (!section || !bits || !memory) return pixels;
    select_guard selected(memory.get(), section.get());
    if (!::BitBlt(memory.get(), 0, 0, width, height, source, area.left, area.top, SRCCOPY)) {
        return pixels;
    }
    ::GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    pixels.assign(words,
                  words + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return pixels;
}

std::vector<std::uint32_t> ReadScreen(const RECT& area) {
    window_dc screen(nullptr);
    return ReadPixels(screen.get(), area);
}

// The screen's pixels as a grab holds them: copied into a bitmap of the
// display's own format first. On a 16-bit display that bitmap reads back into
// 32 bits with other low bits than the screen itself does, so a grab compared
// with the screen's own words never looks like what was there before, and
// the wait would take a grab that still shows the window for one without it.
std::vector<std::uint32_t> ReadScreenAsGrabbed(const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    window_dc screen(nullptr);
    if (width <= 0 || height <= 0 || !screen) return {};
    unique_hbitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
    unique_hdc memory(::CreateCompatibleDC(screen.get()));
    if (!bitmap || !memory) return {};
    select_guard selected(memory.get(), bitmap.get());
    if (!::BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY)) {
        return {};
    }
    return ReadPixels(memory.get(), RECT{0, 0, width, height});
}

struct Underneath {
    DWORD self;
    RECT capture;
    std::vector<HWND> windows;
    std::vector<DWORD> threads;
};

void AddWindow(Underneath& under, HWND hwnd) {
    DWORD pid = 0;
    const DWORD thread = ::GetWindowThreadProcessId(hwnd, &pid);
    if (!thread || pid == under.self) return;
    for (DWORD known : under.threads) {
        if (known == thread) return;
    }
    under.threads.push_back(thread);
    under.windows.push_back(hwnd);
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
    auto& under = *reinterpret_cast<Underneath*>(param);
    RECT r{};
    RECT overlap{};
    if (::IsWindowVisible(hwnd) && !::IsIconic(hwnd) && ::GetWindowRect(hwnd, &r) &&
        ::IntersectRect(&overlap, &r, &under.capture)) {
        AddWindow(under, hwnd);
    }
    return TRUE;
}

// A window of each thread, other than this process's, with a window over the
// rectangle; the desktop's among them.
std::vector<HWND> WindowsUnder(const RECT& capture) {
    Underneath under{::GetCurrentProcessId(), capture, {}, {}};
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&under));
    AddWindow(under, ::GetDesktopWindow());
    return std::move(under.windows);
}

}  // namespace

void UncoveredArea::AskUnderneath() {
    asked_ = WindowsUnder(capture_);
    for (HWND hwnd : *asked_) ::SendNotifyMessageW(hwnd, WM_NULL, 0, 0);
}

UncoveredArea::UncoveredArea(HWND window, const RECT& capture) : capture_(capture) {
    RECT r{};
    if (window && ::IsWindowVisible(window) && !::IsIconic(window) && ::GetWindowRect(window, &r) &&
        ::IntersectRect(&area_, &r, &capture)) {
        before_ = ReadScreen(area_);
        beforeAsGrabbed_ = ReadScreenAsGrabbed(area_);
    }
}

bool UncoveredArea::LooksLike(const std::vector<std::uint32_t>& before,
                              const std::vector<std::uint32_t>& now) {
    if (before.empty() || now.size() != before.size()) return false;
    std::size_t same = 0;
    for (std::size_t i = 0; i < now.size(); ++i)
        same += (now[i] & 0xffffff) == (before[i] & 0xffffff);
    // Whatever lies beneath may share some colours with the window (a grey
    // client area under a grey menu bar); almost all of them alike means the
    // old picture is still there.
    return same * 10 >= now.size() * 9;
}

bool UncoveredArea::StillShownOnScreen() const {
    return !before_.empty() && LooksLike(before_, ReadScreen(area_));
}

bool UncoveredArea::StillShownIn(HDC grabbed) const {
    if (before_.empty()) return false;
    const RECT inGrab{area_.left - capture_.left, area_.top - capture_.top,
                      area_.right - capture_.left, area_.bottom - capture_.top};
    return LooksLike(beforeAsGrabbed_, ReadPixels(grabbed, inGrab));
}

RepaintWaitResult UncoveredArea::WaitForRepaint(DWORD boundMs) const {
    return WaitForRepaint(boundMs, {});
}

RepaintWaitResult UncoveredArea::WaitForRepaint(DWORD boundMs,
                                                const std::function<bool()>& grab) const {
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(boundMs);
    RepaintWaitResult result;
    bool grabbed = false;
    // Whether the old pixels are still there: in the grab when there is one,
    // else on the screen.
    auto stillShown = [&] {
        if (!grab) return StillShownOnScreen();
        grabbed = true;
        return grab();
    };

    // With a compositor one frame is enough. Wine says it composes on a
    // recent Windows version while it does not, so the wait below runs anyway.
    dwm::FlushIfComposed();
    {
        const std::vector<HWND> windows = asked_ ? *asked_ : WindowsUnder(capture_);
        // A thread answers a sent message only after the messages and window
        // events queued before it, the exposure among them; the second round
        // finds it again after the paint that followed, mostly after it has
        // gone idle and flushed what it drew. Asked ahead, the first round
        // has been sent already: a thread handles the messages one thread
        // sends it in the order they come, so the next answer comes after
        // that one too.
        bool settled = false;
        if (asked_) ++result.rounds;
        while (!settled && Clock::now() < deadline) {
            ++result.rounds;
            for (HWND hwnd : windows) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0) break;
                DWORD_PTR answer = 0;
                ::SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                                      static_cast<UINT>(left.count()), &answer);
            }
            settled = result.rounds >= 2;
            for (HWND hwnd : windows) {
                if (::IsWindow(hwnd) && ::GetUpdateRect(hwnd, nullptr, FALSE)) settled = false;
            }
            if (settled && stillShown()) settled = false;
            // Give the programs underneath the processor before asking again.
            if (!settled && result.rounds >= 2) ::Sleep(1);
        }
        result.boundReached = !settled;
    }
    // At the bound the capture is taken as the screen is.
    if (grab && !grabbed) grab();
    result.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return result;
}

}  // namespace glint
