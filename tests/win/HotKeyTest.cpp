// The hotkey component on Windows: RegisterHotKey on its own window, refused combinations,
// WM_HOTKEY (posted, or from real key input) raising OnHotKey.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "WinTestSupport.h"
#include "platform/SysHotKey.h"
#include "platform/win/WinHotKeyBackend.h"

namespace quillet {
namespace {

using test::DrainMessages;
using test::PumpUntil;

// Drives SysHotKey and WinHotKeyBackend against the system's real hotkey table. Component joins
// the two and collects what OnHotKey reports as Press entries, while CombinationFree asks the
// system from outside whether a combination is taken. The tests cover registration and release,
// refusal while another component holds the combination, and delivery of WM_HOTKEY, either posted
// by hand or caused by keys that HeldKeys sends. Delivery needs the message queue pumped, so a
// test pumps before it looks at the presses.
struct Press {
    SysHotKey* sender;
    int index;
};

// A component on a real backend, with the backend's window kept at hand.
struct Component {
    Component() {
        auto owned = std::make_unique<WinHotKeyBackend>();
        // The raw pointer is taken before the move. SysHotKey then owns the backend, so this
        // pointer is good for as long as hotKey keeps it.
        backend = owned.get();
        hotKey = std::make_unique<SysHotKey>(std::move(owned));
        // The callback captures this, so a Component has to stay at the address where it was
        // built.
        hotKey->OnHotKey = [this](SysHotKey* sender, int index) { presses.push_back({sender, index}); };
    }
    WinHotKeyBackend* backend;
    std::unique_ptr<SysHotKey> hotKey;
    std::vector<Press> presses;
};

// Is the combination free for someone else? Takes it for a moment on a thread hotkey to see.
// `refusal` gets the system's reason when it is not.
bool CombinationFree(UINT flags, UINT virtualKey, DWORD* refusal = nullptr) {
    // With a null window the hotkey belongs to the calling thread. A combination that is already
    // registered makes the call fail, which is the answer wanted here.
    if (!RegisterHotKey(nullptr, 0xB000, flags, virtualKey)) {
        // Read straight after the failure, before another system call can replace the error code.
        if (refusal) *refusal = GetLastError();
        return false;
    }
    UnregisterHotKey(nullptr, 0xB000);
    return true;
}

// The same modifiers in two notations: as the component takes them and as MOD_ bits. The flags
// leave out MOD_NOREPEAT, which the test adds where it expects it.
struct ModifierRow {
    HotKeyModifiers modifiers;
    UINT flags;
    int virtualKey;
};

class WinHotKeyCombination : public ::testing::TestWithParam<ModifierRow> {};

TEST_P(WinHotKeyCombination, RegistersExactlyThatCombinationAndGivesItBack) {
    const ModifierRow& row = GetParam();
    WinHotKeyBackend backend;
    ASSERT_NE(backend.window(), nullptr);
    // If another program held the combination, the refusal checked further down would prove
    // nothing about the backend.
    ASSERT_TRUE(CombinationFree(row.flags, row.virtualKey)) << "taken before the test";
    // Asked not to repeat: a held combination summons once. (Wine 8 ignores the flag and reports
    // every auto-repeat, so only the request can be checked here.)
    EXPECT_EQ(HotKeyRegistrationFlags(row.modifiers), row.flags | MOD_NOREPEAT);

    ASSERT_TRUE(backend.Register(3, row.virtualKey, row.modifiers));
    DWORD refusal = 0;
    EXPECT_FALSE(CombinationFree(row.flags, row.virtualKey, &refusal));
    // The exact code matters: an invalid flag or key would make the probe fail too, but for
    // another reason.
    EXPECT_EQ(refusal, static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));

