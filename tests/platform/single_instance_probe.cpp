// One copy of the bar as far as the single-instance rule goes. It says "ready", waits until the
// file named by its first argument exists (so that many copies start at the same moment), then
// claims the session lock:
//   first copy:  prints "primary" and "socket <path>", listens, prints "activated" for each
//                activation, and ends when its standard input closes (or with exit(1) when it
//                reads "x", as on a lost X server);
//   other copy:  sends the activation and prints "sent" (delivered) or "unsent";
//   no lock to be had: prints "no lock: " and why, and ends with status 5.
// The lock and socket go where the program's would: $XDG_RUNTIME_DIR and $DISPLAY decide.
#include "platform/linux/LocalSingleInstance.h"
#include "platform/linux/RuntimeFolder.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("ready\n");
    std::fflush(stdout);
    if (argc > 1) {
        while (::access(argv[1], F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    std::string problem;
    std::string folder = quillet::UserRuntimeFolder(&problem);
    quillet::LocalSingleInstance instance(folder, quillet::SessionTag(), problem);
    if (!instance.Claim()) {
        if (!instance.ClaimProblem().empty()) {
            std::printf("no lock: %s\n", instance.ClaimProblem().c_str());
            return 5;
        }
        // Generous: the test checks that it arrives, not how fast on a busy machine.
        const bool sent = instance.SendActivation(std::chrono::seconds(60));
        std::printf(sent ? "sent\n" : "unsent\n");
        return sent ? 0 : 3;
    }
    std::printf("primary\n");
    std::fflush(stdout);
    instance.Listen([](const quillet::ActivationToken&) {
        std::printf("activated\n");
        std::fflush(stdout);
    });
    if (!instance.Listening()) return 4;

    std::printf("socket %s\n", instance.SocketPath().c_str());
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char sink[64];
        const ssize_t n = ::read(STDIN_FILENO, sink, sizeof sink);
        if (n <= 0) app.quit();
        // "x": ends the way Qt ends the program on a lost X server, with exit(1) from inside the loop.
        if (n > 0 && sink[0] == 'x') std::exit(1);
    });
    const int code = app.exec();
    instance.Release();
    std::printf("released\n");
    return code;
}
