#pragma once
// Sectioned key=value files (settings.ini, engines.ini) with the classic profile-file rules:
// case-insensitive names, values trimmed and unquoted, read up to 2,047 characters.
//
// Lines before the first section, comments (";") and lines that are neither a "[section]" nor a
// "key=value" are ignored on reading and kept on writing; a line holding only a name is that key
// without a value: it reads as missing, is not listed, and a write gives it its value. When a section or a key appears more
// than once, the first one counts, for reading and for writing. Line ends may be CR LF, LF or
// CR. Blanks are space, tab, VT, FF, CR and Ctrl-Z; a NUL ends a name or a value; a section name
// runs to the last "]" of its line. Texts are UTF-8: a file with a byte order mark (UTF-8, UTF-16)
// is written back in its own encoding with its mark; in any other file a line that is not UTF-8
// was written by the earlier 8-bit program and is read from its code page, and the file is
// written as UTF-8.
//
// Reads see the file as it was when the object was made (or as this object last wrote it).
// Each write starts again from the file as it is on disk, so that lines changed by someone else
// in the meantime are kept, changes one line, and replaces the whole file atomically.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/CodePage.h"
#include "settings/ProfileEncoding.h"
#include "settings/ShortDate.h"

namespace quillet {

inline constexpr std::size_t ProfileValueLimit = 2047; // bytes of UTF-8, never half a character
inline constexpr std::size_t SectionKeysLimit = 16384;
// The most different key names of one section kept in memory for lookups; further names are
// found by reading the rest of the section again.
inline constexpr std::size_t SectionIndexLimit = 4 * SectionKeysLimit;

class ProfileFile {
public:
    // Reads the file when it exists; a missing file reads as empty.
    explicit ProfileFile(std::filesystem::path file);
    // The same, with lines that are not UTF-8 read from `legacy` (which must outlive the object)
    // rather than from the earlier program's code page of this system.
    ProfileFile(std::filesystem::path file, const CodePage& legacy);

    const std::filesystem::path& path() const { return file_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    std::chrono::year_month_day ReadDate(const std::string& section, const std::string& key,
                                         std::chrono::year_month_day def, const ShortDateFormat& format) const;

    // Key names of the section in file order, within 16,384 bytes of names (each counted with a NUL).
    // A name that does not fit ends the list. A key that appears again is listed once. The list
    // also ends after the section's first 65,536 different names (SectionIndexLimit).
    std::vector<std::string> ReadSectionKeys(const std::string& section) const;

    // Each write replaces the value (adding key, section or file as needed), leaves every other
    // line alone, and replaces the file atomically. Throws AppError "Unable to write to <path>".
    // A value that would not read back as given (blanks at its ends, or wrapped in a pair of
    // quotes) is written inside double quotes; line breaks in it are written as blanks.
    // Section and key names must be writable as such (std::invalid_argument otherwise).
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void WriteDate(const std::string& section, const std::string& key, std::chrono::year_month_day value,
                   const ShortDateFormat& format);

    // Groups writes so a crash or a full disk leaves the old file or the new one, never a mix:
    // between BeginBatch and CommitBatch writes change only the pending text, and CommitBatch
    // replaces the file once. A write that cannot start (the file cannot be read) still throws at
    // once; CommitBatch throws AppError "Unable to write to <path>". DiscardBatch drops the writes.
    void BeginBatch();
    void CommitBatch();
    void DiscardBatch();

private:
    // Where a section's first occurrence lies, and the first line of each of its key names by name
    // hash (hash, then file order), built on the first lookup so that many lookups in a large file
    // stay cheap. Being filled by const reads, an object is for one thread at a time.
    struct KeyRef {
        std::uint64_t hash;
        std::size_t line;
    };
    struct SectionIndex {
        bool found = false;
        std::size_t bodyBegin = 0;
        std::size_t bodyEnd = 0;
        // Where the index stops: bodyEnd, or the line of the name after the first SectionIndexLimit.
        std::size_t indexedEnd = 0;
        std::vector<KeyRef> keys;
        std::vector<std::size_t> firstLines; // the same lines in file order
    };

    // Section and key names here are as the text holds them (see AskedName).
    const SectionIndex& FindSection(const std::string& section) const;
    std::optional<std::string_view> FindValue(const std::string& section, const std::string& key) const;
    ProfileText Decode(std::string bytes) const;
    void Adopt(std::string bytes);
    void Adopt(ProfileText text);
    std::string AskedName(const std::string& name) const;
    void SetValue(ProfileText& text, const std::string& section, const std::string& key,
                  const std::string& value) const;
    std::string FullPath() const;
    std::string ReadCurrent() const;
    void Store(ProfileText updated);

    std::filesystem::path file_;
    const CodePage* legacy_;
    ProfileEncoding encoding_ = ProfileEncoding::Plain;
    std::string text_; // the file's bytes unchanged, or a Unicode file's text as UTF-8
    bool batching_ = false;
    std::optional<ProfileText> pending_; // the batch's text, once its first write has read the file
    mutable std::unordered_map<std::string, SectionIndex> sections_; // by lower-case name
};

// The profile-file integer grammar; nullopt when the text is not a valid 32-bit signed integer.
// Hexadecimal takes up to 32 bits and wraps like the classic reader: "0xFFFFFFFF" is -1.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

} // namespace quillet