    backend.Unregister(3);
    EXPECT_TRUE(CombinationFree(row.flags, row.virtualKey));
}

// Covers each modifier alone, all four together, and a bare key with flags 0.
INSTANTIATE_TEST_SUITE_P(
    Win, WinHotKeyCombination,
    ::testing::Values(ModifierRow{{.ctrl = true}, MOD_CONTROL, 0x41},
                      ModifierRow{{.alt = true}, MOD_ALT, 0x42},
                      ModifierRow{{.shift = true}, MOD_SHIFT, 0x43},
                      ModifierRow{{.win = true}, MOD_WIN, 0x53},
                      ModifierRow{{.ctrl = true, .alt = true, .shift = true, .win = true},
                                  MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_WIN, 0x5A},
                      ModifierRow{{}, 0, 0x51}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

TEST(WinHotKey, ACombinationHeldElsewhereIsRefusedUntilReleased) {
    const HotKeyModifiers ctrlAlt{.ctrl = true, .alt = true};
    Component holder;
    holder.hotKey->Add(0x41 + 16, ctrlAlt); // Ctrl + Alt + Q
    holder.hotKey->SetActive(true);
    ASSERT_TRUE(holder.hotKey->IsRegistered(0));

    Component late;
    late.hotKey->Add(0x41 + 16, ctrlAlt);
    late.hotKey->SetActive(true);
    // Active reports that the component was switched on, not that its entries were accepted;
    // IsRegistered tells that for one entry.
    EXPECT_TRUE(late.hotKey->Active());
    EXPECT_FALSE(late.hotKey->IsRegistered(0));

    holder.hotKey->Clear();
    EXPECT_FALSE(holder.hotKey->IsRegistered(0));
    // Releasing the combination elsewhere does not register it here. Switching off and on again
    // makes the component ask the system a second time.
    late.hotKey->SetActive(false);
    late.hotKey->SetActive(true);
    EXPECT_TRUE(late.hotKey->IsRegistered(0));
}

TEST(WinHotKey, PostedHotKeyMessageRaisesOnHotKeyWithTheEntryId) {
    Component c;
    c.hotKey->Add(0x41 + 7, {.ctrl = true, .shift = true});  // id 0
    c.hotKey->Add(0x41 + 11, {.ctrl = true, .shift = true}); // id 1
    c.hotKey->SetActive(true);
    ASSERT_TRUE(c.hotKey->IsRegistered(1));

    // wParam carries the hotkey id, here 1 for the second entry. lParam packs the modifiers in the
    // low word and the virtual key in the high word.
    PostMessageA(c.backend->window(), WM_HOTKEY, 1, MAKELPARAM(MOD_CONTROL | MOD_SHIFT, 0x41 + 11));
    ASSERT_TRUE(PumpUntil([&] { return !c.presses.empty(); }));
    // PumpUntil stops at the first press. Draining the rest lets a duplicate show up in the count
    // below.
    DrainMessages();
    ASSERT_EQ(c.presses.size(), 1u);
    EXPECT_EQ(c.presses[0].sender, c.hotKey.get());
    EXPECT_EQ(c.presses[0].index, 1);
}

TEST(WinHotKey, HotKeyMessageForAnEntryNoLongerRegisteredIsDropped) {
    Component c;
    c.hotKey->Add(0x41 + 7, {.alt = true, .shift = true});
    c.hotKey->SetActive(true);
    c.hotKey->SetActive(false);

    // Stands for a WM_HOTKEY that was still queued when its combination was given up.
    PostMessageA(c.backend->window(), WM_HOTKEY, 0, MAKELPARAM(MOD_ALT | MOD_SHIFT, 0x41 + 7));
    // There is no event to wait for when nothing should happen, so the queue is emptied and then
    // checked.
    DrainMessages();
    EXPECT_TRUE(c.presses.empty());
}

// Key input through the system's input queue, released again whatever the test does.
class HeldKeys {
public:
    explicit HeldKeys(std::vector<WORD> keys) : keys_(std::move(keys)) { Send(0); }
    ~HeldKeys() { Send(KEYEVENTF_KEYUP); }
    // A copy would send the key releases a second time from its own destructor.
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    void Send(DWORD flags) {
        std::vector<INPUT> inputs;
        for (const WORD key : keys_) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = key;
            in.ki.dwFlags = flags;
            inputs.push_back(in);
        }
        // Keys go down in the given order, modifiers first, and come up in reverse: Ctrl, Alt,
        // Shift, J down, then J, Shift, Alt, Ctrl up.
        if (flags & KEYEVENTF_KEYUP) std::reverse(inputs.begin(), inputs.end());
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }
    std::vector<WORD> keys_;
};

TEST(WinHotKey, PressingTheCombinationRaisesOnHotKey) {
    Component c;
    c.hotKey->Add(0x41 + 9, {.ctrl = true, .alt = true, .shift = true}); // Ctrl + Alt + Shift + J
    c.hotKey->SetActive(true);
    ASSERT_TRUE(c.hotKey->IsRegistered(0));
    {
        // A failed ASSERT_TRUE leaves the test early; the destructor still lifts the keys, so they
        // do not stay down for later tests.
        HeldKeys keys({VK_CONTROL, VK_MENU, VK_SHIFT, 0x41 + 9});
        ASSERT_TRUE(PumpUntil([&] { return !c.presses.empty(); }));
    }
    EXPECT_EQ(c.presses[0].index, 0);
    EXPECT_EQ(c.presses[0].sender, c.hotKey.get());
}

TEST(WinHotKey, DestroyingTheComponentReleasesItsCombinations) {
    {
        Component c;
        c.hotKey->Add(0x41 + 20, {.ctrl = true, .win = true});
        c.hotKey->SetActive(true);
        // Shows that the component really held the combination, without which the check after the
        // scope would pass for nothing.
        ASSERT_FALSE(CombinationFree(MOD_CONTROL | MOD_WIN, 0x41 + 20));
    }
    EXPECT_TRUE(CombinationFree(MOD_CONTROL | MOD_WIN, 0x41 + 20));
}

} // namespace
} // namespace quillet
