// The program's open windows, in the order they were opened. Portable: no Win32.
#pragma once

#include <algorithm>
#include <vector>

namespace glint {

template <typename Window>
class OpenWindowList {
public:
    // A window shown again while it is open keeps its place; one that was
    // closed and opens again goes to the end.
    void Opened(Window window) {
        if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) {
            windows_.push_back(window);
        }
    }

    void Closed(Window window) {
        windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    }

    bool empty() const { return windows_.empty(); }
    const std::vector<Window>& windows() const { return windows_; }

    // The windows the first one closes when it closes: from the most recently
    // opened down to the second. It is a copy taken once, so closing windows
    // while walking it cannot make the walk skip or repeat one.
    std::vector<Window> ClosingOrder() const {
        if (windows_.size() < 2) return {};
        return std::vector<Window>(windows_.rbegin(), windows_.rend() - 1);
    }

private:
    std::vector<Window> windows_;
};

}  // namespace glint
