#include "platform/linux/PortalHotKeyBackend.h"

#include "platform/WindowActivation.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QRandomGenerator>

#include <cstdlib>
#include <future>
#include <system_error>
#include <thread>

namespace {

// One entry of the portal's shortcut lists, a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut) {
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut) {
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace quillet {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString RegistryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");

// Responses of a portal request.
constexpr uint ResponseSuccess = 0;
constexpr uint ResponseCancelled = 1;

void RegisterTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    (void)done;
}

// The D-Bus signatures of the interface: anything else is not read at all (QtDBus takes a value of
// another type apart as if it were of the expected one, and crashes on the way).
const QString ResponseSignature = QStringLiteral("ua{sv}");
const QString ActivatedSignature = QStringLiteral("osta{sv}");
const QString ShortcutsChangedSignature = QStringLiteral("oa(sa{sv})");
const QString ShortcutsSignature = QStringLiteral("a(sa{sv})");
const QString HandleSignature = QStringLiteral("o");

// The "shortcuts" of a Response, when it has the interface's type.
std::optional<QList<PortalShortcut>> Shortcuts(const QVariant& value) {
    if (value.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != ShortcutsSignature) return std::nullopt;
    return qdbus_cast<QList<PortalShortcut>>(argument);
}

// An a{sv} argument of a message whose signature has been checked.
QVariantMap Map(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// A text value of an a{sv}; empty when it is of another type.
QString Text(const QVariant& value) {
    return value.userType() == QMetaType::QString ? value.toString() : QString();
}

// An object path, sent as one or (by older portals) as text; empty for anything else.
QString PathText(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    const QString text = Text(value);
    return QDBusObjectPath(text).path().isEmpty() ? QString() : text;
}

// The request handle of a method's reply, when it is one.
std::optional<QString> Handle(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != HandleSignature) return std::nullopt;
    return PathText(reply.arguments().at(0));
}

} // namespace

std::string PreferredTrigger(int virtualKey, HotKeyModifiers modifiers) {
    std::string trigger;
    if (modifiers.ctrl) trigger += "CTRL+";
    if (modifiers.alt) trigger += "ALT+";
    if (modifiers.shift) trigger += "SHIFT+";
    if (modifiers.win) trigger += "LOGO+";
    if (virtualKey >= 'A' && virtualKey <= 'Z') trigger += static_cast<char>(virtualKey);
    return trigger;
}

bool InWaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (display != nullptr && *display != '\0') || (type != nullptr && std::string(type) == "wayland");
}

// The bus, joined beside the UI thread. The thread may stay blocked for good on a bus that never
// answers; it then holds only this.
struct PortalHotKeyBackend::Join {
    std::promise<QDBusConnection> promise;
    std::future<QDBusConnection> future = promise.get_future();
    std::chrono::steady_clock::time_point deadline;
};

PortalHotKeyBackend::PortalHotKeyBackend(BusJoin join, std::unique_ptr<HotKeyBackend> fallback, QString appId,
                                         std::chrono::milliseconds joinTimeout)
    : bus_(QString()), fallback_(std::move(fallback)), appId_(std::move(appId)) {
    RegisterTypes();
    fallback_->pressed = [this](int id) {
        // The grab serves only while the portal does not.
        if (grabbed_ && pressed) pressed(id);
    };
    sessionDeadline_.setSingleShot(true);
    connect(&sessionDeadline_, &QTimer::timeout, this, [this] { GiveUp(); });

    join_ = std::make_shared<Join>();
    join_->deadline = std::chrono::steady_clock::now() + joinTimeout;
    try {
        std::thread([state = join_, run = std::move(join)] { state->promise.set_value(run()); }).detach();
    } catch (const std::system_error&) {
        join_.reset();
        joining_ = false;
        portalMissing_ = true;
        return;
    }
    // Joining takes a moment on a sound bus: a few looks at it, then none.
    joinPoll_.setInterval(20);
    connect(&joinPoll_, &QTimer::timeout, this, &PortalHotKeyBackend::CheckJoin);
    joinPoll_.start();
}

PortalHotKeyBackend::~PortalHotKeyBackend() {
    CloseSession();
    Ungrab();
    fallback_->pressed = nullptr;
}

void PortalHotKeyBackend::CheckJoin() {
    if (join_->future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        joinPoll_.stop();
        joining_ = false;
        Joined(join_->future.get());
        join_.reset();
    } else if (std::chrono::steady_clock::now() >= join_->deadline) {
        joinPoll_.stop();
        joining_ = false;
        join_.reset();
        GiveUp();
    }
}

