// The clipboard's text for a summon: CF_UNICODETEXT as UTF-8, bounded, never a long wait, and
// never an earlier summon's late answer.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

#include "ui/win32/WinClipboard.h"
#include "ui/win32/WinSearchBox.h"

namespace quillet {
namespace {

// A CF_UNICODETEXT block holding `units`, `terminated` or not; null when none could be had.
HGLOBAL TextBlock(const std::wstring& units, bool terminated = true) {
    const std::size_t count = units.size() + (terminated ? 1 : 0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count * sizeof(wchar_t));
    if (!block) return nullptr;
    auto* data = static_cast<wchar_t*>(GlobalLock(block));
    std::memcpy(data, units.data(), units.size() * sizeof(wchar_t));
    if (terminated) data[units.size()] = L'\0';
    GlobalUnlock(block);
    return block;
}

// Puts `units` on the clipboard as CF_UNICODETEXT, `terminated` or not. False with the reason.
::testing::AssertionResult PutText(const std::wstring& units, bool terminated = true) {
    if (!OpenClipboard(nullptr)) return ::testing::AssertionFailure() << "OpenClipboard: " << GetLastError();
    EmptyClipboard();
    HGLOBAL block = TextBlock(units, terminated);
    const bool set = block && SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    if (!set) return ::testing::AssertionFailure() << "SetClipboardData: " << GetLastError();
    return ::testing::AssertionSuccess();
}

TEST(WinClipboard, ReadsTheTextAsUtf8) {
    struct Row {
        const wchar_t* put;
        const char* read;
    };
    WinClipboard clipboard;
    for (const Row row : {Row{L"weather", "weather"}, Row{L"  padded\r\n", "  padded\r\n"},
                          Row{L"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC"},
                          Row{L"\u041F\u0440\u0438\u0432\u0435\u0442 \u65E5\u672C\U0001F600",
                              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80"}}) {
        ASSERT_TRUE(PutText(row.put));
        clipboard.Ask();
        EXPECT_EQ(clipboard.Text(), row.read) << "the form trims, the face does not";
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
    ASSERT_TRUE(PutText(std::wstring(100000, L'c')));
    WinClipboard clipboard;
    clipboard.Ask();
    EXPECT_EQ(clipboard.Text(), std::string(SearchBoxMaxLength, 'c'));
    // Characters, not bytes: 32767 Cyrillic letters are 65534 bytes of UTF-8.
    ASSERT_TRUE(PutText(std::wstring(100000, L'\u0416')));
    clipboard.Ask();
    EXPECT_EQ(clipboard.Text().size(), 2u * SearchBoxMaxLength);
}

TEST(WinClipboard, NeverReadsPastABlockWithoutItsEnd) {
    ASSERT_TRUE(PutText(L"unterminated", false));
    const std::string text = ReadClipboardText(std::chrono::milliseconds(2000), SearchBoxMaxLength);
    // Wine takes the block's last byte for its end; Windows gives all twelve. Nothing beyond.
    EXPECT_GE(text.size(), 11u);
    EXPECT_LE(text.size(), 12u);
    EXPECT_EQ(std::string("unterminated").substr(0, text.size()), text);
}

TEST(WinClipboard, GivesUpWhileAnotherProgramHoldsTheClipboard) {
    ASSERT_TRUE(PutText(L"held"));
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
        Sleep(20); // the given-up read may still be waiting for the clipboard
        clipboard.Ask();
        afterwards = clipboard.Text();
    }
    EXPECT_EQ(afterwards, "held");
    CloseHandle(opened);
    CloseHandle(release);
}

// A clipboard owner that renders its text when asked, on its own thread.
LRESULT CALLBACK RenderingOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RENDERFORMAT && wParam == CF_UNICODETEXT) {
        SetClipboardData(CF_UNICODETEXT, TextBlock(L"rendered when asked"));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WinClipboard, ReadsWhatAWindowOfTheAskingThreadOwns) {
    // As after a copy from the search box: the owner's window belongs to the thread that asks,
    // which answers nothing while it waits. Windows asks the owner for text rendered late; Wine's
    // X11 driver asks it at every open as well (seen in the copy scenario on the Wine desktop).
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &RenderingOwnerProc;
    windowClass.lpszClassName = L"QuilletTestRenderingOwner";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"QuilletTestRenderingOwner", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr) << "CreateWindowExW: " << GetLastError();
    struct Row {
        bool late;
        const char* read;
    };
    for (const Row row : {Row{false, "copied from the box"}, Row{true, "rendered when asked"}}) {
        ASSERT_TRUE(OpenClipboard(window)) << "OpenClipboard: " << GetLastError();
        EmptyClipboard();
        const bool set = SetClipboardData(CF_UNICODETEXT, row.late ? nullptr : TextBlock(L"copied from the box"));
        CloseClipboard();
        ASSERT_TRUE(set || row.late) << "SetClipboardData: " << GetLastError();
        WinClipboard clipboard;
        clipboard.Ask();
        EXPECT_EQ(clipboard.Text(), row.read) << (row.late ? "rendered late" : "given at once");
    }
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    DestroyWindow(window);
}

TEST(WinClipboard, AnswersAnotherProgramTakingTheClipboardFromTheAskingThread) {
    // A summon right after a copy from the box, while another program takes the clipboard over:
    // its EmptyClipboard tells our window it lost the clipboard, and waits for the asking thread
    // to answer while it holds the clipboard open.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << "CreateWindowExW: " << GetLastError();
    ASSERT_TRUE(OpenClipboard(window)) << "OpenClipboard: " << GetLastError();
    EmptyClipboard();
    const bool copied = SetClipboardData(CF_UNICODETEXT, TextBlock(L"copied from the box"));
    CloseClipboard();
    ASSERT_TRUE(copied) << "SetClipboardData: " << GetLastError();

    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD takerId = 0;
    std::thread taker([&] {
        takerId = GetCurrentThreadId();
        HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        const bool ok = OpenClipboard(own) != 0;
        SetEvent(opened);
        if (ok) {
            EmptyClipboard();
            SetClipboardData(CF_UNICODETEXT, TextBlock(L"taken over"));
            CloseClipboard();
        }
        SetEvent(done);
        // Stays the owner, answering, until the test has read.
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        DestroyWindow(own);
    });
    ASSERT_EQ(WaitForSingleObject(opened, 60000), WAIT_OBJECT_0) << "the other thread never opened the clipboard";

    WinClipboard clipboard(std::chrono::milliseconds(5000));
    clipboard.Ask();
    const std::string text = clipboard.Text();
    // Lets the other thread finish whatever the read did.
    while (MsgWaitForMultipleObjects(1, &done, FALSE, 60000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    EXPECT_EQ(text, "taken over");
    PostThreadMessageW(takerId, WM_QUIT, 0, 0);
    taker.join();
    DestroyWindow(window);
    CloseHandle(opened);
    CloseHandle(done);
}

// A clipboard owner that renders its text only when `answer` is set: a program that answers late.
LRESULT CALLBACK LateOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RENDERFORMAT && wParam == CF_UNICODETEXT) {
        auto* answer = reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_USERDATA));
        WaitForSingleObject(answer, 60000);
        SetClipboardData(CF_UNICODETEXT, TextBlock(L"late"));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WinClipboard, ALateAnswerIsDroppedNotGivenToTheNextSummon) {
    HANDLE offered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE answer = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread owner([&] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &LateOwnerProc;
        windowClass.lpszClassName = L"QuilletTestLateOwner";
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(0, L"QuilletTestLateOwner", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                      nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(answer));
        if (OpenClipboard(window)) {
            EmptyClipboard();
            SetClipboardData(CF_UNICODETEXT, nullptr); // rendered when asked
            CloseClipboard();
        }
        SetEvent(offered);
        while (MsgWaitForMultipleObjects(1, &quit, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
        DestroyWindow(window);
    });
    ASSERT_EQ(WaitForSingleObject(offered, 60000), WAIT_OBJECT_0) << "the owner thread never offered its text";

    WinClipboard clipboard(std::chrono::milliseconds(1000));
    clipboard.Ask();
    EXPECT_EQ(clipboard.Text(), "") << "the owner has not answered within the budget";

    // The next summon comes while the first read still waits; then the owner answers.
    clipboard.Ask();
    SetEvent(answer);
    EXPECT_EQ(clipboard.Text(), "") << "the first summon's answer belongs to no later summon";

    // Once the clipboard is free, a summon reads what it holds now.
    std::string now;
    for (int tries = 0; tries < 200 && now.empty(); ++tries) {
        Sleep(10);
        if (PutText(L"fresh")) {
            clipboard.Ask();
            now = clipboard.Text();
        }
    }
    EXPECT_EQ(now, "fresh");
    SetEvent(quit);
    owner.join();
    for (HANDLE event : {offered, answer, quit}) CloseHandle(event);
}

} // namespace
} // namespace quillet
