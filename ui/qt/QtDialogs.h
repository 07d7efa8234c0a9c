#pragma once
// The Options and About dialogs with Qt Widgets, built from the design tables; run modally, they
// report their controls' events to the form over them.
#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>

#include "forms/Faces.h"
#include "forms/Layout.h"
#include "ui/qt/LinkLabel.h"
#include "ui/qt/QtControls.h"
#include "ui/qt/SpinEdit.h"

class QPushButton;
class QToolButton;

namespace quillet {

// A dialog window made from a design: its controls by name, key preview to the form, and the
// modal result the form closes it with.
class QtDesignedDialog : public QDialog, public DialogWindow {
    Q_OBJECT
public:
    void Close(ModalResult result) override;
    // Closing it any other way (its caption, the toolkit's own Esc) counts as Cancel.
    void reject() override;

    // A control of the design; nullptr when it has no control of that name and kind.
    template <class Widget>
    Widget* Find(std::string_view name) const
    {
        const auto it = widgets_.find(name);
        return it == widgets_.end() ? nullptr : qobject_cast<Widget*>(it->second);
    }

protected:
    QtDesignedDialog(const layout::Form& design, Qt::WindowFlags flags, QWidget* parent);
    void Build(std::span<const layout::Control> controls);
    ModalResult RunModal();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Every character typed anywhere in the dialog, before the focused control.
    std::function<void(int& key)> keyPreview_;
    bool hideToolTips_ = false;

private:
    QWidget* Make(const layout::Control& control, QWidget* parent);
    std::map<std::string_view, QWidget*> widgets_;
    ModalResult result_ = ModalResult::None;
};

class QtOptionsDialog final : public QtDesignedDialog, public OptionsFace {
    Q_OBJECT
public:
    explicit QtOptionsDialog(QWidget* parent = nullptr);
    OptionsControls Controls() override;
    ModalResult ShowModal(TfrmOptions& form) override;
    // Connects the controls to `form` without running the dialog (ShowModal does it too).
    void Attach(TfrmOptions& form);

    QtCheckBox *chkRunOnStartup, *chkUseClipboard, *chkKeepHistory, *chkCtrl, *chkAlt, *chkShift, *chkWindows;
    QtComboBox* cboKey;
    QtLabel *lblHotkey, *lblSearches, *lblTimeSaved;
    SpinEdit* spinTimePerSearch;
    LinkLabel *lnkClearHistory, *lnkEditCustomEngines;
    QPushButton *btnOK, *btnCancel;

private:
    void FitToFont();
    TfrmOptions* form_ = nullptr;
};

class QtAboutDialog final : public QtDesignedDialog, public AboutFace {
    Q_OBJECT
public:
    explicit QtAboutDialog(QWidget* parent = nullptr);
    AboutControls Controls() override;
    ModalResult ShowModal(TfrmAbout& form) override;
    void Attach(TfrmAbout& form);

    QtLabel *lblAppVersion, *Label3;
    LinkLabel *Label1, *Label2;
    QToolButton* Image3;
    QLabel* Image1;
    QPushButton* btnOK;

private:
    TfrmAbout* form_ = nullptr;
};

class QtDialogFaces final : public DialogFaces {
public:
    // `owner`: the window the dialogs belong to.
    explicit QtDialogFaces(QWidget* owner) : owner_(owner) {}
    std::unique_ptr<OptionsFace> CreateOptions() override;
    std::unique_ptr<AboutFace> CreateAbout() override;

private:
    QWidget* owner_;
};

} // namespace quillet
