#pragma once
// Message boxes owned by the application: no owner window, modal for the whole task (the bar
// is disabled meanwhile), kept above the always-on-top bar.
#include <windows.h>

#include "forms/Controls.h"

namespace quillet {

// The MessageBox flags for a box with `icon` and `buttons`.
UINT MessageBoxFlags(BoxIcon icon, BoxButtons buttons);

class WinMessageBoxes final : public MessageBoxes {
public:
    BoxResult Show(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons) override;
};

} // namespace quillet
