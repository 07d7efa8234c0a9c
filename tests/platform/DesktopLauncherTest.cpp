// The launcher: what reaches the URL opener, and how a file is shown (FileManager1 on a private
// session bus, else its folder).
#include "platform/Desktop.h"
#include "platform/linux/DesktopLauncher.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillet {
namespace {

using namespace std::chrono_literals;
using test::ScopedEnv;
using test::SilentBus;
using test::SpinUntil;
using test::TempFolder;

TEST(FileUri, EncodesEveryByteOutsideTheSafeSet) {
    EXPECT_EQ(FileUri("/tmp/a b"), "file:///tmp/a%20b");
    EXPECT_EQ(FileUri("/x/Gr\xC3\xB6\xC3\x9F" "e"), "file:///x/Gr%C3%B6%C3%9Fe");
    EXPECT_EQ(FileUri("/a#b?c%d&e"), "file:///a%23b%3Fc%25d%26e");
    EXPECT_EQ(FileUri("/ok-._~/x"), "file:///ok-._~/x");
    EXPECT_EQ(FileUri("/bad\xFF"), "file:///bad%FF");
}

// What the launcher started, program and arguments.
struct Spawned {
    std::vector<QStringList> calls;
    DesktopLauncher::Spawn spawn() {
        return [this](const QString& program, const QStringList& args) {
            calls.push_back(QStringList{program} + args);
            return true;
        };
    }
};

QDBusConnection NoBus() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus"));
}

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// What the folder fallback hands to the opener: the folder as a file:// address.
QString FolderUri(const std::filesystem::path& p) {
    return QString::fromStdString(FileUri(std::filesystem::canonical(p).string()));
}

