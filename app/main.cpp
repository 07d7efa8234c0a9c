// The program's entry: one bar per session, the platform services handed to the bar, the loop,
// and the orderly end.
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

#include <memory>

#include "core/FileProbe.h"
#include "platform/Desktop.h"
#include "platform/RunAtLogon.h"
#include "platform/SessionEnd.h"
#include "platform/SingleInstance.h"
#include "platform/SysHotKey.h"
#include "ui/EngineIcons.h"
#include "ui/stools.h"
#include "ui/unMain.h"

int main(int argc, char** argv)
{
    using namespace quillet;

    std::unique_ptr<SingleInstance> instance = CreateSingleInstance();
    if (!instance->Claim()) {
        // Another copy runs: wake it, and end without a window.
        QCoreApplication core(argc, argv);
        instance->SendActivation();
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(AppTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(AppIcon());

    std::unique_ptr<Launcher> launcher = CreateLauncher();
    std::unique_ptr<RegistryReader> registry = CreateRegistryReader();
    SysHotKey hotkey(CreateHotKeyBackend());
    DirectorySearchProbe files;

    BarServices services{*launcher,
                         *registry,
                         files,
                         hotkey,
                         LocaleShortDateFormat(),
                         ExecutableDir(),
                         ExecutablePath(),
                         [](bool flag, const std::string& path) { SetRunAtLogon(flag, path); }};

    auto bar = std::make_unique<TfrmMain>(std::move(services));
    QPointer<TfrmMain> barRef(bar.get());
    QObject::connect(bar.get(), &TfrmMain::closed, &app, &QCoreApplication::quit);
    instance->Listen([barRef] {
        if (barRef)
            barRef->syshotHotKey(nullptr, 0);
    });
    WatchSessionEnd([barRef] {
        if (barRef)
            barRef->EndSession();
    });

    bar->ShowCentred();
    QApplication::exec();

    // The lock goes first; the bar's destruction (settings, run-at-logon, hotkey) follows.
    instance->Release();
    bar->FormDestroy();
    bar.reset();
    return 0;
}
