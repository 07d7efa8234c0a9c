#pragma once
// The desktop services the bar uses, created once by the program's entry.
#include <memory>
#include <optional>
#include <string>

#include "core/Launcher.h"
#include "core/RegistryReader.h"
#include "settings/ShortDate.h"

namespace quillet {

// The name the desktop knows the program by: the metainfo's id, the installed desktop entry's name.
inline constexpr const char* DesktopAppId = "org.example.quillet";

// Opens targets in the default browser, reveals files in the file manager, opens documents.
std::unique_ptr<Launcher> CreateLauncher();

// The per-user registry (on Linux a user-only file; see the README for its place and format).
std::unique_ptr<RegistryReader> CreateRegistryReader();

// The locale's short date format.
ShortDateFormat LocaleShortDateFormat();

// The folder of the running executable, with its trailing separator.
std::string ExecutableDir();
// The full path of the running executable.
std::string ExecutablePath();

} // namespace quillet
