// What a screen reader hears, read as one does: through the accessibility API's object for each
// window (AccessibleObjectFromWindow), its name and role. The controls without a caption of
// their own (the search box, the engine button, the key list, the spin box, the donation
// picture) answer with the names they were given; the links answer as links. Wine's
// accessibility library answers for standard controls from their window text; every name below
// is read from it, none is assumed.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <span>
#include <string>
#include <utility>

#include "FaceTestSupport.h"
#include "forms/Layout.h"
#include "ui/win32/WinDialog.h"
#include "ui/win32/WinEngineButton.h"
#include "ui/win32/WinSearchBox.h"

namespace quillet {
namespace {

struct Spoken {
    std::string name;
    long role = 0;
    std::string failure; // what went wrong reading it
};

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; p && *p; ++p) out += *p < 128 ? static_cast<char>(*p) : '?';
    return out;
}

Spoken Read(HWND window) {
    Spoken spoken;
    IAccessible* object = nullptr;
    const HRESULT got = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                   reinterpret_cast<void**>(&object));
    if (FAILED(got) || !object) {
        spoken.failure = "no accessible object (" + std::to_string(got) + ")";
        return spoken;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (object->get_accName(self, &name) == S_OK && name) spoken.name = Narrow(name);
    SysFreeString(name);
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) spoken.role = role.lVal;
    VariantClear(&role);
    object->Release();
    return spoken;
}

struct Expected {
    const char* control;
    const char* name;
    // 0: the standard control's own, not checked: Wine's accessibility library answers "client"
    // for every standard control, where Windows says check box, combo box or push button.
    long role;
};

TEST(AccessibleNames, TheBarsControlsAreNamed) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        test::HostWindow host;
        WinSearchBox box{host.get(), RECT{42, 3, 319, 24}, 7};
        WinEngineButton button{host.get(), RECT{2, 2, 39, 24}, 96};
        box.SetText("what is typed is not its name");
        button.SetHint("Google Search (Click or press F1 to change)");

        const Spoken search = Read(box.window());
        EXPECT_EQ(search.failure, "");
        EXPECT_EQ(search.name, "Search");
        Spoken engine = Read(button.window());
        EXPECT_EQ(engine.failure, "");
        EXPECT_EQ(engine.name, "Google Search (Click or press F1 to change)");
        EXPECT_EQ(engine.role, ROLE_SYSTEM_PUSHBUTTON);
        // The name follows the hint.
        button.SetHint("WikiPedia Search (Click or press F1 to change)");
        engine = Read(button.window());
        EXPECT_EQ(engine.name, "WikiPedia Search (Click or press F1 to change)");
    }
    CoUninitialize();
}

TEST(AccessibleNames, TheDialogsControlsSayTheirCaptionsAndLinksAreLinks) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        test::HostWindow owner;
        WinDialog options(layout::Options, layout::OptionsControls, owner.get(), true);
        WinDialog about(layout::About, layout::AboutControls, owner.get(), false);
        const Expected optionsNames[] = {
            {"chkRunOnStartup", "Run on Windows Startup", 0},
            {"chkCtrl", "Ctrl", 0},
            {"chkWindows", "Windows", 0},
            {"cboKey", "Key", 0},
            {"spinTimePerSearch", "seconds saved per search", 0},
            {"lnkClearHistory", "Clear History", ROLE_SYSTEM_LINK},
            {"lnkEditCustomEngines", "Click to edit your own custom search engines", ROLE_SYSTEM_LINK},
            {"btnOK", "OK", 0},
            {"btnCancel", "Cancel", 0},
        };
        const Expected aboutNames[] = {
            {"Label1", layout::HomePageAddress, ROLE_SYSTEM_LINK},
            {"Label2", layout::ProductPageAddress, ROLE_SYSTEM_LINK},
            {"Image3", "Donate", ROLE_SYSTEM_LINK},
        };
        for (const auto& [dialog, table] : {std::pair{&options, std::span<const Expected>(optionsNames)},
                                             std::pair{&about, std::span<const Expected>(aboutNames)}}) {
            for (const Expected& expected : table) {
                SCOPED_TRACE(expected.control);
                HWND control = dialog->Control(expected.control);
                ASSERT_NE(control, nullptr);
                const Spoken spoken = Read(control);
                EXPECT_EQ(spoken.failure, "");
                EXPECT_EQ(spoken.name, expected.name);
                if (expected.role) {
                    EXPECT_EQ(spoken.role, expected.role);
                }
            }
        }
    }
    CoUninitialize();
}

} // namespace
} // namespace quillet
