// Pictures that ship inside the executable.
#pragma once

#include <memory>

#include "platform/picture.h"

namespace glint {

// A GIF stored as RCDATA, decoded into a display-compatible bitmap.
std::shared_ptr<Picture> LoadGifResource(int id);

}  // namespace glint
