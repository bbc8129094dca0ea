// The MuPDF-level word extraction on fixture PDFs written by the test.
#include <cmath>

#include "win32_codepage.h"
#include "words_extract.h"
#include "words_fixture.h"

using orvane::host::PageWords;
using wordsfixture::ContentPage;
using wordsfixture::OpenDoc;

namespace {

// Writes a one-page PDF, opens it and extracts the words of page 0. The callers read texts, styles
// and fonts after the page and the document are gone, so PageWords has to own what it refers to.
PageWords Extract(const std::string& content, const std::string& resources = "", int rotate = 0) {
    fixture::Pdf pdf;
    pdf.pages.push_back(ContentPage(content, resources));
    pdf.pages.back().rotate = rotate;
    OpenDoc doc(pdf);
    PageWords words;
    fz_page* page = doc.LoadPage(0);
    // EXPECT is used because the fatal ASSERT macros need a function returning void; hence the
    // separate check for null before the extraction.
    EXPECT_NE(page, nullptr);
    if (page) {
        EXPECT_TRUE(orvane::host::ExtractPageWords(orvane::host::HostContext(), page, &words));
    }
    OpenDoc::DropPage(page);
    return words;
}

std::vector<std::string> Texts(const PageWords& words) {
    std::vector<std::string> out;
    for (const auto& w : words.words)
        out.push_back(w.text);
    return out;
}

// ASFixed holds 16 fraction bits, so 0x18000 is 1.5 points.
double Pt(ASFixed v) { return v / 65536.0; }

// Goes from the word to its first character and from there to the style. The at() calls throw on a
// bad index, which fails the test instead of reading past the end. The reference points into
// `words`, which must outlive it.
const orvane::host::WordStyle& FirstStyle(const PageWords& words, size_t word) {
    return words.styles.at(words.chars.at(words.words.at(word).firstChar).style);
}

// The code page is shared by the whole process, so it is put back to 1252 even after a test that
// failed halfway.
class WordsExtract : public ::testing::Test {
protected:
    void TearDown() override { orvane::win32::SetSystemCodePage(1252); }
};

TEST_F(WordsExtract, GrayRgbCmykAndOtherSpacesWithTheirComponents) {
    // Colours and the render mode outlive ET. That is why the last line sets Tr back to 0:
    // otherwise "Spot" would be stroked and its fill colour would not count.
    const PageWords words = Extract(
        "BT /F1 12 Tf 0.5 g 72 720 Td (Gray text) Tj ET\n"
        "BT /F1 12 Tf 1 0 0 rg 72 700 Td (Red) Tj ET\n"
        "BT /F1 12 Tf 1 0 0 0 k 72 680 Td (Cyan) Tj ET\n"
        "BT /F1 12 Tf 0 0 1 RG 1 Tr 72 660 Td (Stroked) Tj ET\n"
        "BT /F1 12 Tf 0 Tr /CS0 cs 1 scn 72 640 Td (Spot) Tj ET\n",
        "<< /ColorSpace << /CS0 [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
        "/C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] >> >>");
    ASSERT_EQ(Texts(words), (std::vector<std::string>{"Gray", "text", "Red", "Cyan", "Stroked", "Spot"}));
    const PDColorValueRec gray = FirstStyle(words, 0).color;
    EXPECT_EQ(gray.space, PDDeviceGray);
    // Components are 16.16 fixed numbers: 0.5 * 0x10000 = 0x8000, and full intensity is 0x10000.
    EXPECT_EQ(gray.value[0], 0x8000);
    const PDColorValueRec red = FirstStyle(words, 2).color;
    EXPECT_EQ(red.space, PDDeviceRGB);
    EXPECT_EQ(red.value[0], 0x10000);
    EXPECT_EQ(red.value[1], 0);
    const PDColorValueRec cyan = FirstStyle(words, 3).color;
    EXPECT_EQ(cyan.space, PDDeviceCMYK);
    EXPECT_EQ(cyan.value[0], 0x10000);
    EXPECT_EQ(cyan.value[3], 0);
    // Render mode 1 strokes the glyphs, so the style has to take the blue set with RG and not the
    // cyan fill that is still in force.
    const PDColorValueRec stroked = FirstStyle(words, 4).color;
    EXPECT_EQ(stroked.space, PDDeviceRGB);
    EXPECT_EQ(stroked.value[2], 0x10000);
    const PDColorValueRec spot = FirstStyle(words, 5).color;
    EXPECT_EQ(spot.space, PDDeviceRGB);   // converted: magenta
    // The tint function turns 1 into CMYK 0 1 0 0. The test asks for much red and little green and
    // leaves room for the exact result of the conversion to RGB.
    EXPECT_GT(spot.value[0], 0xC000) << spot.value[0] << " " << spot.value[1] << " " << spot.value[2];
    EXPECT_LT(spot.value[1], 0x8000);
}

TEST_F(WordsExtract, IccBasedSpacesByTheirComponentCount) {
    // The ICCBased entries carry no profile, just the number of components, so N alone has to
    // decide: 1 gives gray, 4 gives CMYK.
    const PageWords words = Extract("BT /F1 12 Tf /G cs 0.25 sc 72 720 Td (gray) Tj ET\n"
                                    "BT /F1 12 Tf /C cs 0 0 0 1 sc 72 700 Td (cmyk) Tj ET\n",
                                    "<< /ColorSpace << /G [/ICCBased << /N 1 >>] /C [/ICCBased << /N 4 >>] >> >>");
    ASSERT_EQ(Texts(words), (std::vector<std::string>{"gray", "cmyk"}));
    EXPECT_EQ(FirstStyle(words, 0).color.space, PDDeviceGray);
    // 0.25 * 0x10000 = 0x4000.
    EXPECT_EQ(FirstStyle(words, 0).color.value[0], 0x4000);
    EXPECT_EQ(FirstStyle(words, 1).color.space, PDDeviceCMYK);
    EXPECT_EQ(FirstStyle(words, 1).color.value[3], 0x10000);
}

TEST_F(WordsExtract, SizeFontNameAndQuadInUserSpace) {
    // The offset 36 360 goes through the doubling matrix too, so "Big" starts at 72 720, clear of
    // "Hi" at 700.
    const PageWords words = Extract("BT /F2 10 Tf 2 0 0 2 0 0 Tm 36 360 Td (Big) Tj ET\n"
                                    "BT /F1 12 Tf 72 700 Td (Hi) Tj ET\n");
    ASSERT_EQ(words.words.size(), 2u);
    const auto& big = FirstStyle(words, 0);
    EXPECT_NEAR(Pt(big.size), 20.0, 0.01);   // 10 points under a matrix that doubles
    EXPECT_EQ(big.font->name, "Times-Roman");
    const auto& hi = words.words[1];
    EXPECT_EQ(FirstStyle(words, 1).font->name, "Helvetica");
    const Quad& q = hi.quad;
    // Both left corners lie at the start of the text, because the baseline is horizontal.
    EXPECT_NEAR(Pt(q.bl.h), 72, 0.01);
    EXPECT_NEAR(Pt(q.tl.h), 72, 0.01);
    // "Hi" in Helvetica: H 722 + i 222 thousandths of 12 points.
    EXPECT_NEAR(Pt(q.tr.h), 72 + 0.944 * 12, 0.05);
    // The baseline is at 700. The quad reaches below it and its top lies between 6 and 13 points
    // above it, which fits 12 point text without pinning the exact ascent.
    EXPECT_LT(Pt(q.bl.v), 700);
    EXPECT_GT(Pt(q.tl.v), 700 + 6);
    EXPECT_LT(Pt(q.tl.v), 700 + 13);
    // Helvetica widths for the ANSI bytes: 'H' 722, 'i' 222, space 278.
    EXPECT_EQ(FirstStyle(words, 1).font->widths[static_cast<unsigned char>('H')], 722);
    EXPECT_EQ(FirstStyle(words, 1).font->widths[static_cast<unsigned char>('i')], 222);
    EXPECT_EQ(FirstStyle(words, 1).font->widths[static_cast<unsigned char>(' ')], 278);
}

// Measures at a right angle to the baseline. The slant 1 0 0.3 1 shifts the tops sideways but
// leaves them 10 points up; 0 2 -2 0 turns and doubles, giving 20; 1 0 0 3 stretches the height
// alone, giving 30.
TEST_F(WordsExtract, SizeIsTheHeightAcrossTheBaseline) {
    // Horizontal scaling and a slanted text matrix leave the size as set; a
    // rotated or scaled matrix counts.
    static const struct {
        const char* content;
        double points;
        const char* probe;
    } cases[] = {
        {"BT /F1 12 Tf 50 Tz 72 700 Td (narrow) Tj ET", 12, "Tz 50"},
        {"BT /F1 12 Tf 200 Tz 72 700 Td (wide) Tj ET", 12, "Tz 200"},
        {"BT /F1 10 Tf 1 0 0.3 1 72 700 Tm (slanted) Tj ET", 10, "slanted"},
        {"BT /F1 10 Tf 0 2 -2 0 300 100 Tm (turned) Tj ET", 20, "rotated and doubled"},
        {"BT /F1 10 Tf 1 0 0 3 72 700 Tm (tall) Tj ET", 30, "stretched upwards"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        const PageWords words = Extract(c.content);
        // One word per case also shows that narrow, wide or turned letters are not torn apart; the
        // style lookup below needs that word to exist.
        ASSERT_EQ(words.words.size(), 1u);
        EXPECT_NEAR(Pt(FirstStyle(words, 0).size), c.points, 0.01);
    }
}

TEST_F(WordsExtract, QuadsStayInUserSpaceOnRotatedPagesAndAlongRotatedText) {
    const std::string content = "BT /F1 12 Tf 72 700 Td (Hi) Tj ET\n"
                                "BT /F1 12 Tf 0 1 -1 0 300 100 Tm (Upwards text) Tj ET\n";
    const PageWords plain = Extract(content);
    // The same content with a page rotation of 90 degrees. Its quads must match the unrotated
    // page, so the rotation may not leak into the coordinates.
    const PageWords turned = Extract(content, "", 90);
    ASSERT_EQ(Texts(plain), (std::vector<std::string>{"Hi", "Upwards", "text"}));
    ASSERT_EQ(Texts(turned), Texts(plain));
    for (size_t i = 0; i < plain.words.size(); ++i) {
        EXPECT_NEAR(Pt(turned.words[i].quad.bl.h), Pt(plain.words[i].quad.bl.h), 0.01) << i;
        EXPECT_NEAR(Pt(turned.words[i].quad.tr.v), Pt(plain.words[i].quad.tr.v), 0.01) << i;
    }
    // Text running up the page: the word's far end is above its start.
    const Quad& up = plain.words[1].quad;
    // The matrix 0 1 -1 0 300 100 sends the baseline straight up from 300 100. The bottom right
    // corner therefore differs from the bottom left in v and shares its h.
    EXPECT_NEAR(Pt(up.bl.v), 100, 0.01);
    EXPECT_GT(Pt(up.br.v), 100 + 30);
    EXPECT_NEAR(Pt(up.br.h), Pt(up.bl.h), 0.01);
}

TEST_F(WordsExtract, WordsSplitAtBlanksLargeGapsAndLinesInContentOrder) {
    // "second line" stands lower on the page but comes first in the content, and the result keeps
    // that order. "Hel" and "lo" touch, and the 80 in the TJ array pulls V towards A, so they stay
    // together with "far". The -400 opens 0.4 em, which starts a new word. Invisible and clipping
    // text is listed like any other.
    const PageWords words = Extract(
        "BT /F1 12 Tf 72 600 Td (second line) Tj ET\n"
        "BT /F1 12 Tf 72 700 Td (Hel) Tj (lo) Tj [(A) 80 (V)] TJ [(far) -400 (apart)] TJ ET\n"
        "BT /F1 12 Tf 72 650 Td (left) Tj 100 0 Td (right) Tj 0 -14 Td (below) Tj ET\n"
        "BT /F1 12 Tf 3 Tr 72 500 Td (invisible) Tj ET\n"
        "BT /F1 12 Tf 4 Tr 72 480 Td (clipped) Tj ET\n");
    EXPECT_EQ(Texts(words), (std::vector<std::string>{"second", "line", "HelloAVfar", "apart", "left", "right",
                                                      "below", "invisible", "clipped"}));
}

TEST_F(WordsExtract, LetterSpacedTextSplitsWhereItsOwnGapsWiden) {
    // Courier at 10 points with 3 points between letters: every letter lies
    // 0.3 em from the next. Below, 1.5 points (0.15 em) with kerning of two
    // thousandths either way around it, and a word gap made by positioning.
    // Plain text on the line after keeps the fixed gap.
    const PageWords words = Extract(
        "BT /F3 10 Tf 3 Tc 72 700 Td (Crc result = 0;) Tj ET\n"
        "BT /F1 10 Tf 1.5 Tc 72 680 Td [(si) 2 (gn) -2 (i) 2 (f) -2 (i) 2 (c) -2 (ant) -600 (digits)] TJ ET\n"
        "BT /F1 10 Tf 72 660 Td [(A) -200 (B) (C)] TJ ET\n");
    // In the second line -600 adds 6 points to the 1.5 between letters, so 7.5 points stand out
    // against 1.5 and "digits" starts a new word. In the last line A and B part at the -200, while
    // B and C, with no adjustment between them, stay one word.
    EXPECT_EQ(Texts(words),
              (std::vector<std::string>{"Crc", "result", "=", "0;", "significant", "digits", "A", "BC"}));
}

// Reads the same page under two code pages, so the differences come from the conversion alone.
TEST_F(WordsExtract, TextInTheSystemCodePage) {
    // WinAnsi bytes: e9 e-acute, 93/94 curly double quotes, 92 right single quote.
    // Symbol's a is alpha: no 1252 byte holds it. Code 173 is the fi ligature.
    const std::string content = "BT /F1 12 Tf 72 700 Td (caf\xe9 \x93Hi\x94 don\x92t) Tj ET\n"
                                "BT /F6 12 Tf 72 680 Td (a) Tj ET\n"
                                "BT /F8 12 Tf 72 660 Td (\xadnd) Tj ET\n";
    // The Differences array puts the fi glyph at code 173, which is the \xad in the content.
    const std::string resources = "<< /Font << /F8 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                  "/Encoding << /Differences [173 /fi] >> >> >> >>";
    // The character without a byte in 1252 becomes '?', while the ligature is spelled out as "fi"
    // and gives "find".
    EXPECT_EQ(Texts(Extract(content, resources)),
              (std::vector<std::string>{"caf\xe9", "\x93Hi\x94", "don\x92t", "?", "find"}));
    ASSERT_TRUE(orvane::win32::SetSystemCodePage(936));
    // Under 936 the accent and the curly quotes take two bytes each, and alpha now has a code, so
    // the '?' is gone. The ligature is spelled out as before.
    EXPECT_EQ(Texts(Extract(content, resources)),
              (std::vector<std::string>{"caf\xa8\xa6", "\xa1\xb0Hi\xa1\xb1", "don\xa1\xaft", "\xa6\xc1", "find"}));
}

TEST_F(WordsExtract, BadPagesYieldTheWordsTheyHave) {
    // Extract also expects the extraction itself to succeed, so a page without text counts as a
    // page with no words, not as an error.
    EXPECT_TRUE(Extract("").words.empty());
    EXPECT_TRUE(Extract("0 0 m 100 100 l S").words.empty());
    // F9 is not defined and the last string is never closed. The test pins just the first word,
    // which precedes both faults; how much is recovered afterwards is left open.
    const PageWords broken = Extract("BT /F1 12 Tf 72 700 Td (Before) Tj ET\nBT /F9 12 Tf (x) Tj ET\n"
                                     "BT /F1 12 Tf 72 680 Td (After) Tj ET BT /F1 12 Tf 72 660 Td (Cut");
    ASSERT_GE(broken.words.size(), 1u);
    EXPECT_EQ(broken.words[0].text, "Before");
    // A font without a name still gives a style with a font record.
    const PageWords unnamed = Extract("BT /F7 12 Tf 72 700 Td (x) Tj ET",
                                      "<< /Font << /F7 << /Type /Font /Subtype /Type1 >> >> >>");
    // The loop asks for no words in particular; it checks the font record if the nameless font
    // yields some.
    for (const auto& w : unnamed.words)
        EXPECT_NE(FirstStyle(unnamed, 0).font, nullptr) << w.text;
    const PageWords tagged = Extract("BT /F7 12 Tf 72 700 Td (x) Tj ET",
                                     "<< /Font << /F7 << /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Courier >> >> >>");
    ASSERT_EQ(tagged.words.size(), 1u);
    // The six letters and the plus sign that mark a font subset are removed from the name.
    EXPECT_EQ(FirstStyle(tagged, 0).font->name, "Courier");
}

// 250 lines of 400 words make 100000. At 1 point a "w" and its blank are 0.722 + 0.278 = 1 point
// wide, so a line takes 400 points, and 250 lines at 1.2 points take 300 of the 780 below the
// start.
TEST_F(WordsExtract, HundredThousandWords) {
    std::string line = "(";
    for (int i = 0; i < 400; ++i)
        line += "w ";
    // T* moves down by the leading set with TL, so the line can be repeated without a position of
    // its own.
    line += ") Tj T*\n";
    std::string content = "BT /F1 1 Tf 1.2 TL 10 780 Td\n";
    for (int i = 0; i < 250; ++i)
        content += line;
    content += "ET\n";
    const PageWords words = Extract(content);
    EXPECT_EQ(words.words.size(), 100000u);
}

}  // namespace
