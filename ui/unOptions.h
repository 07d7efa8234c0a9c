/*
 * Declares a Qt dialog whose controls are public pointers, null until something assigns them, and
 * whose handlers are public as well, so code outside the class can reach both. What it works on
 * comes in through the constructor as one context of references and strings.
 */
#pragma once
// The Options dialog: hotkey, general switches, the time-saved estimate and counters.
// It changes only the Settings in memory; they are written at exit.
#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace quillet {

class History;
class Launcher;
class LinkLabel;
class SpinEdit;
struct Settings;

// The three references are borrowed, so settings, history and launcher must outlive the dialog
// that holds this struct. It has to be initialised whole and cannot be assigned afterwards.
struct OptionsContext {
    Settings& settings;
    History& history;
    Launcher& launcher;
    std::string appDir;   // with its trailing separator
    std::string dateSeparator; // the locale's, whole, for the searches-since line
};

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOptions(OptionsContext context, QWidget* parent = nullptr);

    QGroupBox* groupBox2 = nullptr;
    QCheckBox* chkRunOnStartup = nullptr;
    QCheckBox* chkUseClipboard = nullptr;
    QCheckBox* chkKeepHistory = nullptr;
    LinkLabel* lnkClearHistory = nullptr;
    QLabel* Label6 = nullptr;
    QGroupBox* groupbox4 = nullptr;
    QCheckBox* chkCtrl = nullptr;
    QCheckBox* chkAlt = nullptr;
    QCheckBox* chkShift = nullptr;
    QCheckBox* chkWindows = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cboKey = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblHotkey = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    LinkLabel* lnkEditCustomEngines = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label3 = nullptr;
    SpinEdit* spinTimePerSearch = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblSearches = nullptr;
    QLabel* lblTimeSaved = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormCreate();
    void chkCtrlClick();
    void cboKeyChange();
    void UpdateHotkeyLabel();
    void btnOKClick();
    void btnCancelClick();
    // `key` comes by reference: a value written here is what the caller goes on with.
    void FormKeyPress(int& key);
    void lnkEditCustomEnginesClick();
    void lnkClearHistoryClick();

protected:
    // Qt calls this only for objects the dialog was installed on as a filter; returning true keeps
    // the event from `watched`.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void FitToFont();
    OptionsContext context_;
};

} // namespace quillet
