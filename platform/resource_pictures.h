// Pictures that ship inside the executable.
#pragma once

#include <memory>

#include "platform/picture.h"

namespace glint {

// A GIF stored as RCDATA, decoded into a display-compatible bitmap.
std::shared_ptr<Picture> LoadGifResource(int id);
// A bitmap resource, as a bitmap compatible with the display.
std::shared_ptr<Picture> LoadBitmapResource(int id);

}  // namespace glint
