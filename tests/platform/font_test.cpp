// Fonts as records: what CreateFont keeps, who may delete what, and CFont's
// ownership of its font.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "afxwin.h"
#include "template_builder.h"
#include "win32_driver.h"

namespace {

namespace drv = win32::driver;

// Follows fonts from creation to deletion and checks their recorded attributes, without drawing
// any text. Handles made by CreateFontA are queried through the driver and belong to the caller,
// who deletes them, whereas a dialog's own font refuses deletion. A count of live created fonts
// exposes leaks and is compared with a value taken at the start of a test, so fonts alive before
// do not matter. The last test applies the same count to CFont, whose object holds at most one
// font at a time.
TEST(Fonts, CreateFontKeepsEveryAttribute) {
    HFONT font = CreateFontA(-13, 7, 900, 450, FW_BOLD, TRUE, TRUE, TRUE, DEFAULT_CHARSET, 3, 2, 1,
                             DEFAULT_PITCH | FF_SWISS, "Arial");
    ASSERT_NE(font, nullptr);
    LOGFONTA f;
    ASSERT_TRUE(drv::FontAttributes(font, &f));
    EXPECT_EQ(f.lfHeight, -13);
    EXPECT_EQ(f.lfWidth, 7);
    EXPECT_EQ(f.lfEscapement, 900);
    EXPECT_EQ(f.lfOrientation, 450);
    EXPECT_EQ(f.lfWeight, FW_BOLD);
    EXPECT_EQ(f.lfItalic, 1);
    EXPECT_EQ(f.lfUnderline, 1);
    EXPECT_EQ(f.lfStrikeOut, 1);
    EXPECT_EQ(f.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(f.lfOutPrecision, 3);
    EXPECT_EQ(f.lfClipPrecision, 2);
    EXPECT_EQ(f.lfQuality, 1);
    EXPECT_EQ(f.lfPitchAndFamily, FF_SWISS);
    EXPECT_STREQ(f.lfFaceName, "Arial");
    EXPECT_TRUE(DeleteObject(font));
}

TEST(Fonts, FaceNamesAreCutAndWeightsChecked) {
    // Forty characters exceed the face name field of 32, so 31 are kept and the last place holds
    // the terminator.
    std::string longFace(40, 'F');
    HFONT font = CreateFontA(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, longFace.c_str());
    LOGFONTA f;
    ASSERT_TRUE(drv::FontAttributes(font, &f));
    EXPECT_EQ(std::string(f.lfFaceName), std::string(LF_FACESIZE - 1, 'F'));
    DeleteObject(font);
    // Weights run from 0 to 1000; 1001 and -1 are the nearest values outside, and each yields no
    // font.
    EXPECT_EQ(CreateFontA(10, 0, 0, 0, 1001, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"), nullptr);
    EXPECT_EQ(CreateFontA(10, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"), nullptr);
}

// A deleted font is no font any more; deleting it again, or deleting a font of
// the window system, does nothing.
TEST(Fonts, OnlyTheMakersFontsAreDeleted) {
    int before = drv::LiveCreatedFonts();
    HFONT font = CreateFontA(20, 10, 0, 0, 200, 0, 1, 0, 0, 0, 0, 0, 0x30, "Arial");
    EXPECT_EQ(drv::LiveCreatedFonts(), before + 1);
    EXPECT_TRUE(DeleteObject(font));
    // With a null output the call only tells whether the handle is still a font.
    EXPECT_FALSE(drv::FontAttributes(font, nullptr));
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(nullptr));
    // The two failed deletions must not lower the count a second time.
    EXPECT_EQ(drv::LiveCreatedFonts(), before);

    drv::ResetForTests();
    test_template::Builder b("Fonts", 60, 30);
    b.Add({"Static", "label", 5, SS_LEFT, 5, 5, 40, 10});
    std::vector<BYTE> bytes = b.Bytes();
    HWND dialog = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                             nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(dialogFont, nullptr);
    EXPECT_FALSE(DeleteObject(dialogFont));
    LOGFONTA f;
    ASSERT_TRUE(drv::FontAttributes(dialogFont, &f)) << "the dialog's font stays usable";
    EXPECT_STREQ(f.lfFaceName, "MS Sans Serif");
    // 8 * 96 / 72 is 10.67, rounded to 11; the minus sign marks a character height instead of a
    // cell height.
    EXPECT_EQ(f.lfHeight, -11) << "8 points at 96 dots per inch";
    drv::ResetForTests();
}

// A CFont owns one font: a second CreateFont is refused until it is deleted, and
// the font goes with the object.
TEST(Fonts, CFontOwnsItsFont) {
    int before = drv::LiveCreatedFonts();
    {
        CFont font;
        EXPECT_TRUE(font.CreateFont(20, 10, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x30, "Arial"));
        HFONT first = font;
        // Only the weight differs from the first call, and the handle and the live count both show
        // that the first font stayed in place.
        EXPECT_FALSE(font.CreateFont(20, 10, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x30, "Arial"));
        EXPECT_EQ(static_cast<HFONT>(font), first);
        EXPECT_EQ(drv::LiveCreatedFonts(), before + 1) << "the refused call made nothing";
        // Deleting also clears the stored handle, which is what lets the next CreateFont succeed.
        EXPECT_TRUE(font.DeleteObject());
        EXPECT_EQ(font.m_hObject, nullptr);
        // This font is not deleted explicitly; the destructor at the end of the block frees it,
        // which brings the count back to its starting value.
        EXPECT_TRUE(font.CreateFont(20, 10, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x30, "Arial"));
    }
    EXPECT_EQ(drv::LiveCreatedFonts(), before);
}

}  // namespace
