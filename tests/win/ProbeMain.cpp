// A second copy of the bar, as far as the single-instance rules go.
//   quillet_win_probe claim EVENT   claims; prints "first" or "second"; holds on until EVENT is set
//   quillet_win_probe activate      must be a second copy; prints "looking", then wakes the first;
//                                   ends with 4 when the wake reached no running copy
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/win/WinSingleInstance.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "claim") == 0) {
        quillet::WinSingleInstance instance;
        std::printf("%s\n", instance.Claim() ? "first" : "second");
        std::fflush(stdout);
        HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
        if (!go) return 3;
        // Bounded, so a test that died never leaves this behind for long.
        WaitForSingleObject(go, 120000);
        CloseHandle(go);
        instance.Release();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "activate") == 0) {
        quillet::WinSingleInstance instance;
        if (instance.Claim()) return 2;
        std::printf("looking\n");
        std::fflush(stdout);
        instance.SendActivation();
        // A wake that reached no running copy is the program's error box: a status of its own here.
        return instance.ActivationProblem().empty() ? 0 : 4;
    }
    return 1;
}
