// The default browser's private window: the desktop entry's command, the family's switch, the
// address as one argument, no shell; and the URL opener whenever that cannot be had.
#include "platform/linux/DefaultBrowser.h"
#include "platform/linux/DesktopLauncher.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempFolder;
using Args = std::vector<std::string>;

TEST(SplitExec, FollowsTheDesktopEntryQuotingAndDropsFieldCodes) {
    struct Row {
        const char* exec;
        std::optional<Args> args;
    } rows[] = {
        {"firefox %u", Args{"firefox"}},
        {"/usr/bin/google-chrome-stable %U", Args{"/usr/bin/google-chrome-stable"}},
        {"\"/opt/My Browser/browser\" --flag %U", Args{"/opt/My Browser/browser", "--flag"}},
        {"\"/opt/a\\\"b\" x\\y", Args{"/opt/a\"b", "x\\y"}},
        {"browser --name=100%% %i %c %k", Args{"browser", "--name=100%"}},
        {"/usr/bin/flatpak run --branch=stable --command=firefox --file-forwarding org.mozilla.firefox @@u %u @@",
         Args{"/usr/bin/flatpak", "run", "--branch=stable", "--command=firefox", "--file-forwarding",
              "org.mozilla.firefox"}},
        {"  opera   %U  ", Args{"opera"}},
        {"\"unclosed %u", std::nullopt},
        {"%u", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(SplitExec(row.exec), row.args) << row.exec;
}

// Applications folders with desktop entries, as a desktop has them.
class EntryFolders : public ::testing::Test {
protected:
    void Entry(const fs::path& folder, const std::string& id, const std::string& text) {
        fs::create_directories((folder / id).parent_path());
        std::ofstream(folder / id) << text;
    }
    TempFolder dir;
    fs::path user = dir.path() / "home/applications";
    fs::path system = dir.path() / "usr/applications";
    std::vector<fs::path> folders{user, system};
};

TEST_F(EntryFolders, FindsTheEntryAndItsFamilysSwitch) {
    Entry(system, "firefox-esr.desktop",
          "[Desktop Entry]\nName=Firefox\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"
          "[Desktop Action new-private-window]\nExec=/usr/lib/firefox-esr/firefox-esr --private-window %u\n");
    Entry(system, "brave-browser.desktop", "[Desktop Entry]\nExec=/usr/bin/brave-browser-stable %U\n");
    Entry(system, "microsoft-edge.desktop", "[Desktop Entry]\nExec=/usr/bin/microsoft-edge-stable %U\n");
    Entry(system, "opera.desktop", "[Desktop Entry]\nExec=opera %U\n");
    Entry(system, "org.mozilla.firefox.desktop",
          "[Desktop Entry]\nExec=/usr/bin/flatpak run --command=firefox org.mozilla.firefox @@u %u @@\n");
    Entry(system, "kde-browser.desktop", "[Desktop Entry]\nExec=chromium\n");
    Entry(system, "org.gnome.Epiphany.desktop", "[Desktop Entry]\nExec=epiphany %U\n");
    // The user's own entry hides the system's.
    Entry(user, "opera.desktop", "[Desktop Entry]\nExec=\"/home/u/My Opera/opera\"\n");

    struct Row {
        const char* id;
        std::optional<Args> command; // program, then arguments
    } rows[] = {
        {"firefox-esr.desktop", Args{"/usr/lib/firefox-esr/firefox-esr", "--private-window"}},
        {"brave-browser.desktop", Args{"/usr/bin/brave-browser-stable", "--incognito"}},
        {"microsoft-edge.desktop", Args{"/usr/bin/microsoft-edge-stable", "--inprivate"}},
        {"opera.desktop", Args{"/home/u/My Opera/opera", "--private"}},
        {"org.mozilla.firefox.desktop",
         Args{"/usr/bin/flatpak", "run", "--command=firefox", "org.mozilla.firefox", "--private-window"}},
        {"kde-browser.desktop", Args{"chromium", "--incognito"}},
        {"org.gnome.Epiphany.desktop", std::nullopt}, // no known switch
        {"missing.desktop", std::nullopt},
        {"../usr/applications/opera.desktop", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<PrivateWindowCommand> command = PrivateWindowCommandFor(row.id, folders);
        ASSERT_EQ(command.has_value(), row.command.has_value()) << row.id;
        if (!command) continue;
        Args got{command->program};
        got.insert(got.end(), command->arguments.begin(), command->arguments.end());
        EXPECT_EQ(got, *row.command) << row.id;
    }
}

TEST(ApplicationFolders, FollowTheXdgVariables) {
    {
        ScopedEnv home("XDG_DATA_HOME", "/data/home");
        ScopedEnv dirs("XDG_DATA_DIRS", "/a:relative:/b");
        EXPECT_EQ(ApplicationFolders(),
                  (std::vector<fs::path>{"/data/home/applications", "/a/applications", "/b/applications"}));
    }
    ScopedEnv home("XDG_DATA_HOME", std::nullopt);
    ScopedEnv dirs("XDG_DATA_DIRS", std::nullopt);
    ScopedEnv user("HOME", "/home/u");
    EXPECT_EQ(ApplicationFolders(), (std::vector<fs::path>{"/home/u/.local/share/applications",
                                                           "/usr/local/share/applications", "/usr/share/applications"}));
}

// What the launcher started, program and arguments.
struct Spawned {
    std::vector<QStringList> calls;
    bool browserStarts = true;
    DesktopLauncher::Spawn spawn() {
        return [this](const QString& program, const QStringList& args) {
            calls.push_back(QStringList{program} + args);
            return program == QStringLiteral("xdg-open") || browserStarts;
        };
    }
};

QDBusConnection NoBus() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus"));
}

DesktopLauncher::PrivateBrowser Browser(std::optional<PrivateWindowCommand> command) {
    return [command] { return command; };
}

TEST(PrivateTarget, StartsTheBrowserWithItsSwitchAndTheAddressAsOneArgument) {
    Spawned spawned;
    DesktopLauncher launcher(NoBus(), spawned.spawn(),
                             Browser(PrivateWindowCommand{"/usr/bin/flatpak", {"run", "org.mozilla.firefox", "--private-window"}}));
    launcher.OpenPrivateTarget("https://duckduckgo.com/?q=a%20b;$(reboot)&c=`id`");
    ASSERT_EQ(spawned.calls.size(), 1u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"/usr/bin/flatpak", "run", "org.mozilla.firefox", "--private-window",
                                             "https://duckduckgo.com/?q=a%20b;$(reboot)&c=`id`"}));
}

