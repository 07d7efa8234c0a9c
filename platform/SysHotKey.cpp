#include "platform/SysHotKey.h"

namespace quillet {

SysHotKey::SysHotKey(std::unique_ptr<HotKeyBackend> backend) : backend_(std::move(backend)) {
    backend_->pressed = [this](int id) {
        // A press can still be on its way after its entry was dropped; only live entries count.
        if (!IsRegistered(id)) return;
        if (OnHotKey) OnHotKey(this, id);
    };
    backend_->settled = [this](int id, bool registered, const std::string& granted) {
        // Only about the entry as it is now: the backend drops answers about what was unregistered.
        if (!active_ || id < 0 || id >= static_cast<int>(entries_.size())) return;
        entries_[id].registered = registered;
        entries_[id].granted = registered ? granted : std::string();
        if (OnSettled) OnSettled(this, id);
    };
}

SysHotKey::~SysHotKey() {
    for (int id = 0; id < static_cast<int>(entries_.size()); ++id) UnregisterEntry(id);
    backend_->pressed = nullptr;
    backend_->settled = nullptr;
}

void SysHotKey::Clear() {
    if (active_) {
        for (int id = 0; id < static_cast<int>(entries_.size()); ++id) UnregisterEntry(id);
    }
    entries_.clear();
}

void SysHotKey::SetActive(bool active) {
    if (active == active_) return;
    active_ = active;
    for (int id = 0; id < static_cast<int>(entries_.size()); ++id) {
        if (active) RegisterEntry(id);
        else UnregisterEntry(id);
    }
}

void SysHotKey::Add(int virtualKey, HotKeyModifiers modifiers) {
    entries_.push_back(Entry{virtualKey, modifiers, false, {}});
    if (active_) RegisterEntry(static_cast<int>(entries_.size()) - 1);
}

bool SysHotKey::IsRegistered(int index) const {
    return index >= 0 && index < static_cast<int>(entries_.size()) && entries_[index].registered;
}

std::string SysHotKey::GrantedTrigger(int index) const {
    return IsRegistered(index) ? entries_[index].granted : std::string();
}

void SysHotKey::RegisterEntry(int id) {
    Entry& entry = entries_[id];
    if (entry.registered) return;
    // A refused combination stays unmarked; nothing is reported.
    entry.registered = backend_->Register(id, entry.virtualKey, entry.modifiers);
}

void SysHotKey::UnregisterEntry(int id) {
    Entry& entry = entries_[id];
    if (!entry.registered) return;
    backend_->Unregister(id);
    entry.registered = false;
    entry.granted.clear();
}

} // namespace quillet
