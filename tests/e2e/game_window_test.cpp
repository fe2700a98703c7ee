// Capturing the game's window: its client area, wherever it is and whatever
// its size, by the hotkey and by the button; the choice in the Options menu
// and in the settings; and what the user is told when there is no window to
// capture.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "capture_fixture.h"
#include "viewer/frmPicView_design.h"

namespace e2e {
namespace {

// The game: a framed window of another program whose client area lies at
// (200, 150) and is 500 x 300.
constexpr RECT kGame{200, 150, 700, 450};

Pixels FileOf(const std::wstring& path) {
    auto loaded = LoadBmpWithSystem(path);
    return loaded ? *loaded : Pixels{};
}

Pixels Crop(const Pixels& from, const RECT& part) {
    Pixels cropped;
    cropped.width = part.right - part.left;
    cropped.height = part.bottom - part.top;
    for (int y = part.top; y < part.bottom; ++y) {
        for (int x = part.left; x < part.right; ++x) cropped.data.push_back(from.at(x, y));
    }
    return cropped;
}

class GameWindowTest : public StandInTest {
protected:
    void PutUnderneath() override {
        standIn_ = std::make_unique<StandIn>(kGame, true);
        ASSERT_TRUE(standIn_->Ready()) << "the stand-in game did not come up";
        game_ = SettledPattern(kGame);
        ASSERT_FALSE(game_.data.empty()) << "the game's client area did not settle";
        if (chooseGameWindow_) settings::Write(L"CaptureArea", L"Game window");
    }
    bool ShowsUnderneath(const Pixels&) const override { return true; }

    bool PressCaptureKey() { return PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12); }

    // The capture was saved as `name` and holds the game's client area.
    void ExpectGameSaved(const std::wstring& name) {
        ASSERT_TRUE(Saved(name));
        ExpectSaved(name, game_);
    }

    bool chooseGameWindow_ = true;
    Pixels game_;
};

TEST_F(GameWindowTest, TheClientAreaByTheHotkeyAndByTheButton) {
    ASSERT_TRUE(GameInFront());
    ASSERT_TRUE(PressCaptureKey());
    ExpectGameSaved(L"ZenthaPix0.bmp");
    EXPECT_TRUE(standIn_->HasForegroundAndKeyboard()) << "the game kept the keyboard";

    ASSERT_TRUE(OpenClipboardPatiently(standIn_->window()));
    auto* bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    EXPECT_NE(bitmap, nullptr) << "the capture is on the clipboard";
    if (bitmap) {
        EXPECT_EQ(Mismatches(BitmapPixels(bitmap), game_), "");
    }
    ::CloseClipboard();

    // Any size is stretched into the thumbnail.
    RECT thumbnail = MainControlBox(L"Image1");
    const RECT client = glint_->ClientOnScreen();
    ::OffsetRect(&thumbnail, client.left, client.top);
    std::string problem;
    EXPECT_TRUE(WaitFor([&] {
        problem = ScaledCopyProblem(GrabScreen(thumbnail), game_);
        return problem.empty();
    })) << "the thumbnail: " << problem;

    // The button, pressed in the main window, brought in front of the game
    // as a click would: the game is the window that was in front before it.
    // Moved over the game's client area, the main window is not in the capture.
    ASSERT_TRUE(GameInFront());
    ::SetWindowPos(glint_->main(), HWND_TOP, kGame.left + 100, kGame.top + 100, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(glint_->Activate());
    ASSERT_TRUE(WaitFor([&] { return !::GetUpdateRect(glint_->main(), nullptr, FALSE); }));
    PressCapture();
    ExpectGameSaved(L"ZenthaPix1.bmp");
    EXPECT_TRUE(WaitFor([&] { return CounterOnScreen(*glint_) == CounterInk(L"2"); }));
}

TEST_F(GameWindowTest, TheViewerStretchesACaptureOfAnySizeIntoItsBox) {
    namespace design = glint::frmPicView_design;
    ASSERT_TRUE(GameInFront());
    ASSERT_TRUE(PressCaptureKey());
    ExpectGameSaved(L"ZenthaPix0.bmp");

    // View, Picture Viewer (the menu opens on it), and the one file chosen.
    ASSERT_TRUE(glint_->ChooseMenuItem('V', VK_RETURN));
    HWND viewer = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        viewer = glint_->TopWindow(design::kForm.name);
        return viewer && ::GetForegroundWindow() == viewer && !::GetUpdateRect(viewer, nullptr, FALSE);
    })) << "the picture viewer did not open";
    // The list fills once the window is open: the capture's name first.
    const HWND list = ::FindWindowExW(viewer, nullptr, L"ListBox", nullptr);
    ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(list, LB_GETCOUNT, 0, 0) == 1; }))
        << "the capture is not listed";
    PressKeys({'Z'});
    glint::TwipRect box = glint::ControlNamed(design::kControls, L"Image1").box;
    box.width = design::kPreviewWidth;
    box.height = design::kPreviewHeight;
    RECT preview = ClientPixels(box);
    const RECT client = ClientOnScreen(viewer);
    ::OffsetRect(&preview, client.left, client.top);
    ::InflateRect(&preview, -1, -1);  // inside its border
    std::string problem;
    EXPECT_TRUE(WaitFor([&] {
        const Pixels shown = GrabScreen(preview);
        if (DisplayDepth() >= 16) {
            problem = ScaledCopyProblem(shown, game_);
        } else {
            // The viewer averages as it shrinks, and a palette display shows
            // the nearest of its few colours, dithered: the colours cannot be
            // compared, only told from an empty box or a message in it.
            std::set<std::uint32_t> colours(shown.data.begin(), shown.data.end());
            problem = colours.size() > 16 ? "" : "the preview shows no picture";
        }
        return problem.empty();
    })) << "the preview: " << problem;
}

