#include "platform/dpi_scope.h"

#include "platform/system_library.h"

namespace glint {

namespace {

using SetThreadContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);

SetThreadContextFn SetThreadContext() {
    // Looked up once: user32 is loaded with the program, and older systems
    // lack the function.
    static const SetThreadContextFn function = SystemFunction<SetThreadContextFn>(
        ::GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext");
    return function;
}

}  // namespace

PerMonitorDpiScope::PerMonitorDpiScope() {
    const SetThreadContextFn set = SetThreadContext();
    if (!set) return;
    // The second version where there is one; Wine 8 refuses it and takes the first.
    previous_ = set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (!previous_) previous_ = set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

PerMonitorDpiScope::~PerMonitorDpiScope() {
    if (previous_) SetThreadContext()(previous_);
}

}  // namespace glint
