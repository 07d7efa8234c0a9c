// The clipboard's text for a summon: CF_TEXT as it is, bounded, and never a long wait.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <thread>

#include "ui/win32/WinClipboard.h"
#include "ui/win32/WinSearchBox.h"

namespace quillet {
namespace {

// Puts `bytes` on the clipboard as CF_TEXT, `terminated` or not. False with the reason.
::testing::AssertionResult PutText(const std::string& bytes, bool terminated = true) {
    if (!OpenClipboard(nullptr)) return ::testing::AssertionFailure() << "OpenClipboard: " << GetLastError();
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + (terminated ? 1 : 0));
    if (!block) {
        CloseClipboard();
        return ::testing::AssertionFailure() << "GlobalAlloc failed";
    }
    auto* data = static_cast<char*>(GlobalLock(block));
    std::memcpy(data, bytes.data(), bytes.size());
    if (terminated) data[bytes.size()] = '\0';
    GlobalUnlock(block);
    const bool set = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!set) return ::testing::AssertionFailure() << "SetClipboardData: " << GetLastError();
    return ::testing::AssertionSuccess();
}

TEST(WinClipboard, ReadsTheTextAsItIs) {
    WinClipboard clipboard;
    for (const std::string text : {"weather", "  padded\r\n", "caf\xE9 \x80 euro"}) {
        ASSERT_TRUE(PutText(text));
        clipboard.Ask();
        EXPECT_EQ(clipboard.Text(), text) << "the form trims, the face does not";
    }
}

TEST(WinClipboard, AnEmptyClipboardGivesNoText) {
    ASSERT_TRUE(OpenClipboard(nullptr)) << "OpenClipboard: " << GetLastError();
    EmptyClipboard();
    CloseClipboard();
    WinClipboard clipboard;
    clipboard.Ask();
    EXPECT_EQ(clipboard.Text(), "");
}

TEST(WinClipboard, GivesAtMostWhatTheBoxHolds) {
    ASSERT_TRUE(PutText(std::string(100000, 'c')));
    WinClipboard clipboard;
    clipboard.Ask();
    EXPECT_EQ(clipboard.Text(), std::string(SearchBoxMaxLength, 'c'));
}

TEST(WinClipboard, NeverReadsPastABlockWithoutItsEnd) {
    ASSERT_TRUE(PutText("unterminated", false));
    const std::string text = ReadClipboardText(std::chrono::milliseconds(2000), SearchBoxMaxLength);
    // Wine takes the block's last byte for its end; Windows gives all twelve. Nothing beyond.
    EXPECT_GE(text.size(), 11u);
    EXPECT_LE(text.size(), 12u);
    EXPECT_EQ(std::string("unterminated").substr(0, text.size()), text);
}

TEST(WinClipboard, GivesUpWhileAnotherProgramHoldsTheClipboard) {
    ASSERT_TRUE(PutText("held"));
    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        // Opened on another thread with a window of its own, as another program would.
        HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        const bool ok = OpenClipboard(window) != 0;
        SetEvent(opened);
        WaitForSingleObject(release, 60000);
        if (ok) CloseClipboard();
        DestroyWindow(window);
    });
    WaitForSingleObject(opened, 60000);

    WinClipboard clipboard(std::chrono::milliseconds(100));
    clipboard.Ask();
    const std::string whileHeld = clipboard.Text();
    SetEvent(release);
    holder.join();
    EXPECT_EQ(whileHeld, "");

    // Once it is free again, the next summon reads it.
    std::string afterwards;
    for (int tries = 0; tries < 100 && afterwards.empty(); ++tries) {
        clipboard.Ask();
        afterwards = clipboard.Text();
    }
    EXPECT_EQ(afterwards, "held");
    CloseHandle(opened);
    CloseHandle(release);
}

} // namespace
} // namespace quillet