// A second copy of the program opens its window right over the first one's;
// its capture is of the game, never of the first copy's window between them.
TEST_F(GameWindowTest, ASecondCopyCapturesTheGameNotTheFirstCopy) {
    ASSERT_TRUE(GameInFront());
    // The first copy in front, then the second started over it: the first
    // lies right below the second, the game below both.
    ASSERT_TRUE(glint_->Activate());
    // Wine activates a window of another process without raising it.
    ::SetWindowPos(glint_->main(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    std::unique_ptr<Glint> first = std::move(glint_);
    ASSERT_NO_FATAL_FAILURE(StartGlint());
    // It says first that the first copy holds the capture key.
    const HWND notice = glint_->WaitForDialog();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(Glint::Dismiss(notice));
    ASSERT_TRUE(glint_->Settled());
    ASSERT_TRUE(glint_->Activate());
    ASSERT_TRUE(IsAbove(first->main(), standIn_->window())) << "the first copy lies over the game";
    PressCapture();
    ExpectGameSaved(L"ZenthaPix0.bmp");
    EXPECT_TRUE(first->Close());
}

// On a desktop with the shell's taskbar (scripts/e2e with GLINT_SHELL=1):
// the game moved by its title bar with the pointer, and the taskbar clicked
// on the way to the program, leave the game the game.
class GameWindowTaskbarTest : public GameWindowTest {
protected:
    void SetUp() override {
        taskbar_ = ::FindWindowW(L"Shell_TrayWnd", nullptr);
        if (!taskbar_ || !::IsWindowVisible(taskbar_)) {
            GTEST_SKIP() << "no taskbar on this desktop: the run with the shell has one";
        }
        GameWindowTest::SetUp();
    }
    HWND taskbar_ = nullptr;
};

TEST_F(GameWindowTaskbarTest, TheGameDraggedOrLeftThroughTheTaskbarIsTheOneCaptured) {
    // The main window beside the game, where the pointer reaches its button.
    ::SetWindowPos(glint_->main(), nullptr, 760, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(GameInFront());
    RECT frame{};
    ::GetWindowRect(standIn_->window(), &frame);
    const RECT client = ClientOnScreen(standIn_->window());
    const POINT grip{(client.left + client.right) / 2, (frame.top + client.top) / 2};
    constexpr int kRight = 40, kDown = 30;
    ASSERT_TRUE(DragWithPointer(grip, POINT{grip.x + kRight, grip.y + kDown}));
    const RECT moved{client.left + kRight, client.top + kDown, client.right + kRight,
                     client.bottom + kDown};
    ASSERT_TRUE(WaitFor([&] {
        const RECT now = ClientOnScreen(standIn_->window());
        return ::EqualRect(&moved, &now) != FALSE;
    }))
        << "the game did not move with the pointer";
    // The game shows what it showed before, at its new place.
    const Pixels& game = game_;
    std::string problem;
    ASSERT_TRUE(WaitFor([&] {
        problem = Mismatches(GrabScreen(moved), game);
        return problem.empty();
    })) << "the moved game: " << problem;

    RECT button{};
    ::GetWindowRect(glint_->CaptureButton(), &button);
    const POINT press{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ASSERT_EQ(::WindowFromPoint(press), glint_->CaptureButton()) << "the button is not uncovered";
    ASSERT_TRUE(ClickWithPointer(press));
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    ExpectSaved(L"ZenthaPix0.bmp", game);

    // The game clicked, then the taskbar, then the button.
    POINT inGame{};
    ASSERT_TRUE(MiddleOnScreen(moved, inGame));
    ASSERT_TRUE(ClickWithPointer(inGame));
    ASSERT_TRUE(WaitFor([&] { return standIn_->HasForegroundAndKeyboard(); }))
        << "the game did not come to the front";
    RECT bar{};
    ::GetWindowRect(taskbar_, &bar);
    ASSERT_TRUE(ClickWithPointer(POINT{bar.right - 4, (bar.top + bar.bottom) / 2}));
    // Under Wine a click on a button of an inactive window can be lost to
    // its activation: the window is clicked in first, by its title bar.
    RECT mainFrame{};
    ::GetWindowRect(glint_->main(), &mainFrame);
    ASSERT_TRUE(ClickWithPointer(POINT{mainFrame.left + 60,
                                       mainFrame.top + ::GetSystemMetrics(SM_CYFIXEDFRAME) +
                                           ::GetSystemMetrics(SM_CYCAPTION) / 2}));
    ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == glint_->main(); }));
    ASSERT_TRUE(ClickWithPointer(press));
    ASSERT_TRUE(Saved(L"ZenthaPix1.bmp"));
    ExpectSaved(L"ZenthaPix1.bmp", game);
}

// The choice from the Options menu, stored and read at the next start; the
// other item puts the rectangle back.
class GameWindowChoiceTest : public GameWindowTest {
protected:
    GameWindowChoiceTest() { chooseGameWindow_ = false; }
};

TEST_F(GameWindowChoiceTest, TheOptionsMenuChoiceIsStoredAndSurvivesARestart) {
    EXPECT_EQ(settings::Read(L"CaptureArea"), std::nullopt) << "not written until chosen";
    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'G'));
    ASSERT_TRUE(WaitFor([&] { return settings::Read(L"CaptureArea") == L"Game window"; }))
        << "Options, Capture the Game Window, stored";

    CloseGlint();
    StartGlint();
    ASSERT_TRUE(GameInFront());
    ASSERT_TRUE(PressCaptureKey());
    ExpectGameSaved(L"ZenthaPix0.bmp");

    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'T'));
    ASSERT_TRUE(WaitFor([&] { return settings::Read(L"CaptureArea") == L"Top-left 640 x 480"; }));
    ASSERT_TRUE(GameInFront());
    ASSERT_TRUE(PressCaptureKey());
    ASSERT_TRUE(Saved(L"ZenthaPix1.bmp"));
    // The whole rectangle again, the game's client area at its place in it.
    const Pixels saved = FileOf(directory_.File(L"ZenthaPix1.bmp"));
    ASSERT_EQ(saved.width, kWidth);
    ASSERT_EQ(saved.height, kHeight);
    const int inside = kWidth - kGame.left;  // the game's columns within the rectangle
    EXPECT_EQ(Mismatches(Crop(saved, {kGame.left, kGame.top, kWidth, kGame.bottom}),
                         Crop(game_, {0, 0, inside, game_.height})),
              "");
}

