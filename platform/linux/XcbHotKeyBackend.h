#pragma once
// System-wide hotkeys on X11: passive key grabs on the root window, on a connection of our own.
#include <memory>

#include "platform/SysHotKey.h"

namespace quillet {

class XcbHotKeyBackend final : public HotKeyBackend {
public:
    // Connects to `displayName` (nullptr: $DISPLAY). Without a server every registration is refused.
    explicit XcbHotKeyBackend(const char* displayName = nullptr);
    ~XcbHotKeyBackend() override;
    XcbHotKeyBackend(const XcbHotKeyBackend&) = delete;
    XcbHotKeyBackend& operator=(const XcbHotKeyBackend&) = delete;

    // Letters 'A'..'Z' only; false when the server refuses the grab (another client holds it).
    bool Register(int id, int virtualKey, HotKeyModifiers modifiers) override;
    void Unregister(int id) override;

    // False when there is no server or the connection broke; nothing is read any more then.
    bool Listening() const;
    // A round trip to the server, then every event it sent before is handled.
    void Sync();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace quillet
