/*
 * Reaches COM through three function pointers from ole32.dll, looked up once and shared by the
 * apartment guard and object creation. Both test that the set is complete before calling through
 * it. A thread needs an apartment before it creates objects, and the guard leaves only an
 * apartment that it joined itself.
 */
#include "platform/com.h"

#include "platform/system_library.h"

namespace glint {

namespace {

using InitializeFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using UninitializeFn = void(WINAPI*)();
using CreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);

struct Ole32 {
    InitializeFn initialize = nullptr;
    UninitializeFn uninitialize = nullptr;
    CreateInstanceFn createInstance = nullptr;
    bool Complete() const { return initialize && uninitialize && createInstance; }
};

// Loaded once, kept for the life of the process.
const Ole32& Library() {
    static const Ole32 library = [] {
        Ole32 loaded;
        HMODULE module = LoadSystemLibrary(L"ole32.dll");
        loaded.initialize = SystemFunction<InitializeFn>(module, "CoInitializeEx");
        loaded.uninitialize = SystemFunction<UninitializeFn>(module, "CoUninitialize");
        loaded.createInstance = SystemFunction<CreateInstanceFn>(module, "CoCreateInstance");
        return loaded;
    }();
    return library;
}

}  // namespace

com_apartment::com_apartment() {
    if (!Library().Complete()) {
        result_ = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
        return;
    }
    const HRESULT hr = Library().initialize(nullptr, COINIT_MULTITHREADED);
    // S_FALSE: already in this apartment, which this call joined once more.
    joined_ = SUCCEEDED(hr);
    // RPC_E_CHANGED_MODE means the thread already has an apartment of the other kind. COM works
    // there, so the result is S_OK, but joined_ stays false: this call added no reference, and
    // CoUninitialize would take away someone else's.
    result_ = joined_ || hr == RPC_E_CHANGED_MODE ? S_OK : hr;
}

com_apartment::~com_apartment() {
    if (joined_) Library().uninitialize();
}

HRESULT CreateComObject(REFCLSID classId, REFIID interfaceId, void** object) {
    *object = nullptr;
    if (!Library().Complete()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    return Library().createInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, object);
}

}  // namespace glint