TEST_F(GameWindowChoiceTest, AnythingElseStoredIsTheTopLeftRectangle) {
    struct Case {
        const char* what;
        std::function<void()> store;
    };
    const DWORD number = 1;
    const Case cases[] = {
        {"another case", [] { settings::Write(L"CaptureArea", L"game window"); }},
        {"a space more", [] { settings::Write(L"CaptureArea", L"Game window "); }},
        {"empty", [] { settings::Write(L"CaptureArea", L""); }},
        {"100,000 characters", [] { settings::Write(L"CaptureArea", std::wstring(100000, L'G')); }},
        {"a number", [&] { settings::WriteRaw(L"CaptureArea", REG_DWORD, &number, 4); }},
        {"cut short, not terminated",
         [] { settings::WriteRaw(L"CaptureArea", REG_SZ, L"Game window", 10 * sizeof(wchar_t)); }},
    };
    CloseGlint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.store();
        StartGlint();
        ASSERT_TRUE(GameInFront());
        ASSERT_TRUE(PressCaptureKey());
        ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
        const Pixels saved = FileOf(directory_.File(L"ZenthaPix0.bmp"));
        EXPECT_EQ(saved.width, kWidth);
        EXPECT_EQ(saved.height, kHeight);
        CloseGlint();
        ASSERT_TRUE(DeleteSaved(L"ZenthaPix0.bmp"));
    }
    StartGlint();  // for the fixture's tear-down
}

