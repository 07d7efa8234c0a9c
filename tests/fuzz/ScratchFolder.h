#pragma once
// One private folder per fuzzing process for the files the targets read and write, removed when
// the process ends normally (a crash leaves it under TMPDIR, which tools/run-fuzz.sh removes).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillet::fuzz {

inline const std::filesystem::path& ScratchFolder() {
    // Never destroyed, so that the exit handler below can still use it.
    static const std::filesystem::path* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillet-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return made;
    }();
    return *folder;
}

// A plain write, setting up the file the code under test then reads.
inline void PutFile(const std::filesystem::path& file, std::string_view bytes) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        std::perror("fopen");
        std::abort();
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::perror("fwrite");
        std::abort();
    }
    std::fclose(f);
}

// Fuzz properties are checked with this rather than assert(), which a release build would drop.
#define QUILLET_FUZZ_CHECK(cond)                                                                  \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);      \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

} // namespace quillet::fuzz
