#include "platform/linux/XcbHotKeyBackend.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace quillet {

namespace {

constexpr xcb_keysym_t KeysymLowerA = 0x61;
constexpr xcb_keysym_t KeysymNumLock = 0xff7f;
constexpr xcb_keysym_t KeysymScrollLock = 0xff14;

// The modifiers a hotkey is made of; everything else in an event's state (locks, buttons) is noise.
constexpr std::uint16_t RealModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

std::uint16_t ModifierMask(HotKeyModifiers m) {
    std::uint16_t mask = 0;
    if (m.ctrl) mask |= XCB_MOD_MASK_CONTROL;
    if (m.alt) mask |= XCB_MOD_MASK_1;
    if (m.shift) mask |= XCB_MOD_MASK_SHIFT;
    if (m.win) mask |= XCB_MOD_MASK_4;
    return mask;
}

// One keycode with one full modifier mask, as the server grants a grab.
struct Combo {
    xcb_keycode_t keycode = 0;
    std::uint16_t mask = 0;
    bool operator==(const Combo&) const = default;
};

struct Grab {
    int virtualKey = 0;
    std::uint16_t modifiers = 0;
    std::vector<xcb_keycode_t> keycodes; // empty: not grabbed at the moment
    std::vector<Combo> held;             // what the server granted us
    bool down = false;                   // pressed and not yet released: repeats are ignored
};

bool Contains(const std::vector<Combo>& combos, const Combo& c) {
    return std::find(combos.begin(), combos.end(), c) != combos.end();
}

} // namespace

struct XcbHotKeyBackend::Impl {
    explicit Impl(XcbHotKeyBackend* o) : owner(o) {}
    ~Impl() {
        *alive = false;
        notifier.reset();
        std::free(pending);
        if (symbols) xcb_key_symbols_free(symbols);
        if (conn) xcb_disconnect(conn); // the server drops our grabs with the connection
    }

