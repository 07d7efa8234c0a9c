#pragma once
// System-wide hotkeys on Wayland desktops: one shortcut bound through the desktop portal's
// GlobalShortcuts interface on the session bus. Until the portal has bound it, and wherever there
// is no portal (or it does not answer), the X11 grab serves instead; once the portal has it, the
// grab is dropped, so every summons has one source. Whenever the portal lets go (it leaves the bus,
// or closes the session), the grab is taken back at once, and a portal that comes back is asked
// again. What the portal sends is read only when its D-Bus types are the interface's.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ActivationToken.h"
#include "platform/SysHotKey.h"

class QDBusMessage;
class QDBusServiceWatcher;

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
    // Joining the session bus: a bus that takes the connection and never answers is no bus.
    static constexpr std::chrono::milliseconds JoinTimeout{10000};

    // Joins the session bus; run on a thread of its own, so it may block.
    using BusJoin = std::function<QDBusConnection()>;

    // `join`: how the bus is joined (beside the UI thread, within JoinTimeout). `fallback`: the
    // X11 grab, serving until the portal has bound the shortcut. `appId`: the name the desktop
    // knows the program by.
    PortalHotKeyBackend(BusJoin join, std::unique_ptr<HotKeyBackend> fallback, QString appId,
                        std::chrono::milliseconds joinTimeout = JoinTimeout);
    ~PortalHotKeyBackend() override;

    // True when the X11 grab has it or the portal is still being asked; the portal's answer
    // follows through `settled`.
    bool Register(int id, int virtualKey, HotKeyModifiers modifiers) override;
    void Unregister(int id) override;

    // The portal has bound the shortcut and is the source of summons now.
    bool BoundThroughPortal() const { return state_ == State::Bound; }
    // The portal was found missing (no bus, no service, no interface, no answer): the grab serves
    // until a portal comes onto the bus.
    bool PortalMissing() const { return portalMissing_; }

private slots:
    void OnResponse(const QDBusMessage& message);
    void OnActivated(const QDBusMessage& message);
    void OnShortcutsChanged(const QDBusMessage& message);
    void OnSessionClosed(const QDBusMessage& message);

private:
    enum class State { Idle, Registering, Creating, Binding, Bound };
    struct Wanted {
        int id;
        int virtualKey;
        HotKeyModifiers modifiers;
        std::string trigger;
    };

    void CheckJoin();
    void Joined(QDBusConnection bus);
    void OnOwnerChanged(const QString& oldOwner, const QString& newOwner);
    void PortalGone();
    void Start();
    void CreateSession();
    void BindShortcuts();
    void SessionCreated(uint response, const QVariantMap& results);
    void ShortcutsBound(uint response, const QVariantMap& results);
    void GiveUp();                 // no portal: the grab serves
    void Refused();                // the desktop said no
    void BackToTheGrab();          // the portal let go of a binding: the grab serves, and is told
    void CloseSession();
    void ForgetSession();          // the portal's side of it is gone already
    void CloseUnwanted();
    void WatchSessionSignals(bool watch);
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
    bool joining_ = true;     // the bus is being joined: the grab serves meanwhile
    bool registered_ = false; // Registry.Register was tried with the portal on the bus now
    bool portalMissing_ = false;
    bool grabbed_ = false;
    // The portal closed a session of ours: it gets one new binding at once; a second closing
    // before the shortcut was ever used waits for a new portal or a new combination.
    bool closedByPortal_ = false;
    std::string boundTrigger_; // what the live session was (or is being) created with
    std::string granted_;      // the trigger the desktop says it gave
    QString session_;
    bool sessionWatched_ = false;
    QString request_;
    unsigned serial_ = 0;
    QTimer sessionDeadline_;
    struct Join;
    std::shared_ptr<Join> join_;
    QTimer joinPoll_;
    QDBusServiceWatcher* owner_ = nullptr;
};

} // namespace quillet
