// The dialog manager: templates, base units, keyboard navigation, modal loops,
// the click-and-focus rule, and message ordering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afxwin.h"
#include "template_builder.h"
#include "win32_driver.h"
#include "win32_resource_registry.h"

namespace {

namespace drv = win32::driver;
using test_template::Builder;
using test_template::Control;

enum { kEditA = 100, kRadio1 = 101, kRadio2 = 102, kRadio3 = 103, kLabel = 104, kEditB = 105 };

Builder Form() {
    Builder b("Form", 200, 100);
    b.Add({"Edit", "a", kEditA, WS_BORDER | WS_TABSTOP, 5, 5, 50, 12})
        .Add({"Button", "One", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 20, 50, 10})
        .Add({"Button", "Two", kRadio2, BS_AUTORADIOBUTTON | WS_TABSTOP, 5, 30, 50, 10})
        .Add({"Button", "Three", kRadio3, BS_AUTORADIOBUTTON | WS_TABSTOP, 5, 40, 50, 10})
        .Add({"Static", "&Label", kLabel, SS_LEFT | WS_GROUP, 5, 55, 50, 8})
        .Add({"Edit", "b", kEditB, WS_BORDER | WS_TABSTOP, 60, 55, 50, 12})
        .Add({"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 5, 50, 14})
        .Add({"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 140, 25, 50, 14});
    return b;
}

// What the test dialog procedure saw and does.
struct Log {
    std::vector<int> commands;      // ids of BN_CLICKED commands
    bool endOnOk = true;
    bool endOnCancel = true;
    bool keepFocusInA = false;      // EN_KILLFOCUS of A takes the focus back
};
Log g_log;

INT_PTR FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kEditA && code == EN_KILLFOCUS && g_log.keepFocusInA) SetFocus(GetDlgItem(hwnd, kEditA));
    if (code != BN_CLICKED) return FALSE;
    g_log.commands.push_back(id);
    if ((id == IDOK && g_log.endOnOk) || (id == IDCANCEL && g_log.endOnCancel)) EndDialog(hwnd, id);
    return TRUE;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        drv::ResetForTests();
        g_log = Log();
    }
    void TearDown() override { drv::ResetForTests(); }
    INT_PTR Run(const Builder& b) {
        std::vector<BYTE> bytes = b.Bytes();
        drv::SetAgent(script.AsAgent());
        INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                            FormProc, 0);
        drv::SetAgent(nullptr);
        EXPECT_TRUE(script.Empty());
        return r;
    }
    drv::Script script;
};

// The size comes from the template's font: 6 x 13 base units for 8 points.
TEST_F(DialogTest, DialogUnitsBecomePixelsThroughTheTemplateFont) {
    struct Case {
        WORD points;
        int clientWidth, clientHeight;
    };
    for (Case c : {Case{8, 300, 163}, Case{9, 350, 188}}) {
        SCOPED_TRACE(c.points);
        script.Clear();
        script.Then([c](HWND d) {
            RECT client, window;
            GetClientRect(d, &client);
            GetWindowRect(d, &window);
            EXPECT_EQ(client.right, c.clientWidth);
            EXPECT_EQ(client.bottom, c.clientHeight);
            EXPECT_EQ(window.right - window.left, c.clientWidth + 6) << "a 3-pixel modal frame";
            EXPECT_EQ(window.bottom - window.top, c.clientHeight + 6 + 19) << "and a caption";
            RECT units{10, 10, 20, 20};
            MapDialogRect(d, &units);
            RECT control;
            GetWindowRect(GetDlgItem(d, kEditA), &control);
            POINT origin{0, 0};
            ClientToScreen(d, &origin);
            EXPECT_EQ(control.left - origin.x, MulDiv(5, c.points == 8 ? 6 : 7, 4));
        });
        Builder b("Units", 200, 100, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, c.points);
        b.Add({"Edit", "", kEditA, WS_TABSTOP, 5, 5, 50, 12});
        Run(b);
    }
}

TEST_F(DialogTest, TheFirstTabStopHasTheFocusAndTabWalksTheOrder) {
    script.Then([](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, kEditA)); });
    script.Then([](HWND d) {
        // A radio group is one stop: Tab lands on its checked button and leaves it.
        CheckRadioButton(d, kRadio1, kRadio3, kRadio2);
        struct Hop {
            bool back;
            int to;
        };
        const Hop hops[] = {{false, kRadio2}, {false, kEditB}, {false, IDOK}, {false, IDCANCEL},
                            {false, kEditA}, {true, IDCANCEL}, {true, IDOK}, {true, kEditB}, {true, kRadio2}};
        for (const Hop& h : hops) {
            drv::PressKey(VK_TAB, h.back);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), h.to) << (h.back ? "Shift+Tab" : "Tab");
        }
        // Arrows move inside the group and check the button they land on.
        drv::PressKey(VK_DOWN);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadio3);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadio3), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadio2), BST_UNCHECKED);
        drv::PressKey(VK_DOWN);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadio1) << "wraps inside the group";
        // Tab into an edit selects its text.
        drv::PressKey(VK_TAB);
        int start, end;
        drv::EditSelection(GetFocus(), &start, &end);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kEditB);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 1);
    });
    EXPECT_EQ(Run(Form()), IDCANCEL);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonWithoutMovingTheFocus) {
    g_log.endOnOk = false;
    script.Then([](HWND d) {
        drv::Click(GetDlgItem(d, kEditB));
        drv::PressKey(VK_RETURN);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kEditB));
        ASSERT_EQ(g_log.commands, std::vector<int>{IDOK});
        // On a focused push button Enter presses that one.
        SetFocus(GetDlgItem(d, IDCANCEL));
        g_log.endOnCancel = false;
        drv::PressKey(VK_RETURN);
        EXPECT_EQ(g_log.commands, (std::vector<int>{IDOK, IDCANCEL}));
        g_log.endOnCancel = true;
    });
    script.Then([](HWND) { drv::PressKey(VK_ESCAPE); });
    EXPECT_EQ(Run(Form()), IDCANCEL);
    EXPECT_EQ(g_log.commands.back(), IDCANCEL);
}

