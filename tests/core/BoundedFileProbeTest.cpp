// The file test of a typed path, on a file system that may not answer.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/BoundedFileProbe.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;

// Answers "<text> found" for texts starting with "/ok", throws for "/bad", and hangs on
// "/hung" until released, as a dead network mount does.
class MountProbe final : public FileProbe {
public:
    std::optional<std::string> FindFile(const std::string& text) const override {
        if (text.rfind("/bad", 0) == 0) throw std::runtime_error("I/O error");
        if (text.rfind("/hung", 0) == 0) {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [&] { return released; });
            return text + " found late";
        }
        if (text.rfind("/ok", 0) == 0) return text + " found";
        return std::nullopt;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released = true;
        }
        released_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    bool released = false;
};

// Waits (a hang guard, not a measure) until the probe has no test running.
bool Drained(const BoundedFileProbe& probe) {
    for (int i = 0; i < 3000 && probe.Outstanding() != 0; ++i) std::this_thread::sleep_for(10ms);
    return probe.Outstanding() == 0;
}

TEST(BoundedFileProbe, AnswersOfAFileSystemThatAnswersPassThrough) {
    const auto mount = std::make_shared<MountProbe>();
    const BoundedFileProbe probe(mount, 30s); // generous: the answer comes, however busy the machine
    EXPECT_EQ(probe.FindFile("/ok/file"), "/ok/file found");
    EXPECT_EQ(probe.FindFile("/elsewhere"), std::nullopt);
    EXPECT_EQ(probe.FindFile("/bad/disk"), std::nullopt);
    EXPECT_TRUE(Drained(probe));
}

TEST(BoundedFileProbe, HungMountIsNoFileAndDoesNotHoldTheCaller) {
    const auto mount = std::make_shared<MountProbe>();
    const BoundedFileProbe probe(mount, 50ms);
    EXPECT_EQ(probe.FindFile("/hung/file"), std::nullopt);
    EXPECT_EQ(probe.Outstanding(), 1);
    // Other paths still get their answer while the hung test waits.
    const BoundedFileProbe patient(mount, 30s);
    EXPECT_EQ(patient.FindFile("/ok/other"), "/ok/other found");

    // More hung tests than allowed: answered at once, without another thread.
    for (int i = 1; i < BoundedFileProbe::MaxHung; ++i) EXPECT_EQ(probe.FindFile("/hung/more"), std::nullopt);
    EXPECT_EQ(probe.Outstanding(), BoundedFileProbe::MaxHung);
    EXPECT_EQ(probe.FindFile("/ok/while-stuck"), std::nullopt);
    EXPECT_EQ(probe.Outstanding(), BoundedFileProbe::MaxHung);

    // The mount comes back: the late answers are dropped and no thread is left behind.
    mount->Release();
    EXPECT_TRUE(Drained(probe)) << probe.Outstanding() << " tests still running after the mount answered";
}

} // namespace
} // namespace quillet
