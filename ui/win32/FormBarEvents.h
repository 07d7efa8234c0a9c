/*
 * Adapts the BarEvents interface to a TfrmMain: each override hands its arguments to the form's
 * method of the same name and decides nothing itself.
 */
#pragma once
// The bar's events to TfrmMain's handlers.
#include "forms/unMain.h"
#include "ui/win32/WinBar.h"

namespace quillet {

class FormBarEvents final : public BarEvents {
public:
    // The form is borrowed, not owned, and must outlive this object.
    explicit FormBarEvents(TfrmMain& form) : form_(form) {}

    // `key` is passed on as the same reference, so a form that sets it to 0 changes it for the
    // caller too.
    void FormKeyDown(int& key, ShiftState shift) override { form_.FormKeyDown(key, shift); }
    void FormKeyPress(int& key) override { form_.FormKeyPress(key); }
    void FormKeyUp(int& key, ShiftState shift) override { form_.FormKeyUp(key, shift); }
    void edtSearchKeyPress(int& key, ShiftState shift) override { form_.edtSearchKeyPress(key, shift); }
    void edtSearchKeyUp(int& key, ShiftState shift) override { form_.edtSearchKeyUp(key, shift); }
    void edtSearchClick() override { form_.edtSearchClick(); }
    void edtSearchChange() override { form_.edtSearchChange(); }
    void btnEngineClick() override { form_.btnEngineClick(); }
    void popMenuPopup() override { form_.popMenuPopup(); }
    void MenuItemClick(PopupMenu::Item item) override { form_.MenuItemClick(item); }
    void Timer1Timer() override { form_.Timer1Timer(); }
    // The form's answer goes back unchanged, as it does for QueryEndSession.
    bool FormCloseQuery() override { return form_.FormCloseQuery(); }
    void OnBarClosed() override { form_.OnBarClosed(); }
    bool QueryEndSession() override { return form_.QueryEndSession(); }
    void EndSession(bool ending) override { form_.EndSession(ending); }

private:
    TfrmMain& form_;
};

} // namespace quillet
