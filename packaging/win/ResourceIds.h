#pragma once
// Identifiers of quillet.exe's resources, shared by the resource script and the program.

// The program icon (16, 32, 48 and 256 pixels): the first icon group, which the shell shows for
// the file. LoadImage(instance, MAKEINTRESOURCE(QUILLET_IDI_PROGRAM), IMAGE_ICON, cx, cy, 0)
// picks the nearest size.
#define QUILLET_IDI_PROGRAM 1
