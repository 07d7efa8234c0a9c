# Cross-builds the Windows half with mingw-w64 (Debian: g++-mingw-w64-x86-64-posix) and runs what
# it builds under Wine through tools/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_quillet_mingw x86_64-w64-mingw32)
# The posix threads variant: std::thread and std::mutex (GoogleTest needs them) work only with it.
set(CMAKE_C_COMPILER ${_quillet_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_quillet_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_quillet_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_quillet_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime (libgcc, libstdc++, winpthread) so each .exe runs under Wine without DLL copies.
# ASLR (with 64-bit entropy and the relocations it needs) and DEP asked for explicitly: older
# binutils leave them off, newer ones on, and a user's Windows trusts only what the image says.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat")

# One Wine prefix per build folder, made on first use and removed by the test suite's cleanup.
get_filename_component(_quillet_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${_quillet_source_dir}/tools/wine-run.sh;--prefix;${CMAKE_BINARY_DIR}/wine/prefix")