void PortalHotKeyBackend::Joined(QDBusConnection bus) {
    if (!bus.isConnected()) return GiveUp();
    bus_ = std::move(bus);
    // A portal that leaves the bus takes its binding along; one that comes (back) is asked.
    owner_ = new QDBusServiceWatcher(PortalService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                OnOwnerChanged(oldOwner, newOwner);
            });
    if (wanted_) Start();
}

void PortalHotKeyBackend::OnOwnerChanged(const QString& oldOwner, const QString& newOwner) {
    if (!oldOwner.isEmpty()) PortalGone();
    if (newOwner.isEmpty()) return;
    // A call of ours may have started the portal: that flow goes on.
    if (state_ != State::Idle) return;
    registered_ = false;
    portalMissing_ = false;
    closedByPortal_ = false;
    if (wanted_) Start();
}

void PortalHotKeyBackend::PortalGone() {
    registered_ = false;
    if (state_ == State::Idle) return;
    const bool wasBound = state_ == State::Bound;
    ForgetSession();
    portalMissing_ = true;
    if (wasBound) BackToTheGrab();
    else GiveUp();
}

bool PortalHotKeyBackend::Register(int id, int virtualKey, HotKeyModifiers modifiers) {
    const std::string trigger = PreferredTrigger(virtualKey, modifiers);
    const bool sameFlow = state_ != State::Idle && boundTrigger_ == trigger;
    wanted_ = Wanted{id, virtualKey, modifiers, trigger};
    if (sameFlow && state_ == State::Bound) {
        // The desktop keeps it: nothing to ask again, only its grant to tell once more (after
        // this registration has been taken in).
        const unsigned flow = serial_;
        QTimer::singleShot(0, this, [this, flow] {
            if (flow == serial_ && state_ == State::Bound && wanted_ && settled) settled(wanted_->id, true, granted_);
        });
        return true;
    }
    const bool grabbed = Grab();
    if (joining_) return true; // the portal is asked once the bus is there
    if (portalMissing_) return grabbed;
    closedByPortal_ = false;
    switch (state_) {
    case State::Idle:
        Start();
        break;
    case State::Registering: // the session is yet to be asked for: it is asked with this one
    case State::Creating:    // the session is yet to be: once it is, it is made over, see SessionCreated
        break;
    case State::Binding:
    case State::Bound:
        if (!sameFlow) {
            CloseSession();
            Start();
        }
        break;
    }
    return true;
}

void PortalHotKeyBackend::Unregister(int id) {
    if (!wanted_ || wanted_->id != id) return;
    Ungrab();
    wanted_.reset();
    // Closed only when nothing is registered again at once: the same combination keeps its session.
    QTimer::singleShot(0, this, [this] { CloseUnwanted(); });
}

void PortalHotKeyBackend::CloseUnwanted() {
    // A session still being made is closed once it is there (see SessionCreated).
    if (!wanted_ && state_ != State::Creating) CloseSession();
}

bool PortalHotKeyBackend::Grab() {
    if (!wanted_) return false;
    if (!grabbed_) grabbed_ = fallback_->Register(wanted_->id, wanted_->virtualKey, wanted_->modifiers);
    return grabbed_;
}

void PortalHotKeyBackend::Ungrab() {
    if (!grabbed_) return;
    fallback_->Unregister(wanted_ ? wanted_->id : 0);
    grabbed_ = false;
}

QString PortalHotKeyBackend::NextToken() {
    static unsigned counter = 0;
    return QStringLiteral("quillet%1_%2").arg(++counter).arg(QRandomGenerator::global()->generate());
}

