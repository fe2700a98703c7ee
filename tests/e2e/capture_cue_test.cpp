// The cue of hotkey captures: the shutter sound asked for once the file is
// saved, the system's error sound when the capture failed, nothing for the
// Capture button, and the Options menu's switch, kept in the settings.
//
// There is no sound device under the tests, so what is checked is that the
// program asks the system for the sound: the watch stops it at PlaySoundW.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, whose types they use.
#include <mmsystem.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "breakpoint_watch.h"
#include "capture_fixture.h"
#include "resources/resource_ids.h"

namespace e2e {
namespace {

struct SoundCall {
    std::uintptr_t sound;   // a name, a resource id or an alias id, by the flags
    std::uintptr_t module;  // the module of a resource
    DWORD flags;
};

// Every PlaySoundW call of one run of the program.
class SoundWatch : public CallLog<SoundCall> {
public:
    explicit SoundWatch(DWORD processId)
        : CallLog(processId, {{L"winmm.dll", "PlaySoundW"}},
                  [](HANDLE, std::size_t, const BreakpointWatch::Arguments& arguments) {
                      return std::optional<SoundCall>(
                          {arguments[0], arguments[1], static_cast<DWORD>(arguments[2])});
                  }) {}
};

constexpr DWORD kShutterFlags = SND_RESOURCE | SND_ASYNC | SND_NODEFAULT;
constexpr DWORD kErrorFlags = SND_ALIAS_ID | SND_ASYNC | SND_NODEFAULT;

bool HasModule(DWORD processId, const wchar_t* name) { return RemoteModuleBase(processId, name) != 0; }

class CaptureCueTest : public StandInTest {
protected:
    void StartWatching() {
        sounds_.reset();
        sounds_ = std::make_unique<SoundWatch>(glint_->pid());
        ASSERT_TRUE(sounds_->watch().Watching()) << sounds_->watch().problem();
    }
    void TearDown() override {
        sounds_.reset();
        StandInTest::TearDown();
    }
    // A new run in the same folder, which the last run's captures leave.
    void Restart() {
        sounds_.reset();
        CloseGlint();
        for (const std::wstring& name : directory_.Files()) {
            ASSERT_TRUE(DeleteSaved(name));
        }
        StartGlint();
        StartWatching();
    }

    ::testing::AssertionResult HotkeyCapture(const std::wstring& name) {
        ::SetForegroundWindow(standIn_->window());
        if (!WaitFor([&] { return standIn_->HasForegroundAndKeyboard(); }, 5s)) {
            return ::testing::AssertionFailure() << "the stand-in did not get the keyboard";
        }
        if (!PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12)) {
            return ::testing::AssertionFailure() << "the capture key was not taken as the hotkey";
        }
        return Saved(name);
    }

    // Waits for the program's calls to come to `count`, then checks they stay
    // there once the program has done everything it was asked.
    ::testing::AssertionResult SoundsCameTo(std::size_t count) {
        WaitFor([&] { return sounds_->Calls().size() >= count; });
        if (!glint_->Settled()) return ::testing::AssertionFailure() << "the program did not settle";
        const std::size_t seen = sounds_->Calls().size();
        if (seen != count) {
            return ::testing::AssertionFailure() << seen << " sounds asked for, not " << count;
        }
        return ::testing::AssertionSuccess();
    }

    void ExpectShutter(const SoundCall& call) const {
        EXPECT_EQ(call.flags, kShutterFlags) << std::hex << call.flags;
        EXPECT_EQ(call.sound, static_cast<std::uintptr_t>(IDR_SHUTTER_WAV))
            << "the program's own shutter sound";
        EXPECT_EQ(call.module, RemoteModuleBase(glint_->pid(), L"Glint.exe"));
    }

    std::unique_ptr<SoundWatch> sounds_;
};

TEST_F(CaptureCueTest, TheShutterIsAskedForAfterAHotkeyCaptureOnlyAndNothingShows) {
    EXPECT_FALSE(HasModule(glint_->pid(), L"winmm.dll")) << "start-up does not load the sound";
    StartWatching();

    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix0.bmp"));
    EXPECT_TRUE(SoundsCameTo(0)) << "a button capture is silent: the thumbnail is its cue";

    ASSERT_TRUE(HotkeyCapture(L"ZenthaPix1.bmp"));
    ASSERT_TRUE(SoundsCameTo(1));
    ExpectShutter(sounds_->Calls()[0]);
    EXPECT_TRUE(standIn_->HasForegroundAndKeyboard()) << "the game keeps the keyboard";
    EXPECT_EQ(glint_->FindDialog(), nullptr);
    EXPECT_EQ(glint_->CountTopWindows(L"#32770"), 0) << "nothing of the cue is on the screen";

    PressCapture();
    ASSERT_TRUE(Saved(L"ZenthaPix2.bmp"));
    EXPECT_TRUE(SoundsCameTo(1));
    ASSERT_TRUE(HotkeyCapture(L"ZenthaPix3.bmp"));
    EXPECT_TRUE(SoundsCameTo(2)) << "once per hotkey capture";
}

// The shutter follows the file whatever it holds and whichever name it took.
TEST_F(CaptureCueTest, TheShutterFollowsACaptureUnderAFreeNameAndOneOfTheGameWindow) {
    std::ofstream(directory_.File(L"ZenthaPix0.bmp").c_str(), std::ios::binary) << "another's";
    StartWatching();
    ASSERT_TRUE(HotkeyCapture(L"ZenthaPix1.bmp")) << "the first free name";
    ASSERT_TRUE(SoundsCameTo(1));
    ExpectShutter(sounds_->Calls()[0]);

    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'G'));
    ASSERT_TRUE(WaitFor([&] { return settings::Read(L"CaptureArea") == L"Game window"; }));
    ASSERT_TRUE(HotkeyCapture(L"ZenthaPix2.bmp")) << "the game's window";
    ASSERT_TRUE(SoundsCameTo(2));
    ExpectShutter(sounds_->Calls()[1]);
}

