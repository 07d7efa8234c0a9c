#pragma once
// The dialogs' controls over the standard Win32 ones: check box, drop-down list, label (link
// labels included) and the numeric spin box (an edit with an up-down control).
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/Controls.h"

namespace quillet {

class WinCheckBox final : public CheckBox {
public:
    explicit WinCheckBox(HWND window) : window_(window) {}
    bool Checked() const override;
    void SetChecked(bool checked) override;
    HWND window() const { return window_; }

private:
    HWND window_;
};

class WinComboBox final : public ComboBox {
public:
    explicit WinComboBox(HWND window) : window_(window) {}
    void SetItems(const std::vector<std::string>& items) override;
    int ItemIndex() const override;
    // Reports no change, like a choice made by the program.
    void SetItemIndex(int index) override;
    std::string Text() const override;
    HWND window() const { return window_; }

private:
    HWND window_;
};

class WinLabel final : public Label {
public:
    // `autoSize`: the label takes the size of its text whenever the text changes.
    WinLabel(HWND window, bool autoSize) : window_(window), autoSize_(autoSize) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;
    // Sizes the label to its text now (after a change of font).
    void FitToText();
    HWND window() const { return window_; }

private:
    HWND window_;
    bool autoSize_;
};

// The spin box's number as typed: optional blanks, an optional sign, digits. Nothing when the
// text is not a number that fits.
std::optional<int> SpinNumber(std::string_view text);

// Whether the spin box's edit takes `character` as typed: digits, signs, the decimal separator,
// and the control characters of editing (not Enter).
bool SpinAcceptsCharacter(int character, wchar_t decimalSeparator);

class WinSpinBox final : public SpinBox {
public:
    // `edit` becomes the spin box: it gets an up-down control at its right and keeps its text
    // as typed until it loses the focus, when a number outside `minimum` to `maximum` is pulled
    // into range.
    WinSpinBox(HWND edit, int minimum, int maximum);
    ~WinSpinBox() override;
    WinSpinBox(const WinSpinBox&) = delete;
    WinSpinBox& operator=(const WinSpinBox&) = delete;

    std::string Text() const override;
    void SetValue(int value) override;

    // One step of the arrows (up-down control, arrow keys): from the number shown, in range.
    void Step(int delta);
    // After the edit has been moved: the up-down follows it.
    void AttachUpDown();
    HWND edit() const { return edit_; }
    HWND upDown() const { return upDown_; }

private:
    static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    void PullIntoRange();

    HWND edit_;
    HWND upDown_ = nullptr;
    int minimum_;
    int maximum_;
    wchar_t decimalSeparator_;
};

} // namespace quillet