// Ending the dialog takes the focus from its control into the dialog itself,
// where it stays: the control is told once that it lost the focus, and never
// gets it back.
TEST_F(DialogTest, EndingTheDialogLeavesTheFocusOnTheDialog) {
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Escape");
        script.Clear();
        script.Then([key](HWND d) {
            HWND b = GetDlgItem(d, kEditB);
            drv::Click(b);
            drv::StartRecording();
            drv::PressKey(key);
            EXPECT_EQ(GetFocus(), d);
            int kills = 0, sets = 0;
            for (const drv::MessageRecord& m : drv::StopRecording()) {
                if (m.hwnd == b && m.message == WM_KILLFOCUS) ++kills;
                if (m.hwnd == b && m.message == WM_SETFOCUS) ++sets;
            }
            EXPECT_EQ(kills, 1);
            EXPECT_EQ(sets, 0);
        });
        EXPECT_EQ(Run(Form()), key == VK_RETURN ? IDOK : IDCANCEL);
    }
}

// A loop with nothing left to do cancels; a dialog that ignores the cancel
// command is ended all the same, so no loop can hang.
TEST_F(DialogTest, AModalLoopWithoutActionsCancels) {
    EXPECT_EQ(Run(Form()), IDCANCEL);
    g_log.endOnCancel = false;
    EXPECT_EQ(Run(Form()), IDCANCEL);
    EXPECT_TRUE(drv::TopLevelWindows().empty());
}

// Windows clicks a button only if it still has the focus after the button-down.
TEST_F(DialogTest, AClickPressesAButtonOnlyIfItKeepsTheFocus) {
    g_log.keepFocusInA = true;
    script.Then([](HWND d) {
        EXPECT_TRUE(drv::Click(GetDlgItem(d, IDOK)));
        EXPECT_TRUE(g_log.commands.empty());
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kEditA));
        g_log.keepFocusInA = false;
    });
    script.Then([](HWND d) { drv::Click(GetDlgItem(d, IDOK)); });
    EXPECT_EQ(Run(Form()), IDOK);
}