    XcbHotKeyBackend* owner;
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    std::map<int, Grab> grabs;
    xcb_generic_event_t* pending = nullptr; // looked at past a release, not handled yet
    bool listening = false;
    bool mappingChanged = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    bool Connect(const char* displayName) {
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(displayName, &screenNumber);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
        if (it.rem == 0) {
            xcb_disconnect(c);
            return false;
        }
        conn = c;
        root = it.data->root;
        symbols = xcb_key_symbols_alloc(conn);
        notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(conn), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { Drain(); });
        listening = symbols != nullptr;
        notifier->setEnabled(listening);
        return listening;
    }

    std::vector<xcb_keycode_t> KeycodesOf(xcb_keysym_t keysym) {
        std::vector<xcb_keycode_t> out;
        XcbPtr<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
        if (!codes) return out;
        for (const xcb_keycode_t* p = codes.get(); *p != XCB_NO_SYMBOL; ++p) {
            if (std::find(out.begin(), out.end(), *p) == out.end()) out.push_back(*p);
        }
        return out;
    }

    // Which modifier bit (Mod2 for NumLock on most setups) a lock key sits on; 0 when none.
    std::uint16_t ModifierOf(xcb_keysym_t keysym, const xcb_get_modifier_mapping_reply_t* map) {
        const std::vector<xcb_keycode_t> codes = KeycodesOf(keysym);
        const xcb_keycode_t* mods = xcb_get_modifier_mapping_keycodes(map);
        const int perModifier = map->keycodes_per_modifier;
        for (int m = 0; m < 8; ++m) {
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t kc = mods[m * perModifier + k];
                if (kc != 0 && std::find(codes.begin(), codes.end(), kc) != codes.end()) {
                    return static_cast<std::uint16_t>(1u << m);
                }
            }
        }
        return 0;
    }

    // Every combination of CapsLock, NumLock and ScrollLock, the empty one first, so a hotkey
    // works whatever lock is on.
    std::vector<std::uint16_t> LockVariants() {
        std::vector<std::uint16_t> locks{XCB_MOD_MASK_LOCK};
        XcbPtr<xcb_get_modifier_mapping_reply_t> map(
            xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr));
        if (map) {
            for (xcb_keysym_t sym : {KeysymNumLock, KeysymScrollLock}) {
                const std::uint16_t m = ModifierOf(sym, map.get());
                if (m != 0 && (m & RealModifiers) == 0 && std::find(locks.begin(), locks.end(), m) == locks.end()) {
                    locks.push_back(m);
                }
            }
        }
        std::vector<std::uint16_t> variants;
        for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
            std::uint16_t v = 0;
            for (std::size_t i = 0; i < locks.size(); ++i) {
                if (subset & (1u << i)) v |= locks[i];
            }
            variants.push_back(v);
        }
        return variants;
    }

    void Release(const std::vector<Combo>& combos) {
        if (!listening || combos.empty()) return;
        for (const Combo& c : combos) xcb_ungrab_key(conn, c.keycode, root, c.mask);
        xcb_flush(conn);
    }

    void Ungrab(Grab& g) {
        Release(g.held);
        g.keycodes.clear();
        g.held.clear();
        g.down = false;
    }

    // Grabs every keycode of the letter with every lock variant. The plain combination must be
    // granted for each keycode; a refused lock variant only costs that variant. What `g` holds
    // already stays held throughout and what is no longer wanted is let go only afterwards: a
    // moment without the grab would send the hotkey to the focused window instead.
    bool TryGrab(Grab& g) {
        const std::vector<xcb_keycode_t> codes = KeycodesOf(KeysymLowerA + static_cast<xcb_keysym_t>(g.virtualKey - 'A'));
        if (codes.empty()) {
            Ungrab(g);
            return false;
        }
        const std::vector<std::uint16_t> variants = LockVariants();

        std::vector<Combo> wanted, asked, held;
        std::vector<xcb_void_cookie_t> cookies;
        for (xcb_keycode_t kc : codes) {
            for (std::uint16_t v : variants) {
                const Combo c{kc, static_cast<std::uint16_t>(g.modifiers | v)};
                wanted.push_back(c);
                if (Contains(g.held, c)) {
                    held.push_back(c);
                    continue;
                }
                asked.push_back(c);
                cookies.push_back(xcb_grab_key_checked(conn, 1, root, c.mask, kc, XCB_GRAB_MODE_ASYNC,
                                                       XCB_GRAB_MODE_ASYNC));
            }
        }
        bool granted = true;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            XcbPtr<xcb_generic_error_t> error(xcb_request_check(conn, cookies[i]));
            if (!error) held.push_back(asked[i]);
            else if (asked[i].mask == g.modifiers) granted = false;
        }
        std::vector<Combo> stale;
        for (const Combo& c : g.held) {
            if (!Contains(wanted, c)) stale.push_back(c);
        }
        Release(stale);
        g.keycodes = codes;
        g.held = held;
        if (!granted) Ungrab(g);
        AfterRoundTrip();
        return granted && listening;
    }

    // A round trip reads events into xcb's queue, where the notifier does not see them.
    void AfterRoundTrip() {
        CheckConnection();
        if (listening) QMetaObject::invokeMethod(notifier.get(), [this] { Drain(); }, Qt::QueuedConnection);
    }

    void CheckConnection() {
        if (conn && listening && xcb_connection_has_error(conn)) {
            // The server went away: stop reading, or the dead descriptor would wake us forever.
            listening = false;
            notifier->setEnabled(false);
        }
    }

    xcb_generic_event_t* Next() {
        if (pending) {
            xcb_generic_event_t* ev = pending;
            pending = nullptr;
            return ev;
        }
        return xcb_poll_for_event(conn);
    }

    void Drain() {
        if (!listening) return;
        const std::shared_ptr<bool> stillAlive = alive;
        for (;;) {
            XcbPtr<xcb_generic_event_t> ev(Next());
            if (!ev) {
                if (mappingChanged && listening) {
                    mappingChanged = false;
                    Regrab();
                    continue;
                }
                break;
            }
            Handle(ev.get());
            if (!*stillAlive) return; // the handler destroyed us
        }
        CheckConnection();
    }

    void Handle(xcb_generic_event_t* ev) {
        switch (ev->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* e = reinterpret_cast<const xcb_key_press_event_t*>(ev);
            const std::uint16_t state = e->state & RealModifiers;
            for (auto& [id, g] : grabs) {
                if (g.modifiers != state || std::find(g.keycodes.begin(), g.keycodes.end(), e->detail) == g.keycodes.end()) continue;
                if (g.down) return;
                g.down = true;
                Fire(id);
                return;
            }
            break;
        }
        case XCB_KEY_RELEASE: {
            const auto* e = reinterpret_cast<const xcb_key_release_event_t*>(ev);
            // Auto-repeat arrives as a release and a press with the same time: the key is still down.
            // The press may not have reached us with the release: a round trip brings all the
            // server sent before its answer.
            xcb_generic_event_t* next = xcb_poll_for_queued_event(conn);
            if (!next && Grabbed(e->detail)) {
                std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
                next = xcb_poll_for_queued_event(conn);
            }
            if (next && (next->response_type & 0x7f) == XCB_KEY_PRESS) {
                const auto* p = reinterpret_cast<const xcb_key_press_event_t*>(next);
                if (p->detail == e->detail && p->time == e->time) {
                    std::free(next);
                    return;
                }
            }
            pending = next;
            for (auto& [id, g] : grabs) {
                if (std::find(g.keycodes.begin(), g.keycodes.end(), e->detail) != g.keycodes.end()) g.down = false;
            }
            break;
        }
        case XCB_MAPPING_NOTIFY: {
            auto* e = reinterpret_cast<xcb_mapping_notify_event_t*>(ev);
            xcb_refresh_keyboard_mapping(symbols, e);
            if (e->request == XCB_MAPPING_KEYBOARD || e->request == XCB_MAPPING_MODIFIER) mappingChanged = true;
            break;
        }
        default:
            break;
        }
    }

    // The keyboard layout changed: the letters may sit on other keycodes, NumLock on another bit.
    // The server says so for any change, even one that moves nothing of ours (the first key of a
    // synthetic keyboard, an unrelated key remapped), often just before the hotkey itself comes.
    void Regrab() {
        for (auto& [id, g] : grabs) TryGrab(g);
    }

    bool Grabbed(xcb_keycode_t keycode) const {
        return std::any_of(grabs.begin(), grabs.end(), [keycode](const auto& entry) {
            const auto& codes = entry.second.keycodes;
            return std::find(codes.begin(), codes.end(), keycode) != codes.end();
        });
    }

    void Fire(int id) {
        const std::function<void(int)> callback = owner->pressed;
        if (callback) callback(id);
    }
};

