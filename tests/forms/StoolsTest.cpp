// The shared routines: the hotkey's text, trimming, the error box, today's date.
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "forms/stools.h"
#include "tests/forms/FakeControls.h"

namespace quillet::test {
namespace {

// Calls the shared routines with fixed inputs and compares their results; only the error box needs
// a fake, which records each call. Letters count from A = 0, so 18 gives S and 25 gives Z, whose
// virtual key is 0x5A. Default settings give Win + S.
TEST(Stools, HotkeyTextNamesTheModifiersInAFixedOrder)
{
    EXPECT_EQ(HotkeyText(false, false, false, false, 0), "A");
    EXPECT_EQ(HotkeyText(true, true, true, true, 25), "Ctrl + Alt + Shift + Win + Z");
    EXPECT_EQ(HotkeyText(false, true, false, true, 18), "Alt + Win + S");
    Settings settings;
    EXPECT_EQ(HotkeyCaption(settings), "(Win + S)");
    EXPECT_EQ(HotkeyVirtualKey(0), vk::A);
    EXPECT_EQ(HotkeyVirtualKey(25), 0x5A);
}

TEST(Stools, TrimControlDropsBlanksAndControlCharactersAtBothEnds)
{
    // The case with a NUL passes its length, 4, since the string would otherwise end at its first
    // byte. In the last case the bytes above 0x7F must not be taken for control characters.
    const std::vector<std::pair<std::string, std::string>> cases{
        {" \t padded query\r\n", "padded query"},
        {"inner  blanks stay", "inner  blanks stay"},
        {std::string("\0\x01x\x1f", 4), "x"},
        {"   ", ""},
        {"", ""},
        {"caf\xc3\xa9 ", "caf\xc3\xa9"},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(TrimControl(text), trimmed) << text;
}

TEST(Stools, ErrorBoxEndsTheTextWithAFullStopOnce)
{
    FakeBoxes boxes;
    ShowErrorBox(boxes, std::string("Cannot open file x"));
    ShowErrorBox(boxes, std::string("Already ends."));
    // An exception is accepted as well as a string, and an empty message still gets its full stop.
    ShowErrorBox(boxes, std::runtime_error(""));
    ASSERT_EQ(boxes.calls.size(), 3u);
    EXPECT_EQ(boxes.calls[0].text, "Cannot open file x.");
    EXPECT_EQ(boxes.calls[1].text, "Already ends.");
    EXPECT_EQ(boxes.calls[2].text, ".");
    for (const BoxCall& call : boxes.calls) {
        EXPECT_EQ(call.caption, "Quillet");
        EXPECT_EQ(call.icon, BoxIcon::Error);
        EXPECT_EQ(call.buttons, BoxButtons::Ok);
    }
}

TEST(Stools, TodayIsAValidDateWithinADayOfUtc)
{
    const auto today = std::chrono::sys_days{Today()};
    const auto utc = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    EXPECT_TRUE(Today().ok());
    // Today() may follow local time, which can be a calendar day ahead of or behind UTC.
    EXPECT_LE(std::chrono::abs(today - utc), std::chrono::days{1});
}

} // namespace
} // namespace quillet::test
