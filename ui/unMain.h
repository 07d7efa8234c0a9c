#pragma once
// The bar: a thin always-on-top tool window with the engine button and the search box.
#include <QWidget>

#include <chrono>
#include <optional>
#include <string>

#include "core/EngineCatalog.h"
#include "core/History.h"
#include "core/Settings.h"
#include "settings/ProfileFile.h"
#include "ui/BarServices.h"

class QAction;
class QLineEdit;
class QMenu;
class QTimer;

namespace quillet {

class EngineButton;
class SysHotKey;

// How long a summon waits for the clipboard's owner to answer before it leaves the box empty: far
// more than any live program needs, and short enough to go unnoticed.
inline constexpr std::chrono::milliseconds ClipboardAnswerBudget{300};

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // Builds the controls and runs the creation sequence (FormCreate); the bar is not shown yet.
    explicit TfrmMain(BarServices services, QWidget* parent = nullptr);
    // Runs DestroyBar when the program's entry has not run it already.
    ~TfrmMain() override;

    // Controls.
    EngineButton* btnEngine = nullptr;
    QLineEdit* edtSearch = nullptr;
    QMenu* popMenu = nullptr;
    QTimer* Timer1 = nullptr;

    // Engine menu items, top to bottom.
    QAction* Google1 = nullptr;
    QAction* GoogleDesktop1 = nullptr;
    QAction* Yahoo1 = nullptr;
    QAction* MSN1 = nullptr;
    QAction* AltaVista1 = nullptr;
    QAction* AOL1 = nullptr;
    QAction* Mamma1 = nullptr;
    QAction* WikiPedia1 = nullptr;
    QAction* Custom1 = nullptr;
    QAction* dumCustom = nullptr;
    QAction* N1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* Options1 = nullptr;
    QAction* About1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Exit1 = nullptr;

    // Start-up and shutdown.
    void FormCreate(); // CreateBar
    void ShowCentred();
    void ConfirmExit();
    bool FormCloseQuery(); // CanCloseBar
    void OnBarClosed();
    void FormDestroy(); // DestroyBar
    // The session manager asks to save: marks the exit, saves settings and history, says yes.
    // The bar goes on running; a logout that is called off leaves it working.
    bool QueryEndSession();
    // The session ends: closes for real (the history is saved again on the way).
    void EndSession();
    void HideBar();

    // Keys and clicks. A handler consumes a key by setting it to 0.
    void FormKeyPress(int& key);
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    void FormKeyUp(int& key, Qt::KeyboardModifiers shift);
    void edtSearchKeyPress(int& key, Qt::KeyboardModifiers shift);
    void edtSearchKeyUp(int& key, Qt::KeyboardModifiers shift);
    void edtSearchClick();
    void btnEngineClick();

    // Hotkey.
    void ApplyHotkey();
    void syshotHotKey(SysHotKey* sender, int index);

    // Engine menu.
    void LoadCustomEngines();
    void popMenuPopup();
    void MSN1Click(QAction* item);
    void dumCustomClick(QAction* item);
    void Help1Click();
    void Options1Click();
    void About1Click();
    void Exit1Click();

    // Welcome ticker: one step.
    void Timer1Timer();

    // State.
    EngineIndex engineIndex() const;
    QString engineHint() const;
    const std::string& customTemplate() const { return customTemplate_; }
    bool exitRequested() const { return ExitRequested_; }
    bool desktopSearchInstalled() const { return desktopSearchInstalled_; }
    bool tickerRunning() const;
    int tickerStep() const { return tickerStep_; }
    Settings& settings() { return Settings_; }
    History& history() { return HistoryList_; }

    // A menu item's image number (-1 when it has none) and hint text.
    static int ItemImageIndex(const QAction* item);
    static QString ItemHint(const QAction* item);

signals:
    // The bar was closed for real: the message loop is to end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenu();
    QAction* AddEngineItem(const char* name, const char* caption, int imageIndex);
    QAction* AddCommandItem(const char* name, const char* caption);
    void StopTicker();
    QString ClipboardText();
    std::size_t ClipboardMaxBytes() const;
    void DispatchQuery(bool shiftHeld);
    void ShowEngine(EngineIndex index, const std::string& hint);
    QString BarCaption() const;
    // Settings and the run-at-logon entry, as at the end; errors are shown.
    void SaveSettingsAndRunAtLogon();

    BarServices services_;
    Settings Settings_;
    History HistoryList_;
    std::optional<ProfileFile> settingsFile_;
    std::string customTemplate_;
    bool ExitRequested_ = false;
    bool desktopSearchInstalled_ = false;
    bool historyLoaded_ = true;
    bool destroyed_ = false;
    int tickerStep_ = -1;
};

} // namespace quillet
