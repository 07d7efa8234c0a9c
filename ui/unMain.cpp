/*
 * Runs the search bar window: its box, engine button and menu, hotkey, history and welcome ticker.
 * Keys come in through eventFilter, which offers them to the window's handlers before the box's;
 * Enter there leads to DispatchQuery. The engine button doubles as storage, as its image index and
 * tooltip are the current engine and hint, saved together with customTemplate_. Closing merely
 * hides the bar unless ExitRequested_ is set. History is saved on a real close, settings on
 * destruction, and both when the session is about to end.
 */
#include "ui/unMain.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "core/AppError.h"
#include "core/DesktopSearch.h"
#include "core/Launcher.h"
#include "core/QueryDispatch.h"
#include "core/ReplaceText.h"
#include "core/UsageStats.h"
#include "platform/ClipboardReader.h"
#include "platform/SysHotKey.h"
#include "settings/SettingsStore.h"
#include "ui/EngineButton.h"
#include "ui/EngineIcons.h"
#include "ui/KeyTranslation.h"
#include "ui/stools.h"
#include "ui/unAbout.h"
#include "ui/unOptions.h"

namespace quillet {

namespace {
// In milliseconds: a ticker text stays for 3 seconds, the one that announces the hiding for 5.
constexpr int TickerFirstInterval = 3000;
constexpr int TickerLastInterval = 5000;
constexpr const char* HintProperty = "hint";

// Joins without a separator, so `appDir` must already end with one.
std::string AppFile(const std::string& appDir, const char* name)
{
    return appDir + name;
}
} // namespace

// The controls, menu and timer must exist before FormCreate, which fills the menu, shows an engine
// and runs the first ticker step. HistoryList_ is built from services_.appDir, so services_ has to
// be declared before it.
TfrmMain::TfrmMain(BarServices services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      HistoryList_(std::filesystem::path(AppFile(services_.appDir, HistoryFileName)))
{
    setObjectName(QStringLiteral("frmMain"));
    setFont(UiFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(322, 28);
    CreateControls();
    CreateMenu();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    Timer1->start(TickerFirstInterval);

    // The callback captures `this`, so the destructor has to reset it; a hotkey arriving later
    // could otherwise call into a destroyed window.
    services_.hotkey.OnHotKey = [this](SysHotKey* sender, int index) { syshotHotKey(sender, index); };

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
    services_.hotkey.OnHotKey = nullptr;
}

void TfrmMain::CreateControls()
{
    btnEngine = new EngineButton(this);
    btnEngine->setObjectName(QStringLiteral("btnEngine"));
    btnEngine->setGeometry(2, 2, 37, 22);
    connect(btnEngine, &QAbstractButton::clicked, this, &TfrmMain::btnEngineClick);

    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setGeometry(42, 3, 277, 21);
    edtSearch->installEventFilter(this);
    edtSearch->setFocus();

    // The window's own handlers see every key before the focused control.
    installEventFilter(this);
}

// The image index is also the engine index. It is stored as the item's data, from which MSN1Click,
// the one handler shared by these items, reads it back.
QAction* TfrmMain::AddEngineItem(const char* name, const char* caption, int imageIndex)
{
    auto* item = new QAction(EngineIcon(imageIndex), QString::fromLatin1(caption), popMenu);
    item->setObjectName(QString::fromLatin1(name));
    item->setData(imageIndex);
    item->setIconVisibleInMenu(true);
    popMenu->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { MSN1Click(item); });
    return item;
}

QAction* TfrmMain::AddCommandItem(const char* name, const char* caption)
{
    QAction* item = popMenu->addAction(QString::fromLatin1(caption));
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

void TfrmMain::CreateMenu()
{
    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    connect(popMenu, &QMenu::aboutToShow, this, &TfrmMain::popMenuPopup);

    Google1 = AddEngineItem("Google1", "Google", engine::Google);
    GoogleDesktop1 = AddEngineItem("GoogleDesktop1", "Google Desktop", engine::DesktopSearch);
    GoogleDesktop1->setVisible(false);
    Yahoo1 = AddEngineItem("Yahoo1", "Yahoo", engine::Yahoo);
    MSN1 = AddEngineItem("MSN1", "MSN", engine::MSN);
    AltaVista1 = AddEngineItem("AltaVista1", "AltaVista", engine::AltaVista);
    AOL1 = AddEngineItem("AOL1", "AOL", engine::AOL);
    Mamma1 = AddEngineItem("Mamma1", "Mamma", engine::Mamma);
    WikiPedia1 = AddEngineItem("WikiPedia1", "WikiPedia", engine::WikiPedia);
    Custom1 = AddEngineItem("Custom1", "Dictionary", engine::Dictionary);

    // The hidden pattern item; the custom engines follow it.
    dumCustom = AddCommandItem("dumCustom", "dumCustom");
    dumCustom->setVisible(false);
    connect(dumCustom, &QAction::triggered, this, [this] { dumCustomClick(dumCustom); });

    // LoadCustomEngines inserts its items before this separator, so the menu has to be built
    // before the engines are loaded.
    N1 = popMenu->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Help1 = AddCommandItem("Help1", "&Help");
    connect(Help1, &QAction::triggered, this, &TfrmMain::Help1Click);
    Options1 = AddCommandItem("Options1", "&Options...");
    connect(Options1, &QAction::triggered, this, &TfrmMain::Options1Click);
    About1 = AddCommandItem("About1", "&About...");
    connect(About1, &QAction::triggered, this, &TfrmMain::About1Click);
    N2 = popMenu->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Exit1 = AddCommandItem("Exit1", "E&xit");
    connect(Exit1, &QAction::triggered, this, &TfrmMain::Exit1Click);

    btnEngine->setDropdownMenu(popMenu);
}

// ---- Start-up and shutdown -------------------------------------------------------------------

void TfrmMain::FormCreate()
{
    ExitRequested_ = false;
    desktopSearchInstalled_ = false;

    // A failure is reported and start-up goes on with Settings_ as constructed. If OpenSettings
    // itself threw, settingsFile_ stays empty, and SaveSettingsAndRunAtLogon tries once more to
    // open it.
    try {
        settingsFile_.emplace(OpenSettings(std::filesystem::path(services_.appDir)));
        Settings_ = LoadSettings(*settingsFile_, services_.dateFormat, Today());
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }

    desktopSearchInstalled_ = DesktopSearchInstalled(services_.registry);

    LoadCustomEngines();

    try {
        HistoryList_.LoadHistory();
    } catch (const std::exception& error) {
        // Keep the unreadable file as it is rather than replace it with this run's entries.
        historyLoaded_ = false;
        ShowErrorBox(error);
    }

    // Keeps its default values when the settings file could not be opened, and the bar then starts
    // with that default engine.
    SavedEngine saved;
    if (settingsFile_)
        saved = LoadSavedEngine(*settingsFile_);
    // A custom engine comes back from its saved URL and hint, not from the engines list, so it
    // still works when its entry has been removed there. For a built-in engine the hint is made
    // afresh from its name.
    if (saved.engine == engine::Custom) {
        customTemplate_ = saved.customURL;
        ShowEngine(saved.engine, ReplaceText("&", "", saved.btnHint));
    } else {
        ShowEngine(saved.engine, EngineName(saved.engine) + std::string(HintSuffix));
    }

    ApplyHotkey();
    services_.hotkey.SetActive(true);

    setWindowTitle(BarCaption());

    // Shows the first text at once instead of after the timer's first 3 seconds.
    Timer1Timer();
}

void TfrmMain::ShowCentred()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->geometry();
        // On a 1920 x 1080 screen at (0, 0) the centre is (959, 539), so the 322 x 28 bar is moved
        // to (798, 525).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void TfrmMain::ConfirmExit()
{
    const QString text = QStringLiteral(
        "Your global search hotkey will not work unless the program is running.\n"
        "If you just want to hide Quillet, use the ESC key instead.\n\n"
        "Are you sure you want to shut down Quillet?");
    const auto answer = AppMessageBox(text, QStringLiteral("Confirm Exit"), QMessageBox::Question,
                                      QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    // Has to be set before close(), because closeEvent asks FormCloseQuery, which refuses while
    // the flag is false.
    ExitRequested_ = true;
    close();
}

// A refused close still hides the bar, so the caption's close button acts like Esc.
bool TfrmMain::FormCloseQuery()
{
    if (!ExitRequested_)
        HideBar();
    return ExitRequested_;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // Comes before the signal, so that whoever listens to closed() finds the history step already
    // done.
    OnBarClosed();
    emit closed();
}

void TfrmMain::OnBarClosed()
{
    if (historyLoaded_)
        HistoryList_.SaveHistory();
}

void TfrmMain::FormDestroy()
{
    // Makes a second call harmless, such as the destructor's after an explicit one: settings are
    // saved and the hotkey is released once.
    if (destroyed_)
        return;
    destroyed_ = true;
    Timer1->stop();
    SaveSettingsAndRunAtLogon();
    // Released whatever happened above.
    services_.hotkey.Clear();
}

void TfrmMain::SaveSettingsAndRunAtLogon()
{
    try {
        if (!settingsFile_)
            settingsFile_.emplace(OpenSettings(std::filesystem::path(services_.appDir)));
        // If saving throws, the run-at-logon step below is skipped along with it, and a single
        // error box reports the failure.
        SaveSettings(*settingsFile_, Settings_, engineIndex(), ToLocal(engineHint()), customTemplate_,
                     services_.dateFormat);
        if (services_.setRunAtLogon)
            services_.setRunAtLogon(Settings_.RunOnStartup, services_.executablePath);
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

// Saves right away, since a process can be ended with its session before any destructor runs. With
// ExitRequested_ set, a close that follows is accepted rather than turned into hiding.
bool TfrmMain::QueryEndSession()
{
    ExitRequested_ = true;
    SaveSettingsAndRunAtLogon();
    OnBarClosed();
    return true;
}

void TfrmMain::EndSession()
{
    // The session is ending: close for real, which saves the history too.
    ExitRequested_ = true;
    close();
}

void TfrmMain::HideBar()
{
    hide();
}

// ---- Keys and clicks -------------------------------------------------------------------------

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    const bool inBox = watched == edtSearch;
    if (!inBox && watched != this)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = keyEvent->modifiers();
        int key = VirtualKey(*keyEvent);
        // A handler swallows a key by setting its code to 0. The code from before the call is kept
        // to tell that apart from a key that had no code at all, which must pass on.
        const int pressedKey = key;
        FormKeyDown(key, mods);
        if (pressedKey != 0 && key == 0)
            return true;
        int ch = KeyChar(*keyEvent);
        if (ch != 0) {
            // The window's handler goes first: on Esc it zeroes `ch`, so edtSearchKeyPress never
            // runs and the ticker is not stopped by that key.
            FormKeyPress(ch);
            if (ch == 0)
                return true;
            if (inBox) {
                edtSearchKeyPress(ch, mods);
                if (ch == 0)
                    return true;
            }
        } else if (mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) &&
                   !keyEvent->text().isEmpty() && keyEvent->text().at(0).isPrint()) {
            // Alt+letter types nothing into the box.
            return true;
        }
        // Not swallowed, so the box still does its normal editing with the key.
        return false;
    }
    case QEvent::KeyRelease: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // An auto-repeating key is released only once, at the end.
        if (keyEvent->isAutoRepeat())
            return false;
        const Qt::KeyboardModifiers mods = keyEvent->modifiers();
        int key = VirtualKey(*keyEvent);
        FormKeyUp(key, mods);
        if (inBox && key != 0)
            edtSearchKeyUp(key, mods);
        return false;
    }
    case QEvent::InputMethod:
        // Composed characters reach the box this way; they stop the ticker like typed ones.
        if (inBox && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            StopTicker();
        return false;
    case QEvent::MouseButtonRelease: {
        auto* mouseEvent = static_cast<QMouseEvent*>(event);
        // Counts as a click only when the button is released inside the box; a selection dragged
        // out of it does not.
        if (inBox && mouseEvent->button() == Qt::LeftButton &&
            edtSearch->rect().contains(mouseEvent->position().toPoint()))
            edtSearchClick();
        return false;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TfrmMain::FormKeyPress(int& key)
{
    if (key == CharEsc) {
        key = 0;
        HideBar();
    }
}

void TfrmMain::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Other modifiers, such as the keypad flag, are dropped before the comparison: Ctrl+A matches,
    // Ctrl+Shift+A does not, and a held mouse button rules it out too. `key` keeps its value, so
    // the event also travels on to the box.
    const Qt::KeyboardModifiers held = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == vk::A && held == Qt::ControlModifier && QGuiApplication::mouseButtons() == Qt::NoButton)
        edtSearch->selectAll();
}

void TfrmMain::FormKeyUp(int& key, Qt::KeyboardModifiers)
{
    if (key == vk::F1)
        btnEngine->Click();
}

void TfrmMain::edtSearchKeyPress(int& key, Qt::KeyboardModifiers shift)
{
    // Any character that gets here ends the ticker, or its next step would overwrite what is being
    // typed.
    StopTicker();
    if (key == CharEnter) {
        key = 0;
        DispatchQuery(shift.testFlag(Qt::ShiftModifier));
    }
}

void TfrmMain::edtSearchKeyUp(int& key, Qt::KeyboardModifiers)
{
    // The recall is given every key released in the box that has a code; an empty result means
    // nothing to show and leaves the text alone.
    const std::optional<std::string> entry = HistoryList_.RecallHistory(key, Settings_.KeepHistory);
    if (!entry)
        return;
    edtSearch->setText(FromLocal(*entry));
    edtSearch->selectAll();
}

void TfrmMain::edtSearchClick()
{
    // While the ticker runs the box holds its message, which a click clears away. Once it has
    // stopped the text is the user's and must stay.
    if (!tickerRunning())
        return;
    edtSearch->clear();
    StopTicker();
}

void TfrmMain::btnEngineClick()
{
    if (!tickerRunning())
        return;
    edtSearch->clear();
    StopTicker();
}

void TfrmMain::DispatchQuery(bool shiftHeld)
{
    QueryInput input;
    input.text = ToLocal(edtSearch->text());
    input.engine = engineIndex();
    input.shiftHeld = shiftHeld;
    input.customTemplate = customTemplate_;
    try {
        // The `quillet::` prefix is needed: inside this method a bare DispatchQuery would name the
        // member and hide the free function.
        const DispatchResult result =
            quillet::DispatchQuery(input, Settings_, HistoryList_,
                                   DispatchServices{services_.files, services_.registry, services_.launcher});
        if (result.hideBar)
            HideBar();
    } catch (const std::exception& error) {
        // The bar is not hidden on this path, so the query stays in view and can be sent again.
        ShowErrorBox(error);
    }
}

// ---- Hotkey ----------------------------------------------------------------------------------

QString TfrmMain::BarCaption() const
{
    return QStringLiteral(" Quillet ") + HotkeyCaption(Settings_);
}

// The old combination is cleared first, so a change in Options does not leave it registered, and
// the one added is the sole entry, which Options1Click checks as index 0.
void TfrmMain::ApplyHotkey()
{
    SysHotKey& hotkey = services_.hotkey;
    hotkey.Clear();
    hotkey.SetActive(false);
    hotkey.Add(HotkeyVirtualKey(Settings_.hotkeyIndex),
               HotKeyModifiers{Settings_.Ctrl, Settings_.Alt, Settings_.Shift, Settings_.Win});
    hotkey.SetActive(true);
}

void TfrmMain::syshotHotKey(SysHotKey*, int)
{
    // Must stop before the clipboard text goes in, or the next ticker step would replace it.
    StopTicker();
    // The request goes out before the bar is shown and ClipboardText collects the answer
    // afterwards, which gives the other program the time in between to reply.
    if (Settings_.UseClipboard && !QGuiApplication::clipboard()->ownsClipboard())
        services_.clipboard.Ask(ClipboardMaxBytes());
    show();
    if (Settings_.UseClipboard)
        edtSearch->setText(ClipboardText());
    edtSearch->selectAll();
    // show() alone leaves a minimised window minimised. Only that one flag is removed, so any
    // other window state is kept.
    if (windowState().testFlag(Qt::WindowMinimized))
        setWindowState(windowState() & ~Qt::WindowMinimized);
    edtSearch->setFocus(Qt::ActiveWindowFocusReason);
    raise();
    activateWindow();
}

// Enough UTF-8 for a full box: no character takes more than three bytes per UTF-16 unit.
std::size_t TfrmMain::ClipboardMaxBytes() const
{
    // QLineEdit's default limit of 32767 units gives 98301 bytes. A surrogate pair needs four
    // bytes for its two units, so it stays below the bound.
    return 3 * static_cast<std::size_t>(edtSearch->maxLength());
}

// The clipboard's text, no longer than the box holds. Text copied from the bar is its own: the
// owner is this very thread, which cannot answer while it waits. Another program's text is
// fetched within the budget and never whole: the toolkit would wait seconds for a frozen program,
// and read a clipboard of any size to the end.
QString TfrmMain::ClipboardText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString text;
    if (clipboard->ownsClipboard()) {
        text = clipboard->text(QClipboard::Clipboard);
    } else if (const std::optional<std::string> fetched = services_.clipboard.Text(ClipboardAnswerBudget)) {
        text = QString::fromUtf8(*fetched);
    } else {
        text = clipboard->text(QClipboard::Clipboard);
    }
    // Trimmed before it is cut, so that leading blanks do not use up the room in the box.
    text = TrimControl(text);
    qsizetype length = std::min<qsizetype>(text.size(), edtSearch->maxLength());
    // Never half a character.
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    // With a limit of 10 and a surrogate pair at positions 9 and 10, the text is cut to 9 units,
    // because position 9 holds only the pair's first half.
    text.truncate(length);
    return text;
}

// ---- Engine menu -----------------------------------------------------------------------------

int TfrmMain::ItemImageIndex(const QAction* item)
{
    const QVariant data = item->data();
    // Commands and separators carry no data and give -1, which keeps them apart from the engine
    // items.
    return data.isValid() ? data.toInt() : -1;
}

QString TfrmMain::ItemHint(const QAction* item)
{
    return item->property(HintProperty).toString();
}

void TfrmMain::ShowEngine(EngineIndex index, const std::string& hint)
{
    btnEngine->setImageIndex(index);
    btnEngine->setToolTip(FromLocal(hint));
}

EngineIndex TfrmMain::engineIndex() const
{
    return btnEngine->imageIndex();
}

QString TfrmMain::engineHint() const
{
    return btnEngine->toolTip();
}

// Makes one menu item per key of the section: the key is the caption, and its value, the URL
// template, is the hint property that dumCustomClick reads. It only adds, so the old items must be
// removed before it runs again, as Options1Click does.
void TfrmMain::LoadCustomEngines()
{
    std::vector<std::string> keys;
    std::optional<ProfileFile> engines;
    try {
        engines.emplace(std::filesystem::path(AppFile(services_.appDir, EnginesFileName)));
        keys = engines->ReadSectionKeys(CustomEnginesSection);
    } catch (const std::exception&) {
        // An unreadable list reads like a missing one: no custom engines.
        return;
    }
    for (std::size_t n = 0; n < keys.size(); ++n) {
        const QString name = FromLocal(keys[n]);
        auto* item = new QAction(EngineIcon(engine::Custom), name, popMenu);
        item->setObjectName(name + QString::number(n));
        item->setData(engine::Custom);
        item->setProperty(HintProperty, FromLocal(engines->ReadString(CustomEnginesSection, keys[n], "")));
        item->setIconVisibleInMenu(true);
        connect(item, &QAction::triggered, this, [this, item] { dumCustomClick(item); });
        // Inserting each item before the same separator keeps the items in the order of their
        // keys.
        popMenu->insertAction(N1, item);
    }
}

void TfrmMain::popMenuPopup()
{
    // Follows the answer found at start-up; a desktop search installed later shows up only after a
    // restart.
    GoogleDesktop1->setVisible(desktopSearchInstalled_);
}

void TfrmMain::MSN1Click(QAction* item)
{
    const EngineIndex index = ItemImageIndex(item);
    // customTemplate_ is left as it is, so the last custom URL is still passed on when the
    // settings are saved.
    ShowEngine(index, EngineName(index) + std::string(HintSuffix));
}

void TfrmMain::dumCustomClick(QAction* item)
{
    customTemplate_ = ToLocal(ItemHint(item));
    // Removes the menu's shortcut marks, so an item named "&Maps" gives a hint that starts with
    // "Maps".
    ShowEngine(ItemImageIndex(item), ReplaceText("&", "", ToLocal(item->text()) + std::string(HintSuffix)));
}

void TfrmMain::Help1Click()
{
    services_.launcher.OpenDocument(AppFile(services_.appDir, "readme.txt"));
}

void TfrmMain::Options1Click()
{
    auto* dialog = new TfrmOptions(
        OptionsContext{Settings_, HistoryList_, services_.launcher, services_.appDir, services_.dateFormat.separator()},
        this);
    // With this attribute QDialog::exec() deletes the dialog before it returns, so `dialog` must
    // not be touched after ExecActivated; only the result code is left to use.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (ExecActivated(*dialog) != QDialog::Accepted)
        return;

    ApplyHotkey();
    // ApplyHotkey does not report its outcome, so it is asked for here. A failure only brings a
    // warning: the new combination stays in Settings_ and in the caption.
    if (!services_.hotkey.IsRegistered(0)) {
        AppMessageBox(QStringLiteral("The hotkey %1 could not be registered: another program is probably using it. "
                                     "Choose another combination in Options.")
                          .arg(HotkeyText(Settings_.Ctrl, Settings_.Alt, Settings_.Shift, Settings_.Win,
                                          Settings_.hotkeyIndex)),
                      QString::fromLatin1(AppTitle), QMessageBox::Warning, QMessageBox::Ok);
    }
    setWindowTitle(BarCaption());

    // The list is a copy, so removing and deleting items does not disturb the loop. The engine in
    // use is unaffected, because the button and customTemplate_ hold their own values.
    const QList<QAction*> items = popMenu->actions();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (ItemImageIndex(*it) == engine::Custom) {
            popMenu->removeAction(*it);
            delete *it;
        }
    }
    LoadCustomEngines();
}

void TfrmMain::About1Click()
{
    auto* dialog = new TfrmAbout(services_.launcher, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ExecActivated(*dialog);
}

void TfrmMain::Exit1Click()
{
    ConfirmExit();
}

// ---- Welcome ticker --------------------------------------------------------------------------

bool TfrmMain::tickerRunning() const
{
    // The timer doubles as the flag that the box still holds ticker text rather than the user's.
    return Timer1->isActive();
}

void TfrmMain::StopTicker()
{
    Timer1->stop();
}

// Runs once from FormCreate and then on each timeout, moving one step on. Counted from step -1 at
// 0 seconds, step 0 comes at 3, step 5 at 18 and the hiding at 23.
void TfrmMain::Timer1Timer()
{
    QString text;
    switch (tickerStep_) {
    case -1: text = QStringLiteral("Welcome to Quillet! Enter a query at any time."); break;
    case 0: text = QStringLiteral("Your hotkey is: ") + HotkeyCaption(Settings_); break;
    case 1: text = QStringLiteral("Hit F1 to change search engines or access menu."); break;
    case 2: text = QStringLiteral("Quillet has saved you ") + FromLocal(FormatDuration(Settings_.totalSecsSaved)); break;
    // Two steps share this text, so it stays for 6 seconds.
    case 3:
    case 4: text = QStringLiteral("Hit ESC to hide Quillet."); break;
    case 5:
        text = QStringLiteral("Program hiding in 5 seconds...");
        // A new interval restarts a running timer, so the hiding comes 5 seconds from now, as the
        // text promises.
        Timer1->setInterval(TickerLastInterval);
        break;
    case 6:
        // `text` stays empty in this step, so the lines below clear the box and no message is left
        // in it when the bar is next shown.
        Timer1->stop();
        HideBar();
        break;
    default: break;
    }
    edtSearch->setText(text);
    edtSearch->selectAll();
    ++tickerStep_;
}

} // namespace quillet
