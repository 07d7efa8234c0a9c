// The hotkey through a desktop portal of the test's own on a private session bus, with a stand-in
// for the X11 grab: what the bar does when the portal misbehaves (values of other D-Bus types, a
// closed session, a portal that leaves and comes back, a combination changed while a session is
// being made) and when the bus itself never answers.
#include "platform/linux/PortalHotKeyBackend.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string_view>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One entry of the portal's shortcut lists, a(sa{sv}), as the portal sends it.
struct TestShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const TestShortcut& shortcut) {
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, TestShortcut& shortcut) {
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

} // namespace

Q_DECLARE_METATYPE(TestShortcut)

namespace quillet {
namespace {

using namespace std::chrono_literals;
using test::SpinFor;
using test::SpinUntil;

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString Root = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// How long something that must not happen is given to happen anyway.
constexpr auto Settle = 300ms;

constexpr int WinS = 'S';
constexpr HotKeyModifiers Win{false, false, false, true};
constexpr HotKeyModifiers CtrlWin{true, false, false, true};

// The X11 grab: always had, and its presses come from the test.
class FakeGrab final : public HotKeyBackend {
public:
    bool held = false;
    bool Register(int, int, HotKeyModifiers) override {
        held = true;
        return true;
    }
    void Unregister(int) override { held = false; }
};

// org.freedesktop.portal.Desktop with GlobalShortcuts, answering as a desktop would unless told to
// hold an answer back; the test sends anything else itself.
class FakePortal final : public QDBusVirtualObject {
public:
    bool answerCreate = true;
    bool answerBind = true;
    std::vector<QDBusMessage> calls;
    QString request; // of the last call that made one
    QString session;

    // Comes onto the bus under the portal's name.
    bool Join(const std::string& address, const QString& connectionName) {
        name_ = connectionName;
        bus_ = QDBusConnection::connectToBus(QString::fromStdString(address), name_);
        return bus_.registerVirtualObject(Root, this, QDBusConnection::SubPath) && bus_.registerService(Service);
    }
    // Leaves the bus, as a portal that exits. A call already handed to this object is answered
    // first: QtDBus drops an undelivered one by answering it on its connection, gone by then.
    void Leave() {
        bus_.unregisterObject(Root, QDBusConnection::UnregisterTree);
        QCoreApplication::sendPostedEvents(this);
        QDBusConnection::disconnectFromBus(name_);
        bus_ = QDBusConnection(QString());
    }

    std::vector<QDBusMessage> Calls(const QString& member) const {
        std::vector<QDBusMessage> found;
        for (const QDBusMessage& call : calls)
            if (call.member() == member) found.push_back(call);
        return found;
    }

