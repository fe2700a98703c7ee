#include "platform/sound.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include "platform/application.h"
#include "platform/system_library.h"

namespace glint::sound {

namespace {

using PlaySoundFn = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);

PlaySoundFn PlaySoundFunction() {
    static const PlaySoundFn function =
        SystemFunction<PlaySoundFn>(LoadSystemLibrary(L"winmm.dll"), "PlaySoundW");
    return function;
}

// Never the default beep in place of a sound that is missing: a cue the user
// did not choose is worse than none.
constexpr DWORD kFlags = SND_ASYNC | SND_NODEFAULT;

}  // namespace

void PlayResource(int id) {
    if (PlaySoundFn play = PlaySoundFunction()) {
        play(MAKEINTRESOURCEW(id), Application::Get().Instance(), SND_RESOURCE | kFlags);
    }
}

void PlayError() {
    if (PlaySoundFn play = PlaySoundFunction()) {
        play(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(SND_ALIAS_SYSTEMHAND)), nullptr,
             SND_ALIAS_ID | kFlags);
    }
}

}  // namespace glint::sound