// Situations without a window to capture: a message each, nothing saved. By
// the hotkey with the game in front, the message waits for the main window.
TEST_F(GameWindowTest, WithoutAWindowToCaptureTheUserIsToldAndNothingIsSaved) {
    struct Case {
        const char* what;
        std::function<::testing::AssertionResult()> arrange;
        bool hotkey;
        const wchar_t* said;
    };
    auto mainInFront = [&]() -> ::testing::AssertionResult {
        if (glint_->Activate()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the main window did not come to the front";
    };
    const Case cases[] = {
        {"our own window in front, by the hotkey", mainInFront, true,
         L"one of this program's own"},
        {"the game off every monitor, by the hotkey",
         [&] {
             ::SetWindowPos(standIn_->window(), nullptr, -3000, 100, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             return GameInFront();
         },
         true, L"No part of the game window's inside is on a monitor"},
        {"the game minimised, by the button",
         [&] {
             ::ShowWindow(standIn_->window(), SW_MINIMIZE);
             if (!WaitFor([&] { return ::IsIconic(standIn_->window()) != FALSE; })) {
                 return ::testing::AssertionFailure() << "the game did not minimise";
             }
             return mainInFront();
         },
         false, L"minimised"},
        {"the game closed, by the button",
         [&] {
             standIn_.reset();
             return mainInFront();
         },
         false, L"There is no game window to capture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.arrange());
        const bool gameInFront = standIn_ && standIn_->HasForegroundAndKeyboard();
        if (c.hotkey) {
            ASSERT_TRUE(PressCaptureKey());
        } else {
            PressCapture();
        }
        if (gameInFront) {
            ASSERT_TRUE(glint_->Settled());
            EXPECT_EQ(glint_->FindDialog(), nullptr) << "nothing while the game is in front";
            // Activated, it shows the message held back at once, which may come
            // to the front before the window is seen there.
            ASSERT_TRUE(glint_->Activate() || glint_->FindDialog());
        }
        std::wstring message;
        ASSERT_TRUE(Said(message));
        EXPECT_NE(message.find(c.said), std::wstring::npos) << Narrow(message);
        EXPECT_NE(message.find(L"Nothing was saved"), std::wstring::npos) << Narrow(message);
        EXPECT_TRUE(directory_.Files().empty());
    }
}

// The part of the client area outside the screen is left out, left of and
// above it (negative coordinates) as well as right of and below it.
class GamePartlyOffScreenTest : public GameWindowTest {
protected:
    void PutUnderneath() override {}
};

TEST_F(GamePartlyOffScreenTest, OnlyThePartOnTheScreenIsSaved) {
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        const char* what;
        RECT client;
        RECT kept;
    } const cases[] = {
        {"left of and above the screen", {-100, -50, 400, 250}, {0, 0, 400, 250}},
        {"right of and below the screen", {width - 224, height - 168, width + 276, height + 132},
         {width - 224, height - 168, width, height}},
    };
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseGlint();
        standIn_ = std::make_unique<StandIn>(c.client, true);
        ASSERT_TRUE(standIn_->Ready());
        const Pixels kept = SettledPattern(c.kept);
        ASSERT_FALSE(kept.data.empty()) << "the part on the screen did not settle";
        settings::Write(L"CaptureArea", L"Game window");
        StartGlint();
        ASSERT_TRUE(GameInFront());
        ASSERT_TRUE(PressCaptureKey());
        const std::wstring name = L"ZenthaPix" + std::to_wstring(saved++) + L".bmp";
        ASSERT_TRUE(Saved(name));
        ExpectSaved(name, kept);
    }
}

}  // namespace
}  // namespace e2e
