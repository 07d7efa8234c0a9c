#pragma once
#include <QPoint>

#include <vector>

#include "core/ScreenPlacement.h"

class QWidget;

namespace quillet {

// The monitors as Qt knows them, the primary first.
std::vector<Monitor> DesktopMonitors();

// What is known of where the user works, asked before the bar takes the keyboard.
WorkingPlace CurrentWorkingPlace();

// Moves a top-level window to a fixed screen position, pulled back inside the screen when the
// screen is too small to show it whole there.
void PlaceAt(QWidget* window, QPoint topLeft);

// A top-level window's place with its frame, as the window manager draws it.
ScreenRect FrameRect(const QWidget* window);

// Moves a top-level window so that its frame's top-left corner is at `point`.
void MoveFrameTo(QWidget* window, ScreenPoint point);

} // namespace quillet
