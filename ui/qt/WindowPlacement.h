#pragma once
#include <QPoint>

#include <vector>

#include "core/ScreenPlacement.h"

class QWidget;

namespace quillet {

// The monitors as Qt knows them now, the primary first: asked afresh each time, so a monitor
// unplugged meanwhile is never used.
std::vector<Monitor> DesktopMonitors();

// What is known of where the user works, asked before the bar (`bar`, may be null) takes the keyboard.
WorkingPlace CurrentWorkingPlace(const QWidget* bar);

// Moves a dialog to its design offset from the work area of its owner's monitor (the one showing
// most of the owner, else the one being worked on), kept inside that work area.
void PlaceOnOwnersMonitor(QWidget* dialog, const QWidget* owner, QPoint designOffset);

// A top-level window's place with its frame, as the window manager draws it.
ScreenRect FrameRect(const QWidget* window);

// Moves a top-level window so that its frame's top-left corner is at `point`.
void MoveFrameTo(QWidget* window, ScreenPoint point);

} // namespace quillet
