// Which private-window switch the default browser gets, from its program's or entry's name.
#include <gtest/gtest.h>

#include <string>

#include "core/BrowserFamily.h"

namespace quillet {
namespace {

// One browser as the system describes it: the program's path or bare name, the name of its
// registration, and the switch expected for the two together.
struct Row {
    const char* executable;
    const char* entry;
    const char* privateSwitch; // "" for an unknown browser
};

// Runs one test per row, so a failing browser does not hide the others.
class BrowserFamilyRows : public ::testing::TestWithParam<Row> {};

// The path goes to the family, and the family to the switch. Wrapping the result in std::string
// makes the comparison one of text, not of pointers.
TEST_P(BrowserFamilyRows, GetsItsFamilysSwitch) {
    const Row& row = GetParam();
    EXPECT_EQ(std::string(PrivateWindowSwitch(BrowserFamilyOf(row.executable, row.entry))), row.privateSwitch)
        << row.executable << " / " << row.entry;
}

// Windows paths are tried on each platform, so backslashes must separate folders everywhere.
// Letter case must not matter either: FIREFOX.EXE and FirefoxURL have to give the same family as
// firefox.desktop. Where the program says nothing, as with flatpak or Opera's launcher.exe, the
// entry's name decides. An unknown browser gets an empty switch, not a guess.
INSTANTIATE_TEST_SUITE_P(
    KnownAndUnknown, BrowserFamilyRows,
    ::testing::Values(Row{"/usr/bin/firefox-esr", "firefox-esr.desktop", "--private-window"},
                      Row{"/snap/bin/firefox", "firefox_firefox.desktop", "--private-window"},
                      Row{"librewolf", "librewolf.desktop", "--private-window"},
                      Row{"C:\\Program Files\\Mozilla Firefox\\FIREFOX.EXE", "FirefoxURL-308046B0AF4A39CB",
                          "--private-window"},
                      Row{"/usr/bin/flatpak", "org.mozilla.firefox.desktop", "--private-window"},
                      Row{"/usr/bin/chromium", "chromium.desktop", "--incognito"},
                      Row{"/usr/bin/google-chrome-stable", "google-chrome.desktop", "--incognito"},
                      Row{"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", "ChromeHTML", "--incognito"},
                      Row{"/usr/bin/brave-browser-stable", "brave-browser.desktop", "--incognito"},
                      Row{"/usr/bin/vivaldi-stable", "vivaldi-stable.desktop", "--incognito"},
                      Row{"/usr/bin/microsoft-edge-stable", "microsoft-edge.desktop", "--inprivate"},
                      Row{"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", "MSEdgeHTM",
                          "--inprivate"},
                      Row{"/usr/bin/opera", "opera.desktop", "--private"},
                      Row{"C:\\Users\\u\\AppData\\Local\\Programs\\Opera\\launcher.exe", "OperaStable", "--private"},
                      // The program decides before the entry's name.
                      Row{"/usr/bin/chromium", "firefox.desktop", "--incognito"},
                      Row{"/usr/bin/epiphany", "org.gnome.Epiphany.desktop", ""},
                      Row{"/usr/bin/konqueror", "", ""},
                      Row{"", "", ""},
                      // A folder's name is not the program's.
                      Row{"/opt/firefox/bin/browser", "browser.desktop", ""}));

} // namespace
} // namespace quillet
