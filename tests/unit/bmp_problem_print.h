// Lets GoogleTest name a BmpProblem in its failure messages.
#pragma once

#include <ostream>
#include <string>

#include "bmp/bmp_reader.h"

namespace glint {

inline void PrintTo(BmpProblem problem, std::ostream* os) {
    const std::wstring_view text = BmpProblemText(problem);
    *os << static_cast<int>(problem) << " (\"" << std::string(text.begin(), text.end()) << "\")";
}

}  // namespace glint
