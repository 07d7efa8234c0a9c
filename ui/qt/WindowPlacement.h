#pragma once
#include <QPoint>

class QWidget;

namespace quillet {

// Moves a top-level window to a fixed screen position, pulled back inside the screen when the
// screen is too small to show it whole there.
void PlaceAt(QWidget* window, QPoint topLeft);

} // namespace quillet
