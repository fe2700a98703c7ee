// Which windows may be the game: never the shell's, nor one of any copy of
// this program, nor one a player cannot be playing in.
#include "capture/game_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "app/frmMain_design.h"
#include "capture/hotkey/frmHotkey_design.h"
#include "info/frmAbout_design.h"
#include "info/frmHelp_design.h"
#include "viewer/frmPicView_design.h"

namespace glint {
namespace {

// A game's window as the system tells it: shown, framed, 800 x 600.
TopLevelFacts Game() {
    // The starting point that the cases below alter. The facts not set here keep their defaults,
    // which must describe an ordinary window, or the first case would not be judged a game.
    TopLevelFacts facts;
    // A class that belongs neither to the shell nor to this program, so that the verdict depends
    // on what a case changes.
    facts.className = L"ZenthaMainWindow";
    facts.visible = true;
    // The outer size: the frame adds 16 to the inner width of 800 and 39 to the inner height of
    // 600.
    facts.width = 816;
    facts.height = 639;
    return facts;
}

// The table also fixes which verdict wins when several apply: belonging to the shell or to this
// program comes before the window's state. Otherwise a minimised taskbar would be reported as a
// minimised game.
TEST(GameChoiceTest, OnlyAWindowAPlayerCouldBePlayingInIsTheGame) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each gets the
        // facts by reference and alters them in place.
        void (*change)(TopLevelFacts&);
        GameVerdict verdict;
    } const cases[] = {
        {"an ordinary window", [](TopLevelFacts&) {}, GameVerdict::Game},
        {"a window of one pixel", [](TopLevelFacts& f) { f.width = f.height = 1; }, GameVerdict::Game},
        {"the taskbar", [](TopLevelFacts& f) { f.className = L"Shell_TrayWnd"; }, GameVerdict::Shell},
        {"the taskbar, in other letters", [](TopLevelFacts& f) { f.className = L"shell_traywnd"; },
         GameVerdict::Shell},
        {"a second monitor's taskbar",
         [](TopLevelFacts& f) { f.className = L"Shell_SecondaryTrayWnd"; }, GameVerdict::Shell},
        {"the desktop", [](TopLevelFacts& f) { f.className = L"Progman"; }, GameVerdict::Shell},
        {"the desktop's worker", [](TopLevelFacts& f) { f.className = L"WorkerW"; },
         GameVerdict::Shell},
        {"the desktop window or the shell's",
         [](TopLevelFacts& f) { f.desktop = true; }, GameVerdict::Shell},
        {"the Start menu", [](TopLevelFacts& f) { f.className = L"Windows.UI.Core.CoreWindow"; },
         GameVerdict::Shell},
        {"Wine's Start menu", [](TopLevelFacts& f) { f.className = L"#32768"; },
         GameVerdict::Shell},
        {"the hidden icons", [](TopLevelFacts& f) { f.className = L"NotifyIconOverflowWindow"; },
         GameVerdict::Shell},
        {"a notification's balloon", [](TopLevelFacts& f) { f.className = L"tooltips_class32"; },
         GameVerdict::Shell},
        {"a window of this copy", [](TopLevelFacts& f) { f.thisProcess = true; },
         GameVerdict::Ours},
        {"another copy's window", [](TopLevelFacts& f) { f.thisProgram = true; },
         GameVerdict::Ours},
        {"a copy from another folder, by its class", [](TopLevelFacts& f) { f.className = L"frmMain"; },
         GameVerdict::Ours},
        {"another copy's viewer", [](TopLevelFacts& f) { f.className = L"frmPicView"; },
         GameVerdict::Ours},
        {"another copy's message box", [](TopLevelFacts& f) {
             // This is the system's class for dialog boxes, shared by all programs, so it cannot
             // tell whose message box it is. Here thisProgram decides; the next case has the same
             // class without it and counts as a game.
             f.className = L"#32770";
             f.thisProgram = true;
         },
         GameVerdict::Ours},
        {"someone else's message box", [](TopLevelFacts& f) { f.className = L"#32770"; },
         GameVerdict::Game},
        {"a class that only starts like ours", [](TopLevelFacts& f) { f.className = L"frmMainX"; },
         GameVerdict::Game},
        {"a tool window", [](TopLevelFacts& f) { f.toolWindow = true; }, GameVerdict::Tool},
        {"cloaked", [](TopLevelFacts& f) { f.cloaked = true; }, GameVerdict::Cloaked},
        {"invisible", [](TopLevelFacts& f) { f.visible = false; }, GameVerdict::Hidden},
        {"no width", [](TopLevelFacts& f) { f.width = 0; }, GameVerdict::ZeroSized},
        {"no height", [](TopLevelFacts& f) { f.height = 0; }, GameVerdict::ZeroSized},
        {"a bent size", [](TopLevelFacts& f) { f.width = -5; }, GameVerdict::ZeroSized},
        {"minimised", [](TopLevelFacts& f) { f.minimised = true; }, GameVerdict::Minimised},
        {"a minimised taskbar is still the taskbar", [](TopLevelFacts& f) {
             // Two facts that lead to different verdicts are set together, to show that the class
             // is weighed before the minimised state.
             f.className = L"Shell_TrayWnd";
             f.minimised = true;
         },
         GameVerdict::Shell},
        {"a hidden window of ours is ours", [](TopLevelFacts& f) {
             // The same for this program's own windows: being hidden does not turn the verdict
             // into Hidden.
             f.thisProcess = true;
             f.visible = false;
         },
         GameVerdict::Ours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that no change carries over into the next.
        TopLevelFacts facts = Game();
        c.change(facts);
        EXPECT_EQ(JudgeGameWindow(facts), c.verdict);
    }
}

TEST(GameChoiceTest, EveryWindowClassOfTheProgramIsKnownAsOurs) {
    // The forms are listed by hand, so a new form is covered only once its design is added here.
    for (const FormDesign* form : {&frmMain_design::kForm, &frmPicView_design::kForm,
                                   &frmHelp_design::kForm, &frmAbout_design::kForm,
                                   &frmHotkey_design::kForm}) {
        TopLevelFacts facts = Game();
        // The name in the form's design is taken as its window class. Neither thisProcess nor
        // thisProgram is set, so the class alone has to give the verdict, as for a copy started
        // from another folder.
        facts.className = form->name;
        EXPECT_EQ(JudgeGameWindow(facts), GameVerdict::Ours)
            << std::string(facts.className.begin(), facts.className.end());
    }
}

}  // namespace
}  // namespace glint
