// Stands in for the desktop's URL opener (put first on PATH as xdg-open): notes the moment it
// started, on CLOCK_MONOTONIC, and what it was given, in the file QUILLET_BENCH_OPENER_LOG names.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    timespec started{};
    clock_gettime(CLOCK_MONOTONIC, &started);
    const char* log = std::getenv("QUILLET_BENCH_OPENER_LOG");
    if (log == nullptr)
        return 0;
    std::string line = std::to_string(static_cast<long long>(started.tv_sec) * 1'000'000'000 + started.tv_nsec);
    line += ' ';
    line += argc > 1 ? argv[1] : "";
    line += '\n';
    // One append: lines of openers started close together never mix.
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 1;
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return written ? 0 : 1;
}
