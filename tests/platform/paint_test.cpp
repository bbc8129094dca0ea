// Painting without a screen: a static paints when it is shown, invalidated or
// given a font with redraw, in the colour its parent's WM_CTLCOLORSTATIC sets.
#include <gtest/gtest.h>

#include "afxwin.h"
#include "template_builder.h"
#include "win32_driver.h"

namespace {

namespace drv = win32::driver;

enum { kRed = 10, kPlain = 11 };

// A parent that colours static kRed red and leaves the others alone.
INT_PTR ColouringProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The colour travels in the device context, not in the return value: the procedure answers
    // FALSE for both statics, and the tests still expect red text for kRed.
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_CTLCOLORSTATIC) return FALSE;
    if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kRed) SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
    return FALSE;
}

class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        drv::ResetForTests();
        test_template::Builder b("Painting", 100, 50);
        b.Add({"Static", "red", kRed, SS_LEFT | WS_VISIBLE, 5, 5, 40, 10})
            .Add({"Static", "plain", kPlain, SS_LEFT | WS_VISIBLE, 5, 20, 40, 10});
        bytes = b.Bytes();
        // The builder's default style has no WS_VISIBLE, so the dialog starts hidden although both
        // statics carry the flag. The tests can therefore look at the state before the first
        // paint.
        dialog = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                            ColouringProc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override { drv::ResetForTests(); }
    HWND Item(int id) { return GetDlgItem(dialog, id); }

    std::vector<BYTE> bytes;
    HWND dialog = nullptr;
};

TEST_F(Painting, StaticsPaintInTheColourTheirParentSets) {
    EXPECT_EQ(drv::LastPaint(Item(kRed)).paints, 0) << "nothing paints while the dialog is hidden";
    ShowWindow(dialog, SW_SHOW);
    struct Case {
        int id;
        COLORREF colour;
    } cases[] = {{kRed, RGB(255, 0, 0)}, {kPlain, GetSysColor(COLOR_WINDOWTEXT)}};
    // A count of exactly 1 shows that one ShowWindow paints each static once. kPlain has to keep
    // the system colour, so the red set for its neighbour must not leak into it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        drv::PaintedLook look = drv::LastPaint(Item(c.id));
        EXPECT_EQ(look.paints, 1);
        EXPECT_EQ(look.textColor, c.colour);
    }
}

// WM_SETFONT repaints only when asked to, and a repaint asks the parent again.
TEST_F(Painting, AFontWithRedrawRepaints) {
    ShowWindow(dialog, SW_SHOW);
    HFONT font = CreateFontA(20, 10, 0, 0, 200, 0, 1, 0, 0, 0, 0, 0, 0x30, "Arial");
    // With FALSE as the last parameter neither the paint count nor the font of the last paint
    // changes. The same message with TRUE raises the count from 1 to 2.
    SendMessageA(Item(kRed), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(drv::LastPaint(Item(kRed)).paints, 1);
    EXPECT_NE(drv::LastPaint(Item(kRed)).font, font);
    SendMessageA(Item(kRed), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    drv::PaintedLook look = drv::LastPaint(Item(kRed));
    EXPECT_EQ(look.paints, 2);
    EXPECT_EQ(look.font, font);
    EXPECT_EQ(look.textColor, RGB(255, 0, 0));
    InvalidateRect(Item(kPlain), nullptr, TRUE);
    // The font messages went to kRed alone, so kPlain has one paint from the show and one from the
    // invalidation.
    EXPECT_EQ(drv::LastPaint(Item(kPlain)).paints, 2);
    // The static still uses the font, so the dialog goes first and the font after it.
    DestroyWindow(dialog);
    DeleteObject(font);
}

TEST(DeviceContexts, ColoursLiveAsLongAsTheContext) {
    drv::ResetForTests();
    HWND w = CreateWindowExA(0, "Static", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    // SetTextColor returns the colour it replaces, here the default that the line before has read.
    EXPECT_EQ(SetTextColor(dc, RGB(0, 0, 255)), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    // After the release the old handle is refused: both colour calls answer CLR_INVALID and a
    // second release returns 0.
    EXPECT_EQ(GetTextColor(dc), CLR_INVALID);
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(w, dc), 0);
    drv::ResetForTests();
}

}  // namespace