    void Respond(const QVariantList& arguments) { Signal(request, QStringLiteral("org.freedesktop.portal.Request"), "Response", arguments); }
    void Signal(const QString& path, const QString& interface, const char* name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QString::fromLatin1(name));
        signal.setArguments(arguments);
        bus_.send(signal);
    }
    QVariantList SessionAnswer() const {
        return {0u, QVariantMap{{QStringLiteral("session_handle"), session}}};
    }
    QVariantList BindAnswer() const {
        const QVariant list = QVariant::fromValue(QList<TestShortcut>{
            {QStringLiteral("summon"), {{QStringLiteral("trigger_description"), QStringLiteral("Meta+S")}}}});
        return {0u, QVariantMap{{QStringLiteral("shortcuts"), list}}};
    }
    void Activate() {
        Signal(Root, ShortcutsInterface, "Activated",
               {QVariant::fromValue(QDBusObjectPath(session)), QStringLiteral("summon"), qulonglong(0),
                QVariantMap{{QStringLiteral("activation_token"), QStringLiteral("token")}}});
    }
    // The trigger the last BindShortcuts asked for.
    QString BoundTrigger() const {
        const auto binds = Calls(QStringLiteral("BindShortcuts"));
        if (binds.empty()) return {};
        const auto shortcuts = qdbus_cast<QList<TestShortcut>>(binds.back().arguments().at(1).value<QDBusArgument>());
        return shortcuts.isEmpty() ? QString() : shortcuts.front().properties.value(QStringLiteral("preferred_trigger")).toString();
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.push_back(message);
        const QString member = message.member();
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        if (member == QLatin1String("CreateSession")) {
            const auto options = qdbus_cast<QVariantMap>(message.arguments().at(0).value<QDBusArgument>());
            request = Root + "/request/" + sender + "/" + options.value(QStringLiteral("handle_token")).toString();
            session = Root + "/session/" + sender + "/" + options.value(QStringLiteral("session_handle_token")).toString();
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            if (answerCreate) Respond(SessionAnswer());
        } else if (member == QLatin1String("BindShortcuts")) {
            const auto options = qdbus_cast<QVariantMap>(message.arguments().at(3).value<QDBusArgument>());
            request = Root + "/request/" + sender + "/" + options.value(QStringLiteral("handle_token")).toString();
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            if (answerBind) Respond(BindAnswer());
        } else {
            connection.send(message.createReply()); // Register, Close
        }
        return true;
    }

private:
    QString name_;
    QDBusConnection bus_{QString()};
};

class PortalHotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        qDBusRegisterMetaType<TestShortcut>();
        qDBusRegisterMetaType<QList<TestShortcut>>();
        ASSERT_TRUE(bus_.ok()) << "set-up: the private session bus did not start";
        ASSERT_TRUE(portal_.Join(bus_.address(), QStringLiteral("portal"))) << "set-up: the portal could not take its name";
    }

    void TearDown() override {
        backend_.reset();
        portal_.Leave();
        QDBusConnection::disconnectFromBus(QStringLiteral("bar"));
    }

    // The bar's side, its combination registered.
    void Start(HotKeyModifiers modifiers = Win) {
        auto grab = std::make_unique<FakeGrab>();
        grab_ = grab.get();
        const QString address = QString::fromStdString(bus_.address());
        backend_ = std::make_unique<PortalHotKeyBackend>(
            [address] { return QDBusConnection::connectToBus(address, QStringLiteral("bar")); }, std::move(grab),
            QStringLiteral("org.example.quillet"));
        backend_->pressed = [this](int) { ++presses_; };
        backend_->settled = [this](int, bool registered, const std::string& granted) {
            settled_.push_back({registered, granted});
        };
        ASSERT_TRUE(backend_->Register(1, WinS, modifiers));
        EXPECT_TRUE(grab_->held) << "the grab serves from the start";
    }

    void WaitCalls(const char* member, std::size_t count = 1) {
        ASSERT_TRUE(SpinUntil([&] { return portal_.Calls(QString::fromLatin1(member)).size() >= count; }))
            << count << " " << member << " call(s) at the portal; it had " << portal_.calls.size() << " call(s)";
    }

    void WaitBound() {
        ASSERT_TRUE(SpinUntil([&] { return backend_->BoundThroughPortal(); })) << "the portal never bound the shortcut";
        EXPECT_FALSE(grab_->held) << "one source of summons: the grab is dropped once the portal has it";
    }

    void WaitGrab() {
        ASSERT_TRUE(SpinUntil([&] { return grab_->held; })) << "the grab was not taken back";
        EXPECT_FALSE(backend_->BoundThroughPortal());
    }

    struct Settled {
        bool registered;
        std::string granted;
    };

    test::SessionBus bus_;
    FakePortal portal_;
    FakeGrab* grab_ = nullptr;
    std::unique_ptr<PortalHotKeyBackend> backend_;
    int presses_ = 0;
    std::vector<Settled> settled_;
};

// What goes wrong, and at which point of the binding it is sent.
enum class Step { SessionBeingMade, ShortcutBeingBound, Bound };

