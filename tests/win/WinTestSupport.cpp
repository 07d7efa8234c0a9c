/*
 * Lets tests start helper programs, exchange results with them and wait without freezing the
 * windows of their own thread. PumpUntil and Child::Wait keep dispatching messages, because a
 * helper may be blocked in a message it sent to one of those windows. A Child's output comes
 * through a pipe that ReadLine splits into lines. ReadLine blocks without dispatching, so it suits
 * only output the child can write without an answer from the test's windows. Child and
 * ScratchFolder clean up in their destructors, so a test that ends early leaves neither process
 * nor folder behind.
 */
#include "WinTestSupport.h"

#include <fstream>
#include <iterator>
#include <random>

#include "platform/Desktop.h"

namespace quillet::test {

bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    while (!done()) {
        // The condition is asked once more at the limit, so one that came true during the last
        // round still counts.
        if (GetTickCount64() >= end) return done();
        // Wakes after 20 ms even without a message, since the condition may be a flag set by
        // another thread or a file, which puts nothing in the queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return true;
}

void DrainMessages() {
    // Posted messages to one thread come out in order: once ours is back, all earlier ones were seen.
    const UINT marker = RegisterWindowMessageA("QuilletTestDrainMarker");
    PostThreadMessageA(GetCurrentThreadId(), marker, 0, 0);
    bool seen = false;
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT, which ends the loop before the marker is seen.
    while (!seen && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // A message posted to a thread has no window, so DispatchMessageA could not deliver the
        // marker and it is picked out here.
        if (msg.hwnd == nullptr && msg.message == marker) {
            seen = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::string HelperPath(const char* exeName) {
    return ExecutableDir() + exeName;
}

// Nothing is thrown on failure: process_ and output_ are then simply not assigned.
Child::Child(const std::string& application, const std::string& commandLine) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
    // Both ends were created inheritable, but the child needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION info{};
    std::string line = commandLine;
    if (CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        output_ = readEnd;
    } else {
        CloseHandle(readEnd);
    }
    // The child has its own copy. If this one stayed open, ReadFile would never report the end of
    // the output after the child exits.
    CloseHandle(writeEnd);
}

Child::~Child() {
    Kill();
    if (output_) CloseHandle(output_);
    if (process_) CloseHandle(process_);
}

// One read may bring several lines or part of one, so the surplus stays in buffered_ for the next
// call: "first\r\nx" gives "first" and keeps "x". At the end of the output the unfinished rest is
// returned, then empty strings, which look the same as blank lines.
std::string Child::ReadLine() {
    for (;;) {
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        char chunk[256];
        DWORD got = 0;
        if (!output_ || !ReadFile(output_, chunk, sizeof chunk, &got, nullptr) || got == 0) {
            std::string rest;
            rest.swap(buffered_);
            return rest;
        }
        buffered_.append(chunk, got);
    }
}

// Gives -1 both when no process was started and when the limit passes. The child is not ended in
// the second case.
int Child::Wait(DWORD limitMs) {
    if (!process_) return -1;
    const ULONGLONG end = GetTickCount64() + limitMs;
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &process_, FALSE, 20, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (GetTickCount64() >= end) return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
}

void Child::Kill() {
    // A wait of zero only asks whether the process still runs, so one that has ended by itself
    // keeps its exit code.
    if (process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 99);
        // TerminateProcess returns before the process is gone. Waiting here lets callers rely on
        // its handles, such as a held mutex, being closed.
        WaitForSingleObject(process_, 10000);
    }
}

ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temp, temp);
    std::random_device random;
    path_ = std::string(temp, length) + "quillet win, " + std::to_string(random()) + "\\";
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code reports a failed deletion without throwing, which a
    // destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path_), ignored);
}

// The result is empty both when the file never appears and when it has no content, so callers
// cannot tell the two apart.
std::string WaitForFile(const std::string& path, DWORD limitMs) {
    const bool appeared = PumpUntil([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, limitMs);
    if (!appeared) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace quillet::test