QString PortalHotKeyBackend::RequestPath(const QString& token) const {
    QString sender = bus_.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void PortalHotKeyBackend::WatchRequest(const QString& path) {
    UnwatchRequest();
    request_ = path;
    bus_.connect(PortalService, request_, RequestInterface, QStringLiteral("Response"), this,
                 SLOT(OnResponse(QDBusMessage)));
}

void PortalHotKeyBackend::UnwatchRequest() {
    if (request_.isEmpty()) return;
    bus_.disconnect(PortalService, request_, RequestInterface, QStringLiteral("Response"), this,
                    SLOT(OnResponse(QDBusMessage)));
    request_.clear();
}

QVariant PortalHotKeyBackend::ShortcutList() const {
    QVariantMap properties;
    properties.insert(QStringLiteral("description"), QString::fromLatin1(ShortcutDescription));
    properties.insert(QStringLiteral("preferred_trigger"), QString::fromStdString(boundTrigger_));
    return QVariant::fromValue(QList<PortalShortcut>{{QString::fromLatin1(ShortcutId), properties}});
}

void PortalHotKeyBackend::Start() {
    if (!wanted_) return;
    if (registered_) return CreateSession();
    // The desktop needs to know who asks before the first call; a portal without the registry
    // (before 1.19) takes the id from the desktop entry, and says so with an error here.
    state_ = State::Registering;
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, RegistryInterface,
                                                       QStringLiteral("Register"));
    call << appId_ << QVariantMap();
    const unsigned flow = serial_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, int(CallTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, flow] {
        watcher->deleteLater();
        if (flow != serial_ || state_ != State::Registering) return;
        registered_ = true;
        if (wanted_) CreateSession();
        else CloseSession();
    });
}

void PortalHotKeyBackend::CreateSession() {
    state_ = State::Creating;
    // The combination wanted now; a change while this is unanswered is taken in once it is.
    boundTrigger_ = wanted_->trigger;
    const QString token = NextToken();
    // The same name at every start: a desktop without the application id names the shortcut's
    // owner after it, and so keeps the user's choice of trigger from one start to the next.
    const QString sessionToken = QStringLiteral("quillet_summon");
    // Known before the answer, so that a session given up on early is still closed.
    session_ = RequestPath(sessionToken).replace(QStringLiteral("/request/"), QStringLiteral("/session/"));
    WatchRequest(RequestPath(token));

    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("session_handle_token"), sessionToken);
    // Some desktops bind only what they are given here, and take nothing from BindShortcuts' list.
    options.insert(QStringLiteral("shortcuts"), ShortcutList());
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ShortcutsInterface,
                                                       QStringLiteral("CreateSession"));
    call << options;
    sessionDeadline_.start(SessionTimeout);
    const unsigned flow = serial_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, int(CallTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, flow] {
        watcher->deleteLater();
        if (flow != serial_ || state_ != State::Creating) return;
        const std::optional<QString> handle = Handle(watcher->reply());
        if (!handle) return GiveUp(); // no portal, or one without the interface
        // An older portal makes up its own request path.
        if (!handle->isEmpty() && *handle != request_) WatchRequest(*handle);
    });
}

void PortalHotKeyBackend::OnResponse(const QDBusMessage& message) {
    if (message.path() != request_ || message.signature() != ResponseSignature) return;
    const uint response = message.arguments().at(0).toUInt();
    const QVariantMap results = Map(message.arguments().at(1));
    if (state_ == State::Creating) {
        UnwatchRequest();
        SessionCreated(response, results);
    } else if (state_ == State::Binding) {
        // A list of another type is no answer: the grab goes on serving.
        const QVariant shortcuts = results.value(QStringLiteral("shortcuts"));
        if (response == ResponseSuccess && shortcuts.isValid() && !Shortcuts(shortcuts)) return;
        UnwatchRequest();
        ShortcutsBound(response, results);
    }
}

void PortalHotKeyBackend::SessionCreated(uint response, const QVariantMap& results) {
    sessionDeadline_.stop();
    if (response == ResponseCancelled) return Refused();
    if (response != ResponseSuccess) return GiveUp();
    if (const QString handle = PathText(results.value(QStringLiteral("session_handle"))); !handle.isEmpty())
        session_ = handle;
    WatchSessionSignals(true);
    // Asked for while the session was being made: it is there now, so it may be closed.
    if (!wanted_) return CloseSession();
    if (wanted_->trigger != boundTrigger_) {
        CloseSession();
        return Start();
    }
    BindShortcuts();
}

void PortalHotKeyBackend::WatchSessionSignals(bool watch) {
    if (watch == sessionWatched_) return;
    sessionWatched_ = watch;
    const auto hook = [this, watch](const QString& path, const QString& interface, const char* name,
                                    const char* slot) {
        if (watch) bus_.connect(PortalService, path, interface, QString::fromLatin1(name), this, slot);
        else bus_.disconnect(PortalService, path, interface, QString::fromLatin1(name), this, slot);
    };
    hook(PortalPath, ShortcutsInterface, "Activated", SLOT(OnActivated(QDBusMessage)));
    hook(PortalPath, ShortcutsInterface, "ShortcutsChanged", SLOT(OnShortcutsChanged(QDBusMessage)));
    hook(session_, SessionInterface, "Closed", SLOT(OnSessionClosed(QDBusMessage)));
}