struct WrongTypeRow {
    const char* name;
    Step step;
    std::function<void(FakePortal&)> send;
};

void PrintTo(const WrongTypeRow& row, std::ostream* os) { *os << row.name; }

class PortalWrongTypes : public PortalHotKeyTest, public ::testing::WithParamInterface<WrongTypeRow> {};

// Whatever the portal sends with types other than the interface's is not read: no crash, the grab
// serves on, and the answer of the right type that follows is taken as if nothing had come before.
TEST_P(PortalWrongTypes, AreIgnored) {
    const WrongTypeRow& row = GetParam();
    portal_.answerCreate = row.step != Step::SessionBeingMade;
    portal_.answerBind = row.step != Step::ShortcutBeingBound;
    Start();
    switch (row.step) {
    case Step::SessionBeingMade:
        WaitCalls("CreateSession");
        row.send(portal_);
        SpinFor(Settle);
        EXPECT_TRUE(grab_->held);
        EXPECT_TRUE(portal_.Calls(QStringLiteral("BindShortcuts")).empty());
        portal_.Respond(portal_.SessionAnswer());
        WaitBound();
        break;
    case Step::ShortcutBeingBound:
        WaitCalls("BindShortcuts");
        row.send(portal_);
        SpinFor(Settle);
        EXPECT_TRUE(grab_->held);
        EXPECT_FALSE(backend_->BoundThroughPortal());
        portal_.Respond(portal_.BindAnswer());
        WaitBound();
        break;
    case Step::Bound:
        WaitBound();
        row.send(portal_);
        SpinFor(Settle);
        EXPECT_EQ(presses_, 0);
        EXPECT_TRUE(backend_->BoundThroughPortal());
        EXPECT_FALSE(grab_->held);
        portal_.Activate();
        ASSERT_TRUE(SpinUntil([&] { return presses_ == 1; })) << "the shortcut did not summon after the wrong values";
        break;
    }
    ASSERT_FALSE(settled_.empty());
    EXPECT_TRUE(settled_.back().registered);
    EXPECT_EQ(settled_.back().granted, "Meta+S");
}

QVariantList Args(std::initializer_list<QVariant> values) { return QVariantList(values); }
QVariant SessionPath(const FakePortal& portal) { return QVariant::fromValue(QDBusObjectPath(portal.session)); }
QVariantMap WithShortcuts(const QVariant& shortcuts) { return {{QStringLiteral("shortcuts"), shortcuts}}; }

