#pragma once
// Fakes of the bar's outside world: they record what would have been opened, registered or
// shown, and share one event log so tests can check the order of things.
#include <QMessageBox>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/FileProbe.h"
#include "core/Launcher.h"
#include "core/RegistryReader.h"
#include "platform/ClipboardReader.h"
#include "platform/SysHotKey.h"
#include "ui/stools.h"

namespace quillet::test {

using EventLog = std::vector<std::string>;

class RecordingLauncher final : public Launcher {
public:
    explicit RecordingLauncher(EventLog& log) : log_(log) {}
    void OpenTarget(const std::string& target) override { log_.push_back("open " + target); }
    void RevealFile(const std::string& path) override { log_.push_back("reveal " + path); }
    void OpenDocument(const std::string& path) override { log_.push_back("document " + path); }

private:
    EventLog& log_;
};

class FakeRegistry final : public RegistryReader {
public:
    std::set<std::string> keys;
    // Separate from keys: adding a value here does not make KeyExists true for its key.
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
    std::optional<std::string> FindFile(const std::string& text) const override {
        if (files.count(text) == 0)
            return std::nullopt;
        return text;
    }
};

// Another program's clipboard: its text, given at once or (silent) never; what each summon asked
// for is kept.
class FakeClipboardReader final : public ClipboardReader {
public:
    std::string text;
    bool silent = false;
    int asked = 0;
    std::vector<std::size_t> maxBytes;
    std::vector<std::chrono::milliseconds> budgets;

    void Ask(std::size_t most) override
    {
        ++asked;
        maxBytes.push_back(most);
    }
    std::optional<std::string> Text(std::chrono::milliseconds budget) override
    {
        budgets.push_back(budget);
        // The cut follows the latest Ask: with the text "abcdef", Ask(4) leads to "abcd", and
        // without an Ask the answer is empty. A silent owner also gives an empty string, not
        // nullopt.
        return silent ? std::string() : text.substr(0, maxBytes.empty() ? 0 : maxBytes.back());
    }
};

class FakeHotKeyBackend final : public HotKeyBackend {
public:
    explicit FakeHotKeyBackend(EventLog& log) : log_(log) {}
    // Combinations another program holds: registering them fails.
    std::set<int> refusedKeys;

    bool Register(int id, int virtualKey, HotKeyModifiers m) override
    {
        const bool ok = refusedKeys.count(virtualKey) == 0;
        // Refusals are logged too: id 0 with Win and a refused S gives "register 0 Win+S refused".
        log_.push_back("register " + std::to_string(id) + " " + Describe(virtualKey, m) + (ok ? "" : " refused"));
        return ok;
    }
    void Unregister(int id) override { log_.push_back("unregister " + std::to_string(id)); }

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
        // Readable for letters and digits, whose key codes equal their ASCII characters: 0x53
        // gives S, but F1 (0x70) would give p.
        return text + static_cast<char>(virtualKey);
    }

private:
    EventLog& log_;
};

// Stands in for the modal boxes while alive: records every box, answers from a queue (OK when empty).
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
    {
        // The hook holds this pointer, so the recorder must stay where it was built; the deleted
        // copy operations also rule out moving it.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            calls.push_back(call);
            if (answers.empty())
                return QMessageBox::Ok;
            const QMessageBox::StandardButton answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook({}); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<MessageBoxCall> calls;
    std::deque<QMessageBox::StandardButton> answers;
};

} // namespace quillet::test
