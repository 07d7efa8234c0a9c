/*
 * Runs the search bar from start to exit. FormCreate loads settings, engines and history,
 * registers the hotkey and starts the welcome ticker; after that the window's events drive it. A
 * typed query goes through DispatchQuery, which hides the bar and then saves. The hotkey's answer
 * may come at once or later through HotkeySettled, and both ways lead to the same fallback walk.
 * ExitRequested_ decides whether closing hides or ends the bar, and sessionEnding_ whether a
 * failed save shows a box or goes to the marker for the next start.
 */
#include "forms/unMain.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/DesktopSearch.h"
#include "core/Launcher.h"
#include "core/QueryDispatch.h"
#include "core/ReplaceText.h"
#include "core/UsageStats.h"
#include "core/Utf8Path.h"
#include "forms/Faces.h"
#include "forms/Layout.h"
#include "forms/stools.h"
#include "forms/unAbout.h"
#include "forms/unOptions.h"
#include "platform/SysHotKey.h"
#include "settings/EnginesFile.h"
#include "settings/SettingsStore.h"

namespace quillet {

namespace {
constexpr int TickerFirstInterval = 3000;
constexpr int TickerLastInterval = 5000;
// Ctrl+Enter types a line feed.
constexpr int CharLineFeed = 10;
// How a failed run-at-logon save is named at the next start.
constexpr const char* RunAtLogonEntry = "the run-at-logon entry";

// The image index doubles as the engine's number: MSN1Click reads it back to know which engine was
// picked.
MenuItemFields EngineItem(const char* name, const char* caption, int imageIndex)
{
    return MenuItemFields{name, caption, "", imageIndex, true};
}

MenuItemFields CommandItem(const char* name, const char* caption)
{
    return MenuItemFields{name, caption, "", -1, true};
}
} // namespace

TfrmMain::TfrmMain(BarControls controls, BarServices services)
    : c_(controls),
      services_(std::move(services)),
      HistoryList_(PathFromUtf8(services_.userFiles.history)),
      unsaved_({PathFromUtf8(services_.userFiles.settings).parent_path(),
                PathFromUtf8(services_.userFiles.history).parent_path()})
{
    PopupMenu& menu = c_.popMenu;
    Google1 = menu.Add(EngineItem("Google1", "Google", engine::Google));
    GoogleDesktop1 = menu.Add(EngineItem("GoogleDesktop1", "Google Desktop", engine::DesktopSearch));
    // Hidden until popMenuPopup decides whether it applies.
    menu.SetVisible(GoogleDesktop1, false);
    Yahoo1 = menu.Add(EngineItem("Yahoo1", "Yahoo", engine::Yahoo));
    MSN1 = menu.Add(EngineItem("MSN1", "MSN", engine::MSN));
    AltaVista1 = menu.Add(EngineItem("AltaVista1", "AltaVista", engine::AltaVista));
    AOL1 = menu.Add(EngineItem("AOL1", "AOL", engine::AOL));
    Mamma1 = menu.Add(EngineItem("Mamma1", "Mamma", engine::Mamma));
    WikiPedia1 = menu.Add(EngineItem("WikiPedia1", "WikiPedia", engine::WikiPedia));
    Custom1 = menu.Add(EngineItem("Custom1", "Dictionary", engine::Dictionary));
    // The hidden pattern item; the custom engines follow it.
    dumCustom = menu.Add(CommandItem("dumCustom", "dumCustom"));
    menu.SetVisible(dumCustom, false);
    // The separator is also the anchor that LoadCustomEngines inserts before, so the custom
    // engines land between dumCustom and this line.
    N1 = menu.Add(CommandItem("N1", "-"));
    Help1 = menu.Add(CommandItem("Help1", "&Help"));
    Options1 = menu.Add(CommandItem("Options1", "&Options..."));
    About1 = menu.Add(CommandItem("About1", "&About..."));
    N2 = menu.Add(CommandItem("N2", "-"));
    Exit1 = menu.Add(CommandItem("Exit1", "E&xit"));

    // Enabled before FormCreate, since an enabled timer is what tells the other methods that the
    // welcome is running.
    c_.Timer1.SetInterval(TickerFirstInterval);
    c_.Timer1.SetEnabled(true);

    // Both handlers are in place before FormCreate registers the hotkey, so no answer can come too
    // early to be heard.
    services_.hotkey.OnHotKey = [this](SysHotKey* sender, int index) { syshotHotKey(sender, index); };
    services_.hotkey.OnSettled = [this](SysHotKey*, int) { HotkeySettled(); };

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // Saves and releases the hotkey first; the handlers hold this object's address and must be
    // gone before it is.
    FormDestroy();
    services_.hotkey.OnHotKey = nullptr;
    services_.hotkey.OnSettled = nullptr;
}

// ---- Start-up and shutdown -------------------------------------------------------------------

void TfrmMain::FormCreate()
{
    ExitRequested_ = false;
    desktopSearchInstalled_ = false;

    // A failure here is shown and start-up goes on with the settings as they stood. settingsFile_
    // stays empty if the file object itself could not be made.
    try {
        settingsFile_.emplace(PathFromUtf8(services_.userFiles.settings));
        Settings_ = LoadSettings(*settingsFile_, services_.dateFormat, Today());
    } catch (const std::exception& error) {
        ShowErrorBox(c_.boxes, error);
    }

    // Must come before LoadCustomEngines, which hands the answer to the keyword table.
    desktopSearchInstalled_ = DesktopSearchInstalled(services_.registry);

    LoadCustomEngines();

    try {
        HistoryList_.LoadHistory();
    } catch (const std::exception& error) {
        // Keep the unreadable file as it is rather than replace it with this run's entries.
        historyLoaded_ = false;
        ShowErrorBox(c_.boxes, error);
    }

    // Without a settings file the default SavedEngine is used.
    SavedEngine saved;
    if (settingsFile_)
        saved = LoadSavedEngine(*settingsFile_);
    if (saved.engine == engine::Custom) {
        // The template is stored along with the choice, so a saved custom engine works even if it
        // has since left the engines file.
        customTemplate_ = saved.customURL;
        ShowEngine(saved.engine, ReplaceText("&", "", saved.btnHint));
    } else {
        ShowEngine(saved.engine, BuiltInHint(saved.engine));
    }

    // Only here are fallbacks allowed: a refused Win + S moves on to Alt + Shift + S, while the
    // settings still hold Win + S.
    hotkey_ = HotkeyFallback(ChosenHotkey(Settings_), true);
    ApplyHotkey();
    services_.hotkey.SetActive(true);
    if (!services_.hotkey.IsRegistered(0))
        OnHotkeyRefused();

    c_.window.SetCaption(BarCaption());

    // Taken before the first tick, so that the notice is the first text shown.
    unsavedNotice_ = unsaved_.TakeNotice();
    // Called directly, or the box would stay empty for the first three seconds.
    Timer1Timer();
}

void TfrmMain::ConfirmExit()
{
    const std::string text =
        "Your global search hotkey will not work unless the program is running.\n"
        "If you just want to hide Quillet, use the ESC key instead.\n\n"
        "Are you sure you want to shut down Quillet?";
    if (AppMessageBox(c_.boxes, text, "Confirm Exit", BoxIcon::Question, BoxButtons::OkCancel) != BoxResult::Ok)
        return;
    // Set before Close, because FormCloseQuery refuses to close without it.
    ExitRequested_ = true;
    // The user's own exit, after a session end that was called off, may show its boxes.
    sessionEnding_ = false;
    c_.window.Close();
}

// Unless an exit was requested, a close only hides the bar, so the hotkey keeps working.
bool TfrmMain::FormCloseQuery()
{
    if (!ExitRequested_)
        HideBar();
    return ExitRequested_;
}

void TfrmMain::OnBarClosed()
{
    // The history was never read, so saving would overwrite entries that are still in the file.
    if (!historyLoaded_)
        return;
    if (!sessionEnding_) {
        HistoryList_.SaveHistory();
        return;
    }
    // At a session end success is noted as well: it withdraws a failure recorded earlier for the
    // same file.
    if (HistoryList_.SaveRecentHistory())
        unsaved_.Saved(services_.userFiles.history);
    else
        unsaved_.Failed(services_.userFiles.history);
}

// The one place that decides how a failed save is told: a box would hold up a session that is
// ending, so the marker takes it then.
void TfrmMain::SaveFailed(const std::string& what, const std::exception& error)
{
    if (sessionEnding_)
        unsaved_.Failed(what);
    else
        ShowErrorBox(c_.boxes, error);
}

void TfrmMain::SaveSettingsFile()
{
    // Empty when start-up could not make it; tried again here, and a failure goes to the caller as
    // an exception.
    if (!settingsFile_)
        settingsFile_.emplace(PathFromUtf8(services_.userFiles.settings));
    SaveSettings(*settingsFile_, Settings_, engineIndex(), engineHint(), customTemplate_, services_.dateFormat);
}

void TfrmMain::FormDestroy()
{
    // The guard keeps a second call, such as the destructor's after an earlier one, from saving
    // again.
    if (destroyed_)
        return;
    destroyed_ = true;
    StopTicker();
    // Tracks the step in progress, so the catch names the right thing. If the settings fail, the
    // run-at-logon step is skipped and the settings file is reported.
    std::string saving = services_.userFiles.settings;
    try {
        SaveSettingsFile();
        if (sessionEnding_)
            unsaved_.Saved(saving);
        saving = RunAtLogonEntry;
        if (services_.setRunAtLogon)
            services_.setRunAtLogon(Settings_.RunOnStartup, services_.executablePath);
    } catch (const std::exception& error) {
        SaveFailed(saving, error);
    }
    // Released whatever happened above.
    services_.hotkey.Clear();
}

bool TfrmMain::QueryEndSession()
{
    // Both flags come before any saving: from here on failures go to the marker and no box can
    // appear.
    ExitRequested_ = true;
    sessionEnding_ = true;
    try {
        SaveSettingsFile();
        unsaved_.Saved(services_.userFiles.settings);
    } catch (const std::exception& error) {
        SaveFailed(services_.userFiles.settings, error);
    }
    // Saves the history now, as the process may not live until the window is closed.
    OnBarClosed();
    return true;
}

void TfrmMain::EndSession(bool ending)
{
    // When the end is called off, this lets failed saves show their boxes again.
    sessionEnding_ = ending;
    if (!ending)
        return;
    // Closed for real, which saves the history too, whether or not the session asked first.
    ExitRequested_ = true;
    c_.window.Close();
}

void TfrmMain::HideBar()
{
    c_.window.Hide();
}

// ---- Keys and clicks -------------------------------------------------------------------------

void TfrmMain::FormKeyPress(int& key)
{
    if (key == CharEsc) {
        key = 0;
        HideBar();
    }
}

void TfrmMain::FormKeyDown(int& key, ShiftState shift)
{
    // Ctrl must be the sole modifier, with no mouse button down, so other combinations with A keep
    // their own meaning.
    if (key == vk::A && shift.ctrl && !shift.shift && !shift.alt && !shift.mouseButton)
        c_.edtSearch.SelectAll();
}

void TfrmMain::FormKeyUp(int& key, ShiftState)
{
    if (key == vk::F1) {
        // Clears a running welcome text first, just as a click on the button does, and then opens
        // the menu.
        btnEngineClick();
        c_.btnEngine.DropDownMenu();
    }
}

void TfrmMain::edtSearchKeyPress(int& key, ShiftState shift)
{
    // Any typed character ends the welcome, or the next tick would overwrite what the user is
    // typing.
    StopTicker();
    if (key == CharEnter) {
        key = 0;
        DispatchQuery(shift);
    } else if (key == CharLineFeed && shift.ctrl) {
        // Ctrl + Enter arrives as this character, and the held Ctrl makes DispatchQuery ask for a
        // private window.
        key = 0;
        DispatchQuery(shift);
    }
}

void TfrmMain::edtSearchChange()
{
    // Each edit may complete or break a keyword, so the button is worked out afresh.
    ShowButtonEngine();
}

void TfrmMain::edtSearchKeyUp(int& key, ShiftState)
{
    // No entry comes back when there is nothing to recall for this key, and the text is then left
    // alone.
    const std::optional<std::string> entry = HistoryList_.RecallHistory(key, Settings_.KeepHistory);
    if (!entry)
        return;
    c_.edtSearch.SetText(*entry);
    c_.edtSearch.SelectAll();
}

void TfrmMain::edtSearchClick()
{
    // Only the welcome text is cleared by a click; once the ticker has stopped, the text is the
    // user's own.
    if (!tickerRunning())
        return;
    c_.edtSearch.SetText("");
    StopTicker();
}

void TfrmMain::btnEngineClick()
{
    if (!tickerRunning())
        return;
    c_.edtSearch.SetText("");
    StopTicker();
}

void TfrmMain::DispatchQuery(ShiftState shift)
{
    QueryInput input;
    input.text = c_.edtSearch.Text();
    // The engine picked in the menu, not the one the button may be showing for a keyword; the
    // keyword table goes along separately.
    input.engine = chosenEngine_;
    input.shiftHeld = shift.shift;
    input.customTemplate = customTemplate_;
    input.keywords = &keywords_;
    input.privateWindow = shift.ctrl;
    try {
        // Qualified because the member of the same name hides the free function.
        const DispatchResult result =
            quillet::DispatchQuery(input, Settings_, HistoryList_,
                                   DispatchServices{services_.files, services_.registry, services_.launcher});
        if (result.hideBar)
            HideBar();
        // After the hide: the two flushed writes (some 20 ms) do not hold the bar on screen.
        if (result.outcome == DispatchOutcome::Searched)
            SaveAfterSearch();
    } catch (const std::exception& error) {
        ShowErrorBox(c_.boxes, error);
    }
}

void TfrmMain::SaveAfterSearch() noexcept
{
    // An unreadable history.dat is kept as it is, as at exit.
    if (historyLoaded_ && Settings_.KeepHistory)
        HistoryList_.SaveRecentHistory();
    try {
        // A first file gets every setting, in the exit's order, so its layout is the one an exit
        // writes; after that only the counters change between exits.
        std::error_code ec;
        const auto file = PathFromUtf8(services_.userFiles.settings);
        // Tests the entry itself, so a link whose target is missing does not count as a fresh
        // file.
        const bool fresh = !std::filesystem::exists(std::filesystem::symlink_status(file, ec));
        // A file whose state cannot be read is treated like a missing one and gets the full save.
        if (ec || fresh) {
            SaveSettingsFile();
            return;
        }
        if (!settingsFile_)
            settingsFile_.emplace(PathFromUtf8(services_.userFiles.settings));
        SaveCounters(*settingsFile_, Settings_);
    } catch (...) {
        // Said once, by the exit's save of all settings, rather than after every search.
    }
}

// ---- Hotkey ----------------------------------------------------------------------------------

std::string TfrmMain::BarCaption() const
{
    // Gives for example " Quillet (Alt + Shift + S)". A trigger named by the desktop takes the
    // place of the combination asked for.
    const std::string granted = services_.hotkey.GrantedTrigger(0);
    return std::string(layout::Bar.caption) + " (" + (granted.empty() ? HotkeyComboText(hotkey_.Current()) : granted) +
           ")";
}

void TfrmMain::ShowHotkey()
{
    c_.window.SetCaption(BarCaption());
    // The step naming the hotkey, when shown, is corrected in place.
    if (tickerRunning() && tickerStep_ == 1) {
        // Timer1Timer counts on after showing a text, so a step of 1 means that the text of step 0
        // is on display.
        c_.edtSearch.SetText(HotkeyStepText());
        c_.edtSearch.SelectAll();
    }
}

void TfrmMain::HotkeySettled()
{
    // Read and reset in one go: the flag stands for one answer, and a later refusal must not be
    // taken for a reply to Options.
    const bool askedInOptions = std::exchange(hotkeyAskedInOptions_, false);
    if (services_.hotkey.IsRegistered(0)) {
        hotkeyRefused_ = false;
        ShowHotkey();
        return;
    }
    if (askedInOptions) {
        // Refused by the desktop (or its dialog cancelled): warned of as a taken combination is.
        hotkeyRefused_ = true;
        ShowHotkey();
        WarnHotkeyTaken();
        return;
    }
    // Refused without a fresh choice in Options: goes on from where the walk stands.
    OnHotkeyRefused();
}

void TfrmMain::WarnHotkeyTaken()
{
    AppMessageBox(c_.boxes,
                  "The hotkey " +
                      HotkeyText(Settings_.Ctrl, Settings_.Alt, Settings_.Shift, Settings_.Win, Settings_.hotkeyIndex) +
                      " could not be registered: another program is probably using it. "
                      "Choose another combination in Options.",
                  layout::AppTitle, BoxIcon::Warning, BoxButtons::Ok);
}

void TfrmMain::ApplyHotkey()
{
    const HotkeyCombo& combo = hotkey_.Current();
    SysHotKey& hotkey = services_.hotkey;
    // Cleared first, so the new combination is the only one and has index 0, the index every query
    // here uses.
    hotkey.Clear();
    hotkey.SetActive(false);
    hotkey.Add(HotkeyVirtualKey(combo.hotkeyIndex), HotKeyModifiers{combo.ctrl, combo.alt, combo.shift, combo.win});
    hotkey.SetActive(true);
}

void TfrmMain::OnHotkeyRefused()
{
    // A backend that answers later reports through HotkeySettled: a refusal then moves on again.
    while (hotkey_.Next()) {
        ApplyHotkey();
        if (services_.hotkey.IsRegistered(0)) {
            ShowHotkey();
            return;
        }
    }
    // Reached when no combination is left, which after Options is at the first refusal. The
    // welcome then explains the refusal and leaves the bar visible.
    hotkeyRefused_ = true;
    ShowHotkey();
}

std::string TfrmMain::HotkeyStepText() const
{
    // The free function wants to know whether the hotkey is held, the reverse of the flag kept
    // here.
    return quillet::HotkeyStepText(hotkey_, !hotkeyRefused_, services_.hotkey.GrantedTrigger(0));
}

void TfrmMain::syshotHotKey(SysHotKey*, int)
{
    // The bar may be called up in mid-welcome; a tick still to come could replace the text or hide
    // the bar again.
    StopTicker();
    // Asked first, so the owner's answer travels while the window comes up.
    if (Settings_.UseClipboard)
        c_.clipboard.Ask();
    c_.window.MoveToWorkingMonitor();
    c_.window.Show();
    if (Settings_.UseClipboard)
        c_.edtSearch.SetText(TrimControl(c_.clipboard.Text()));
    // Selected, so that typing replaces the old query or the clipboard's text at once.
    c_.edtSearch.SelectAll();
    c_.window.Restore();
    c_.edtSearch.SetFocus();
    c_.window.BringToFront();
}

// ---- Engine menu -----------------------------------------------------------------------------

void TfrmMain::ShowEngine(EngineIndex index, const std::string& hint)
{
    // The choice is stored before the button is updated, as ShowButtonEngine reads it back.
    chosenEngine_ = index;
    chosenHint_ = hint;
    ShowButtonEngine();
}

void TfrmMain::ShowButtonEngine()
{
    // A keyword in the text changes only what the button shows. The choice itself stays, and
    // returns to the button when the keyword is deleted.
    const std::optional<KeywordTable::Match> keyword = keywords_.MatchText(c_.edtSearch.Text());
    const EngineIndex index = keyword ? keyword->engine->engine : chosenEngine_;
    const std::string& hint = keyword ? keyword->engine->hint : chosenHint_;
    // Only what differs: a repaint and a tooltip reset at every keystroke would flicker.
    if (c_.btnEngine.ImageIndex() != index)
        c_.btnEngine.SetImageIndex(index);
    if (c_.btnEngine.Hint() != hint)
        c_.btnEngine.SetHint(hint);
}

// Adds to the menu without removing anything, so a reload has to delete the earlier custom items
// first.
void TfrmMain::LoadCustomEngines()
{
    // An unreadable file reads like a missing one: no custom engines, no keywords.
    const EnginesFile list = ReadEnginesFile(PathFromUtf8(services_.userFiles.engines));
    for (std::size_t n = 0; n < list.engines.size(); ++n) {
        MenuItemFields fields;
        // The position tells engines of the same name apart: two called Maps at 0 and 1 become
        // Maps0 and Maps1.
        fields.name = list.engines[n].name + std::to_string(n);
        fields.caption = list.engines[n].name;
        // The item carries its own URL template here, and dumCustomClick takes it from the hint.
        fields.hint = list.engines[n].urlTemplate;
        fields.imageIndex = engine::Custom;
        // Inserting each one before the same separator keeps the order of the file.
        c_.popMenu.InsertBefore(N1, fields);
    }
    keywords_ = KeywordTable(list.keywords, list.engines, desktopSearchInstalled_);
    ShowButtonEngine();
}

void TfrmMain::popMenuPopup()
{
    c_.popMenu.SetVisible(GoogleDesktop1, desktopSearchInstalled_);
}

void TfrmMain::MenuItemClick(PopupMenu::Item item)
{
    // Sorted by elimination: commands first, then custom engines by their image, then separators.
    // What remains must be a built-in engine, so a new command needs its own branch or its image
    // index is taken for an engine.
    if (item == Help1)
        Help1Click();
    else if (item == Options1)
        Options1Click();
    else if (item == About1)
        About1Click();
    else if (item == Exit1)
        Exit1Click();
    else if (item == dumCustom || c_.popMenu.ImageIndex(item) == engine::Custom)
        dumCustomClick(item);
    else if (item == N1 || item == N2)
        return;
    else
        MSN1Click(item);
}

void TfrmMain::MSN1Click(PopupMenu::Item item)
{
    // Serves all built-in engines, not just the one in its name.
    const EngineIndex index = c_.popMenu.ImageIndex(item);
    ShowEngine(index, BuiltInHint(index));
}

void TfrmMain::dumCustomClick(PopupMenu::Item item)
{
    // Stored before ShowEngine, so that the engine and its template change together.
    customTemplate_ = c_.popMenu.Hint(item);
    ShowEngine(c_.popMenu.ImageIndex(item), CustomHint(c_.popMenu.Caption(item)));
}

void TfrmMain::Help1Click()
{
    services_.launcher.OpenDocument(services_.userFiles.readme, ShowMode::Maximized);
}

void TfrmMain::Options1Click()
{
    // Declared before the dialog and so destroyed after it: the dialog works on controls that
    // belong to the face.
    const std::unique_ptr<OptionsFace> face = c_.dialogs.CreateOptions();
    OptionsContext context{Settings_,
                           HistoryList_,
                           services_.launcher,
                           c_.boxes,
                           services_.userFiles.engines,
                           services_.dateFormat.separator(),
                           hotkeyRefused_ || hotkey_.OnFallback(),
                           services_.runAtLogonSwitchedOff && services_.runAtLogonSwitchedOff()};
    // The dialog shows the combination in use; OK confirms it as the user's choice.
    if (hotkey_.OnFallback())
        context.hotkeyInUse = hotkey_.Current();
    TfrmOptions dialog(face->Controls(), context);
    // Anything but OK leaves the registered hotkey and the menu untouched.
    if (face->ShowModal(dialog) != ModalResult::Ok)
        return;
    if (dialog.RunAtLogonSwitchedBackOn() && services_.switchRunAtLogonOn) {
        // At once: the entry written at exit leaves the switch as it is.
        try {
            services_.switchRunAtLogonOn();
        } catch (const std::exception& error) {
            ShowErrorBox(c_.boxes, error);
        }
    }

    // Confirmed: the combination in the settings from now on, and no other is tried for it.
    hotkey_ = HotkeyFallback(ChosenHotkey(Settings_), false);
    ApplyHotkey();
    // Asked right after registering, to catch a refusal that is known at once.
    hotkeyRefused_ = !services_.hotkey.IsRegistered(0);
    // A desktop that answers later says so through HotkeySettled, with the same warning.
    hotkeyAskedInOptions_ = !hotkeyRefused_;
    // Already warned here, so the flag above is off and HotkeySettled does not warn a second time.
    if (hotkeyRefused_)
        WarnHotkeyTaken();
    c_.window.SetCaption(BarCaption());

    // Works on a copy of the item list, so deleting does not disturb the walk. The custom engines
    // go because the dialog may have led to an edited file, and without this the reload would list
    // them twice. dumCustom has no image and stays.
    const std::vector<PopupMenu::Item> items = c_.popMenu.Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (c_.popMenu.ImageIndex(*it) == engine::Custom)
            c_.popMenu.Delete(*it);
    }
    LoadCustomEngines();
}