TEST_F(CaptureCueTest, TheProgramCarriesTheShutterSound) {
    const std::wstring exe = ProgramDirectory() + L"\\Glint.exe";
    HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(IDR_SHUTTER_WAV), L"WAVE");
    ASSERT_NE(found, nullptr) << "a WAVE resource, where PlaySoundW looks for it";
    const DWORD size = ::SizeofResource(image, found);
    EXPECT_GT(size, 1000u);
    EXPECT_LT(size, 8192u) << "a few kilobytes";
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(image, found)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 4), "RIFF");
    EXPECT_EQ(std::string(bytes + 8, 4), "WAVE");
    ::FreeLibrary(image);
}

TEST_F(CaptureCueTest, AFailedHotkeyCaptureAsksForTheErrorSoundAndAFailedButtonCaptureNone) {
    StartWatching();
    const Subfolder gone(directory_.File(L"gone"));
    SetPrefix(gone.File(L"Zen"));

    ::SetForegroundWindow(standIn_->window());
    ASSERT_TRUE(WaitFor([&] { return standIn_->HasForegroundAndKeyboard(); }, 5s));
    ASSERT_TRUE(PressHotkey({VK_CONTROL, VK_SHIFT}, VK_F12));
    ASSERT_TRUE(WaitFor([&] { return !sounds_->Calls().empty(); })) << "a sound is asked for";
    const SoundCall call = sounds_->Calls()[0];
    EXPECT_EQ(call.flags, kErrorFlags) << std::hex << call.flags;
    EXPECT_EQ(call.sound, static_cast<std::uintptr_t>(SND_ALIAS_SYSTEMHAND))
        << "the system's own error sound";
    // The message about it, shown once the main window is in front.
    ASSERT_TRUE(glint_->Activate() || glint_->FindDialog());
    std::wstring message;
    ASSERT_TRUE(Said(message));
    EXPECT_NE(message.find(L"gone"), std::wstring::npos) << Narrow(message);

    PressCapture();
    ASSERT_TRUE(Said(message));
    EXPECT_TRUE(SoundsCameTo(1)) << "a failed button capture asks for no sound";
}

TEST_F(CaptureCueTest, TheMenuTurnsTheSoundOffAndOnAndTheSettingLasts) {
    StartWatching();
    // Options (Alt+O), Sound on Hotkey Captures (S).
    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'S'));
    ASSERT_TRUE(WaitFor([] { return settings::Read(L"CaptureSound") == L"Off"; }))
        << "written when changed";
    ASSERT_TRUE(HotkeyCapture(L"ZenthaPix0.bmp"));
    EXPECT_TRUE(SoundsCameTo(0)) << "off: a silent capture";

    Restart();
    ASSERT_TRUE(HotkeyCapture(L"ZenthaPix0.bmp"));
    EXPECT_TRUE(SoundsCameTo(0)) << "still off after a restart";
    EXPECT_FALSE(HasModule(glint_->pid(), L"winmm.dll"));

    ASSERT_TRUE(glint_->ChooseMenuItem('O', 'S'));
    ASSERT_TRUE(WaitFor([] { return settings::Read(L"CaptureSound") == L"On"; }));
    ASSERT_TRUE(HotkeyCapture(L"ZenthaPix1.bmp"));
    ASSERT_TRUE(SoundsCameTo(1)) << "on again";
    ExpectShutter(sounds_->Calls()[0]);
}

TEST_F(CaptureCueTest, AnythingStoredButOffLeavesTheSoundOn) {
    struct Case {
        const char* what;
        std::function<void()> store;
    };
    const DWORD zero = 0;
    const Case cases[] = {
        {"nothing stored", [] {}},
        {"On", [] { settings::Write(L"CaptureSound", L"On"); }},
        {"off, in another case", [] { settings::Write(L"CaptureSound", L"off"); }},
        {"Off with a space", [] { settings::Write(L"CaptureSound", L"Off "); }},
        {"empty", [] { settings::Write(L"CaptureSound", L""); }},
        {"a number", [&] { settings::WriteRaw(L"CaptureSound", REG_DWORD, &zero, sizeof zero); }},
        {"not terminated, Of",
         [] { settings::WriteRaw(L"CaptureSound", REG_SZ, L"Offx", 2 * sizeof(wchar_t)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sounds_.reset();
        CloseGlint();
        settings::Clear();
        c.store();
        StartGlint();
        StartWatching();
        ASSERT_TRUE(HotkeyCapture(L"ZenthaPix0.bmp"));
        EXPECT_TRUE(SoundsCameTo(1)) << "the default: on";
        ASSERT_TRUE(DeleteSaved(L"ZenthaPix0.bmp"));
    }
}

}  // namespace
}  // namespace e2e
