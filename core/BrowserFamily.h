#pragma once
// Which private-window switch a browser takes, told from its program's or entry's name.
#include <string_view>

namespace quillet {

enum class BrowserFamily { Unknown, Firefox, Chromium, Edge, Opera };

// The family of a browser named by its executable ("/usr/bin/firefox-esr", "C:\...\msedge.exe")
// or, when the executable names none (a "flatpak" or "launcher.exe" in front of it), by its
// desktop entry or program id ("org.mozilla.firefox.desktop", "OperaStable").
BrowserFamily BrowserFamilyOf(std::string_view executable, std::string_view entryName = {});

// "--private-window", "--incognito", "--inprivate", "--private"; empty for Unknown.
std::string_view PrivateWindowSwitch(BrowserFamily family);

} // namespace quillet
