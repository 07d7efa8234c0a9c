#pragma once
// System-wide hotkeys on Wayland desktops: one shortcut bound through the desktop portal's
// GlobalShortcuts interface on the session bus. Until the portal has bound it, and wherever there
// is no portal (or it does not answer), the X11 grab serves instead; once the portal has it, the
// grab is dropped, so every summons has one source.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/ActivationToken.h"
#include "platform/SysHotKey.h"

class QDBusMessage;

namespace quillet {

// The combination in the form of the XDG shortcuts format: "CTRL+ALT+Q", "LOGO+S".
std::string PreferredTrigger(int virtualKey, HotKeyModifiers modifiers);

// True in a Wayland session: WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland.
bool InWaylandSession();

class PortalHotKeyBackend final : public QObject, public HotKeyBackend {
    Q_OBJECT
public:
    static constexpr const char* ShortcutId = "summon";
    static constexpr const char* ShortcutDescription = "Bring up the search bar";
    // A method call's reply, and the Response of a session's creation: a portal slower than this
    // is no portal.
    static constexpr std::chrono::milliseconds CallTimeout{5000};
    static constexpr std::chrono::milliseconds SessionTimeout{10000};

    // `fallback`: the X11 grab. `appId`: the name the desktop knows the program by.
    PortalHotKeyBackend(QDBusConnection bus, std::unique_ptr<HotKeyBackend> fallback, QString appId);
    ~PortalHotKeyBackend() override;

    // True when the X11 grab has it or the portal is still being asked; the portal's answer
    // follows through `settled`.
    bool Register(int id, int virtualKey, HotKeyModifiers modifiers) override;
    void Unregister(int id) override;

    // The portal has bound the shortcut and is the source of summons now.
    bool BoundThroughPortal() const { return state_ == State::Bound; }
    // The portal was found missing (no service, no interface, no answer): the grab serves for good.
    bool PortalMissing() const { return portalMissing_; }

private slots:
    void OnResponse(const QDBusMessage& message);
    void OnActivated(const QDBusMessage& message);
    void OnShortcutsChanged(const QDBusMessage& message);

private:
    enum class State { Idle, Registering, Creating, Binding, Bound };
    struct Wanted {
        int id;
        int virtualKey;
        HotKeyModifiers modifiers;
        std::string trigger;
    };

    void Start();
    void CreateSession();
    void BindShortcuts();
    void SessionCreated(uint response, const QVariantMap& results);
    void ShortcutsBound(uint response, const QVariantMap& results);
    void GiveUp();                 // no portal: the grab stays
    void Refused();                // the desktop said no
    void CloseSession();
    void CloseUnwanted();
    bool Grab();
    void Ungrab();
    QString NextToken();
    QString RequestPath(const QString& token) const;
    void WatchRequest(const QString& path);
    void UnwatchRequest();
    QVariant ShortcutList() const;

    QDBusConnection bus_;
    std::unique_ptr<HotKeyBackend> fallback_;
    QString appId_;
    std::optional<Wanted> wanted_;
    State state_ = State::Idle;
    bool registered_ = false; // Registry.Register was tried on this connection
    bool portalMissing_ = false;
    bool grabbed_ = false;
    std::string boundTrigger_; // what the live session was bound with
    std::string granted_;      // the trigger the desktop says it gave
    QString session_;
    QString request_;
    unsigned serial_ = 0;
    QTimer sessionDeadline_;
};

} // namespace quillet
