#pragma once
// An open registry key, closed when it goes out of scope.
#include <windows.h>

namespace quillet {

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY get() const { return key_; }
    // For the Reg* calls that hand back a key: closes the current one first.
    HKEY* receive() {
        Close();
        return &key_;
    }
    explicit operator bool() const { return key_ != nullptr; }

private:
    void Close() {
        if (key_) RegCloseKey(key_);
        key_ = nullptr;
    }
    HKEY key_ = nullptr;
};

} // namespace quillet
