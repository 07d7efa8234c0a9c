#include "ui/win32/WinClipboard.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "ui/win32/WinSearchBox.h"

namespace quillet {

struct WinClipboard::Read {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::string text;
};

std::string ReadClipboardText(std::chrono::milliseconds openBudget, std::size_t maxBytes) {
    const auto giveUp = std::chrono::steady_clock::now() + openBudget;
    while (!OpenClipboard(nullptr)) {
        if (std::chrono::steady_clock::now() >= giveUp) return {};
        Sleep(10);
    }
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
            // The block may lack its final NUL: never read past its end.
            const std::size_t size = GlobalSize(data);
            const std::size_t length = strnlen(bytes, size);
            text = CutToLength(std::string(bytes, std::min(length, maxBytes + 1)), maxBytes);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

WinClipboard::WinClipboard(std::chrono::milliseconds budget) : budget_(budget) {}

WinClipboard::~WinClipboard() = default;

void WinClipboard::Ask() {
    if (read_) {
        std::lock_guard<std::mutex> guard(read_->lock);
        // Still waiting for a program that does not answer: no second thread behind it.
        if (!read_->done) return;
    }
    auto read = std::make_shared<Read>();
    const auto budget = budget_;
    try {
        std::thread([read, budget] {
            std::string text = ReadClipboardText(budget, SearchBoxMaxLength);
            std::lock_guard<std::mutex> guard(read->lock);
            read->text = std::move(text);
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
    if (!read_->finished.wait_for(guard, budget_, [this] { return read_->done; })) return {};
    std::string text = std::move(read_->text);
    read_->text.clear();
    guard.unlock();
    // Taken: the next summon reads the clipboard afresh.
    read_.reset();
    return text;
}

} // namespace quillet
