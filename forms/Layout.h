#pragma once
// The windows' design: every control of the bar and the dialogs with its kind, caption, position
// and size (pixels at 96 DPI, relative to its parent). Both faces build their windows from these
// tables, so the two look alike and neither carries captions of its own.
#include <array>
#include <string_view>

namespace quillet::layout {

enum class Kind { Group, CheckBox, Label, LinkLabel, ComboBox, SpinBox, Button, Panel, Image, ImageButton, EngineButton, Edit };

// Looks that the design fixes.
enum Style : unsigned {
    Plain = 0,
    Disabled = 1u << 0,   // drawn grey
    Blue = 1u << 1,       // text colour blue
    DarkGrey = 1u << 2,   // text colour (103, 103, 103)
    Bold = 1u << 3,
    Default = 1u << 4,    // the default button (Enter)
    WordWrap = 1u << 5,
    LightYellow = 1u << 6,// text colour (255, 255, 128)
    Large = 1u << 7,      // 10 pt instead of the form's 8 pt
    AutoSize = 1u << 8,   // the width follows the text
};

struct Control {
    std::string_view name;
    Kind kind;
    std::string_view parent; // empty: the window itself
    std::string_view caption;
    int x, y, width, height;
    unsigned style = Plain;
};

struct Form {
    std::string_view name;
    std::string_view caption;
    std::string_view fontFace;
    int fontPoints;
    int clientWidth, clientHeight;
    int left, top; // a fixed screen position; the bar is centred instead
};

inline constexpr const char* AppTitle = "Quillet";
inline constexpr const char* AppVersionText = "Quillet 1.3";
inline constexpr const char* HomePageAddress = "https://quillet.example.org/";
inline constexpr const char* ProductPageAddress = "https://quillet.example.org/bar/";
inline constexpr const char* DonationPageAddress = "https://quillet.example.org/donate/";

// ---- The bar ------------------------------------------------------------------------------------

inline constexpr Form Bar{"frmMain", " Quillet", "MS Sans Serif", 8, 322, 28, -1, -1};

inline constexpr std::array BarControls{
    Control{"btnEngine", Kind::EngineButton, "", "", 2, 2, 37, 22},
    Control{"edtSearch", Kind::Edit, "", "", 42, 3, 277, 21},
};

// ---- Options ------------------------------------------------------------------------------------

inline constexpr Form Options{"frmOptions", "Options", "Tahoma", 8, 288, 421, 787, 260};

inline constexpr std::array OptionsControls{
    Control{"groupBox2", Kind::Group, "", "General Options", 8, 6, 273, 106},
    Control{"chkRunOnStartup", Kind::CheckBox, "groupBox2", "&Run on Windows Startup", 16, 20, 161, 17},
    Control{"chkUseClipboard", Kind::CheckBox, "groupBox2", "Put &Clipboard Text in Search Box", 16, 44, 185, 17},
    Control{"chkKeepHistory", Kind::CheckBox, "groupBox2", "Keep &History of Searches", 16, 68, 145, 17},
    Control{"lnkClearHistory", Kind::LinkLabel, "groupBox2", "Clear History", 200, 69, 62, 13},
    Control{"Label6", Kind::Label, "groupBox2", "use down/up arrows to see previous searches", 35, 85, 221, 13, Disabled},
    Control{"groupbox4", Kind::Group, "", "Global Search Hotkey", 8, 118, 273, 114},
    Control{"chkCtrl", Kind::CheckBox, "groupbox4", "C&trl", 16, 24, 50, 17},
    Control{"chkAlt", Kind::CheckBox, "groupbox4", "&Alt", 64, 24, 50, 17},
    Control{"chkShift", Kind::CheckBox, "groupbox4", "Shi&ft", 112, 24, 50, 17},
    Control{"chkWindows", Kind::CheckBox, "groupbox4", "&Windows", 168, 24, 65, 17},
    Control{"Label2", Kind::Label, "groupbox4", "&Key:", 16, 56, 22, 13},
    Control{"cboKey", Kind::ComboBox, "groupbox4", "", 48, 54, 145, 21},
    Control{"Label1", Kind::Label, "groupbox4", "Hotkey will be:", 16, 88, 70, 13},
    Control{"lblHotkey", Kind::Label, "groupbox4", "", 96, 88, 44, 13, Blue | AutoSize},
    Control{"GroupBox1", Kind::Group, "", "Custom Search Engines", 8, 239, 273, 41},
    Control{"lnkEditCustomEngines", Kind::LinkLabel, "GroupBox1", "Click to edit your own custom search engines", 16, 18, 215, 13},
    Control{"GroupBox3", Kind::Group, "", "Saved Time Counter", 8, 287, 273, 97},
    Control{"Label3", Kind::Label, "GroupBox3", "Estimate ", 16, 24, 44, 13},
    Control{"spinTimePerSearch", Kind::SpinBox, "GroupBox3", "", 64, 21, 49, 22},
    Control{"Label4", Kind::Label, "GroupBox3", "seconds saved per search", 120, 24, 125, 13},
    Control{"lblSearches", Kind::Label, "GroupBox3", "", 24, 53, 240, 13, DarkGrey | AutoSize},
    Control{"lblTimeSaved", Kind::Label, "GroupBox3", "", 24, 72, 240, 13, DarkGrey | AutoSize},
    Control{"btnOK", Kind::Button, "", "OK", 8, 390, 75, 25, Default},
    Control{"btnCancel", Kind::Button, "", "Cancel", 88, 390, 75, 25},
};

// The spin box's range.
inline constexpr int SpinMin = 0;
inline constexpr int SpinMax = 99;

// ---- About --------------------------------------------------------------------------------------

inline constexpr Form About{"frmAbout", "About", "Tahoma", 8, 307, 187, 598, 303};

inline constexpr std::string_view CreditText =
    "Quillet is written and looked after by the Quillet team, and is free to use. If the bar saves "
    "you time every day, a small donation helps keep it going. Thank you!";

inline constexpr std::array AboutControls{
    Control{"Panel1", Kind::Panel, "", "", 0, 0, 307, 29},
    Control{"Image1", Kind::Image, "Panel1", "", 7, 6, 16, 16},
    Control{"lblAppVersion", Kind::Label, "Panel1", "", 36, 5, 0, 0, Bold | LightYellow | Large | AutoSize},
    Control{"Label3", Kind::Label, "", CreditText, 8, 39, 297, 58, WordWrap},
    Control{"Image3", Kind::ImageButton, "", "", 8, 106, 62, 31},
    Control{"Label1", Kind::LinkLabel, "", HomePageAddress, 88, 104, 140, 13, Bold | AutoSize},
    Control{"Label2", Kind::LinkLabel, "", ProductPageAddress, 88, 122, 196, 13, Bold | AutoSize},
    Control{"btnOK", Kind::Button, "", "OK", 112, 153, 75, 25, Default},
};

// ---- Names for screen readers --------------------------------------------------------------------

// What a screen reader calls the controls that show no caption of their own.
struct SpokenName {
    std::string_view control;
    std::string_view name;
};

inline constexpr std::array SpokenNames{
    SpokenName{"edtSearch", "Search"},
    SpokenName{"cboKey", "Key"},
    SpokenName{"spinTimePerSearch", "seconds saved per search"},
    SpokenName{"Image3", "Donate"},
};

// Empty when the control speaks its caption.
constexpr std::string_view SpokenNameOf(std::string_view control)
{
    for (const SpokenName& entry : SpokenNames)
        if (entry.control == control)
            return entry.name;
    return {};
}

} // namespace quillet::layout