TEST(PrivateTarget, HostileAddressesAreStillRefused) {
    Spawned spawned;
    DesktopLauncher launcher(NoBus(), spawned.spawn(), Browser(PrivateWindowCommand{"firefox", {"--private-window"}}));
    for (const char* target : {"file:///etc/passwd", "/bin/sh", "javascript:alert(1)", "smb://host/share",
                               "  ", ""})
        launcher.OpenPrivateTarget(target);
    EXPECT_TRUE(spawned.calls.empty());

    // A line break cannot make a second argument, nor a dash an option.
    launcher.OpenPrivateTarget("https://a.example/x\n--new-instance");
    launcher.OpenPrivateTarget("-P default");
    ASSERT_EQ(spawned.calls.size(), 2u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"firefox", "--private-window", "https://a.example/x%0A--new-instance"}));
    EXPECT_EQ(spawned.calls[1], (QStringList{"firefox", "--private-window", "http://-P default"}));
}

TEST(PrivateTarget, UnknownOrFailingBrowserGetsAnOrdinarySearch) {
    Spawned spawned;
    DesktopLauncher unknown(NoBus(), spawned.spawn(), Browser(std::nullopt));
    unknown.OpenPrivateTarget("https://a.example/?q=x");
    ASSERT_EQ(spawned.calls.size(), 1u);
    EXPECT_EQ(spawned.calls[0], (QStringList{"xdg-open", "https://a.example/?q=x"}));

    spawned.calls.clear();
    spawned.browserStarts = false;
    DesktopLauncher failing(NoBus(), spawned.spawn(), Browser(PrivateWindowCommand{"/gone/firefox", {"--private-window"}}));
    failing.OpenPrivateTarget("www.example.org");
    ASSERT_EQ(spawned.calls.size(), 2u);
    EXPECT_EQ(spawned.calls[1], (QStringList{"xdg-open", "http://www.example.org"}));
}

// The whole way, as a desktop without its own settings tool has it: xdg-settings reads the
// default from mimeapps.list, the entry lies in the user's applications folder, and the stand-in
// browser, started for real, writes down its arguments.
TEST(PrivateTarget, TheDefaultBrowserOfTheDesktopIsStartedForReal) {
    TempFolder dir;
    const fs::path config = dir.path() / "config";
    const fs::path data = dir.path() / "data";
    const fs::path record = dir.path() / "argv.txt";
    fs::create_directories(config);
    fs::create_directories(data / "applications");
    fs::create_directories(dir.path() / "bin");
    // Named as the browser is: the family comes from the program's name.
    const fs::path browser = dir.path() / "bin/vivaldi-stable";
    std::ofstream(browser) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << record.string()
                           << ".part\"\nmv \"" << record.string() << ".part\" \"" << record.string() << "\"\n";
    fs::permissions(browser, fs::perms::owner_all);
    std::ofstream(data / "applications/standin-vivaldi.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" << browser.string() << " %U\n";
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/http=standin-vivaldi.desktop\n"
                                               "x-scheme-handler/https=standin-vivaldi.desktop\n";

    ScopedEnv configHome("XDG_CONFIG_HOME", config.string());
    ScopedEnv dataHome("XDG_DATA_HOME", data.string());
    ScopedEnv dataDirs("XDG_DATA_DIRS", (dir.path() / "none").string());
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "X-Generic");
    ScopedEnv session("DESKTOP_SESSION", std::nullopt);
    ScopedEnv kde("KDE_FULL_SESSION", std::nullopt);
    ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", std::nullopt);
    ScopedEnv variable("BROWSER", std::nullopt);

    const std::string entry = DefaultBrowserEntry();
    ASSERT_EQ(entry, "standin-vivaldi.desktop") << "xdg-settings did not name the stand-in";

    DesktopLauncher launcher(NoBus());
    launcher.OpenPrivateTarget("https://en.wikipedia.org/wiki/Special:Search?search=tokyo%20tower");
    ASSERT_TRUE(test::SpinUntil([&] { return fs::exists(record); })) << "the stand-in browser was never started";
    std::ifstream in(record);
    const std::string argv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(argv, "--incognito\nhttps://en.wikipedia.org/wiki/Special:Search?search=tokyo%20tower\n");
}

} // namespace
} // namespace quillet
