#include "platform/linux/PortalHotKeyBackend.h"

#include "platform/WindowActivation.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

#include <cstdlib>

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

// The "shortcuts" of a Response or ShortcutsChanged, whatever form QtDBus handed it in.
QList<PortalShortcut> Shortcuts(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QList<PortalShortcut>>(value.value<QDBusArgument>());
    return value.value<QList<PortalShortcut>>();
}

QVariantMap Map(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

QString PathText(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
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

PortalHotKeyBackend::PortalHotKeyBackend(QDBusConnection bus, std::unique_ptr<HotKeyBackend> fallback, QString appId)
    : bus_(std::move(bus)), fallback_(std::move(fallback)), appId_(std::move(appId)) {
    RegisterTypes();
    fallback_->pressed = [this](int id) {
        // The grab serves only while the portal does not.
        if (grabbed_ && pressed) pressed(id);
    };
    sessionDeadline_.setSingleShot(true);
    connect(&sessionDeadline_, &QTimer::timeout, this, [this] { GiveUp(); });
    portalMissing_ = !bus_.isConnected();
}

PortalHotKeyBackend::~PortalHotKeyBackend() {
    CloseSession();
    Ungrab();
    fallback_->pressed = nullptr;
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
    if (portalMissing_) return grabbed;
    if (!sameFlow) {
        CloseSession();
        boundTrigger_ = trigger;
        Start();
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
    if (!wanted_) CloseSession();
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
        registered_ = true;
        if (flow == serial_ && state_ == State::Registering) CreateSession();
    });
}

void PortalHotKeyBackend::CreateSession() {
    state_ = State::Creating;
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
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) return GiveUp(); // no portal, or one without the interface
        // An older portal makes up its own request path.
        if (const QString handle = reply.value().path(); handle != request_) WatchRequest(handle);
    });
}

void PortalHotKeyBackend::OnResponse(const QDBusMessage& message) {
    if (message.path() != request_ || message.arguments().size() < 2) return;
    const uint response = message.arguments().at(0).toUInt();
    const QVariantMap results = Map(message.arguments().at(1));
    UnwatchRequest();
    if (state_ == State::Creating) SessionCreated(response, results);
    else if (state_ == State::Binding) ShortcutsBound(response, results);
}

void PortalHotKeyBackend::SessionCreated(uint response, const QVariantMap& results) {
    sessionDeadline_.stop();
    if (response == ResponseCancelled) return Refused();
    if (response != ResponseSuccess) return GiveUp();
    if (const QString handle = PathText(results.value(QStringLiteral("session_handle"))); !handle.isEmpty())
        session_ = handle;
    bus_.connect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                 SLOT(OnActivated(QDBusMessage)));
    bus_.connect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("ShortcutsChanged"), this,
                 SLOT(OnShortcutsChanged(QDBusMessage)));
    BindShortcuts();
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
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) return GiveUp();
        if (const QString handle = reply.value().path(); handle != request_) WatchRequest(handle);
    });
}

void PortalHotKeyBackend::ShortcutsBound(uint response, const QVariantMap& results) {
    if (response != ResponseSuccess || !wanted_) return Refused();
    for (const PortalShortcut& shortcut : Shortcuts(results.value(QStringLiteral("shortcuts")))) {
        if (shortcut.id != QLatin1String(ShortcutId)) continue;
        state_ = State::Bound;
        Ungrab();
        granted_ = shortcut.properties.value(QStringLiteral("trigger_description")).toString().toStdString();
        if (settled) settled(wanted_->id, true, granted_);
        return;
    }
    Refused(); // the desktop bound something, but not ours
}

void PortalHotKeyBackend::OnActivated(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (state_ != State::Bound || !wanted_ || args.size() < 3 || PathText(args.at(0)) != session_
        || args.at(1).toString() != QLatin1String(ShortcutId))
        return;
    if (args.size() >= 4) {
        const QString token = Map(args.at(3)).value(QStringLiteral("activation_token")).toString();
        OfferActivationToken({ActivationToken::Kind::XdgActivation, token.toStdString()});
    }
    if (pressed) pressed(wanted_->id);
}

void PortalHotKeyBackend::OnShortcutsChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (state_ != State::Bound || !wanted_ || args.size() < 2 || PathText(args.at(0)) != session_) return;
    for (const PortalShortcut& shortcut : Shortcuts(args.at(1))) {
        if (shortcut.id != QLatin1String(ShortcutId)) continue;
        granted_ = shortcut.properties.value(QStringLiteral("trigger_description")).toString().toStdString();
        if (settled) settled(wanted_->id, true, granted_);
        return;
    }
    Refused(); // the user took it away in the desktop's settings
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
    ++serial_; // replies still on their way belong to a flow that is over
    sessionDeadline_.stop();
    UnwatchRequest();
    if (!session_.isEmpty()) {
        bus_.disconnect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                        SLOT(OnActivated(QDBusMessage)));
        bus_.disconnect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("ShortcutsChanged"), this,
                        SLOT(OnShortcutsChanged(QDBusMessage)));
        if (state_ != State::Registering) {
            const QDBusMessage close = QDBusMessage::createMethodCall(PortalService, session_, SessionInterface,
                                                                      QStringLiteral("Close"));
            bus_.asyncCall(close, int(CallTimeout.count()));
        }
        session_.clear();
    }
    state_ = State::Idle;
    boundTrigger_.clear();
    granted_.clear();
}

} // namespace quillet