XcbHotKeyBackend::XcbHotKeyBackend(const char* displayName) : impl_(std::make_unique<Impl>(this)) {
    impl_->Connect(displayName);
}

XcbHotKeyBackend::~XcbHotKeyBackend() = default;

bool XcbHotKeyBackend::Register(int id, int virtualKey, HotKeyModifiers modifiers) {
    Unregister(id);
    impl_->CheckConnection();
    if (!impl_->listening || virtualKey < 'A' || virtualKey > 'Z') return false;
    Grab g;
    g.virtualKey = virtualKey;
    g.modifiers = ModifierMask(modifiers);
    if (!impl_->TryGrab(g)) return false;
    impl_->grabs[id] = std::move(g);
    return true;
}

void XcbHotKeyBackend::Unregister(int id) {
    const auto it = impl_->grabs.find(id);
    if (it == impl_->grabs.end()) return;
    impl_->Ungrab(it->second);
    impl_->grabs.erase(it);
}

bool XcbHotKeyBackend::Listening() const {
    impl_->CheckConnection();
    return impl_->listening;
}

void XcbHotKeyBackend::Sync() {
    if (!impl_->listening) return;
    XcbPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(impl_->conn, xcb_get_input_focus(impl_->conn), nullptr));
    impl_->Drain();
}

} // namespace quillet
