#pragma once
// One bar per session on Windows: the named mutex decides, a hidden top-level window receives.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/SingleInstance.h"

namespace quillet {

inline constexpr const wchar_t* InstanceMutexName = L"Quillet";
inline constexpr const wchar_t* ActivationWindowTitle = L"Quillet";
// The title alone also matches, say, a file manager window showing a folder named "Quillet".
inline constexpr const wchar_t* ActivationWindowClass = L"QuilletActivationWindow";

class WinSingleInstance final : public SingleInstance {
public:
    // `findWindowMs`: how long a second copy looks for the first copy's window, which may hold
    // the mutex but not have made its window yet.
    explicit WinSingleInstance(DWORD findWindowMs = 3000);
    ~WinSingleInstance() override;
    WinSingleInstance(const WinSingleInstance&) = delete;
    WinSingleInstance& operator=(const WinSingleInstance&) = delete;

    // "Already exists" (or a mutex of that name we may not open) means another copy runs; an
    // object of another kind holding the name, or any other error, is a ClaimProblem.
    bool Claim() override;
    std::string ClaimProblem() const override { return claimProblem_; }
    // Lets the first copy take the foreground, then sends the activation and posts it again.
    void SendActivation() override;
    // Why the last SendActivation woke no running copy, as a sentence for the user; empty when
    // the activation was posted. Nobody answering means the mutex is another program's.
    std::string ActivationProblem() const { return activationProblem_; }
    // Makes the window on the calling thread, reachable from a start of lower rights; only a posted activation with both check values
    // set runs `onActivation` (the sent copy only tells the sender the first copy is alive).
    void Listen(std::function<void(const ActivationToken&)> onActivation) override;
    // On the thread that called Claim and Listen.
    void Release() override;

    HWND window() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    DWORD findWindowMs_;
    HANDLE mutex_ = nullptr;
    HWND window_ = nullptr;
    std::function<void(const ActivationToken&)> onActivation_;
    std::string claimProblem_;
    std::string activationProblem_;
};

} // namespace quillet
