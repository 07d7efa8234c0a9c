#pragma once
// The engine image list: ten 16 x 16 icons numbered like the engines, plus the program's own
// pictures. Each is compiled in at its own size and larger ones (ui/IconPixels.h), so it stays
// sharp on dense screens; each icon is made once per size, when first shown.
#include <QIcon>
#include <QPixmap>

namespace quillet {

inline constexpr int EngineIconSize = 16;

// Icon number `index` (0 to 9); a null icon for any other number, which shows nothing.
QIcon EngineIcon(int index);

// The program's icon (window, About header).
QIcon AppIcon();

// The About dialog's donation picture.
QIcon DonateIcon();

} // namespace quillet
