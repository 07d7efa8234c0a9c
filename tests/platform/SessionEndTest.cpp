// The end of the session, seen by a whole program: signals arrive from outside.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>

namespace quillet {
namespace {

using test::SpinUntil;

// `first` starts the end of the session; `during` is sent twice while the save is still held up.
struct Signals {
    const char* name;
    int first;
    int during; // 0: none
};

void PrintTo(const Signals& s, std::ostream* os) { *os << s.name; }

class SessionEnd : public ::testing::TestWithParam<Signals> {};

TEST_P(SessionEnd, EndsOnceOnTheUiThreadAndFinishesTheSave) {
    test::TempFolder folder;
    const QString resume = QString::fromStdString((folder / "resume").string());
    QProcess probe;
    probe.start(QStringLiteral(SESSION_END_PROBE), {resume});
    QByteArray output;
    // Each read drains the pipe, so the output is collected in one buffer; a line that arrived
    // together with an earlier one is still found later.
    const auto says = [&](const char* line) {
        output += probe.readAllStandardOutput();
        return output.split('\n').contains(line);
    };
    // Before the program has its handlers in place a signal would simply kill it, so none is sent
    // until it reports "ready".
    ASSERT_TRUE(SpinUntil([&] { return says("ready"); }));

    const pid_t pid = static_cast<pid_t>(probe.processId());
    ::kill(pid, GetParam().first);
    ASSERT_TRUE(SpinUntil([&] { return says("end ui"); })) << output.toStdString();
    if (GetParam().during != 0) {
        // Mid-save: neither kills the program nor starts a second end.
        ::kill(pid, GetParam().during);
        ::kill(pid, GetParam().during);
    }
    // The probe was given this path at its start. Creating the file lets the save finish, so the
    // signals above fall between "end ui" and "saved".
    test::WriteFile(resume.toStdString(), "");
    ASSERT_TRUE(probe.waitForFinished(60000));
    output += probe.readAllStandardOutput();
    // Death by a signal would show as CrashExit.
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    // The exact text also shows that the end ran once: a second "end ui" would break the equality.
    EXPECT_EQ(output.toStdString(), "ready\nend ui\nsaved\n");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SessionEnd,
    ::testing::Values(Signals{"Term", SIGTERM, 0}, Signals{"Hup", SIGHUP, 0},
                      Signals{"TermThenTermAgain", SIGTERM, SIGTERM}, Signals{"HupThenTerm", SIGHUP, SIGTERM},
                      Signals{"TermThenHup", SIGTERM, SIGHUP}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet
