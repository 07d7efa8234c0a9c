#include "platform/win/NewFileAccessList.h"

#include <windows.h>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace quillet::filecalls {
namespace fs = std::filesystem;

namespace {

std::error_code SystemError(DWORD error) {
    return {static_cast<int>(error), std::system_category()};
}

std::error_code LastErrno() {
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

struct LocalFreer {
    void operator()(void* p) const { LocalFree(p); }
};
using Descriptor = std::unique_ptr<void, LocalFreer>;

// Two access lists hold the same entries in the same order.
bool SameEntries(const ACL* a, const ACL* b) {
    if (a == nullptr || b == nullptr) return a == b;
    if (a->AceCount != b->AceCount) return false;
    for (DWORD n = 0; n < a->AceCount; ++n) {
        void* x = nullptr;
        void* y = nullptr;
        if (!GetAce(const_cast<ACL*>(a), n, &x) || !GetAce(const_cast<ACL*>(b), n, &y)) return false;
        const auto* hx = static_cast<const ACE_HEADER*>(x);
        const auto* hy = static_cast<const ACE_HEADER*>(y);
        if (hx->AceSize != hy->AceSize || std::memcmp(x, y, hx->AceSize) != 0) return false;
    }
    return true;
}

// The new file holds the protected access list asked for, as read back from the system.
bool HoldsProtectedList(HANDLE file, const ACL* wanted) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &raw) !=
        ERROR_SUCCESS)
        return false;
    const Descriptor descriptor(raw);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    return GetSecurityDescriptorControl(raw, &control, &revision) && (control & SE_DACL_PROTECTED) != 0 &&
           SameEntries(dacl, wanted);
}

// Another handle on the file (a virus scanner, an indexer, an editor reading it, another save)
// refuses the replace for a moment, as a sharing violation or, while that handle is being closed,
// as access denied. A read-only file is a refusal for good and is never retried.
bool PassingRefusal(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

bool IsReadOnlyFile(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

} // namespace

Replacement CreateWithAccessList(const fs::path& temp, PSECURITY_DESCRIPTOR descriptor) {
    PACL dacl = nullptr;
    bool isProtected = false;
    if (descriptor) {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present) dacl = nullptr;
        isProtected = GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED) != 0;
    }

    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC, 0, descriptor ? &attributes : nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && descriptor && !isProtected) {
        // An inherited list the system would not take as given: the folder's is what it held anyway.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return {NoFile, std::make_error_code(std::errc::file_exists), false};
        return {NoFile, SystemError(error), isProtected};
    }
    if (isProtected && !HoldsProtectedList(handle, dacl)) {
        // Given once more, in so many words; a file that still does not hold it is not kept.
        const DWORD set = SetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                          nullptr, nullptr, dacl, nullptr);
        if (set != ERROR_SUCCESS || !HoldsProtectedList(handle, dacl)) {
            CloseHandle(handle);
            DeleteFileW(temp.c_str());
            return {NoFile, SystemError(set != ERROR_SUCCESS ? set : ERROR_INVALID_SECURITY_DESCR), true};
        }
    }
    return {reinterpret_cast<FileHandle>(handle), {}, false};
}

// The old file's security descriptor (its access list, protected from inheritance or not) is the
// new one's from its creation: nobody the old file kept out can open the new one meanwhile.
Replacement CreateReplacement(const fs::path& file, const fs::path& temp) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    const DWORD read = GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                             nullptr, nullptr, &raw);
    const Descriptor descriptor(read == ERROR_SUCCESS ? raw : nullptr);
    // A file whose access list may not be read could be protected: it is not replaced by one that
    // is not. A missing file, or a file system without access lists, gives the folder's.
    if (read == ERROR_ACCESS_DENIED) return {NoFile, SystemError(read), true};
    return CreateWithAccessList(temp, descriptor.get());
}

std::error_code WriteAll(FileHandle handle, std::string_view bytes) {
    const auto file = reinterpret_cast<HANDLE>(handle);
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return SystemError(GetLastError());
        if (written == 0) return SystemError(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    return {};
}

std::error_code Flush(FileHandle handle) {
    return FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) ? std::error_code{} : SystemError(GetLastError());
}

std::error_code Close(FileHandle handle) {
    return CloseHandle(reinterpret_cast<HANDLE>(handle)) ? std::error_code{} : SystemError(GetLastError());
}

// The attributes its owner gave the file (hidden, system...) are the new one's too; the mode is
// a POSIX matter and the access list came with the creation.
std::error_code KeepWhatTheOldFileHad(const fs::path& file, const fs::path& temp) {
    const DWORD old = GetFileAttributesW(file.c_str());
    if (old == INVALID_FILE_ATTRIBUTES || (old & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;
    // Best effort: a file system without them still gets the save.
    if ((old & Kept) != 0) SetFileAttributesW(temp.c_str(), old & Kept);
    return {};
}

std::error_code PutInPlace(const fs::path& temp, const fs::path& file) {
    if (IsReadOnlyFile(file)) return SystemError(ERROR_ACCESS_DENIED);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
        const DWORD error = GetLastError();
        if (!PassingRefusal(error) || attempt == 50) return SystemError(error);
        // Made read-only meanwhile: that refusal stays.
        if (IsReadOnlyFile(file)) return SystemError(error);
        Sleep(10);
    }
}

// Rename on NTFS is journalled; there is no folder handle to flush.
void SyncFolder(const fs::path&) {}

std::FILE* OpenRegularFile(const fs::path& file, std::uintmax_t maxBytes, std::uintmax_t& size) {
    std::error_code statusError;
    const fs::file_status status = fs::status(file, statusError);
    if (statusError) throw fs::filesystem_error("cannot open file", file, statusError);
    if (!fs::is_regular_file(status))
        throw fs::filesystem_error("not a regular file", file, std::make_error_code(std::errc::invalid_argument));
    errno = 0;
    std::FILE* f = _wfopen(file.c_str(), L"rb");
    if (f == nullptr) throw fs::filesystem_error("cannot open file", file, LastErrno());
    const __int64 length = _filelengthi64(_fileno(f));
    if (length > 0 && static_cast<std::uintmax_t>(length) > maxBytes) {
        std::fclose(f);
        throw fs::filesystem_error("file too large", file, std::make_error_code(std::errc::file_too_large));
    }
    size = length > 0 ? static_cast<std::uintmax_t>(length) : 0;
    return f;
}

} // namespace quillet::filecalls