void PortalHotKeyBackend::BindShortcuts() {
    state_ = State::Binding;
    const QString token = NextToken();
    WatchRequest(RequestPath(token));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ShortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << ShortcutList() << QString() << options;
    // No deadline for the answer: the desktop may ask the user first. The grab serves meanwhile.
    const unsigned flow = serial_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, int(CallTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, flow] {
        watcher->deleteLater();
        if (flow != serial_ || state_ != State::Binding) return;
        const std::optional<QString> handle = Handle(watcher->reply());
        if (!handle) return GiveUp();
        if (!handle->isEmpty() && *handle != request_) WatchRequest(*handle);
    });
}

void PortalHotKeyBackend::ShortcutsBound(uint response, const QVariantMap& results) {
    if (response != ResponseSuccess || !wanted_) return Refused();
    for (const PortalShortcut& shortcut : Shortcuts(results.value(QStringLiteral("shortcuts"))).value_or(QList<PortalShortcut>())) {
        if (shortcut.id != QLatin1String(ShortcutId)) continue;
        state_ = State::Bound;
        Ungrab();
        granted_ = Text(shortcut.properties.value(QStringLiteral("trigger_description"))).toStdString();
        if (settled) settled(wanted_->id, true, granted_);
        return;
    }
    Refused(); // the desktop bound something, but not ours
}

void PortalHotKeyBackend::OnActivated(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (state_ != State::Bound || !wanted_ || message.signature() != ActivatedSignature
        || PathText(args.at(0)) != session_ || args.at(1).toString() != QLatin1String(ShortcutId))
        return;
    // The shortcut works through the portal: a later closing of the session gets a new binding.
    closedByPortal_ = false;
    const QString token = Text(Map(args.at(3)).value(QStringLiteral("activation_token")));
    OfferActivationToken({ActivationToken::Kind::XdgActivation, token.toStdString()});
    if (pressed) pressed(wanted_->id);
}

void PortalHotKeyBackend::OnShortcutsChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (state_ != State::Bound || !wanted_ || message.signature() != ShortcutsChangedSignature
        || PathText(args.at(0)) != session_)
        return;
    for (const PortalShortcut& shortcut : Shortcuts(args.at(1)).value_or(QList<PortalShortcut>())) {
        if (shortcut.id != QLatin1String(ShortcutId)) continue;
        granted_ = Text(shortcut.properties.value(QStringLiteral("trigger_description"))).toStdString();
        if (settled) settled(wanted_->id, true, granted_);
        return;
    }
    Refused(); // the user took it away in the desktop's settings
}

void PortalHotKeyBackend::OnSessionClosed(const QDBusMessage& message) {
    if (message.path() != session_ || state_ == State::Idle || state_ == State::Registering) return;
    const bool wasBound = state_ == State::Bound;
    ForgetSession();
    if (wasBound) BackToTheGrab();
    else Grab();
    // One new binding at once (the desktop may have been restarting its side); a session closed
    // again before its shortcut was ever used is left closed until something changes.
    if (closedByPortal_ || !wanted_) return;
    closedByPortal_ = true;
    Start();
}

void PortalHotKeyBackend::BackToTheGrab() {
    // The caption showed the portal's grant; the grab's combination is what holds now.
    if (wanted_ && settled) settled(wanted_->id, Grab(), {});
}

void PortalHotKeyBackend::Refused() {
    Ungrab();
    CloseSession();
    if (wanted_ && settled) settled(wanted_->id, false, {});
}

void PortalHotKeyBackend::GiveUp() {
    portalMissing_ = true;
    CloseSession();
    // The grab stays; when it could not be had either, the hotkey is not registered after all.
    if (wanted_ && !Grab() && settled) settled(wanted_->id, false, {});
}

void PortalHotKeyBackend::CloseSession() {
    const bool close = !session_.isEmpty() && state_ != State::Registering && bus_.isConnected();
    const QString session = session_;
    ForgetSession();
    if (close) {
        const QDBusMessage call = QDBusMessage::createMethodCall(PortalService, session, SessionInterface,
                                                                 QStringLiteral("Close"));
        bus_.asyncCall(call, int(CallTimeout.count()));
    }
}

void PortalHotKeyBackend::ForgetSession() {
    ++serial_; // replies still on their way belong to a flow that is over
    sessionDeadline_.stop();
    UnwatchRequest();
    WatchSessionSignals(false);
    session_.clear();
    state_ = State::Idle;
    boundTrigger_.clear();
    granted_.clear();
}

} // namespace quillet