TEST(DesktopLauncher, HandsOnlyWebAddressesToTheOpener) {
    Spawned spawned;
    DesktopLauncher launcher(NoBus(), spawned.spawn());
    launcher.OpenTarget("www.example.com");
    launcher.OpenTarget("/usr/bin/xterm");
    launcher.OpenTarget("file:///usr/bin/xterm");
    launcher.OpenTarget("");
    launcher.OpenTarget("https://example.com/?q=a b");
    ASSERT_EQ(spawned.calls.size(), 2u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", "http://www.example.com"}));
    EXPECT_EQ(spawned.calls[1], (QStringList{"xdg-open", "https://example.com/?q=a b"}));
}

// A clipboard text with a line break after an address: one argument, one http address.
TEST(DesktopLauncher, NoControlCharacterReachesTheOpener) {
    Spawned spawned;
    DesktopLauncher launcher(NoBus(), spawned.spawn());
    launcher.OpenTarget("www.example.com\nfile:///etc/passwd");
    launcher.OpenTarget("http://a\tb\x1B\x7F\vc\r\n");
    launcher.OpenTarget("\nfile:///etc/passwd");
    ASSERT_EQ(spawned.calls.size(), 2u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", "http://www.example.com%0Afile:///etc/passwd"}));
    EXPECT_EQ(spawned.calls[1], (QStringList{"xdg-open", "http://a%09b%1B%7F%0Bc"}));
}

// Opening an address or a document never waits on the session bus; a reveal joins it, and each
// reveal without a bus tries again.
TEST(DesktopLauncher, OnlyARevealJoinsTheBus) {
    Spawned spawned;
    int joins = 0;
    DesktopLauncher launcher(DesktopLauncher::BusFactory([&] {
        ++joins;
        return NoBus();
    }), spawned.spawn());
    launcher.OpenTarget("www.example.com");
    launcher.OpenDocument("/opt/quillet/readme.txt", ShowMode::Maximized);
    EXPECT_EQ(joins, 0);
    launcher.RevealFile("/opt/quillet/readme.txt");
    launcher.RevealFile("/opt/quillet/engines.ini");
    EXPECT_EQ(joins, 2);
    EXPECT_EQ(spawned.calls.size(), 4u) << "both reveals fell back to the folder";
}

// A bus that does not answer is taken as none, within the bound, and the reveal opens the folder.
TEST(DesktopLauncher, SilentBusIsTakenAsNone) {
    TempFolder folder;
    SilentBus silent(folder / "bus");
    ASSERT_TRUE(silent.ok()) << "could not listen on " << (folder / "bus") << ": " << std::strerror(errno);
    const QString address = QString::fromStdString(silent.address());
    const auto joinSilent = [address] { return QDBusConnection::connectToBus(address, QStringLiteral("silent")); };
    EXPECT_FALSE(DesktopLauncher::SessionBusWithin(100, joinSilent).isConnected());

    Spawned spawned;
    DesktopLauncher launcher(DesktopLauncher::BusFactory([&] { return DesktopLauncher::SessionBusWithin(100, joinSilent); }),
                             spawned.spawn());
    test::WriteFile(folder / "found.txt", "x");
    launcher.RevealFile((folder / "found.txt").string());
    ASSERT_EQ(spawned.calls.size(), 1u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", FolderUri(folder.path())}));
}

TEST(DesktopLauncher, PagesPassTheSameCheckAsTargets) {
    Spawned spawned;
    DesktopLauncher launcher(NoBus(), spawned.spawn());
    launcher.OpenPage("https://quillet.example.org/donate/");
    launcher.OpenPage("file:///usr/bin/xterm");
    ASSERT_EQ(spawned.calls.size(), 1u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", "https://quillet.example.org/donate/"}));
}

class LauncherInAFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_ / "sub dir");
        test::WriteFile(folder_ / "sub dir" / "file one.txt", "x");
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
    }
    void TearDown() override { std::filesystem::current_path(old_); }
    TempFolder folder_;
    std::filesystem::path old_;
};

TEST_F(LauncherInAFolder, OpensADocumentByItsFullPath) {
    Spawned spawned;
    DesktopLauncher launcher(NoBus(), spawned.spawn());
    launcher.OpenDocument("sub dir/file one.txt", ShowMode::Maximized);
    launcher.OpenDocument("/opt/quillet/engines.ini", ShowMode::Shown);
    ASSERT_EQ(spawned.calls.size(), 2u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", Q(folder_ / "sub dir/file one.txt")}));
    EXPECT_EQ(spawned.calls[1], (QStringList{"xdg-open", "/opt/quillet/engines.ini"}));
}

TEST_F(LauncherInAFolder, WithoutABusRevealOpensTheFolder) {
    Spawned spawned;
    DesktopLauncher launcher(NoBus(), spawned.spawn());
    launcher.RevealFile("sub dir/file one.txt");
    launcher.RevealFile((folder_ / "sub dir/./file one.txt").string());
    ASSERT_EQ(spawned.calls.size(), 2u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", FolderUri(folder_ / "sub dir")}));
    EXPECT_EQ(spawned.calls[1], (QStringList{"xdg-open", FolderUri(folder_ / "sub dir")}));
}

// "real/link/../f" is where the kernel finds it (beside the link's target), not "real/f"; each
// folder also holds an "f" of its own, so a path resolved by text shows the wrong file.
TEST_F(LauncherInAFolder, RevealResolvesLinksBeforeDotDot) {
    namespace fs = std::filesystem;
    fs::create_directories(folder_ / "real");
    fs::create_directories(folder_ / "elsewhere" / "deep");
    test::WriteFile(folder_ / "real" / "f", "wrong");
    test::WriteFile(folder_ / "elsewhere" / "f", "right");
    fs::create_directory_symlink(folder_ / "elsewhere" / "deep", folder_ / "real" / "link");
    Spawned spawned;
    DesktopLauncher launcher(NoBus(), spawned.spawn());
    launcher.RevealFile((folder_ / "real" / "link" / ".." / "f").string());
    launcher.RevealFile("real/link/../f");
    ASSERT_EQ(spawned.calls.size(), 2u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", FolderUri(folder_ / "elsewhere")}));
    EXPECT_EQ(spawned.calls[1], (QStringList{"xdg-open", FolderUri(folder_ / "elsewhere")}));
}

// A file manager on the bus: records ShowItems and answers as told.
class FileManager final : public QDBusVirtualObject {
public:
    enum class Answer { Done, Fail, Later };
    Answer answer = Answer::Done;
    std::vector<QDBusMessage> calls;

    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
                              "<arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method></interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1")) return false;
        calls.push_back(message);
        if (answer == Answer::Done) connection.send(message.createReply());
        if (answer == Answer::Fail) connection.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("cannot")));
        return true;
    }
};

class LauncherOnABus : public LauncherInAFolder {
protected:
    void SetUp() override {
        LauncherInAFolder::SetUp();
        ASSERT_TRUE(bus_.ok());
        client_ = QDBusConnection::connectToBus(QString::fromStdString(bus_.address()), QStringLiteral("client"));
        ASSERT_TRUE(client_.isConnected());
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        LauncherInAFolder::TearDown();
    }
    void Serve() {
        QDBusConnection service = QDBusConnection::connectToBus(QString::fromStdString(bus_.address()), QStringLiteral("service"));
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager_));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    test::SessionBus bus_;
    QDBusConnection client_{QString()};
    FileManager manager_;
};

TEST_F(LauncherOnABus, RevealAsksTheFileManagerToShowTheFile) {
    Serve();
    Spawned spawned;
    DesktopLauncher launcher(client_, spawned.spawn());
    launcher.RevealFile("sub dir/file one.txt");
    ASSERT_TRUE(SpinUntil([&] { return manager_.calls.size() == 1; }));
    const QDBusMessage& call = manager_.calls[0];
    EXPECT_EQ(call.path(), QStringLiteral("/org/freedesktop/FileManager1"));
    EXPECT_EQ(call.member(), QStringLiteral("ShowItems"));
    EXPECT_EQ(call.signature(), QStringLiteral("as"
                                               "s"));
    ASSERT_EQ(call.arguments().size(), 2);
    EXPECT_EQ(call.arguments()[0].toStringList(),
              QStringList{QString::fromStdString(FileUri((std::filesystem::canonical(folder_ / "sub dir") / "file one.txt").string()))});
    EXPECT_EQ(call.arguments()[1].toString(), QString());
    test::SpinFor(200ms);
    EXPECT_TRUE(spawned.calls.empty()); // the file manager did it
}

