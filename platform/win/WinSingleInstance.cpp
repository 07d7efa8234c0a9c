#include "platform/win/WinSingleInstance.h"

#include "platform/ActivationPacket.h"
#include "platform/win/Utf16.h"
#include "platform/win/WindowClass.h"

namespace quillet {
namespace {

// The first copy answers within this, or is taken to be hung; the posted copy still goes.
constexpr UINT SendTimeoutMs = 5000;
constexpr DWORD FindRetryMs = 50;

// The system's text for an error code, without its line end.
std::string SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message =
        length && text ? Utf8FromUtf16(std::wstring_view(text, length)) : "error " + std::to_string(error);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.' ||
                                message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

bool IsActivation(UINT message, WPARAM wParam, LPARAM lParam) {
    return message == ActivationMessage && wParam == ActivationWordCheck &&
           lParam == static_cast<LPARAM>(ActivationLongCheck);
}

} // namespace

WinSingleInstance::WinSingleInstance(DWORD findWindowMs) : findWindowMs_(findWindowMs) {}

WinSingleInstance::~WinSingleInstance() {
    Release();
}

bool WinSingleInstance::Claim() {
    if (mutex_) return true;
    claimProblem_.clear();
    SetLastError(ERROR_SUCCESS);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, InstanceMutexName);
    const DWORD error = GetLastError();
    if (mutex && error == ERROR_SUCCESS) {
        mutex_ = mutex;
        return true;
    }
    if (mutex) CloseHandle(mutex);
    // A copy of another user or of higher rights is refused the open, yet runs all the same.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) return false;
    // No copy of ours would ever answer: waiting for its window only ends in silence.
    if (error == ERROR_INVALID_HANDLE) {
        claimProblem_ = "the name \"" + Utf8FromUtf16(InstanceMutexName) +
                        "\" is held by another program's object in this session";
    } else {
        claimProblem_ = "cannot create the mutex \"" + Utf8FromUtf16(InstanceMutexName) + "\": " + SystemMessage(error);
    }
    return false;
}

void WinSingleInstance::SendActivation() {
    activationProblem_.clear();
    HWND target = FindWindowW(ActivationWindowClass, ActivationWindowTitle);
    for (DWORD waited = 0; !target && waited < findWindowMs_; waited += FindRetryMs) {
        Sleep(FindRetryMs);
        target = FindWindowW(ActivationWindowClass, ActivationWindowTitle);
    }
    if (!target) {
        activationProblem_ = "Quillet was not started: the name \"" + Utf8FromUtf16(InstanceMutexName) +
                             "\" is held by another program, and no running Quillet answered.";
        return;
    }

    DWORD firstCopy = 0;
    GetWindowThreadProcessId(target, &firstCopy);
    // Refused when this start may not take the foreground itself (its launcher was not in front):
    // the first copy then finds the foreground kept elsewhere and flashes for a click.
    if (firstCopy != 0) AllowSetForegroundWindow(firstCopy);

    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(target, ActivationMessage, ActivationWordCheck, static_cast<LPARAM>(ActivationLongCheck),
                        SMTO_ABORTIFHUNG, SendTimeoutMs, &ignored);
    if (!PostMessageW(target, ActivationMessage, ActivationWordCheck, static_cast<LPARAM>(ActivationLongCheck))) {
        activationProblem_ =
            "Quillet is already running, but this start could not bring it up: " + SystemMessage(GetLastError()) + ".";
    }
}

void WinSingleInstance::Listen(std::function<void(const ActivationToken&)> onActivation) {
    onActivation_ = std::move(onActivation);
    if (window_ || !EnsureWindowClass(ActivationWindowClass, &WinSingleInstance::WindowProc)) return;
    // Top-level (FindWindow skips message-only windows), never shown, kept off the taskbar.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, ActivationWindowClass, ActivationWindowTitle, WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, ModuleInstance(), this);
    // Above WM_USER, so a bar started as administrator would drop a normal start's wake without this.
    if (window_) ChangeWindowMessageFilterEx(window_, ActivationMessage, MSGFLT_ALLOW, nullptr);
}

void WinSingleInstance::Release() {
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
    onActivation_ = nullptr;
    if (mutex_) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
        mutex_ = nullptr;
    }
}

LRESULT CALLBACK WinSingleInstance::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == ActivationMessage) {
        auto* self = reinterpret_cast<WinSingleInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // InSendMessage: the synchronous copy from the other process, which is not acted on.
        if (self && self->onActivation_ && !InSendMessage() && IsActivation(message, wParam, lParam)) {
            // A copy: the handler may end listening (and so drop the stored one).
            const auto onActivation = self->onActivation_;
            // Windows hands the foreground on through AllowSetForegroundWindow: no token.
            onActivation(ActivationToken{});
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::unique_ptr<SingleInstance> CreateSingleInstance() {
    return std::make_unique<WinSingleInstance>();
}

} // namespace quillet
