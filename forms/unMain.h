#pragma once
// The bar's behaviour: start-up and shutdown, keys and clicks, the hotkey's summon, the engine
// menu and the welcome ticker. Standard C++ only; the face owns the widgets and reports their
// events here.
#include <memory>
#include <optional>
#include <string>

#include "core/EngineCatalog.h"
#include "core/History.h"
#include "core/KeywordEngines.h"
#include "core/Settings.h"
#include "forms/BarServices.h"
#include "forms/Controls.h"
#include "forms/HotkeyFallback.h"
#include "forms/Keys.h"
#include "forms/UnsavedAtSessionEnd.h"
#include "settings/ProfileFile.h"

namespace quillet {

class DialogFaces;
class SysHotKey;

// The controls of the bar, made by the face before the form.
struct BarControls {
    BarWindow& window;
    SearchBox& edtSearch;
    EngineButton& btnEngine;
    PopupMenu& popMenu;
    Timer& Timer1;
    MessageBoxes& boxes;
    ClipboardSource& clipboard;
    DialogFaces& dialogs;
};

class TfrmMain {
public:
    // Fills the menu, starts the ticker's timer (3 s) and runs the creation sequence (FormCreate).
    // The face shows the window, centred, afterwards.
    TfrmMain(BarControls controls, BarServices services);
    // Runs FormDestroy when the program's entry has not run it already.
    ~TfrmMain();
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    // Start-up and shutdown.
    void FormCreate();             // CreateBar
    void ConfirmExit();
    bool FormCloseQuery();         // CanCloseBar: false hides the bar instead
    void OnBarClosed();            // saves the history
    void FormDestroy();            // DestroyBar: settings, run-at-logon, hotkey released
    // The session asks whether it may end: marks the exit, saves settings and history, says yes.
    // From here to the end a failed save shows no box: the next start tells it.
    bool QueryEndSession();
    // The session ends (`ending`) or the end was called off (boxes again; the mark stays).
    void EndSession(bool ending);
    void HideBar();

    // Keys and clicks. A handler consumes a key or character by setting it to 0.
    void FormKeyPress(int& key);
    void FormKeyDown(int& key, ShiftState shift);
    void FormKeyUp(int& key, ShiftState shift);
    void edtSearchKeyPress(int& key, ShiftState shift);
    void edtSearchKeyUp(int& key, ShiftState shift);
    // The box's text changed (typed, pasted, recalled or set): while it begins with a keyword and
    // its query, the button shows the keyword's engine, else the chosen one.
    void edtSearchChange();
    void edtSearchClick();
    // The engine button's click; the face then drops its menu down.
    void btnEngineClick();

    // Hotkey.
    void ApplyHotkey();
    void syshotHotKey(SysHotKey* sender, int index);
    // The system answered later about the hotkey (a desktop portal): its grant or its refusal.
    void HotkeySettled();
    // The combination listened on could not be had: the system refused its registration, or a
    // desktop service refused to bind it (it may answer later). At start the next free fallback
    // is taken for this run; told without a box in the caption and the welcome step, and, when
    // none is left, the bar stays up at the end of the welcome.
    void OnHotkeyRefused();
    // No combination could be had (or the one confirmed in Options was refused).
    bool hotkeyRefused() const { return hotkeyRefused_; }
    // The combination listened on: the chosen one or a fallback.
    const HotkeyFallback& hotkeyInUse() const { return hotkey_; }

    // Engine menu.
    void LoadCustomEngines();
    void popMenuPopup();
    // Every item's click: runs the item's handler below.
    void MenuItemClick(PopupMenu::Item item);
    void MSN1Click(PopupMenu::Item item);
    void dumCustomClick(PopupMenu::Item item);
    void Help1Click();
    void Options1Click();
    void About1Click();
    void Exit1Click();

    // Welcome ticker: one step.
    void Timer1Timer();

    // State. The engine chosen in the menu, whatever a keyword shows on the button for a while.
    EngineIndex engineIndex() const { return chosenEngine_; }
    std::string engineHint() const { return chosenHint_; }
    const KeywordTable& keywords() const { return keywords_; }
    const std::string& customTemplate() const { return customTemplate_; }
    bool exitRequested() const { return ExitRequested_; }
    bool desktopSearchInstalled() const { return desktopSearchInstalled_; }
    bool tickerRunning() const;
    int tickerStep() const { return tickerStep_; }
    Settings& settings() { return Settings_; }
    History& history() { return HistoryList_; }

    // The menu's fixed items, top to bottom.
    PopupMenu::Item Google1{}, GoogleDesktop1{}, Yahoo1{}, MSN1{}, AltaVista1{}, AOL1{}, Mamma1{}, WikiPedia1{},
        Custom1{}, dumCustom{}, N1{}, Help1{}, Options1{}, About1{}, N2{}, Exit1{};

private:
    void StopTicker();
    void DispatchQuery(ShiftState shift);
    // Chooses the engine for the next searches.
    void ShowEngine(EngineIndex index, const std::string& hint);
    // The button shows the keyword's engine that the text begins with, else the chosen one.
    void ShowButtonEngine();
    std::string BarCaption() const;
    // The warning after Options when the system refuses the combination.
    void WarnHotkeyTaken();
    std::string HotkeyStepText() const;
    // The caption, and the step naming the hotkey when it is shown, follow the combination in use.
    void ShowHotkey();
    // Throws AppError when settings.ini cannot be written.
    void SaveSettingsFile();
    // After a counted search: the counters and the history on disk at once (a crash or a lost
    // display keeps them); failures are left for the exit's save to report.
    void SaveAfterSearch() noexcept;
    // A save failed: in an error box, or, while the session ends, remembered for the next start.
    void SaveFailed(const std::string& what, const std::exception& error);

    BarControls c_;
    BarServices services_;
    Settings Settings_;
    History HistoryList_;
    std::optional<ProfileFile> settingsFile_;
    std::string customTemplate_;
    EngineIndex chosenEngine_ = engine::Google;
    std::string chosenHint_;
    KeywordTable keywords_;
    bool ExitRequested_ = false;
    bool desktopSearchInstalled_ = false;
    bool historyLoaded_ = true;
    // Options applied a combination the system had not answered about yet.
    bool hotkeyAskedInOptions_ = false;
    bool destroyed_ = false;
    bool hotkeyRefused_ = false;
    HotkeyFallback hotkey_;
    int tickerStep_ = -1;
    bool sessionEnding_ = false;
    UnsavedAtSessionEnd unsaved_;
    // What the last session's end could not save: the welcome's first step.
    std::string unsavedNotice_;
};

} // namespace quillet
