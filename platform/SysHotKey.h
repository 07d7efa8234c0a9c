#pragma once
// A list of system-wide hotkeys, registered while the component is active.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

struct HotKeyModifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool win = false;
};

// The OS half: registers one combination under an id and reports presses.
class HotKeyBackend {
public:
    virtual ~HotKeyBackend() = default;
    // `virtualKey` is a Windows virtual-key code (0x41 'A' to 0x5A 'Z'). False when refused.
    virtual bool Register(int id, int virtualKey, HotKeyModifiers modifiers) = 0;
    virtual void Unregister(int id) = 0;
    // Called with the id of the registered combination that was pressed.
    std::function<void(int id)> pressed;
    // A backend whose system answers later (a desktop portal) reports here what became of `id`:
    // taken (with the text of the trigger the system granted, when it names one) or refused.
    std::function<void(int id, bool registered, const std::string& granted)> settled;
};

class SysHotKey {
public:
    explicit SysHotKey(std::unique_ptr<HotKeyBackend> backend);
    ~SysHotKey(); // unregisters everything

    // Unregisters every registered entry (when active) and empties the list.
    void Clear();
    bool Active() const { return active_; }
    // false/true unregisters/registers every entry; setting the current value does nothing.
    void SetActive(bool active);
    // Appends an entry; registers it at once when active.
    void Add(int virtualKey, HotKeyModifiers modifiers);

    // Whether entry `index` is registered with the system right now.
    bool IsRegistered(int index) const;
    // The trigger the system says it granted for entry `index`; empty when it names none (the
    // combination as added is the trigger then).
    std::string GrantedTrigger(int index) const;

    // (sender, index): the system answered later about entry `index`; IsRegistered and
    // GrantedTrigger tell what it said.
    std::function<void(SysHotKey* sender, int index)> OnSettled;

    // (sender, index): sender is this component; index is the entry's id.
    std::function<void(SysHotKey* sender, int index)> OnHotKey;

private:
    struct Entry {
        int virtualKey;
        HotKeyModifiers modifiers;
        bool registered = false;
        std::string granted;
    };
    void RegisterEntry(int id);
    void UnregisterEntry(int id);

    std::unique_ptr<HotKeyBackend> backend_;
    std::vector<Entry> entries_;
    bool active_ = false;
};

// The backend for this OS (X11 key grabs on Linux, RegisterHotKey on Windows).
std::unique_ptr<HotKeyBackend> CreateHotKeyBackend();

} // namespace quillet
