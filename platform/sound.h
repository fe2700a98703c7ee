// Sounds the program plays as cues. winmm.dll is loaded with the first of
// them, not with the program: start-up does not pay for it. Every sound
// plays on its own while the program goes on; with no sound device, or
// without winmm.dll, nothing plays and nothing else changes.
#pragma once

namespace glint::sound {

// The program's own WAVE resource `id`.
void PlayResource(int id);

// The system's sound for an error (the "Critical Stop" of the sound scheme).
void PlayError();

}  // namespace glint::sound
