#pragma once
// The file test of a typed path, bounded: a hung network mount or an automount point that does
// not answer must not freeze the bar.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/FileProbe.h"

namespace quillet {

class BoundedFileProbe final : public FileProbe {
public:
    // How long the bar waits for the file system before it takes the text as no file.
    static constexpr std::chrono::milliseconds DefaultDeadline{2000};
    // Tests still hung at once; beyond that the answer is "no file" without asking again.
    static constexpr int MaxHung = 4;

    explicit BoundedFileProbe(std::shared_ptr<const FileProbe> inner,
                              std::chrono::milliseconds deadline = DefaultDeadline);

    // The inner answer when it comes within the deadline; nullopt otherwise. The test goes on in
    // the background and its late answer is dropped.
    std::optional<std::string> FindFile(const std::string& text) const override;

    // Tests started and not yet answered.
    int Outstanding() const;

private:
    struct Shared {
        std::mutex mutex;
        int outstanding = 0;
    };
    std::shared_ptr<const FileProbe> inner_;
    std::chrono::milliseconds deadline_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

} // namespace quillet
