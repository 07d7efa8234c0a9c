#include "platform/SessionEnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace quillet {

namespace {

int selfPipe[2] = {-1, -1};

struct Watch;
Watch& TheWatch();

extern "C" void OnEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: when the pipe is full, an end is already on its way.
    [[maybe_unused]] const ssize_t n = ::write(selfPipe[1], &byte, 1);
    errno = saved;
}

struct Watch {
    SessionEndHandlers handlers;
    bool ended = false;
    bool saveRequested = false;
    QSocketNotifier* notifier = nullptr;

    void End() {
        // A second signal or request while the first is being served (or after) changes nothing.
        if (ended || !handlers.onEnd) return;
        ended = true;
        handlers.onEnd();
    }

    void SaveRequest() {
        saveRequested = true;
        if (!ended && handlers.onSaveRequest) handlers.onSaveRequest();
    }
};

// The session manager's quit reaches the application as a Quit event, before any window is asked
// to close: the program ends its own way first. The toolkit posts Quit events of its own (a window
// closed); only one after a save request, which every end of a session starts with, is the end.
class QuitFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && TheWatch().saveRequested)
            TheWatch().End();
        return false;
    }
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

} // namespace

void WatchSessionEnd(SessionEndHandlers handlers) {
    Watch& watch = TheWatch();
    watch.handlers = std::move(handlers);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || watch.notifier) return;

    if (::pipe2(selfPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    watch.notifier = new QSocketNotifier(selfPipe[0], QSocketNotifier::Read, app);
    QObject::connect(watch.notifier, &QSocketNotifier::activated, app, [] {
        char sink[64];
        while (::read(selfPipe[0], sink, sizeof sink) > 0) {
        }
        TheWatch().End();
    });

    // The handlers stay installed for the whole run: a repeated signal lands in the pipe and is
    // ignored, instead of killing the process in the middle of saving.
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);

    if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
        // A save request is not the end: the logout may be called off, or it is only a checkpoint.
        // (The request to save the session's state alone comes to every program as soon as it
        // registers: it neither saves nor marks anything here.)
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui,
                         [](QSessionManager&) { TheWatch().SaveRequest(); });
    }
    app->installEventFilter(new QuitFilter(app));
}

} // namespace quillet