TEST_F(DialogTest, ClicksDoNotReachDisabledOrHiddenControls) {
    script.Then([](HWND d) {
        EnableWindow(GetDlgItem(d, IDOK), FALSE);
        EXPECT_FALSE(drv::Click(GetDlgItem(d, IDOK)));
        ShowWindow(GetDlgItem(d, kEditB), SW_HIDE);
        EXPECT_FALSE(drv::Click(GetDlgItem(d, kEditB)));
        EXPECT_TRUE(g_log.commands.empty());
        // A label without SS_NOTIFY lets the click through to the dialog.
        EXPECT_TRUE(drv::Click(GetDlgItem(d, kLabel)));
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kEditA));
    });
    Run(Form());
}

// The focus changes before WM_KILLFOCUS goes out, and each notification follows
// its message.
TEST_F(DialogTest, FocusMessagesComeInWindowsOrder) {
    script.Then([](HWND d) {
        HWND a = GetDlgItem(d, kEditA), b = GetDlgItem(d, kEditB);
        drv::StartRecording();
        SetFocus(b);
        std::vector<drv::MessageRecord> got;
        for (const drv::MessageRecord& m : drv::StopRecording())
            if (m.message == WM_KILLFOCUS || m.message == WM_SETFOCUS || m.message == WM_COMMAND) got.push_back(m);
        struct Expected {
            HWND hwnd;
            UINT message;
            WPARAM wParam;
        };
        const Expected expected[] = {
            {a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(b)},
            {d, WM_COMMAND, MAKEWPARAM(kEditA, EN_KILLFOCUS)},
            {b, WM_SETFOCUS, reinterpret_cast<WPARAM>(a)},
            {d, WM_COMMAND, MAKEWPARAM(kEditB, EN_SETFOCUS)},
        };
        bool same = got.size() == std::size(expected);
        for (size_t i = 0; same && i < got.size(); ++i)
            same = got[i].hwnd == expected[i].hwnd && got[i].message == expected[i].message &&
                   got[i].wParam == expected[i].wParam;
        if (!same) {
            std::string report = "expected:";
            for (const Expected& e : expected) report += std::string(" ") + drv::MessageName(e.message) + "/" + std::to_string(GetDlgCtrlID(e.hwnd));
            report += "\ngot:";
            for (const drv::MessageRecord& m : got) report += std::string(" ") + drv::MessageName(m.message) + "/" + std::to_string(GetDlgCtrlID(m.hwnd));
            ADD_FAILURE() << report;
        }
    });
    Run(Form());
}

TEST_F(DialogTest, ABadOrShortTemplateMakesNoWindow) {
    std::vector<BYTE> good = Form().Bytes();
    HMODULE module = AfxGetResourceHandle();
    // Every proper prefix of the template, in a buffer of exactly that size.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<BYTE> cut(good.begin(), good.begin() + static_cast<long>(n));
        win32::RegisterResource(module, RT_DIALOG, "SHORT", cut.empty() ? nullptr : cut.data(), static_cast<DWORD>(n));
        EXPECT_EQ(DialogBoxParamA(module, "SHORT", nullptr, FormProc, 0), -1) << n << " bytes";
        EXPECT_TRUE(drv::TopLevelWindows().empty()) << n << " bytes";
    }
    win32::RegisterResource(module, RT_DIALOG, "SHORT", good.data(), static_cast<DWORD>(good.size()));
    EXPECT_EQ(DialogBoxParamA(module, "SHORT", nullptr, FormProc, 0), IDCANCEL);
    // An unknown class or a predefined atom that does not exist: refused whole.
    Builder unknown("Unknown", 50, 50);
    unknown.Add({"NoSuchClass", "", 1, 0, 0, 0, 10, 10});
    std::vector<BYTE> bytes = unknown.Bytes();
    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr, nullptr, 0), nullptr);
    EXPECT_TRUE(drv::TopLevelWindows().empty());
    win32::UnregisterModuleResources(module);
}

}  // namespace
