// The program's entry: one bar per session, the platform services and the Qt face handed to the
// bar's form, the loop, and the orderly end.
#include <QApplication>
#include <QCoreApplication>
#include <QPixmapCache>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/LazyLauncher.h"
#include "core/BoundedFileProbe.h"
#include "core/FileProbe.h"
#include "platform/ClipboardReader.h"
#include "platform/Desktop.h"
#include "platform/FontWarmUp.h"
#include "platform/RunAtLogon.h"
#include "platform/SessionEnd.h"
#include "platform/SingleInstance.h"
#include "platform/SysHotKey.h"
#include "platform/UserFolders.h"
#include "platform/WindowActivation.h"
#include "forms/Layout.h"
#include "forms/unMain.h"
#include "ui/qt/EngineIcons.h"
#include "ui/qt/QtBarWindow.h"

namespace {

// Runs an action once, after the first paint of a widget has been handed to the window system.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget& widget, std::function<void()> action) : QObject(&widget), action_(std::move(action))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this] { action_(); deleteLater(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

int main(int argc, char** argv)
{
    using namespace quillet;

    std::unique_ptr<SingleInstance> instance = CreateSingleInstance();
    if (!instance->Claim()) {
        if (const std::string problem = instance->ClaimProblem(); !problem.empty()) {
            // No lock to be had: another copy may run unseen, so this one must not.
            std::fprintf(stderr, "quillet: not started: %s\n", problem.c_str());
            return 1;
        }
        // Another copy runs: wake it, and end without a window.
        QCoreApplication core(argc, argv);
        instance->SendActivation();
        return 0;
    }

    // Beside the toolkit's start-up; the bar's first text waits for it below.
    FontWarmUp fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(layout::AppTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    // Nothing the bar draws is worth keeping in Qt's pixmap cache (the icons keep their own
    // renderings), and every new entry there arms a 30-second clean-up timer: a wake-up of the
    // hidden, idle bar.
    QPixmapCache::setCacheLimit(0);

    std::unique_ptr<Launcher> launcher = std::make_unique<LazyLauncher>(CreateLauncher);
    std::unique_ptr<RegistryReader> registry = CreateRegistryReader();
    SysHotKey hotkey(CreateHotKeyBackend());
    std::unique_ptr<ClipboardReader> clipboard = CreateClipboardReader();
    // The typed path's file test runs beside the loop with a deadline: a hung mount is no file.
    BoundedFileProbe files(std::make_shared<DirectorySearchProbe>());

    BarServices services{*launcher,
                         *registry,
                         files,
                         hotkey,
                         LocaleShortDateFormat(),
                         LocateUserFiles(),
                         ExecutablePath(),
                         [](bool flag, const std::string& path) { SetRunAtLogon(flag, path); }};

    fonts.Wait();
    // The window outlives the form, whose destruction still saves through it.
    QtBarWindow window(*clipboard);
    auto bar = std::make_unique<TfrmMain>(window.Controls(), std::move(services));
    window.Attach(*bar);
    TfrmMain* form = bar.get();
    bool barClosed = false;
    QObject::connect(&window, &QtBarWindow::closed, &app, [&barClosed] {
        barClosed = true;
        QCoreApplication::quit();
    });
    instance->Listen([form](const ActivationToken& token) {
        OfferActivationToken(token);
        form->syshotHotKey(nullptr, 0);
    });
    WatchSessionEnd({[form] { form->QueryEndSession(); },
                     [form, &barClosed] {
                         // Our own Exit ends the loop the same way; the bar is closed by then.
                         if (!barClosed)
                             form->EndSession(true);
                     }});

    // The window icon (three renderings handed to the window manager) is nothing the user waits
    // for: it follows the bar's first paint.
    new AfterFirstPaint(window, [] { QApplication::setWindowIcon(AppIcon()); });
    window.ShowCentred();
    QApplication::exec();

    // The lock goes first; the bar's destruction (settings, run-at-logon, hotkey) follows.
    instance->Release();
    bar->FormDestroy();
    window.Detach();
    bar.reset();
    return 0;
}
