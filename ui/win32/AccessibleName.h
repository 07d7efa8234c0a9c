#pragma once
// Names (and roles) for screen readers where a standard control has no caption of its own to
// give: through Windows' dynamic annotation service where it has one (the control keeps its own
// accessible object), else the control answers the accessibility API with the system's own
// object for it, with the name and role given here instead of the ones it would work out.
#include <windows.h>

#include <string>

namespace quillet {

// `role`: an accessibility role (ROLE_SYSTEM_LINK, say); 0 keeps the control's own. Calling
// again changes the name; it stays until the window is destroyed.
void SetAccessibleName(HWND control, const std::wstring& name, long role = 0);

} // namespace quillet
