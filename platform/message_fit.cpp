#include "platform/message_fit.h"

#include <vector>

namespace glint {

namespace {

constexpr std::wstring_view kShortened = L"...";

// One piece of the message: a run without spaces or line breaks, or the
// spaces and line breaks between runs, kept as they were.
struct Piece {
    std::wstring text;
    bool run = false;
    // A run too wide for one line, split into lines that fit.
    std::vector<std::wstring> lines;
};

std::vector<Piece> Split(std::wstring_view text) {
    std::vector<Piece> pieces;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool separator = text[i] == L' ' || text[i] == L'\n';
        std::size_t j = i;
        while (j < text.size() && (text[j] == L' ' || text[j] == L'\n') == separator) ++j;
        pieces.push_back(Piece{std::wstring(text.substr(i, j - i)), !separator, {}});
        i = j;
    }
    return pieces;
}

// The run cut into lines of at most `maxWidth`, each at least one character.
std::vector<std::wstring> BreakRun(std::wstring_view run, int maxWidth, const TextWidth& width) {
    std::vector<std::wstring> lines;
    while (!run.empty()) {
        std::size_t fits = 1;
        // The longest prefix that fits, found by halving.
        std::size_t low = 1;
        std::size_t high = run.size();
        while (low <= high) {
            const std::size_t middle = low + (high - low) / 2;
            if (width(run.substr(0, middle)) <= maxWidth) {
                fits = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        lines.emplace_back(run.substr(0, fits));
        run.remove_prefix(fits);
    }
    return lines;
}

// How many lines the pieces take when words wrap at `maxWidth`, as a message
// box wraps them.
int CountLines(const std::vector<Piece>& pieces, int maxWidth, const TextWidth& width) {
    int lines = 1;
    int used = 0;
    for (const Piece& piece : pieces) {
        if (!piece.run) {
            for (wchar_t c : piece.text) {
                if (c == L'\n') {
                    ++lines;
                    used = 0;
                } else if (used > 0) {
                    used += width(L" ");
                }
            }
            continue;
        }
        if (!piece.lines.empty()) {
            // On lines of their own.
            lines += static_cast<int>(piece.lines.size()) + (used > 0 ? 1 : 0) - 1;
            used = maxWidth;
            continue;
        }
        const int w = width(piece.text);
        if (used > 0 && used + w > maxWidth) {
            ++lines;
            used = 0;
        }
        used += w;
    }
    return lines;
}

}  // namespace

std::wstring FitMessage(std::wstring_view text, int maxWidth, int maxLines,
                        const TextWidth& width) {
    if (maxWidth <= 0) return std::wstring(text);
    std::vector<Piece> pieces = Split(text);
    bool changed = false;
    for (Piece& piece : pieces) {
        if (piece.run && width(piece.text) > maxWidth) {
            piece.lines = BreakRun(piece.text, maxWidth, width);
            changed = true;
        }
    }
    if (!changed) return std::wstring(text);
    // Too tall: the longest broken run gives up a line from its middle, until
    // the message fits.
    while (maxLines > 0 && CountLines(pieces, maxWidth, width) > maxLines) {
        Piece* longest = nullptr;
        for (Piece& piece : pieces) {
            if (piece.lines.size() > 3 &&
                (!longest || piece.lines.size() > longest->lines.size())) {
                longest = &piece;
            }
        }
        if (!longest) break;
        std::vector<std::wstring>& lines = longest->lines;
        const std::size_t middle = lines.size() / 2;
        if (lines[middle] == kShortened) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(middle) - 1);
        } else if (middle > 0 && lines[middle - 1] == kShortened) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(middle));
        } else {
            lines[middle] = std::wstring(kShortened);
        }
    }
    std::wstring fitted;
    bool afterBrokenRun = false;
    for (const Piece& piece : pieces) {
        if (piece.lines.empty()) {
            // Spaces alone after a broken run become the line break that
            // ends it; a line break there is kept as it is.
            if (afterBrokenRun && !piece.run && piece.text.find(L'\n') == std::wstring::npos) {
                fitted += L'\n';
            } else {
                fitted += piece.text;
            }
            afterBrokenRun = false;
            continue;
        }
        // The run starts on a line of its own and keeps its lines to itself.
        while (!fitted.empty() && fitted.back() == L' ') fitted.pop_back();
        if (!fitted.empty() && fitted.back() != L'\n') fitted += L'\n';
        for (std::size_t i = 0; i < piece.lines.size(); ++i) {
            if (i > 0) fitted += L'\n';
            fitted += piece.lines[i];
        }
        afterBrokenRun = true;
    }
    return fitted;
}

}  // namespace glint