// A bus that once did not answer in time is asked again at the next reveal; once joined, it is
// kept.
TEST_F(LauncherOnABus, BusMissedOnceIsJoinedAtTheNextReveal) {
    Serve();
    Spawned spawned;
    int joins = 0;
    DesktopLauncher launcher(DesktopLauncher::BusFactory([&] { return ++joins == 1 ? NoBus() : client_; }),
                             spawned.spawn());
    launcher.RevealFile("sub dir/file one.txt");
    ASSERT_EQ(spawned.calls.size(), 1u) << "without a bus the folder is opened";
    launcher.RevealFile("sub dir/file one.txt");
    ASSERT_TRUE(SpinUntil([&] { return manager_.calls.size() == 1; }));
    launcher.RevealFile("sub dir/file one.txt");
    ASSERT_TRUE(SpinUntil([&] { return manager_.calls.size() == 2; }));
    EXPECT_EQ(joins, 2);
    EXPECT_EQ(spawned.calls.size(), 1u);
}

TEST_F(LauncherOnABus, FileManagerFailingOpensTheFolder) {
    Serve();
    manager_.answer = FileManager::Answer::Fail;
    Spawned spawned;
    DesktopLauncher launcher(client_, spawned.spawn());
    launcher.RevealFile("sub dir/file one.txt");
    ASSERT_TRUE(SpinUntil([&] { return !spawned.calls.empty(); }));
    EXPECT_EQ(manager_.calls.size(), 1u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", FolderUri(folder_ / "sub dir")}));
}

TEST_F(LauncherOnABus, NoFileManagerOnTheBusOpensTheFolder) {
    Spawned spawned;
    DesktopLauncher launcher(client_, spawned.spawn());
    launcher.RevealFile("sub dir/file one.txt");
    ASSERT_TRUE(SpinUntil([&] { return !spawned.calls.empty(); }));
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", FolderUri(folder_ / "sub dir")}));
}

TEST_F(LauncherOnABus, SlowFileManagerDoesNotHoldTheBarUp) {
    Serve();
    manager_.answer = FileManager::Answer::Later;
    Spawned spawned;
    DesktopLauncher launcher(client_, spawned.spawn());
    launcher.RevealFile("sub dir/file one.txt"); // returns at once, the answer is not waited for
    ASSERT_TRUE(SpinUntil([&] { return manager_.calls.size() == 1; }));
    EXPECT_TRUE(spawned.calls.empty());
    // It answers late, with a failure: the folder is opened then.
    QDBusConnection service = QDBusConnection::connectToBus(QString::fromStdString(bus_.address()), QStringLiteral("service"));
    service.send(manager_.calls[0].createErrorReply(QDBusError::Failed, QStringLiteral("late")));
    ASSERT_TRUE(SpinUntil([&] { return !spawned.calls.empty(); }));
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", FolderUri(folder_ / "sub dir")}));
}

// The real thing end to end: the session bus from the environment and whatever "xdg-open" the
// PATH finds (here one that writes down its arguments), in a plain environment.
TEST_F(LauncherOnABus, CreateLauncherUsesTheSessionBusAndTheUrlOpener) {
    const std::filesystem::path bin = folder_ / "bin";
    const std::filesystem::path record = folder_ / "opened";
    std::filesystem::create_directories(bin);
    test::WriteFile(bin / "xdg-open",
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.string() + ".tmp'\n"
                    "mv '" + record.string() + ".tmp' '" + record.string() + "'\n",
                    0755);
    ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::nullopt);
    ScopedEnv browser("BROWSER", std::nullopt);
    Serve();
    const auto launcher = CreateLauncher();

    const auto opened = [&](const std::string& expected) {
        const bool arrived = SpinUntil([&] { return std::filesystem::exists(record); });
        const std::string got = arrived ? test::ReadFile(record) : "(nothing)";
        std::filesystem::remove(record);
        return got == expected ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << got;
    };
    launcher->OpenTarget("www.example.com");
    EXPECT_TRUE(opened("http://www.example.com\n"));
    launcher->OpenDocument((folder_ / "sub dir/file one.txt").string(), ShowMode::Normal);
    EXPECT_TRUE(opened((folder_ / "sub dir/file one.txt").string() + "\n"));
    launcher->RevealFile((folder_ / "sub dir/file one.txt").string());
    EXPECT_TRUE(SpinUntil([&] { return manager_.calls.size() == 1; }));
}

} // namespace
} // namespace quillet
