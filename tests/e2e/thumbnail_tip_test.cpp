// The thumbnail's tooltip: where the last capture went, or why it went
// nowhere, for a player who comes back from the game and rests the pointer
// on it.
#include <gtest/gtest.h>

#include <string>

#include "capture_fixture.h"
// After windows.h, whose types it uses.
#include <commctrl.h>

namespace e2e {
namespace {

struct TipSearch {
    HWND owner;
    HWND found = nullptr;
};

BOOL CALLBACK FindTip(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<TipSearch*>(param);
    wchar_t name[32] = L"";
    if (::GetWindow(hwnd, GW_OWNER) == search.owner && ::GetClassNameW(hwnd, name, 32) &&
        std::wstring(name) == TOOLTIPS_CLASSW) {
        search.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The main window's tooltip; null while it has none.
HWND TipOf(const Glint& glint) {
    TipSearch search{glint.main()};
    ::EnumWindows(FindTip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text of the tooltip's one tool, read in the program's own memory:
// TTM_GETTEXT writes where its pointers point, in the tooltip's process.
std::wstring TipText(const Glint& glint, HWND tip) {
    const glint::unique_handle process(::OpenProcess(
        PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, glint.pid()));
    if (!process) return L"(the program's memory cannot be reached: " +
                         std::to_wstring(::GetLastError()) + L")";
    constexpr std::size_t kChars = 2048;
    const std::size_t size = sizeof(TTTOOLINFOW) + kChars * sizeof(wchar_t);
    auto* remote = static_cast<std::uint8_t*>(
        ::VirtualAllocEx(process.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote) return L"(no memory in the program)";
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = glint.main();
    tool.uId = 1;
    tool.lpszText = reinterpret_cast<wchar_t*>(remote + sizeof tool);
    std::wstring text(kChars, L'\0');
    SIZE_T moved = 0;
    if (::WriteProcessMemory(process.get(), remote, &tool, sizeof tool, &moved) &&
        ::WriteProcessMemory(process.get(), remote + sizeof tool, text.data(), sizeof(wchar_t),
                             &moved)) {
        ::SendMessageW(tip, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(remote));
        ::ReadProcessMemory(process.get(), remote + sizeof tool, text.data(),
                            kChars * sizeof(wchar_t), &moved);
    }
    ::VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    text.resize(text.find(L'\0') == std::wstring::npos ? kChars : text.find(L'\0'));
    return text;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

using ThumbnailTipTest = CaptureTest;

TEST_F(ThumbnailTipTest, TheTooltipNamesWhereTheLastCaptureWentOrWhyItWentNowhere) {
    EXPECT_EQ(TipOf(*glint_), nullptr) << "no tooltip before the first capture";

    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    HWND tip = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (tip = TipOf(*glint_)) != nullptr; })) << "no tooltip";
    const std::wstring saved = L"Saved as " + directory_.File(L"ZenthaPix0.bmp");
    std::wstring text;
    EXPECT_TRUE(WaitFor([&] { return SameText(text = TipText(*glint_, tip), saved); }))
        << Narrow(text) << ", expected " << Narrow(saved);

    // The pointer resting on the thumbnail shows it, the window inactive.
    RECT thumbnail = MainControlBox(L"Image1");
    const RECT client = glint_->ClientOnScreen();
    ::OffsetRect(&thumbnail, client.left, client.top);
    POINT middle{};
    ASSERT_TRUE(MiddleOnScreen(thumbnail, middle));
    ASSERT_TRUE(MovePointerTo(middle));
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(tip) != FALSE; }))
        << "the tooltip did not show over the thumbnail";

    // A name no file may have: the tooltip says why, as the message did.
    SetPrefix(L"Bad|Name");
    PressCapture();
    std::wstring message;
    ASSERT_TRUE(Said(message));
    EXPECT_TRUE(WaitFor([&] { return (text = TipText(*glint_, tip)) == message; }))
        << Narrow(text) << ", expected " << Narrow(message);
    EXPECT_NE(message.find(L"Bad|Name1.bmp"), std::wstring::npos) << Narrow(message);

    // And the next capture saved says where again.
    SetPrefix(L"ZenthaPix");
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix1.bmp"));
    const std::wstring next = L"Saved as " + directory_.File(L"ZenthaPix1.bmp");
    EXPECT_TRUE(WaitFor([&] { return SameText(text = TipText(*glint_, tip), next); }))
        << Narrow(text) << ", expected " << Narrow(next);
}

}  // namespace
}  // namespace e2e
