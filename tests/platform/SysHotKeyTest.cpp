// The component's own rules, on a backend that records what it is asked to do.
#include "platform/SysHotKey.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quillet {
namespace {

// The log belongs to the test, not to the backend, because SysHotKey owns and destroys the backend
// while its last entries still have to be read.
struct Recorder final : HotKeyBackend {
    std::vector<std::string>* log;
    std::set<int> refusedKeys;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    bool Register(int id, int virtualKey, HotKeyModifiers m) override {
        // Letters come in the fixed order C, A, S, W, so the expected strings can be compared
        // exactly: id 1 with 'Q' and CtrlAlt is logged as "reg 1 QCA".
        std::string mods = std::string(m.ctrl ? "C" : "") + (m.alt ? "A" : "") + (m.shift ? "S" : "") + (m.win ? "W" : "");
        const bool ok = !refusedKeys.contains(virtualKey);
        log->push_back("reg " + std::to_string(id) + " " + static_cast<char>(virtualKey) + mods + (ok ? "" : " refused"));
        return ok;
    }
    void Unregister(int id) override { log->push_back("unreg " + std::to_string(id)); }
};

constexpr HotKeyModifiers Win{false, false, false, true};
constexpr HotKeyModifiers CtrlAlt{true, true, false, false};

// GoogleTest uses `name` as the suffix of the test's name, so it has to be unique within the suite
// and made of letters, digits or underscores.
struct Case {
    const char* name;
    std::function<void(SysHotKey&)> steps;
    std::vector<std::string> expected;
};

class SysHotKeyRules : public ::testing::TestWithParam<Case> {};

TEST_P(SysHotKeyRules, CallsTheBackendAsSpecified) {
    std::vector<std::string> log;
    auto backend = std::make_unique<Recorder>(&log);
    backend->refusedKeys = {'X'};
    {
        // The inner scope destroys the component before the log is compared. Entries before "end"
        // come from the steps, entries after it from the destructor, which must unregister
        // whatever is still registered.
        SysHotKey hotkey(std::move(backend));
        GetParam().steps(hotkey);
        log.push_back("end");
    }
    std::vector<std::string> expected = GetParam().expected;
    EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SysHotKeyRules,
    ::testing::Values(
        Case{"AddWhileInactiveWaitsForActive",
             [](SysHotKey& h) { h.Add('S', Win); h.Add('Q', CtrlAlt); h.SetActive(true); },
             {"reg 0 SW", "reg 1 QCA", "end", "unreg 0", "unreg 1"}},
        Case{"AddWhileActiveRegistersAtOnce",
             [](SysHotKey& h) { h.SetActive(true); h.Add('S', Win); },
             {"reg 0 SW", "end", "unreg 0"}},
        Case{"SettingTheSameValueDoesNothing",
             [](SysHotKey& h) { h.Add('S', Win); h.SetActive(false); h.SetActive(true); h.SetActive(true); },
             {"reg 0 SW", "end", "unreg 0"}},
        Case{"InactiveUnregistersAndKeepsTheList",
             [](SysHotKey& h) { h.Add('S', Win); h.SetActive(true); h.SetActive(false); h.SetActive(true); },
             {"reg 0 SW", "unreg 0", "reg 0 SW", "end", "unreg 0"}},
        Case{"ClearWhileActiveUnregistersAndEmpties",
             [](SysHotKey& h) { h.SetActive(true); h.Add('S', Win); h.Clear(); h.SetActive(false); h.SetActive(true); },
             {"reg 0 SW", "unreg 0", "end"}},
        Case{"ClearWhileInactiveOnlyEmpties",
             [](SysHotKey& h) { h.Add('S', Win); h.Clear(); h.SetActive(true); },
             {"end"}},
        // The bar's own order when it (re-)applies the hotkey.
        Case{"ReapplyingTheHotkey",
             [](SysHotKey& h) {
                 // Here the list holds one active entry, S under id 0.
                 h.Add('S', Win); h.SetActive(true);
                 // Clear already unregisters S, so SetActive(false) finds an empty list and logs
                 // nothing. Q is added while inactive and waits for SetActive(true); it gets id 0
                 // because ids restart with the emptied list. The second SetActive(true) changes
                 // nothing.
                 h.Clear(); h.SetActive(false); h.Add('Q', CtrlAlt); h.SetActive(true); h.SetActive(true);
             },
             {"reg 0 SW", "unreg 0", "reg 0 QCA", "end", "unreg 0"}},
        // A refused entry is never unregistered: it was never registered.
        Case{"RefusedEntryIsNotUnregistered",
             [](SysHotKey& h) { h.SetActive(true); h.Add('X', Win); h.Add('S', Win); h.SetActive(false); },
             {"reg 0 XW refused", "reg 1 SW", "unreg 1", "end"}},
        Case{"RefusedEntryIsTriedAgainOnReactivation",
             [](SysHotKey& h) { h.Add('X', Win); h.SetActive(true); h.SetActive(false); h.SetActive(true); },
             {"reg 0 XW refused", "reg 0 XW refused", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SysHotKey, ReportsAPressOfARegisteredEntryWithItsIndex) {
    std::vector<std::string> log;
    auto backend = std::make_unique<Recorder>(&log);
    backend->refusedKeys = {'X'};
    // Stays valid to the end of the test, since the component keeps the backend alive. Calling
    // `pressed` through it plays the part of the system reporting a key press.
    HotKeyBackend* raw = backend.get();
    SysHotKey hotkey(std::move(backend));
    std::vector<std::pair<SysHotKey*, int>> events;
    hotkey.OnHotKey = [&](SysHotKey* sender, int index) { events.emplace_back(sender, index); };

    hotkey.Add('S', Win);
    hotkey.Add('X', Win); // refused
    hotkey.SetActive(true);
    EXPECT_TRUE(hotkey.IsRegistered(0));
    EXPECT_FALSE(hotkey.IsRegistered(1));
    // Only indexes 0 and 1 exist; one past the end answers false.
    EXPECT_FALSE(hotkey.IsRegistered(2));

    raw->pressed(0);
    raw->pressed(1); // not registered: a stale report
    // An index outside the list must be dropped as well, so of the three reports only the first
    // reaches the handler.
    raw->pressed(7);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, &hotkey);
    EXPECT_EQ(events[0].second, 0);

    hotkey.SetActive(false);
    // Entry 0 is still in the list but no longer registered, so the event count stays at 1.
    raw->pressed(0); // on its way before the unregistration
    EXPECT_EQ(events.size(), 1u);
}

// The handler empties and refills the list while the component is still delivering the press, so
// delivery must not depend on the old entry once the handler has been called.
TEST(SysHotKey, HandlerMayReapplyTheHotkeyWhileBeingCalled) {
    std::vector<std::string> log;
    auto backend = std::make_unique<Recorder>(&log);
    HotKeyBackend* raw = backend.get();
    SysHotKey hotkey(std::move(backend));
    int calls = 0;
    hotkey.OnHotKey = [&](SysHotKey* sender, int) {
        ++calls;
        sender->Clear();
        sender->SetActive(false);
        sender->Add('Q', CtrlAlt);
        sender->SetActive(true);
    };
    hotkey.Add('S', Win);
    hotkey.SetActive(true);
    raw->pressed(0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hotkey.IsRegistered(0));
    // Compared while the component is still alive, so the destructor's "unreg 0" is not in the log
    // yet.
    EXPECT_EQ(log, (std::vector<std::string>{"reg 0 SW", "unreg 0", "reg 0 QCA"}));
}

} // namespace
} // namespace quillet
