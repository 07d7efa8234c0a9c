#include "ui/win32/WinClipboard.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cwchar>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/win/Utf16.h"
#include "ui/win32/WinSearchBox.h"

namespace quillet {

struct WinClipboard::Read {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false; // its summon gave up waiting: the answer is dropped
    std::string text;
};

namespace {

// Waits about 10 ms, answering what other threads send this one meanwhile: the program holding
// the clipboard open may be telling our window it lost the clipboard (EmptyClipboard) or asking it
// to render, and would wait for this thread while this thread waits for it.
void PauseAnsweringSentMessages() {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

bool OpenWithin(std::chrono::milliseconds budget) {
    const auto giveUp = std::chrono::steady_clock::now() + budget;
    while (!OpenClipboard(nullptr)) {
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        PauseAnsweringSentMessages();
    }
    return true;
}

std::string TextOfOpenClipboard(std::size_t maxUnits) {
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The block may lack its final NUL: never read past its end.
            const std::size_t size = GlobalSize(data) / sizeof(wchar_t);
            const std::size_t length = wcsnlen(units, size);
            text = CutToLength(std::wstring(units, std::min(length, maxUnits + 1)), maxUnits);
            GlobalUnlock(data);
        }
    }
    return Utf8FromUtf16(text);
}

bool OwnedByThisThread() {
    HWND owner = GetClipboardOwner();
    return owner && GetWindowThreadProcessId(owner, nullptr) == GetCurrentThreadId();
}

// Reads on this thread while one of its windows owns the clipboard (as after a copy from the
// search box): the owner's answers then come through this thread's own window procedures, where a
// reading thread would wait for this one. Nothing when another window owns it.
std::optional<std::string> ReadOwnClipboardText(std::chrono::milliseconds openBudget, std::size_t maxUnits) {
    if (!OwnedByThisThread()) return std::nullopt;
    if (!OpenWithin(openBudget)) return std::string();
    // Settled while it is open: no other program can empty it meanwhile.
    std::optional<std::string> text;
    if (OwnedByThisThread()) text = TextOfOpenClipboard(maxUnits);
    CloseClipboard();
    return text;
}

} // namespace

std::string ReadClipboardText(std::chrono::milliseconds openBudget, std::size_t maxUnits) {
    if (!OpenWithin(openBudget)) return {};
    std::string text = TextOfOpenClipboard(maxUnits);
    CloseClipboard();
    return text;
}

WinClipboard::WinClipboard(std::chrono::milliseconds budget) : budget_(budget), left_(budget) {}

WinClipboard::~WinClipboard() = default;

namespace {

bool Finished(WinClipboard::Read& read) {
    std::lock_guard<std::mutex> guard(read.lock);
    return read.done;
}

} // namespace

void WinClipboard::Ask() {
    // This summon's read is still under way: no second thread behind it.
    if (read_ && !Finished(*read_)) return;
    auto read = std::make_shared<Read>();
    if (late_ && !Finished(*late_)) {
        // An earlier summon's read still waits for a program that does not answer (and holds the
        // clipboard open meanwhile): this summon goes without the clipboard.
        read->done = true;
        read_ = std::move(read);
        return;
    }
    late_.reset();
    const auto started = std::chrono::steady_clock::now();
    if (auto own = ReadOwnClipboardText(budget_, SearchBoxMaxLength)) {
        read->text = std::move(*own);
        read->done = true;
        read_ = std::move(read);
        return;
    }
    // Spent is next to nothing unless another program took the clipboard over while this thread
    // opened it: the summon's wait as a whole stays within the budget.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    left_ = std::max(budget_ - spent, std::chrono::milliseconds(0));
    const auto budget = left_;
    try {
        std::thread([read, budget] {
            std::string text = ReadClipboardText(budget, SearchBoxMaxLength);
            std::lock_guard<std::mutex> guard(read->lock);
            if (!read->abandoned) read->text = std::move(text);
            read->done = true;
            read->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the summon goes on without the clipboard.
        read->done = true;
    }
    read_ = std::move(read);
}

std::string WinClipboard::Text() {
    if (!read_) Ask();
    std::unique_lock<std::mutex> guard(read_->lock);
    const bool answered = read_->finished.wait_for(guard, left_, [this] { return read_->done; });
    if (!answered) read_->abandoned = true;
    std::string text = std::move(read_->text);
    read_->text.clear();
    guard.unlock();
    // Taken or given up: the next summon reads the clipboard afresh, never this read's late answer.
    if (!answered) late_ = std::move(read_);
    read_.reset();
    return text;
}

} // namespace quillet
