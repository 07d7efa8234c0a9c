#pragma once
// COM for the calling thread, started by the first use that needs it (the shell's open, the
// annotation service) rather than at start: an apartment of the thread's own, as a thread with
// windows must have.
#include <windows.h>

namespace quillet {

// True when this thread has COM, started now if it had none.
bool ComOnThisThread();

// Ends COM on this thread if ComOnThisThread started it.
void EndComOnThisThread();

// CoCreateInstance of an in-process object, COM started first; its result.
HRESULT CreateInProcessObject(REFCLSID clsid, REFIID iid, void** object);

// CoTaskMemFree: what the shell hands back in COM's memory.
void FreeComMemory(void* memory);

} // namespace quillet
