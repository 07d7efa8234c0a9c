#pragma once
// The bar's window with Qt Widgets: a thin always-on-top tool window with the engine button and
// the search box, built from the design table. It turns Qt's events into the forms' key model
// and calls, and shows what the form asks.
#include <QWidget>

#include "forms/Controls.h"
#include "forms/unMain.h"
#include "ui/qt/QtControls.h"
#include "ui/qt/QtDialogs.h"
#include "ui/qt/QtEngineButton.h"

namespace quillet {

class ClipboardReader;

class QtBarWindow : public QWidget, public BarWindow {
    Q_OBJECT
public:
    explicit QtBarWindow(ClipboardReader& clipboardReader, QWidget* parent = nullptr);

    QtEngineButton* btnEngine = nullptr;
    QtSearchBox* edtSearch = nullptr;
    QtPopupMenu* popMenu = nullptr;
    QtTimer* Timer1 = nullptr;

    // The controls for the form, with this face's message boxes, clipboard and dialogs.
    BarControls Controls();
    // From now on the window's events reach `form`.
    void Attach(TfrmMain& form);
    // Events reach no form any more (it is about to go).
    void Detach() { form_ = nullptr; }

    // BarWindow
    void Show() override;
    void MoveToWorkingMonitor() override;
    void Hide() override;
    void SetCaption(const std::string& caption) override;
    void Restore() override;
    void BringToFront() override;
    void Close() override;

    // Centred on the monitor being worked on, shown and activated: the bar's first appearance.
    void ShowCentred();

signals:
    // The bar was closed for real: the message loop is to end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmMain* form_ = nullptr;
    QtMessageBoxes boxes_;
    QtClipboardSource clipboard_;
    QtDialogFaces dialogs_;
};

} // namespace quillet
