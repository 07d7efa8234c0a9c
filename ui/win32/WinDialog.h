#pragma once
// A modal dialog built from a design table (forms/Layout.h): every control with its kind,
// caption, position, size and looks, scaled to the window's DPI. It runs its own message loop
// with the owner disabled, sends every typed character to its form first (key preview: a
// consumed one goes no further), and leaves Tab, Enter and the accelerators to
// IsDialogMessage.
#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ScreenPlacement.h"
#include "forms/Controls.h"
#include "forms/Layout.h"
#include "ui/win32/WinDialogControls.h"

namespace quillet {

// What the dialog reports to its form, by control name.
class DialogEvents {
public:
    virtual ~DialogEvents() = default;
    // Buttons, check boxes, link labels, picture buttons.
    virtual void Click(std::string_view control) = 0;
    // A drop-down list's choice.
    virtual void Change(std::string_view control) = 0;
    // Every character typed anywhere in the dialog, before the control it is for.
    virtual void KeyPress(int& key) = 0;
    // The caption's close button, Alt+F4.
    virtual void CloseBox() = 0;
};

class WinDialog final : public DialogWindow {
public:
    // `closeBox`: the caption has a close button (and the system menu). The window is made
    // hidden; ShowModal shows it.
    WinDialog(const layout::Form& form, std::span<const layout::Control> controls, HWND owner, bool closeBox);
    ~WinDialog() override;
    WinDialog(const WinDialog&) = delete;
    WinDialog& operator=(const WinDialog&) = delete;

    // Ends the modal loop with `result`.
    void Close(ModalResult result) override;
    // Shows the dialog and runs it until Close; a WM_QUIT ends it as Cancel (and is kept for
    // the loop outside).
    ModalResult ShowModal(DialogEvents& events);
    // Handles one message of this thread the way the modal loop does.
    void ProcessMessage(MSG& message);
    bool Running() const { return running_; }

    HWND window() const { return window_; }
    // The window of the named control (the edit of a spin box); null when there is none.
    HWND Control(std::string_view name) const;
    WinCheckBox& CheckBoxNamed(std::string_view name);
    WinComboBox& ComboBoxNamed(std::string_view name);
    WinLabel& LabelNamed(std::string_view name);
    WinSpinBox& SpinBoxNamed(std::string_view name);
    // The control's position and size in the dialog's client area, as laid out now.
    RECT ControlBounds(std::string_view name) const;
    UINT dpi() const { return dpi_; }
    // The form's font (as scaled).
    HFONT font() const { return font_; }
    // Moves the dialog to its design offset from `workArea`'s top-left, scaled to its DPI, kept
    // inside the area (one taller or wider than it starts at its top or left). Made on the
    // owner's monitor, the dialog is already placed so in its work area.
    void PlaceInside(const ScreenRect& workArea);

private:
    struct Entry {
        const layout::Control* design;
        HWND window = nullptr;
        int id = 0;
        POINT origin{}; // at 96 DPI, in the dialog's client area
        RECT placed{};  // where it is laid out now, in pixels, before containers grow round it
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    void Layout(UINT dpi);
    // Each control at its design place and size, grown to its text in its font; a control
    // pushed right when the one before it on its row grew into it.
    void PlaceControls();
    // Groups and the dialog grown round what they hold; never smaller than the design.
    void FitContainers();
    void MakeFonts();
    void DropFonts();
    HFONT FontFor(const layout::Control& design) const;
    RECT Scaled(const Entry& entry) const;
    const Entry* FindByName(std::string_view name) const;
    const Entry* FindByWindow(HWND window) const;
    const Entry* FindById(int id) const;
    bool OnPanel(const Entry& entry) const;
    void Paint(HDC dc);
    // The monitor showing most of the owner (else the pointer's, else the primary).
    std::optional<Monitor> OwnersMonitor() const;

    const layout::Form& form_;
    std::vector<Entry> entries_;
    HWND owner_;
    HWND window_ = nullptr;
    DWORD style_;
    DWORD exStyle_;
    UINT dpi_ = 96;
    SIZE laidOut_{}; // the window's size the last layout asked for
    bool dpiChanging_ = false;
    bool userMoving_ = false; // between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    HFONT largeBoldFont_ = nullptr;
    HFONT linkFont_ = nullptr;
    HFONT boldLinkFont_ = nullptr;
    HBRUSH panelBrush_ = nullptr;
    std::map<std::string, HBITMAP, std::less<>> pictures_;
    int defaultId_ = 0;
    HWND lastFocus_ = nullptr;

    std::map<std::string, std::unique_ptr<WinCheckBox>, std::less<>> checkBoxes_;
    std::map<std::string, std::unique_ptr<WinComboBox>, std::less<>> comboBoxes_;
    std::map<std::string, std::unique_ptr<WinLabel>, std::less<>> labels_;
    std::map<std::string, std::unique_ptr<WinSpinBox>, std::less<>> spinBoxes_;

    DialogEvents* events_ = nullptr;
    bool running_ = false;
    ModalResult result_ = ModalResult::None;
};

} // namespace quillet
