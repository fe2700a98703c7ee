// The capture hotkey: real key presses with another program's window in
// front, a key another program holds, and what the stored value may hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "capture/hotkey/capture_hotkey.h"
#include "capture_fixture.h"

namespace e2e {
namespace {

constexpr UINT kCtrlShift = MOD_CONTROL | MOD_SHIFT;

// The stand-in "game" lies over the lower part of the capture rectangle and
// below it, over the right end of the main window when that is placed at
// kOverTheRectangle; it is brought in front with the keyboard. Under
// everything, this program's pattern covers the whole screen: wherever the
// main window leaves the screen for a capture, the pattern is uncovered and
// paints.
constexpr RECT kGame{150, 300, 600, 700};
constexpr POINT kOverTheRectangle{10, kHeight - 40};

class HotkeyTest : public StandInTest {
protected:
    void PutUnderneath() override {
        pattern_ = std::make_unique<PatternWindow>(
            RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
        standIn_ = std::make_unique<StandIn>(kGame);
        ASSERT_TRUE(standIn_->Ready()) << "the stand-in window did not come up";
    }
    bool ShowsUnderneath(const Pixels& screen) const override {
        return CaptureTest::ShowsUnderneath(screen);
    }
    INT_PTR GameDeactivations() const {
        return reinterpret_cast<INT_PTR>(::GetPropW(standIn_->window(), L"Deactivations"));
    }
    ::testing::AssertionResult MainAt(POINT place) {
        ::SetWindowPos(glint_->main(), nullptr, place.x, place.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!WaitFor([&] {
                RECT r{};
                ::GetWindowRect(glint_->main(), &r);
                return r.left == place.x && r.top == place.y &&
                       !::GetUpdateRect(glint_->main(), nullptr, FALSE);
            })) {
            return ::testing::AssertionFailure() << "the main window did not move";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(HotkeyTest, CapturesAndLeavesTheGameInFrontWithTheKeyboard) {
    ASSERT_TRUE(GameInFront());
    const INT_PTR deactivations = GameDeactivations();
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    ExpectSavedPattern(L"ZenthaPix0.bmp");
    // Under load Wine can be a moment late handing the game its keyboard
    // focus back after the main window's move. Had the game lost the front
    // meanwhile, it would have counted its deactivation before it has the
    // keyboard again.
    EXPECT_TRUE(WaitFor([&] { return standIn_->HasForegroundAndKeyboard(); }, 5s))
        << "the game kept the foreground";
    EXPECT_EQ(GameDeactivations(), deactivations) << "and was never deactivated";
    EXPECT_TRUE(::IsWindowVisible(glint_->main()) && !::IsIconic(glint_->main()))
        << "the main window is back";
    ASSERT_TRUE(OpenClipboardPatiently(standIn_->window()));
    auto* bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    EXPECT_NE(bitmap, nullptr) << "the capture is on the clipboard";
    if (bitmap) {
        EXPECT_EQ(Mismatches(BitmapPixels(bitmap), expected_), "");
    }
    ::CloseClipboard();

    // The same naming and counter as the button.
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    ASSERT_TRUE(Saved(L"ZenthaPix1.bmp"));
    EXPECT_TRUE(WaitFor([&] { return standIn_->HasForegroundAndKeyboard(); }, 5s));
    EXPECT_EQ(GameDeactivations(), deactivations);
    PressCapture();
    EXPECT_TRUE(Saved(L"ZenthaPix2.bmp"));
    EXPECT_EQ(::GetForegroundWindow(), glint_->main()) << "the button still activates our window";
}

// Where the main window shows in the rectangle, it leaves the screen for the
// capture; it comes back under the game, not on top of the part of the game
// it lies under.
TEST_F(HotkeyTest, TheGameStaysAboveTheMainWindow) {
    ASSERT_TRUE(MainAt(kOverTheRectangle));
    ASSERT_TRUE(GameInFront());
    RECT main{};
    ::GetWindowRect(glint_->main(), &main);
    RECT underTheGame{};
    ASSERT_TRUE(::IntersectRect(&underTheGame, &main, &kGame));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
        const std::wstring name = L"ZenthaPix" + std::to_wstring(i) + L".bmp";
        ASSERT_TRUE(Saved(name));
        ExpectSavedPattern(name);  // without the part of the main window shown there
        EXPECT_TRUE(IsAbove(standIn_->window(), glint_->main())) << "after capture " << i;
        EXPECT_TRUE(standIn_->HasForegroundAndKeyboard());
        // What the player sees there: the game, not the main window.
        EXPECT_EQ(Mismatches(SettledScreen(underTheGame, [](const Pixels&) { return true; }),
                             SettledPattern(underTheGame)),
                  "");
    }
}

// Watches from a thread of its own whether a window ever leaves its place.
class PlaceWatch {
public:
    explicit PlaceWatch(HWND window) : window_(window) {
        ::GetWindowRect(window_, &place_);
        thread_ = std::thread([this] {
            while (!stop_) {
                RECT now{};
                if (::GetWindowRect(window_, &now) && !::EqualRect(&now, &place_)) left_ = true;
            }
        });
    }
    ~PlaceWatch() { Stop(); }
    PlaceWatch(const PlaceWatch&) = delete;
    PlaceWatch& operator=(const PlaceWatch&) = delete;
    // Whether it left its place since the watch began.
    bool Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return left_;
    }

private:
    HWND window_;
    RECT place_{};
    std::atomic<bool> stop_{false};
    std::atomic<bool> left_{false};
    std::thread thread_;
};

// Nothing of the program showing in the rectangle, beside it or under the
// game: the main window stays where it is, so the game sees no window change
// at all. Showing in it, the main window leaves for the capture, which the
// same watch sees: the capture waits for the pattern this thread paints
// under the main window, so while this thread does not answer, the main
// window stays away.
TEST_F(HotkeyTest, WithNothingOfOursInTheRectangleNothingMoves) {
    struct Case {
        const char* what;
        POINT place;  // of the main window's top-left corner
        bool shows;   // in the rectangle
    } const cases[] = {
        {"beside the rectangle", {kWidth + 20, kHeight + 20}, false},
        {"in it, under the game", {kGame.left + 10, kGame.top + 10}, false},
        {"in it, beside the game", kOverTheRectangle, true},
    };
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(MainAt(c.place));
        ASSERT_TRUE(GameInFront());
        if (!c.shows) {
            // Where it was, the screen shows what lies underneath again.
            ASSERT_FALSE(SettledPattern(kRegion).data.empty()) << "the rectangle did not settle";
        }
        const INT_PTR deactivations = GameDeactivations();
        PlaceWatch watch(glint_->main());
        ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
        std::this_thread::sleep_for(100ms);  // not answering, as said above
        const std::wstring name = L"ZenthaPix" + std::to_wstring(saved++) + L".bmp";
        ASSERT_TRUE(Saved(name));
        EXPECT_EQ(watch.Stop(), c.shows) << "the main window left its place";
        ExpectSavedPattern(name);
        RECT r{};
        ::GetWindowRect(glint_->main(), &r);
        EXPECT_EQ(r.left, c.place.x) << "and is back";
        EXPECT_TRUE(standIn_->HasForegroundAndKeyboard());
        EXPECT_EQ(GameDeactivations(), deactivations);
    }
}

TEST_F(HotkeyTest, TenPressesAHundredMillisecondsApartGiveTenFiles) {
    ASSERT_TRUE(FrameReachesIntoTheRectangle(glint_->main()));
    ASSERT_TRUE(GameInFront());
    // The presses come at a player's pace, whatever the captures take; the
    // pattern under the main window is this thread's, so it goes on painting
    // meanwhile.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
        PaceLikeAPlayer(100ms);
    }
    std::vector<std::wstring> expected;
    for (int i = 0; i < 10; ++i) expected.push_back(L"ZenthaPix" + std::to_wstring(i) + L".bmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(WaitFor([&] { return directory_.Files() == expected; }, 60s))
        << directory_.Files().size() << " files";
    ASSERT_TRUE(glint_->Settled());
    EXPECT_EQ(glint_->FindDialog(), nullptr) << Narrow(Glint::DialogText(glint_->FindDialog()));
    for (const std::wstring& name : expected) ExpectSavedPattern(name);
    EXPECT_TRUE(standIn_->HasForegroundAndKeyboard());
}

// Presses wait while a message of a capture is shown, twenty at the most;
// once it is closed they are captured one after the other, and the user is
// told of the ones beyond. The presses are the system's own message for the
// key, posted as it posts them, so that exactly 25 arrive.
TEST_F(HotkeyTest, PressesBeyondTwentyWaitingAreToldAndNotTaken) {
    SetPrefix(L"a|b");
    PressCapture();
    const HWND message = glint_->WaitForDialog();
    ASSERT_NE(message, nullptr) << "the failed capture's message";
    for (int i = 0; i < 25; ++i) {
        ::PostMessageW(glint_->main(), WM_HOTKEY, glint::kCaptureHotkeyId,
                       MAKELPARAM(MOD_CONTROL | MOD_SHIFT, VK_F12));
    }
    ASSERT_TRUE(glint_->Settled()) << "the presses reached the program";
    SetPrefix(L"Z");
    ASSERT_TRUE(Glint::Dismiss(message));
    std::wstring told;
    ASSERT_TRUE(Said(told));
    EXPECT_EQ(told, L"5 presses of Capture or the capture key came while 20 captures were "
                    L"already waiting, and were not taken.");
    std::vector<std::wstring> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(L"Z" + std::to_wstring(i) + L".bmp");
    std::sort(expected.begin(), expected.end());
    // The last saves may still be under way when the message comes.
    EXPECT_TRUE(WaitFor([&] { return directory_.Files() == expected; }, 30s))
        << directory_.Files().size() << " files";
}

// A capture by the hotkey that fails says nothing while the game is in
// front: the message waits until the user comes to the main window, and the
// game keeps the keyboard meanwhile.
TEST_F(HotkeyTest, AFailedCaptureIsToldWhenTheMainWindowIsNextActivated) {
    SetPrefix(L"a|b");
    ASSERT_TRUE(GameInFront());
    const INT_PTR deactivations = GameDeactivations();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
        ASSERT_TRUE(glint_->Settled());
        EXPECT_EQ(glint_->FindDialog(), nullptr) << "no message while the game is in front";
    }
    EXPECT_TRUE(standIn_->HasForegroundAndKeyboard());
    EXPECT_EQ(GameDeactivations(), deactivations) << "the game was never deactivated";
    EXPECT_TRUE(directory_.Files().empty());

