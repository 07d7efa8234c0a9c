#include "core/BoundedFileProbe.h"

#include <condition_variable>
#include <system_error>
#include <thread>

namespace quillet {

namespace {

// One test's answer, shared by the waiting caller and the thread that may outlive its wait.
struct Answer {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    std::optional<std::string> file;
};

} // namespace

BoundedFileProbe::BoundedFileProbe(std::shared_ptr<const FileProbe> inner, std::chrono::milliseconds deadline)
    : inner_(std::move(inner)), deadline_(deadline) {}

int BoundedFileProbe::Outstanding() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->outstanding;
}

std::optional<std::string> BoundedFileProbe::FindFile(const std::string& text) const {
    {
        std::lock_guard lock(shared_->mutex);
        // Threads stuck in the same dead mount would only pile up.
        if (shared_->outstanding >= MaxHung) return std::nullopt;
        ++shared_->outstanding;
    }
    auto answer = std::make_shared<Answer>();
    try {
        std::thread([inner = inner_, shared = shared_, answer, text] {
            std::optional<std::string> file;
            try {
                file = inner->FindFile(text);
            } catch (...) {
                // As the file test itself answers: no file.
            }
            {
                std::lock_guard lock(answer->mutex);
                answer->file = std::move(file);
                answer->done = true;
            }
            answer->ready.notify_all();
            std::lock_guard lock(shared->mutex);
            --shared->outstanding;
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: no file, rather than a test that may hang the bar.
        std::lock_guard lock(shared_->mutex);
        --shared_->outstanding;
        return std::nullopt;
    }
    std::unique_lock lock(answer->mutex);
    if (!answer->ready.wait_for(lock, deadline_, [&] { return answer->done; })) return std::nullopt;
    return std::move(answer->file);
}

} // namespace quillet