INSTANTIATE_TEST_SUITE_P(
    Rows, PortalWrongTypes,
    ::testing::Values(
        WrongTypeRow{"SessionResultsAsText", Step::SessionBeingMade,
                     [](FakePortal& p) { p.Respond(Args({0u, QStringLiteral("/session")})); }},
        WrongTypeRow{"SessionResultsAsList", Step::SessionBeingMade,
                     [](FakePortal& p) { p.Respond(Args({0u, QStringList{QStringLiteral("session_handle")}})); }},
        WrongTypeRow{"SessionResponseAsText", Step::SessionBeingMade,
                     [](FakePortal& p) { p.Respond(Args({QStringLiteral("0"), p.SessionAnswer().at(1)})); }},
        WrongTypeRow{"BindResultsAsList", Step::ShortcutBeingBound,
                     [](FakePortal& p) { p.Respond(Args({0u, QStringList{QStringLiteral("summon")}})); }},
        WrongTypeRow{"BoundShortcutsAsTexts", Step::ShortcutBeingBound,
                     [](FakePortal& p) { p.Respond(Args({0u, WithShortcuts(QStringList{QStringLiteral("summon")})})); }},
        WrongTypeRow{"BoundShortcutsAsMap", Step::ShortcutBeingBound,
                     [](FakePortal& p) {
                         p.Respond(Args({0u, WithShortcuts(QVariantMap{{QStringLiteral("summon"), 1}})}));
                     }},
        WrongTypeRow{"BoundShortcutsAsText", Step::ShortcutBeingBound,
                     [](FakePortal& p) { p.Respond(Args({0u, WithShortcuts(QStringLiteral("summon"))})); }},
        WrongTypeRow{"ActivatedSessionAsNumber", Step::Bound,
                     [](FakePortal& p) {
                         p.Signal(Root, ShortcutsInterface, "Activated",
                                  Args({7u, QStringLiteral("summon"), qulonglong(0), QVariantMap()}));
                     }},
        WrongTypeRow{"ActivatedOptionsAsList", Step::Bound,
                     [](FakePortal& p) {
                         p.Signal(Root, ShortcutsInterface, "Activated",
                                  Args({SessionPath(p), QStringLiteral("summon"), qulonglong(0),
                                        QStringList{QStringLiteral("activation_token")}}));
                     }},
        WrongTypeRow{"ActivatedWithoutOptions", Step::Bound,
                     [](FakePortal& p) {
                         p.Signal(Root, ShortcutsInterface, "Activated", Args({SessionPath(p), QStringLiteral("summon")}));
                     }},
        WrongTypeRow{"ChangedShortcutsAsTexts", Step::Bound,
                     [](FakePortal& p) {
                         p.Signal(Root, ShortcutsInterface, "ShortcutsChanged",
                                  Args({SessionPath(p), QStringList{QStringLiteral("summon")}}));
                     }},
        WrongTypeRow{"ChangedShortcutsAsMap", Step::Bound,
                     [](FakePortal& p) {
                         p.Signal(Root, ShortcutsInterface, "ShortcutsChanged",
                                  Args({SessionPath(p), QVariantMap{{QStringLiteral("summon"), 1}}}));
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// A portal that exits takes its binding along: the grab is taken back at once (and the caption
// told that the combination holds, not the portal's grant); a portal that comes back is asked again.
TEST_F(PortalHotKeyTest, APortalThatLeavesHandsTheHotkeyToTheGrabUntilItComesBack) {
    Start();
    WaitBound();
    portal_.Leave();
    WaitGrab();
    ASSERT_FALSE(settled_.empty());
    EXPECT_TRUE(settled_.back().registered);
    EXPECT_EQ(settled_.back().granted, "") << "the grab's own combination holds now";
    grab_->pressed(1);
    EXPECT_EQ(presses_, 1) << "the grab summons again";

    portal_.calls.clear();
    ASSERT_TRUE(portal_.Join(bus_.address(), QStringLiteral("portal again"))) << "set-up: the portal did not come back";
    WaitCalls("Register");
    WaitBound();
    EXPECT_EQ(portal_.BoundTrigger(), "LOGO+S");
    portal_.Activate();
    ASSERT_TRUE(SpinUntil([&] { return presses_ == 2; })) << "the portal's shortcut did not summon after its return";
    QDBusConnection::disconnectFromBus(QStringLiteral("portal again"));
}

// A session the portal closes: the grab at once, and one new binding; a session closed again before
// its shortcut was ever used is left so (no loop of bindings with a portal that closes them all).
TEST_F(PortalHotKeyTest, ASessionThePortalClosesHandsTheHotkeyBackAndIsBoundOnceMore) {
    Start();
    WaitBound();
    const auto closeSession = [&] {
        portal_.Signal(portal_.session, QStringLiteral("org.freedesktop.portal.Session"), "Closed", {QVariantMap()});
    };
    closeSession();
    ASSERT_TRUE(SpinUntil([&] { return grab_->held || portal_.Calls(QStringLiteral("CreateSession")).size() >= 2; }));
    WaitCalls("CreateSession", 2);
    WaitBound();
    EXPECT_TRUE(portal_.Calls(QStringLiteral("Close")).empty()) << "a session the portal closed is not closed again";

    closeSession();
    WaitGrab();
    SpinFor(Settle);
    EXPECT_EQ(portal_.Calls(QStringLiteral("CreateSession")).size(), 2u);
    EXPECT_TRUE(grab_->held);
    grab_->pressed(1);
    EXPECT_EQ(presses_, 1);
}

// A new combination while the session is still being made waits for it: no Close of a session that
// is not there, no second session asked for under the same name; once the session comes, it is
// closed and the new combination bound in a new one.
TEST_F(PortalHotKeyTest, ACombinationChangedWhileTheSessionIsBeingMadeWaitsForIt) {
    portal_.answerCreate = false;
    Start();
    WaitCalls("CreateSession");
    backend_->Unregister(1);
    ASSERT_TRUE(backend_->Register(1, WinS, CtrlWin));
    SpinFor(Settle);
    EXPECT_TRUE(portal_.Calls(QStringLiteral("Close")).empty());
    EXPECT_EQ(portal_.Calls(QStringLiteral("CreateSession")).size(), 1u);
    EXPECT_FALSE(backend_->PortalMissing());
    EXPECT_TRUE(grab_->held);

    const QString first = portal_.session;
    portal_.answerCreate = true;
    portal_.Respond(portal_.SessionAnswer());
    WaitCalls("CreateSession", 2);
    WaitBound();
    ASSERT_EQ(portal_.Calls(QStringLiteral("Close")).size(), 1u);
    EXPECT_EQ(portal_.Calls(QStringLiteral("Close"))[0].path(), first);
    EXPECT_EQ(portal_.BoundTrigger(), "CTRL+LOGO+S");
}

// Taken away while the session is being made: closed once it is there.
TEST_F(PortalHotKeyTest, AHotkeyTakenAwayWhileTheSessionIsBeingMadeClosesItOnceThere) {
    portal_.answerCreate = false;
    Start();
    WaitCalls("CreateSession");
    backend_->Unregister(1);
    SpinFor(Settle);
    EXPECT_TRUE(portal_.Calls(QStringLiteral("Close")).empty());
    portal_.Respond(portal_.SessionAnswer());
    WaitCalls("Close");
    EXPECT_TRUE(portal_.Calls(QStringLiteral("BindShortcuts")).empty());
    EXPECT_FALSE(grab_->held);
}

// A session bus that takes the connection and never answers: the grab serves from the start, the
// event loop goes on, and the bus is given up on within the bound.
TEST(PortalHotKeyOnASilentBus, TheGrabServesAndTheBusIsGivenUp) {
#ifdef __SANITIZE_ADDRESS__
    // The joining thread stays blocked on this bus until the process ends, by design: the leak
    // checker would count what it holds then. The dev build runs the test.
    GTEST_SKIP() << "a thread left blocked on a silent bus until the end of the process";
#endif
    test::TempFolder folder;
    test::SilentBus silent(folder / "bus");
    ASSERT_TRUE(silent.ok()) << "set-up: could not listen on " << (folder / "bus") << ": " << std::strerror(errno);
    auto grab = std::make_unique<FakeGrab>();
    FakeGrab* held = grab.get();
    const QString address = QString::fromStdString(silent.address());
    PortalHotKeyBackend backend([address] { return QDBusConnection::connectToBus(address, QStringLiteral("silent portal bus")); },
                                std::move(grab), QStringLiteral("org.example.quillet"), 200ms);
    int presses = 0;
    backend.pressed = [&](int) { ++presses; };
    EXPECT_TRUE(backend.Register(1, WinS, Win));
    EXPECT_TRUE(held->held);
    held->pressed(1);
    EXPECT_EQ(presses, 1) << "the grab summons while the bus is being joined";
    ASSERT_TRUE(SpinUntil([&] { return backend.PortalMissing(); })) << "the silent bus was never given up on";
    EXPECT_TRUE(held->held);
}

} // namespace
} // namespace quillet
