#include "app/start_switches.h"

namespace glint {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

wchar_t Lower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

struct Word {
    std::wstring text;
    bool quoted = false;
};

// Words parted by spaces; quotes group, and may start or stop anywhere in a
// word. A backslash is a plain character, even before a quote: the folder
// of a drive's root ends in one ("D:\").
std::vector<Word> Words(std::wstring_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        if (i == line.size()) break;
        Word word;
        bool inQuotes = false;
        while (i < line.size() && (inQuotes || !IsSpace(line[i]))) {
            if (line[i] == L'"') {
                inQuotes = !inQuotes;
                word.quoted = true;
            } else {
                word.text.push_back(line[i]);
            }
            ++i;
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::wstring_view WithoutTrailingBackslash(std::wstring_view path) {
    if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
    return path;
}

}  // namespace

StartSwitches ParseStartSwitches(std::wstring_view arguments) {
    StartSwitches switches;
    const std::vector<Word> words = Words(arguments);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Word& word = words[i];
        if (!word.quoted && SameText(word.text, L"/tray")) {
            switches.tray = true;
        } else if (!word.quoted && SameText(word.text, L"/in")) {
            // The folder is the next word, whatever it looks like; an empty
            // one, or none, names no folder.
            if (i + 1 < words.size() && !words[i + 1].text.empty()) {
                switches.folder = words[++i].text;
            } else {
                switches.unknown.push_back(word.text);
                if (i + 1 < words.size()) ++i;
            }
        } else {
            switches.unknown.push_back(word.quoted ? L"\"" + word.text + L"\"" : word.text);
        }
    }
    return switches;
}

std::wstring StartCommandLine(std::wstring_view program, std::wstring_view folder) {
    std::wstring line = L"\"";
    line.append(program);
    line.append(L"\" /tray /in \"");
    line.append(folder);
    line.push_back(L'"');
    return line;
}

bool SameFolder(std::wstring_view a, std::wstring_view b) {
    return !a.empty() && SameText(WithoutTrailingBackslash(a), WithoutTrailingBackslash(b));
}

}  // namespace glint
