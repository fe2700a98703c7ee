// Per-monitor DPI awareness for the calling thread for a while: coordinates
// and screen pixels are then physical on every monitor, whatever its scale,
// while the program's windows keep the awareness the manifest gives them.
#pragma once

#include <windows.h>

namespace glint {

class PerMonitorDpiScope {
public:
    // Where user32 has SetThreadDpiAwarenessContext (Windows 10 1607 and
    // later, Wine); elsewhere nothing changes, and the process's own
    // awareness holds.
    PerMonitorDpiScope();
    ~PerMonitorDpiScope();
    PerMonitorDpiScope(const PerMonitorDpiScope&) = delete;
    PerMonitorDpiScope& operator=(const PerMonitorDpiScope&) = delete;

    bool Active() const { return previous_ != nullptr; }

private:
    DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

}  // namespace glint
