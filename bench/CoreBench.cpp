// The core paths the bar takes at start-up and on Enter, at two sizes ten times apart, so that
// the driver can show how each one scales: reading settings.ini, reading a custom engine list,
// loading history.dat, and building the target of a query.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/EngineCatalog.h"
#include "core/History.h"
#include "core/QueryDispatch.h"
#include "core/RegistryReader.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t MiB = 1 << 20;

// Made on first use, removed at exit.
const fs::path& Scratch()
{
    static const struct Folder {
        fs::path path;
        Folder()
        {
            std::string pattern = (fs::temp_directory_path() / "quillet-core-bench-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr)
                throw std::runtime_error("cannot make a scratch folder");
            path = pattern;
        }
        ~Folder()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } folder;
    return folder.path;
}

void Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

// A settings file of about `size` bytes: sections of filler keys a user or another version may
// have left, with the bar's own two sections last, so every lookup has the whole file to pass.
const fs::path& SettingsFile(std::int64_t size)
{
    static std::map<std::int64_t, fs::path> made;
    auto [it, fresh] = made.try_emplace(size);
    if (!fresh)
        return it->second;
    std::string text;
    text.reserve(static_cast<std::size_t>(size) + 4096);
    for (int section = 0; static_cast<std::int64_t>(text.size()) < size; ++section) {
        text += "[Section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 20; ++key)
            text += "key" + std::to_string(key) + "=value " + std::to_string(section * 20 + key) +
                    " of a setting some other version wrote\r\n";
    }
    text += "[Hotkey]\r\nCtrl=0\r\nAlt=0\r\nShift=0\r\nWin=1\r\nhotkeyIndex=18\r\n";
    text += "[QuilletBar]\r\nSearchEngine=0\r\nRunOnStartup=1\r\nUseClipboard=1\r\nKeepHistory=1\r\n"
            "numSearches=1234\r\nsecsSavedPerSearch=5\r\ntotalSecsSaved=6170\r\nFirstRunDate=12/15/26\r\n";
    it->second = Scratch() / ("settings-" + std::to_string(size) + ".ini");
    Write(it->second, text);
    return it->second;
}

// An engines.ini of about `size` bytes, all of it the custom engine section.
const fs::path& EnginesFile(std::int64_t size)
{
    static std::map<std::int64_t, fs::path> made;
    auto [it, fresh] = made.try_emplace(size);
    if (!fresh)
        return it->second;
    std::string text = "; custom engines\r\n[SearchEngines]\r\n";
    text.reserve(static_cast<std::size_t>(size) + 256);
    for (int n = 0; static_cast<std::int64_t>(text.size()) < size; ++n)
        text += "Engine_" + std::to_string(n) + "=https://search" + std::to_string(n) +
                ".example.com/find?q=*&source=quillet&lang=en\r\n";
    it->second = Scratch() / ("engines-" + std::to_string(size) + ".ini");
    Write(it->second, text);
    return it->second;
}

// A history.dat of `lines` queries, as long as typical ones.
const fs::path& HistoryFile(std::int64_t lines)
{
    static std::map<std::int64_t, fs::path> made;
    auto [it, fresh] = made.try_emplace(lines);
    if (!fresh)
        return it->second;
    std::string text;
    for (std::int64_t n = 0; n < lines; ++n)
        text += "how to bake bread number " + std::to_string(n) + " without yeast\r\n";
    it->second = Scratch() / ("history-" + std::to_string(lines) + ".dat");
    Write(it->second, text);
    return it->second;
}

void BM_LoadSettings(benchmark::State& state)
{
    const fs::path& file = SettingsFile(state.range(0) * MiB);
    const ShortDateFormat format;
    const auto today = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{15}};
    for (auto _ : state) {
        const ProfileFile settings(file);
        Settings loaded = LoadSettings(settings, format, today);
        SavedEngine saved = LoadSavedEngine(settings);
        benchmark::DoNotOptimize(loaded);
        benchmark::DoNotOptimize(saved);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_LoadSettings)->Arg(1)->Arg(10)->ArgName("MiB")->Unit(benchmark::kMillisecond);

// What building the engine menu reads: the names of the section, then each one's address.
void BM_LoadEngines(benchmark::State& state)
{
    const fs::path& file = EnginesFile(state.range(0) * MiB);
    for (auto _ : state) {
        const ProfileFile engines(file);
        const std::vector<std::string> keys = engines.ReadSectionKeys(CustomEnginesSection);
        std::size_t total = 0;
        for (const std::string& key : keys)
            total += engines.ReadString(CustomEnginesSection, key, "").size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_LoadEngines)->Arg(1)->Arg(10)->ArgName("MiB")->Unit(benchmark::kMillisecond);

void BM_LoadHistory(benchmark::State& state)
{
    History history(HistoryFile(state.range(0)));
    for (auto _ : state) {
        history.LoadHistory();
        benchmark::DoNotOptimize(history.entries().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadHistory)->Arg(10'000)->Arg(100'000)->ArgName("lines")->Unit(benchmark::kMillisecond);

class NoRegistry final : public RegistryReader {
public:
    bool KeyExists(const std::string&) const override { return false; }
    std::optional<RegValue> ReadValue(const std::string&, const std::string&) const override { return std::nullopt; }
};

// A long pasted query with bytes that need encoding, into a template that uses it three times.
void BM_BuildTarget(benchmark::State& state)
{
    const NoRegistry registry;
    QueryInput input;
    input.engine = engine::Custom;
    input.customTemplate = "https://example.com/search?q=*&again=*&hl=en#*";
    const std::string piece = "C# & C++ 1+1 caf\xc3\xa9 ";
    while (static_cast<std::int64_t>(input.text.size()) < state.range(0))
        input.text += piece;
    input.text.resize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        QueryTarget target = BuildQueryTarget(input, registry);
        benchmark::DoNotOptimize(target);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Sizes past the processor's caches, so that both measure the same thing.
BENCHMARK(BM_BuildTarget)->Arg(100'000)->Arg(1'000'000)->ArgName("bytes")->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quillet

BENCHMARK_MAIN();
