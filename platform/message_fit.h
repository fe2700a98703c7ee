// Fitting a message to the screen: a run of text without spaces (a long file
// name) that is wider than the message may be is broken over lines of its own,
// and a message that would still be taller than the screen has its longest
// runs shortened in the middle. Portable: no Win32 here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace glint {

// The width of a piece of text in pixels, as the message box will draw it.
using TextWidth = std::function<int(std::wstring_view)>;

// `text` with every run of characters between spaces and line breaks that is
// wider than `maxWidth` put on lines of its own, each at most `maxWidth` wide,
// nothing left out. When the text, wrapped at `maxWidth`, would take more than
// `maxLines` lines, the longest runs lose lines from their middle, shown as
// "..." on a line of its own, until it fits (or nothing long is left). Text
// that fits is returned unchanged.
std::wstring FitMessage(std::wstring_view text, int maxWidth, int maxLines, const TextWidth& width);

}  // namespace glint