    // Activated, it shows the message held back at once, which may come
    // to the front before the window is seen there.
    ASSERT_TRUE(glint_->Activate() || glint_->FindDialog());
    std::wstring message;
    ASSERT_TRUE(Said(message));
    SCOPED_TRACE(Narrow(message));
    EXPECT_EQ(message.find(L"2 captures by the capture key went wrong"), 0u) << "both, in one";
    EXPECT_NE(message.find(L"2 times: The capture could not be saved as \"a|b0.bmp\""),
              std::wstring::npos);
    ASSERT_TRUE(glint_->Settled());
    EXPECT_EQ(glint_->FindDialog(), nullptr) << "told once";

    // With the main window in front, the hotkey is like the button: at once.
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    ASSERT_TRUE(Said(message));
    EXPECT_EQ(message.find(L"The capture could not be saved as \"a|b0.bmp\""), 0u)
        << Narrow(message);
}

TEST_F(HotkeyTest, ASecondCopyFindsTheKeyHeldByTheFirst) {
    TempDirectory elsewhere;
    Glint second(elsewhere.path());
    ASSERT_TRUE(second.Started()) << second.StartProblem();
    const HWND notice = second.WaitForDialog();
    ASSERT_NE(notice, nullptr) << "the second copy says why its key does not capture";
    const std::wstring text = Glint::DialogText(notice);
    EXPECT_NE(text.find(L"another copy of this program uses Ctrl+Shift+F12"), std::wstring::npos)
        << Narrow(text);
    EXPECT_EQ(text.find(L"another program"), std::wstring::npos) << Narrow(text);
    EXPECT_TRUE(Glint::Dismiss(notice));
    EXPECT_TRUE(second.Settled()) << "the second copy's main window took the notice's place";
    EXPECT_EQ(settings::Read(L"CaptureHotkeyTaken"), std::nullopt)
        << "not remembered: the next second copy is told again";

    // The first copy still captures with it.
    ASSERT_TRUE(GameInFront());
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    EXPECT_TRUE(Saved(L"ZenthaPix0.bmp"));
    EXPECT_TRUE(elsewhere.Files().empty());
    EXPECT_TRUE(second.Close());
}

TEST_F(HotkeyTest, AKeyHeldByAnotherProgramLeavesTheButtonWorkingAndIsToldOnce) {
    CloseGlint();
    HeldHotkey held(kCtrlShift, VK_F12);
    ASSERT_TRUE(held.held());
    StartGlint();
    std::wstring message;
    ASSERT_TRUE(Said(message));
    EXPECT_NE(message.find(L"Ctrl+Shift+F12"), std::wstring::npos) << Narrow(message);
    EXPECT_NE(message.find(L"CaptureHotkey"), std::wstring::npos) << "says how to choose another";
    EXPECT_EQ(settings::Read(L"CaptureHotkeyTaken"), L"Ctrl+Shift+F12");
    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp")) << "the button works";

    // Told once for this key: the next start says nothing.
    CloseGlint();
    StartGlint();
    PressCapture();
    EXPECT_TRUE(Saved(L"ZenthaPix0.bmp")) << "no message this time";

    // Another key, taken too, is told again.
    CloseGlint();
    HeldHotkey pause(0, VK_PAUSE);
    settings::Write(L"CaptureHotkey", L"Pause");
    StartGlint();
    ASSERT_TRUE(Said(message));
    EXPECT_NE(message.find(L"Pause"), std::wstring::npos) << Narrow(message);
}

TEST_F(HotkeyTest, StoredValuesFromOnToOffToGarbage) {
    struct Case {
        const char* what;
        std::function<void()> store;
        UINT modifiers;
        UINT key;  // 0: no hotkey
    };
    const DWORD number = 123;
    const Case cases[] = {
        {"nothing stored", [] {}, kCtrlShift, VK_F12},
        {"Pause", [] { settings::Write(L"CaptureHotkey", L"Pause"); }, 0, VK_PAUSE},
        {"alt + f11", [] { settings::Write(L"CaptureHotkey", L"alt + f11"); }, MOD_ALT, VK_F11},
        {"empty: off", [] { settings::Write(L"CaptureHotkey", L""); }, 0, 0},
        {"garbage", [] { settings::Write(L"CaptureHotkey", L"garbage"); }, kCtrlShift, VK_F12},
        {"a bare letter", [] { settings::Write(L"CaptureHotkey", L"A"); }, kCtrlShift, VK_F12},
        {"no key", [] { settings::Write(L"CaptureHotkey", L"Ctrl+Shift+"); }, kCtrlShift, VK_F12},
        {"100,000 characters",
         [] { settings::Write(L"CaptureHotkey", std::wstring(100000, L'+')); }, kCtrlShift,
         VK_F12},
        {"a number", [&] { settings::WriteRaw(L"CaptureHotkey", REG_DWORD, &number, 4); },
         kCtrlShift, VK_F12},
        {"not terminated",
         [] { settings::WriteRaw(L"CaptureHotkey", REG_SZ, L"F9xx", 2 * sizeof(wchar_t)); }, 0,
         VK_F9},
    };
    CloseGlint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings::Clear();
        c.store();
        StartGlint();
        if (c.key) {
            EXPECT_TRUE(HotkeyIsTaken(c.modifiers, c.key)) << "the program holds its key";
        }
        if (c.key != VK_F12 || c.modifiers != kCtrlShift) {
            EXPECT_FALSE(HotkeyIsTaken(kCtrlShift, VK_F12)) << "and not the default";
        }
        ASSERT_TRUE(glint_->Settled());
        EXPECT_EQ(glint_->FindDialog(), nullptr) << "no notice: the key was free";
        CloseGlint();
        if (c.key) {
            EXPECT_FALSE(HotkeyIsTaken(c.modifiers, c.key)) << "given back at close";
        }
    }
    StartGlint();  // for the fixture's tear-down
}

}  // namespace
}  // namespace e2e