void TfrmMain::About1Click()
{
    const std::unique_ptr<AboutFace> face = c_.dialogs.CreateAbout();
    TfrmAbout dialog(face->Controls(), services_.launcher);
    // The result is ignored, as the dialog has nothing to confirm.
    face->ShowModal(dialog);
}

void TfrmMain::Exit1Click()
{
    ConfirmExit();
}

// ---- Welcome ticker --------------------------------------------------------------------------

bool TfrmMain::tickerRunning() const
{
    // The timer's own state is the only record, so there is no second flag to keep in step.
    return c_.Timer1.Enabled();
}

void TfrmMain::StopTicker()
{
    c_.Timer1.SetEnabled(false);
}

// Shows one text per tick and counts on. Counted from step -1, the texts change every 3 seconds,
// step 5 comes after 18 and step 6 after 23.
void TfrmMain::Timer1Timer()
{
    // Before the welcome: what the last session's end could not save.
    if (!unsavedNotice_.empty()) {
        // Emptied as it is shown, and the step is not counted: the welcome starts in full at the
        // next tick.
        c_.edtSearch.SetText(std::exchange(unsavedNotice_, {}));
        c_.edtSearch.SelectAll();
        return;
    }
    std::string text;
    switch (tickerStep_) {
    case -1: text = "Welcome to Quillet! Enter a query at any time."; break;
    case 0: text = HotkeyStepText(); break;
    case 1: text = "Hit F1 to change search engines or access menu."; break;
    case 2: text = "Quillet has saved you " + FormatDuration(Settings_.totalSecsSaved); break;
    case 3:
    // Two steps share this text, so it stays for 6 seconds.
    case 4: text = "Hit ESC to hide Quillet."; break;
    case 5:
        // Without a hotkey a hidden bar could only be had back by starting the program again.
        text = hotkeyRefused_ ? HotkeyStepText() : "Program hiding in 5 seconds...";
        // Makes the last wait match the 5 seconds that the text announces.
        c_.Timer1.SetInterval(TickerLastInterval);
        break;
    case 6:
        // Leaves text empty and goes on to the lines below, so the box is cleared even when the
        // bar stays on screen for want of a hotkey.
        StopTicker();
        if (!hotkeyRefused_)
            HideBar();
        break;
    default: break;
    }
    c_.edtSearch.SetText(text);
    c_.edtSearch.SelectAll();
    ++tickerStep_;
}

} // namespace quillet
