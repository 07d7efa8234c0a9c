// A program that watches for the end of the session. It prints "ready", and on the end prints
// "end" (with "ui" when it runs on the main thread), then waits until the file named by its first
// argument exists, as if saving took that long, prints "saved" and quits.
#include "platform/SessionEnd.h"

#include <QGuiApplication>
#include <QThread>

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const char* resume = argc > 1 ? argv[1] : "";
    quillet::WatchSessionEnd({[] {
        std::printf("save request\n");
        std::fflush(stdout);
    }, [&] {
        std::printf("end%s\n", QThread::currentThread() == app.thread() ? " ui" : "");
        std::fflush(stdout);
        // Keep the loop turning, as a message box during the save would: a second signal may land.
        while (::access(resume, F_OK) != 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        std::printf("saved\n");
        std::fflush(stdout);
        app.quit();
    }});
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
