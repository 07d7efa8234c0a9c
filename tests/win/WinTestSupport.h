#pragma once
// What the Windows tests share: message pumping, child processes, a scratch folder.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillet::test {

// Dispatches this thread's messages until `done` holds or `limitMs` has passed (a guard against
// a hang, never a measure of speed). Returns `done()`.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 60000);
// Dispatches whatever is queued for this thread right now, and then a message posted after it.
void DrainMessages();

// A helper program next to the test executable.
std::string HelperPath(const char* exeName);

// A child process whose standard output is read line by line.
class Child {
public:
    // `commandLine` is passed as is; `application` is the program started.
    Child(const std::string& application, const std::string& commandLine);
    ~Child(); // kills it if it is still running
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return process_ != nullptr; }
    // The next line of its output, without the line end; empty at the end of its output.
    std::string ReadLine();
    // Waits (dispatching this thread's messages meanwhile) and returns the exit code, or -1.
    int Wait(DWORD limitMs = 60000);
    void Kill();

private:
    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr;
    std::string buffered_;
};

// A fresh folder in the temporary folder (its name has a space and a comma), removed at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // With a trailing backslash.
    std::string path() const { return path_; }

private:
    std::string path_;
};

// The text of a file that a helper wrote (it renames it into place when complete), waiting for
// it to appear. Empty when it never did.
std::string WaitForFile(const std::string& path, DWORD limitMs = 60000);

} // namespace quillet::test
