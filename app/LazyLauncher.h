#pragma once
// The desktop launcher, made on first use. Making it joins the session bus (a connection, a
// round trip and a thread); a bar that is only summoned and hidden never needs it, and one that
// searches needs it only after it is up.
#include <functional>
#include <memory>
#include <string>

#include "core/Launcher.h"

namespace quillet {

class LazyLauncher final : public Launcher {
public:
    using Factory = std::function<std::unique_ptr<Launcher>()>;
    explicit LazyLauncher(Factory factory) : factory_(std::move(factory)) {}

    void OpenTarget(const std::string& target) override { Real().OpenTarget(target); }
    void OpenPrivateTarget(const std::string& target) override { Real().OpenPrivateTarget(target); }
    void RevealFile(const std::string& path) override { Real().RevealFile(path); }
    void OpenDocument(const std::string& path, ShowMode mode) override { Real().OpenDocument(path, mode); }
    void OpenPage(const std::string& address) override { Real().OpenPage(address); }

private:
    Launcher& Real()
    {
        if (!real_)
            real_ = factory_();
        return *real_;
    }

    Factory factory_;
    std::unique_ptr<Launcher> real_;
};

} // namespace quillet
