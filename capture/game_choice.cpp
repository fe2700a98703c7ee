#include "capture/game_choice.h"

#include <algorithm>

namespace glint {

namespace {

template <std::size_t N>
bool Holds(const std::array<std::wstring_view, N>& names, std::wstring_view name) {
    // Class names are compared as the system compares them: without case.
    return std::any_of(names.begin(), names.end(), [&](std::wstring_view listed) {
        if (listed.size() != name.size()) return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            wchar_t a = listed[i], b = name[i];
            if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a - L'A' + L'a');
            if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b - L'A' + L'a');
            if (a != b) return false;
        }
        return true;
    });
}

}  // namespace

GameVerdict JudgeGameWindow(const TopLevelFacts& window) {
    // Ours and the shell's first: what a window is matters more than how it
    // is shown at the moment.
    if (window.thisProcess || window.thisProgram || Holds(kOurWindowClasses, window.className)) {
        return GameVerdict::Ours;
    }
    if (window.desktop || Holds(kShellWindowClasses, window.className)) return GameVerdict::Shell;
    if (window.toolWindow) return GameVerdict::Tool;
    if (!window.visible) return GameVerdict::Hidden;
    if (window.cloaked) return GameVerdict::Cloaked;
    if (window.width <= 0 || window.height <= 0) return GameVerdict::ZeroSized;
    if (window.minimised) return GameVerdict::Minimised;
    return GameVerdict::Game;
}

}  // namespace glint
