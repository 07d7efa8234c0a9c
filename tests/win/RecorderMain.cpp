// Stands in for the programs the shell starts (a browser, an editor, the file manager): writes
// how it was started to the file named by QUILLET_RECORD.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* record = std::getenv("QUILLET_RECORD");
    if (!record) return 2;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);

    const std::string part = std::string(record) + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) return 3;
    std::fprintf(out, "show=%d\n", (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1);
    for (int i = 1; i < argc; ++i) std::fprintf(out, "arg=%s\n", argv[i]);
    std::fclose(out);
    // Renamed into place only once complete: the test reads it as soon as it exists.
    return MoveFileExA(part.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
