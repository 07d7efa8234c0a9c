/*
 * In-memory versions of the registry, file probe and launcher interfaces that the core code is
 * given in tests. The registry and the probe answer from tables the test fills beforehand, while
 * the launcher appends each request to a list and starts nothing. A test sets up the answers, runs
 * the code and then reads the public counter and lists to see what was asked for.
 */
#pragma once
// Small stand-ins for the outside world the core talks to.
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/FileProbe.h"
#include "core/Launcher.h"
#include "core/RegistryReader.h"

namespace quillet::test {

// Keys compared without regard to case, as the registry does.
class FakeRegistry final : public RegistryReader {
public:
    void AddKey(const std::string& key) { keys_.insert(Lower(key)); }
    // Adds the key as well, so KeyExists holds for a key that has a value. Parent keys are not
    // added.
    void SetValue(const std::string& key, const std::string& name, RegValue value) {
        AddKey(key);
        values_[{Lower(key), Lower(name)}] = std::move(value);
    }
    bool KeyExists(const std::string& key) const override { return keys_.count(Lower(key)) != 0; }
    std::optional<RegValue> ReadValue(const std::string& key, const std::string& name) const override {
        // Counted before the lookup, so misses count too; KeyExists leaves the counter alone.
        ++reads;
        const auto it = values_.find({Lower(key), Lower(name)});
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    mutable int reads = 0;

private:
    static std::string Lower(std::string s) {
        // The unsigned char parameter matters: std::tolower is undefined for negative values other
        // than EOF.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    }
    std::set<std::string> keys_;
    std::map<std::pair<std::string, std::string>, RegValue> values_;
};

inline RegValue StringValue(std::string text, RegValueType type = RegValueType::String) {
    RegValue v;
    v.type = type;
    v.text = std::move(text);
    return v;
}

class FakeFileProbe final : public FileProbe {
public:
    explicit FakeFileProbe(std::set<std::string> files = {}) : files_(std::move(files)) {}
    // A known text names the file "/found/<text>", so tests see the probe's answer revealed.
    std::optional<std::string> FindFile(const std::string& text) const override {
        // Logged before the lookup, so texts that name no file are listed too.
        asked.push_back(text);
        if (files_.count(text) == 0) return std::nullopt;
        return "/found/" + text;
    }
    mutable std::vector<std::string> asked;

private:
    std::set<std::string> files_;
};

class RecordingLauncher final : public Launcher {
public:
    void OpenTarget(const std::string& target) override { opened.push_back(target); }
    void OpenPrivateTarget(const std::string& target) override { openedPrivately.push_back(target); }
    void RevealFile(const std::string& path) override { revealed.push_back(path); }
    // The show mode is dropped, so tests can check just the path.
    void OpenDocument(const std::string& path, ShowMode) override { documents.push_back(path); }
    void OpenPage(const std::string& address) override { pages.push_back(address); }
    std::vector<std::string> opened;
    std::vector<std::string> openedPrivately;
    std::vector<std::string> revealed;
    std::vector<std::string> documents;
    std::vector<std::string> pages;
};

} // namespace quillet::test
