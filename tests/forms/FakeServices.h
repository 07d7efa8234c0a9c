/*
 * Answers the bar's calls to the launcher, the registry, the file probe and the system hotkey from
 * memory. RecordingLauncher and FakeHotKeyBackend append one line of text per call to an EventLog
 * held by reference, so a test that gives both the same log sees their calls in one sequence, and
 * the log must outlive them. FakeRegistry and FakeFileProbe log nothing and look up exact strings
 * in public containers that the test fills first.
 */
#pragma once
// Fakes of the bar's outside world: they record what would have been opened or registered in one
// event log, so tests can check the order of things. Toolkit-free: the Qt face's tests use them too.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/FileProbe.h"
#include "core/Launcher.h"
#include "core/RegistryReader.h"
#include "platform/SysHotKey.h"

namespace quillet::test {

using EventLog = std::vector<std::string>;

inline const char* ModeName(ShowMode mode)
{
    switch (mode) {
    case ShowMode::Normal: return "normal";
    case ShowMode::Shown: return "shown";
    case ShowMode::Maximized: return "maximized";
    }
    return "?";
}

class RecordingLauncher final : public Launcher {
public:
    explicit RecordingLauncher(EventLog& log) : log_(log) {}
    void OpenTarget(const std::string& target) override { log_.push_back("open " + target); }
    void OpenPrivateTarget(const std::string& target) override { log_.push_back("open private " + target); }
    void RevealFile(const std::string& path) override { log_.push_back("reveal " + path); }
    void OpenDocument(const std::string& path, ShowMode mode) override
    {
        log_.push_back(std::string("document ") + ModeName(mode) + " " + path);
    }
    void OpenPage(const std::string& address) override { log_.push_back("page " + address); }

private:
    EventLog& log_;
};

class FakeRegistry final : public RegistryReader {
public:
    std::set<std::string> keys;
    std::map<std::pair<std::string, std::string>, RegValue> values;

    bool KeyExists(const std::string& key) const override { return keys.count(key) != 0; }
    std::optional<RegValue> ReadValue(const std::string& key, const std::string& name) const override
    {
        const auto it = values.find({key, name});
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
};

class FakeFileProbe final : public FileProbe {
public:
    std::set<std::string> files;
    std::optional<std::string> FindFile(const std::string& text) const override
    {
        if (files.count(text) == 0)
            return std::nullopt;
        return text;
    }
};

class FakeHotKeyBackend final : public HotKeyBackend {
public:
    explicit FakeHotKeyBackend(EventLog& log) : log_(log) {}
    // Combinations another program holds: registering them fails. Whole letters, or combinations
    // as Describe writes them ("Win+S").
    std::set<int> refusedKeys;
    std::set<std::string> refusedCombos;

    bool Register(int id, int virtualKey, HotKeyModifiers m) override
    {
        // A letter in refusedKeys fails under whatever modifiers: 'S' refuses Win+S and
        // Alt+Shift+S alike, while "Win+S" in refusedCombos leaves Alt+Shift+S free. Refused
        // attempts are logged too, as "register 0 Win+S refused", so tests can follow the whole
        // search for a free combination.
        const bool ok = refusedKeys.count(virtualKey) == 0 && refusedCombos.count(Describe(virtualKey, m)) == 0;
        log_.push_back("register " + std::to_string(id) + " " + Describe(virtualKey, m) + (ok ? "" : " refused"));
        return ok;
    }
    void Unregister(int id) override { log_.push_back("unregister " + std::to_string(id)); }

    // The modifiers come in the fixed order Ctrl, Alt, Shift, Win, and refusedCombos is matched as
    // text, so an entry spelled "Shift+Alt+S" would match nothing. The cast works for letter keys,
    // whose virtual key codes equal their ASCII capitals.
    static std::string Describe(int virtualKey, HotKeyModifiers m)
    {
        std::string text;
        if (m.ctrl)
            text += "Ctrl+";
        if (m.alt)
            text += "Alt+";
        if (m.shift)
            text += "Shift+";
        if (m.win)
            text += "Win+";
        return text + static_cast<char>(virtualKey);
    }

private:
    EventLog& log_;
};

} // namespace quillet::test
