// The system ANSI code page of the Win32 stand-in: lead bytes, the pages it
// accepts, and the conversions the host uses for word texts and font widths.
#include <gtest/gtest.h>

#include "win32_codepage.h"

namespace {

using orvane::win32::AnsiByteToUnicode;
using orvane::win32::SetSystemCodePage;
using orvane::win32::UnicodeCharToAnsi;

// The code page is shared by the process. The tests below expect to start in 1252, so it is put
// back after each one.
class CodePage : public ::testing::Test {
protected:
    void TearDown() override { SetSystemCodePage(1252); }
};

TEST_F(CodePage, LeadBytesOfTheDoubleByteCodePages) {
    // The rows sit on the edges of the ranges. 932 has two of them, 0x81 to 0x9F and 0xE0 to 0xFC,
    // with single bytes between; 936 has one, from 0x81 to 0xFE. In 1252 no byte leads a pair.
    static const struct {
        UINT codePage;
        BYTE byte;
        bool lead;
    } cases[] = {
        {932, 0x80, false}, {932, 0x81, true},  {932, 0x9F, true},  {932, 0xA0, false},
        {932, 0xDF, false}, {932, 0xE0, true},  {932, 0xFC, true},  {932, 0xFD, false},
        {936, 0x80, false}, {936, 0x81, true},  {936, 0xFE, true},  {936, 0xFF, false},
        {949, 0x81, true},  {949, 0xFE, true},  {950, 0x81, true},  {950, 0xFF, false},
        {1252, 0x93, false}, {1252, 0x81, false}, {936, 0x41, false}, {932, 0x00, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " byte 0x" << std::hex << int(c.byte));
        // Asked by number while the page of the previous row is still in force, so the answer must
        // depend on the argument. The comparison with FALSE is there because a BOOL may be any
        // nonzero value.
        EXPECT_EQ(IsDBCSLeadByteEx(c.codePage, c.byte) != FALSE, c.lead);
        ASSERT_TRUE(SetSystemCodePage(c.codePage));
        EXPECT_EQ(GetACP(), c.codePage);
        EXPECT_EQ(IsDBCSLeadByte(c.byte) != FALSE, c.lead);
        // Code page 0 stands for the one in force, so it has to agree with the call that takes no
        // code page.
        EXPECT_EQ(IsDBCSLeadByteEx(0, c.byte) != FALSE, c.lead) << "CP_ACP";
    }
}

TEST_F(CodePage, OnlyWindowsAnsiCodePagesAreAccepted) {
    // 1252 comes last on purpose: the loop over the refused pages expects it to be still in force.
    for (UINT accepted : {874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1253u, 1258u, 1252u}) {
        SCOPED_TRACE(accepted);
        EXPECT_TRUE(SetSystemCodePage(accepted));
        EXPECT_EQ(GetACP(), accepted);
    }
    // Johab is double-byte with lead bytes of its own; OEM pages are never the
    // ANSI code page. The page in force stays.
    for (UINT refused : {0u, 437u, 850u, 1361u, 1259u, 65001u, 99999u}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(SetSystemCodePage(refused));
        // A refused call must change nothing, so it is not enough that it returns false.
        EXPECT_EQ(GetACP(), 1252u);
    }
}

TEST_F(CodePage, ConversionsFollowTheCodePageInForce) {
    EXPECT_EQ(UnicodeCharToAnsi(0x2019), "\x92");
    EXPECT_EQ(UnicodeCharToAnsi(0x201C), "\x93");
    EXPECT_EQ(UnicodeCharToAnsi(0x4E01), "?");
    // 0x80 is the euro sign in 1252, which tells this page apart from Latin-1, where that byte is
    // a control character.
    EXPECT_EQ(AnsiByteToUnicode(0x80), char32_t(0x20AC));
    EXPECT_EQ(AnsiByteToUnicode(0x41), char32_t('A'));
    ASSERT_TRUE(SetSystemCodePage(936));
    // The character that gave '?' under 1252 now has a two-byte code.
    EXPECT_EQ(UnicodeCharToAnsi(0x4E01), "\xB6\xA1");
    EXPECT_EQ(UnicodeCharToAnsi(0x2019), "\xA1\xAF");
    // A lead byte stands for no character by itself.
    EXPECT_EQ(AnsiByteToUnicode(0xB6), char32_t(0));
    EXPECT_EQ(AnsiByteToUnicode(0x41), char32_t('A'));
}

TEST_F(CodePage, CharactersThePageLacksTakeTheirBestFitBeforeAQuestionMark) {
    // Every accepted code page: a character it holds converts as itself, one
    // it lacks to its look-alike, and only one without any to '?'.
    struct Case {
        UINT codePage;
        char32_t ch;
        const char* ansi;
        const char* what;
    } cases[] = {
        {1252, 0x2212, "-", "minus sign"},
        {1252, 0x2217, "*", "asterisk operator"},
        {1252, 0x223C, "~", "tilde operator"},
        {1252, 0x2009, " ", "thin space"},
        {1252, 0x200A, " ", "hair space"},
        {1252, 0x3000, " ", "ideographic space"},
        {1252, 0x2010, "-", "hyphen"},
        {1252, 0x2032, "'", "prime"},
        {1252, 0xFF21, "A", "fullwidth A"},
        {1252, 0x2022, "\x95", "bullet: held, so itself"},
        {1252, 0x2219, "\xB7", "bullet operator: the middle dot"},
        {1252, 0x0151, "o", "o with double acute: the letter without its accent"},
        {1252, 0x0142, "l", "l with stroke"},
        {1252, 0x4E01, "?", "a CJK character has no fit"},
        {1252, 0x00DF, "\xDF", "sharp s is held"},
        {1250, 0x0151, "\xF5", "held in Central European"},
        {1250, 0x2212, "-", "minus sign"},
        {1251, 0x00E9, "e", "e acute in Cyrillic"},
        {1251, 0x2212, "-", "minus sign"},
        {1253, 0x2217, "*", "asterisk operator in Greek"},
        {1254, 0x223C, "~", "tilde operator in Turkish"},
        {1255, 0x2009, " ", "thin space in Hebrew"},
        {1256, 0x2010, "-", "hyphen in Arabic"},
        {1257, 0x2212, "-", "minus sign in Baltic"},
        {1258, 0x2217, "*", "asterisk operator in Vietnamese"},
        {874, 0x2212, "-", "minus sign in Thai"},
        {874, 0x00E9, "e", "e acute in Thai"},
        {932, 0x2212, "\x81\x7C", "Shift-JIS holds the minus sign"},
        {932, 0x2009, " ", "thin space in Shift-JIS"},
        {936, 0x2217, "*", "asterisk operator in GBK"},
        {949, 0x223C, "\xA1\xAD", "UHC holds the tilde operator"},
        {950, 0x2009, " ", "thin space in Big5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << c.what);
        // The page is set for each row, since neighbouring rows may differ. The ASSERT also covers
        // 1254 to 1257, which the list of accepted pages above does not contain.
        ASSERT_TRUE(SetSystemCodePage(c.codePage));
        // The whole string is compared, so a fallback has to be exactly one character, with no '?'
        // beside it.
        EXPECT_EQ(UnicodeCharToAnsi(c.ch), c.ansi);
    }
}

}  // namespace
