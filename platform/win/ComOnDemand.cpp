/*
 * Starts COM on a thread when an object is first created there; ole32 functions are looked up at
 * each call, and a failed lookup becomes an error result or a no-op.
 */
#include "platform/win/ComOnDemand.h"

#include <objbase.h>

#include "platform/win/SystemDll.h"

namespace quillet {

namespace {

// True while this thread owes one CoUninitialize, so EndComOnThisThread must run on the same
// thread.
thread_local bool startedHere = false;

} // namespace

bool ComOnThisThread() {
    if (startedHere) return true;
    const auto initialize = SystemFunction<decltype(&CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    if (!initialize) return false;
    const HRESULT result = initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // S_FALSE: the thread had COM already, and this call must be matched all the same.
    if (SUCCEEDED(result)) startedHere = true;
    // RPC_E_CHANGED_MODE means COM already runs here in another apartment model: usable, but this
    // call took no reference, so startedHere stays false and nothing is uninitialized later.
    return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
}

void EndComOnThisThread() {
    if (!startedHere) return;
    startedHere = false;
    if (const auto uninitialize = SystemFunction<decltype(&CoUninitialize)>(L"ole32.dll", "CoUninitialize"))
        uninitialize();
}

HRESULT CreateInProcessObject(REFCLSID clsid, REFIID iid, void** object) {
    *object = nullptr;
    if (!ComOnThisThread()) return CO_E_NOTINITIALIZED;
    const auto create = SystemFunction<decltype(&CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    return create ? create(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object) : E_NOTIMPL;
}

void FreeComMemory(void* memory) {
    if (!memory) return;
    if (const auto free = SystemFunction<decltype(&CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree")) free(memory);
}

} // namespace quillet
