#pragma once
// A bar built on fakes in a temporary AppDir.
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "core/AppError.h"
#include "tests/ui/Fakes.h"
#include "ui/BarServices.h"
#include "ui/unMain.h"

namespace quillet::test {

inline constexpr const char* FakeExecutable = "/opt/quillet/quillet";

struct BarRig {
    QTemporaryDir dir;
    EventLog log;
    RecordingLauncher launcher{log};
    FakeRegistry registry;
    FakeFileProbe files;
    FakeClipboardReader clipboard;
    // Not owned: it points into the object that hotkey holds, and is valid only as long as that
    // is.
    FakeHotKeyBackend* backend = nullptr;
    std::unique_ptr<SysHotKey> hotkey;
    MessageBoxRecorder boxes;
    std::string appDir;
    bool failRunAtLogon = false;
    std::unique_ptr<TfrmMain> bar;

    BarRig()
    {
        // The raw pointer has to be taken before the move, which leaves fake null.
        auto fake = std::make_unique<FakeHotKeyBackend>(log);
        backend = fake.get();
        hotkey = std::make_unique<SysHotKey>(std::move(fake));
        appDir = dir.path().toStdString() + "/";
    }
    // The bar goes first, while the fakes it was built on still exist.
    ~BarRig() { bar.reset(); }

    std::string Path(const std::string& name) const { return appDir + name; }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // A missing file reads as empty text; Exists tells the two apart.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& name) const { return std::ifstream(Path(name)).good(); }

    TfrmMain& Create()
    {
        BarServices services{launcher,
                             registry,
                             files,
                             *hotkey,
                             clipboard,
                             ShortDateFormat{},
                             appDir,
                             FakeExecutable,
                             [this](bool flag, const std::string& path) {
                                 // Logged before the throw, so a failed attempt leaves an entry
                                 // too. The flag is read at each call and can be set after Create.
                                 log.push_back(std::string("run-at-logon ") + (flag ? "1 " : "0 ") + path);
                                 if (failRunAtLogon)
                                     throw AppError("Failed to set data for 'QuilletBar'");
                             }};
        // A second call destroys the earlier bar, and references to it dangle.
        bar = std::make_unique<TfrmMain>(std::move(services));
        return *bar;
    }

    bool Logged(const std::string& entry) const
    {
        for (const std::string& e : log)
            if (e == entry)
                return true;
        return false;
    }

    // Position of the first entry starting with `prefix`; -1 when none.
    int IndexOf(const std::string& prefix) const
    {
        // Searching backwards from position 0 tests only the start of the entry. When comparing
        // two positions for order, rule out -1 first, as it sorts before every real index.
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
};

} // namespace quillet::test
