// The standard controls on their own: edit, combo box, buttons, progress bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "win32_driver.h"
#include "windows.h"
#include "win32_screen.h"

namespace {

namespace drv = win32::driver;

// Drives the standard controls with simulated user input and with direct messages, then reads back
// text, selection, check state and progress values. Each test begins with a reset window system
// holding one visible popup, and the control tests put their children into it through a shared
// helper. Input such as typed keys goes to the window that has the focus, so a click or SetFocus
// has to come before it. Notifications to the parent are observed by recording messages around the
// action. The last test needs no control: it checks how a screen specification string changes the
// reported screen size and depth.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        drv::ResetForTests();
        // The parent is made after the reset, so the reset cannot discard it.
        parent = CreateWindowExA(0, "#32770", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override { drv::ResetForTests(); }
    HWND Make(const char* cls, DWORD style, int id, const char* text = "") {
        // For a child window the menu argument carries the control id; going through intptr_t
        // widens the int to pointer size before the cast. The rectangle is fixed, so several
        // controls made by one test lie on top of each other.
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    HWND parent = nullptr;
};

TEST_F(ControlsTest, EditTypingSelectionAndLimit) {
    HWND edit = Make("Edit", WS_TABSTOP, 1, "12");
    ASSERT_TRUE(drv::Click(edit));
    EXPECT_EQ(GetFocus(), edit);
    drv::Type("3");
    EXPECT_EQ(drv::Text(edit), "123") << "a click leaves the caret after the text";
    // Shift+Home extends the selection from the caret at 3 back to 0, so the "9" typed next
    // replaces all of "123".
    drv::PressKey(VK_HOME, true);
    int a, b;
    drv::EditSelection(edit, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 3);
    drv::Type("9");
    EXPECT_EQ(drv::Text(edit), "9");
    drv::PressKey(VK_BACK);
    EXPECT_EQ(drv::Text(edit), "");
    // The limit cuts off typing: of the six characters typed next, "e" and "f" are dropped.
    SendMessageA(edit, EM_LIMITTEXT, 4, 0);
    drv::Type("abcdef");
    EXPECT_EQ(drv::Text(edit), "abcd");
    // The end of a selection is exclusive: 1 to 3 covers "bc" in "abcd", and replacing it gives
    // "aXd".
    SendMessageA(edit, EM_SETSEL, 1, 3);
    SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("X"));
    EXPECT_EQ(drv::Text(edit), "aXd");
    // An end of -1 stands for the end of the text, which is 3 for "aXd".
    SendMessageA(edit, EM_SETSEL, 0, -1);
    drv::EditSelection(edit, &a, &b);
    EXPECT_EQ(b, 3);
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    drv::EditSelection(edit, &a, &b);
    EXPECT_EQ(a, b) << "a start of -1 drops the selection";
    // Reading into small buffers: 0, 1, exact - 1, exact.
    for (int size : {0, 1, 3, 4}) {
        // Eight bytes leave room behind the largest size tried, 4, so the byte just past the
        // stated size can be checked against the 0xAA fill.
        char buffer[8];
        std::memset(buffer, 0xAA, sizeof buffer);
        int n = GetWindowTextA(edit, buffer, size);
        // The size includes the terminator but the result does not. For "aXd", size 3 yields 2
        // characters and size 4 yields all 3; size 0 yields 0.
        EXPECT_EQ(n, size ? std::min(size - 1, 3) : 0) << size;
        EXPECT_EQ(static_cast<unsigned char>(buffer[size]), 0xAA) << "nothing written past " << size;
    }
}

TEST_F(ControlsTest, ComboDropDownList) {
    HWND combo = Make("ComboBox", CBS_DROPDOWNLIST | WS_TABSTOP, 7);
    for (const char* s : {"Plain Text", "HTML", "BMP"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    std::vector<int> changes;
    // The parent is a bare dialog window without a procedure of its own; watch
    // the notifications in the message log instead.
    drv::StartRecording();
    // With three items the valid indexes are 0 to 2. A refused index leaves the combo without a
    // selection.
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(drv::Text(combo), "HTML");
    EXPECT_TRUE(drv::ChooseComboItem(combo, "BMP"));
    EXPECT_FALSE(drv::ChooseComboItem(combo, "PNG"));
    // Up moves the selection from "BMP" at index 2 to "HTML" at index 1 and gives the second
    // notification. The failed choice of "PNG" and both CB_SETCURSEL calls add none.
    drv::PressKey(VK_UP);
    for (const drv::MessageRecord& m : drv::StopRecording())
        if (m.hwnd == parent && m.message == WM_COMMAND && HIWORD(m.wParam) == CBN_SELCHANGE) changes.push_back(1);
    EXPECT_EQ(changes.size(), 2u) << "only the user's choices notify";
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    // The length leaves out the terminator: "Plain Text" has 10 characters.
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 0, 0), 10);
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
}

TEST_F(ControlsTest, AutomaticButtons) {
    HWND check = Make("Button", BS_AUTOCHECKBOX | WS_TABSTOP, 1, "Check");
    drv::Click(check);
    EXPECT_EQ(drv::CheckState(check), BST_CHECKED);
    drv::PressKey(VK_SPACE);
    EXPECT_EQ(drv::CheckState(check), BST_UNCHECKED) << "Space clicks the focused button";
    // New children go to the top of the z-order, so the group's first button
    // (WS_GROUP) is made last.
    HWND r2 = Make("Button", BS_AUTORADIOBUTTON, 3, "r2");
    HWND r1 = Make("Button", BS_AUTORADIOBUTTON | WS_GROUP, 2, "r1");
    drv::Click(r1);
    EXPECT_EQ(drv::CheckState(r1), BST_CHECKED);
    drv::Click(r2);
    EXPECT_EQ(drv::CheckState(r2), BST_CHECKED);
    EXPECT_EQ(drv::CheckState(r1), BST_UNCHECKED);
    // The box is unchecked here and checked before the next message, so each of the two odd values
    // has to cause a visible change.
    SendMessageA(check, BM_SETCHECK, 7, 0);
    EXPECT_EQ(drv::CheckState(check), BST_CHECKED) << "a two-state box knows only checked and unchecked";
    SendMessageA(check, BM_SETCHECK, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(drv::CheckState(check), BST_UNCHECKED);
}

// Disabling a window takes the focus from it and from every window inside it,
// with the kill-focus notification.
TEST_F(ControlsTest, DisablingAWindowTakesTheFocusFromInsideIt) {
    struct Case {
        const char* probe;
        bool disableParent;
    };
    for (Case c : {Case{"the control itself", false}, Case{"its parent", true}}) {
        SCOPED_TRACE(c.probe);
        EnableWindow(parent, TRUE);
        HWND edit = Make("Edit", WS_TABSTOP, 7);
        HWND other = Make("Edit", WS_TABSTOP, 8);
        SetFocus(edit);
        drv::StartRecording();
        EnableWindow(c.disableParent ? parent : edit, FALSE);
        bool killed = false;
        for (const drv::MessageRecord& m : drv::StopRecording())
            if (m.hwnd == edit && m.message == WM_KILLFOCUS) killed = true;
        // The focus goes to no window at all; it does not move on to the sibling edit.
        EXPECT_EQ(GetFocus(), nullptr);
        EXPECT_TRUE(killed);
        // Disabling a window that holds no focus leaves the focus alone.
        EnableWindow(parent, TRUE);
        // In the first case the edit is still disabled from above. It must be enabled again so
        // that the later call really disables it while its sibling has the focus.
        EnableWindow(edit, TRUE);
        SetFocus(other);
        EnableWindow(edit, FALSE);
        EXPECT_EQ(GetFocus(), other);
        DestroyWindow(edit);
        DestroyWindow(other);
    }
}

TEST_F(ControlsTest, ProgressBarKeepsItsPositionInRange) {
    HWND bar = Make(PROGRESS_CLASSA, 0, 1);
    // The result is what the message itself returns; low, high and pos are the state read back
    // afterwards.
    struct Step {
        const char* probe;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        int low, high, pos;
    };
    // The steps share one bar, so each starts from the state left by the one before and their
    // order matters. Setting a position returns the old position, and setting a range returns the
    // old range packed into two 16-bit halves. The step in 0 to 3 uses the default increment of
    // 10: 10 mod 3 gives 1. In the last row the old limits are truncated, so 100000 comes back as
    // 34464 and -10 as 65526.
    const Step steps[] = {
        {"the default range", PBM_SETPOS, 50, 0, 0, 0, 100, 50},
        {"a 16-bit range; the old one comes back", PBM_SETRANGE, 0, MAKELPARAM(0, 65535), MAKELRESULT(0, 100), 0, 65535, 50},
        {"above the range", PBM_SETPOS, 70000, 0, 50, 0, 65535, 65535},
        {"a smaller range pulls the position in", PBM_SETRANGE, 0, MAKELPARAM(0, 3), MAKELRESULT(0, 65535), 0, 3, 3},
        {"below the range", PBM_SETPOS, static_cast<WPARAM>(-5), 0, 3, 0, 3, 0},
        {"stepping past the end wraps", PBM_STEPIT, 0, 0, 0, 0, 3, 1},
        {"a 32-bit range", PBM_SETRANGE32, static_cast<WPARAM>(-10), 100000, MAKELRESULT(0, 3), -10, 100000, 1},
        {"the extreme position", PBM_SETPOS, static_cast<WPARAM>(INT_MAX), 0, 1, -10, 100000, 100000},
        {"an empty range", PBM_SETRANGE, 0, MAKELPARAM(0, 0), MAKELRESULT(static_cast<WORD>(-10), static_cast<WORD>(100000)), 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.probe);
        EXPECT_EQ(SendMessageA(bar, s.msg, s.wParam, s.lParam), s.result);
        int low, high, pos;
        drv::ProgressState(bar, &low, &high, &pos);
        EXPECT_EQ(low, s.low);
        EXPECT_EQ(high, s.high);
        EXPECT_EQ(pos, s.pos);
    }
}

TEST_F(ControlsTest, ScreenSpecs) {
    struct Case {
        const char* spec;
        bool ok;
        int w, h, bpp;
    };
    // A valid spec is three numbers joined by x in either case, with nothing after them. The
    // refused rows cover a missing depth, a depth of 12, a zero or huge width, a trailing blank
    // and an empty string.
    const Case cases[] = {
        {"1024x768x32", true, 1024, 768, 32}, {"800X600X16", true, 800, 600, 16}, {"1x1x1", true, 1, 1, 1},
        {"800x600", false, 0, 0, 0},          {"800x600x12", false, 0, 0, 0},     {"0x600x32", false, 0, 0, 0},
        {"99999x600x32", false, 0, 0, 0},     {"800x600x32 ", false, 0, 0, 0},    {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        // No accepted row uses any of these values, so a refused spec must show them unchanged and
        // an accepted one must replace all three.
        win32::SetScreen(640, 480, 8);
        EXPECT_EQ(win32::SetScreenFromSpec(c.spec), c.ok);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.ok ? c.w : 640);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.ok ? c.h : 480);
        EXPECT_EQ(win32::ScreenBitsPerPixel(), c.ok ? c.bpp : 8);
    }
    EXPECT_FALSE(win32::SetScreenFromSpec(nullptr));
}

}  // namespace
