#pragma once
// The engines the bar knows, their names and their built-in URL templates.
#include <string>
#include <string_view>

namespace quillet {

// Signed: -1 is the direct address, 6 a custom engine, 9 the desktop search.
using EngineIndex = int;

namespace engine {
inline constexpr EngineIndex DirectAddress = -1;
inline constexpr EngineIndex Google = 0;
inline constexpr EngineIndex Yahoo = 1;
inline constexpr EngineIndex MSN = 2;
inline constexpr EngineIndex AltaVista = 3;
inline constexpr EngineIndex AOL = 4;
inline constexpr EngineIndex Mamma = 5;
inline constexpr EngineIndex Custom = 6;
inline constexpr EngineIndex WikiPedia = 7;
inline constexpr EngineIndex Dictionary = 8;
inline constexpr EngineIndex DesktopSearch = 9;
inline constexpr int IconCount = 10;
} // namespace engine

// "Google", "Yahoo!", ... for 0-5 and 9; empty for every other value.
std::string EngineName(EngineIndex index);

// Full template (scheme, host, path) with "*" where the query goes, for 0-5, 7, 8; empty otherwise.
std::string BuiltInTemplate(EngineIndex index);

// The engine button's tooltip for a built-in engine: EngineName + " Search (Click or press F1 to change)".
inline constexpr std::string_view HintSuffix = " Search (Click or press F1 to change)";
// That tooltip for a built-in engine.
std::string BuiltInHint(EngineIndex index);
// The tooltip for a custom engine of the menu, named by its caption ("&" dropped).
std::string CustomHint(const std::string& name);

} // namespace quillet
