// Device-independent copies of captured bitmaps, and saving them as .bmp
// files at their own pixel depth.
#pragma once

#include <windows.h>

#include <string>

#include "platform/file_io.h"
#include "platform/handles.h"

namespace glint {

// A bottom-up DIB section holding `bitmap`'s pixels in the bitmap's own format
// (its depth, colour masks or colour table), so nothing is converted. Null if
// the bitmap cannot be read.
unique_hbitmap CopyToDibSection(HBITMAP bitmap);

// Writes the bitmap's pixels, unchanged, as a standard .bmp file under a
// temporary name in `directory` (empty, or ending in a separator), complete
// on disk, for the caller to give its name. A DIB section is written
// straight from its own memory; any other bitmap is read in its own format
// first.
PendingFile WriteBitmapAsBmp(HBITMAP bitmap, const std::wstring& directory);

}  // namespace glint
