#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "PdfHtml.h"
#include "html_fake_host.h"
#include "pdf_fixture.h"
#include "win32_codepage.h"

using htmlhost::AddWord;
using htmlhost::MakeWord;
using fakehost::S;

namespace {

const PDColorValueRec kBlack{PDDeviceGray, {0, 0, 0, 0}};

class HtmlSpans : public htmlhost::PageFixture {
protected:
    // A word on the line whose bottom is `bottom`, `height` pixels high.
    pdfwordstr* Word(const char* text, int left, int right, int bottom = 62, const char* font = "Helvetica") {
        pdfwordstr* w = MakeWord(text, AVRect{static_cast<AVDevCoord>(left), static_cast<AVDevCoord>(bottom - 12),
                                              static_cast<AVDevCoord>(right), static_cast<AVDevCoord>(bottom)},
                                 font);
        AddWord(page, w);
        return w;
    }

    std::vector<std::string> SpanTexts() const {
        std::vector<std::string> out;
        for (int i = 0; i < page->m_spans->GetCount(); ++i)
            out.emplace_back(static_cast<htmlstr*>(page->m_spans->GetAt(i))->m_html);
        return out;
    }
    std::string Css(int i) const { return static_cast<const char*>(static_cast<htmlstr*>(page->m_spans->GetAt(i))->m_css); }
    wordstyle* Style(int i) const { return static_cast<wordstyle*>(page->m_styles->GetAt(i)); }

};

TEST(HtmlStyleRule, BrowserFaceFromTheFontName) {
    // The family a browser can find (no subset tag, no style suffix, words
    // apart), weight and slant as CSS knows them, and a generic family.
    struct Case {
        const char* font;
        const char* style;
        const char* weight;
        const char* family;
    } cases[] = {
        {"Arial,Bold", "normal", "bold", "'Arial',sans-serif"},
        {"Arial,BoldItalic", "italic", "bold", "'Arial',sans-serif"},
        {"Arial-BoldItalicMT", "italic", "bold", "'Arial',sans-serif"},
        {"Times-Italic", "italic", "normal", "'Times',serif"},
        {"Times-Roman", "normal", "normal", "'Times',serif"},
        {"Helvetica-BoldOblique", "italic", "bold", "'Helvetica',sans-serif"},
        {"TimesNewRomanPS-BoldMT", "normal", "bold", "'Times New Roman','TimesNewRoman',serif"},
        {"TimesNewRomanPSMT", "normal", "normal", "'Times New Roman','TimesNewRoman',serif"},
        {"ArialMT", "normal", "normal", "'Arial',sans-serif"},
        {"CourierNewPS-ItalicMT", "italic", "normal", "'Courier New','CourierNew',monospace"},
        {"ABCDEF+DejaVuSansMono-Bold", "normal", "bold", "'DejaVu Sans Mono','DejaVuSansMono',monospace"},
        {"MinionPro-It", "italic", "normal", "'Minion Pro','MinionPro',serif"},
        {"PTSerif-Regular", "normal", "normal", "'PT Serif','PTSerif',serif"},
        {"SegoeUI-Semibold", "normal", "bold", "'Segoe UI','SegoeUI',sans-serif"},
        {"CMR10", "normal", "normal", "'CMR10',serif"},
        {"CMBX12", "normal", "bold", "'CMBX12',serif"},
        {"CMTI10", "italic", "normal", "'CMTI10',serif"},
        {"CMTT10", "normal", "normal", "'CMTT10',monospace"},
        {"Helvetica-Narrow", "normal", "normal", "'Helvetica',sans-serif"},
        {"Courier", "normal", "normal", "'Courier',monospace"},
        // A style word that opens the name is part of the family.
        {"BoldFace", "normal", "normal", "'Bold Face','BoldFace',serif"},
        {"BoldFace-Italic", "italic", "normal", "'Bold Face','BoldFace',serif"},
        {"MyBold", "normal", "bold", "'My',serif"},
        // A comma or hyphen that comes first cuts nothing.
        {",Thin", "normal", "normal", "'Thin',serif"},
        {"-Thin-Wide", "normal", "normal", "'Thin-Wide',serif"},
        // Nothing left of the name: the generic family alone.
        {"+++", "normal", "normal", "serif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string expected = std::string("{font-style:") + c.style + ";font-weight:" + c.weight +
                                     ";font-size:12px;font-family:" + c.family + ";color:#000000}";
        EXPECT_EQ(std::string(BuildStyleRule(c.font, 12, "#000000")), expected);
    }
}

TEST(HtmlStyleRule, FamilyKeepsOnlyWhatAFamilyNameNeeds) {
    // Each could end the declaration, the rule or the STYLE element, open a
    // comment or a string, or call a function.
    struct Case {
        const char* font;
        const char* family;
    } cases[] = {
        {"Evil}</STYLE><script>", "'Evil STYL Escript','EvilSTYLEscript',serif"},
        {"Open/*", "'Open',serif"},
        {"A;b\"c\\d{e\x01\x7F", "'Abcde',serif"},
        {"F(x)[y]'z'", "'Fxyz',serif"},
        {"url(http://x)", "'urlhttpx',serif"},
        {"Na me_1", "'Na me_1',serif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string rule = BuildStyleRule(c.font, 9, "#ff0000").operator const char*();
        EXPECT_EQ(rule, std::string("{font-style:normal;font-weight:normal;font-size:9px;font-family:") + c.family +
                            ";color:#ff0000}");
    }
}

TEST(HtmlStyleRule, DoubleByteNamesAreSearchedAndCleanedByCharacter) {
    ASSERT_TRUE(orvane::win32::SetSystemCodePage(932));
    // 0x95 0x5C is one Shift-JIS character whose second byte is a backslash:
    // the character goes as a whole. "Bold" inside a double-byte character
    // (0x81 'B') is not found, nor cut off as a style suffix.
    const std::string sjis = BuildStyleRule("X\x95\x5CY", 9, "#000000").operator const char*();
    const std::string notBold = BuildStyleRule("A\x81" "Bold", 9, "#000000").operator const char*();
    const std::string hyphen = BuildStyleRule("A\x81-B-C", 9, "#000000").operator const char*();
    ASSERT_TRUE(orvane::win32::SetSystemCodePage(1252));
    const std::string head = "{font-style:normal;font-weight:normal;font-size:9px;font-family:";
    EXPECT_EQ(sjis, head + "'XY',serif;color:#000000}");
    EXPECT_EQ(notBold, head + "'A\x81" "Bold',serif;color:#000000}");
    EXPECT_EQ(hyphen, head + "'A\x81-B',serif;color:#000000}");
}

TEST_F(HtmlSpans, ColourText) {
    struct Case {
        PDColorValueRec color;
        const char* text;
    } cases[] = {
        {{PDDeviceGray, {0x8000, 0, 0, 0}}, "#7f7f7f"},
        {{PDDeviceGray, {0x10000, 0, 0, 0}}, "#ffffff"},
        {{PDDeviceRGB, {0x10000, 0, 0, 0}}, "#ff0000"},
        {{PDDeviceRGB, {0, 0x8000, 0x10000, 0}}, "#007fff"},
        {{PDDeviceCMYK, {0xC000, 0, 0, 0x8000}}, "#007f7f"},
        {{PDDeviceCMYK, {0, 0, 0, 0}}, "#ffffff"},
        {{PDDeviceCMYK, {0, 0, 0, 0x10000}}, "#000000"},
        {{3, {0x10000, 0x10000, 0x10000, 0x10000}}, "#000000"},
        // Components outside 0 .. 1.0 stay within their own two digits.
        {{PDDeviceRGB, {0x20000, -5, 0x8000, 0}}, "#ff007f"},
        {{PDDeviceCMYK, {-0x10000, 0x30000, 0, -7}}, "#ff00ff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pdfwordstr* w = Word("x", 0, 1);
        PDColorValueRec color = c.color;
        w->SetColor(&color);
        char buffer[256];
        std::memset(buffer, 0xAA, sizeof buffer);
        w->FormatColor(buffer);
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(HtmlEscapeWord, WholeWordsAndMarkupInsideWords) {
    struct Case {
        const char* text;
        const char* html;
    } cases[] = {
        {"<", "&lt;"},
        {">", "&gt;"},
        {"\x7F", "\xA1\xA4"},
        {"&", "&amp;"},
        {"a&b", "a&amp;b"},
        {"gettimeofday(&timestamp", "gettimeofday(&amp;timestamp"},
        {"&lt;img/&gt;", "&amp;lt;img/&amp;gt;"},
        {"a<b", "a&lt;b"},
        {"<<", "&lt;&lt;"},
        {"x>", "x&gt;"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\x7F\x7F", "\x7F\x7F"},
        // Neither the number nor the character 183 is turned into the GB2312 dot.
        {"183", "183"},
        {"\xB7", "\xB7"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(EscapeWord(c.text)), c.html);
    }
}

TEST_F(HtmlSpans, RegisterCountsEqualRulesAndAppendsNewOnes) {
    EXPECT_EQ(RegisterWordStyle("Arial,Bold", 12, "#000000", page->m_styles), -1);
    EXPECT_EQ(RegisterWordStyle("Arial,Bold", 12, "#ff0000", page->m_styles), -1);
    EXPECT_EQ(RegisterWordStyle("Arial,Bold", 12, "#000000", page->m_styles), 0);
    EXPECT_EQ(RegisterWordStyle("Arial-Bold", 12, "#000000", page->m_styles), 0);   // same face, same rule
    EXPECT_EQ(RegisterWordStyle("Arial,Bold", 13, "#ff0000", page->m_styles), -1);
    EXPECT_EQ(RegisterWordStyle("Arial,Bold", 12, "#ff0000", page->m_styles), 1);
    ASSERT_EQ(page->m_styles->GetCount(), 3);
    EXPECT_EQ(Style(0)->m_count, 3);
    EXPECT_EQ(Style(1)->m_count, 2);
    EXPECT_EQ(Style(2)->m_count, 1);
    EXPECT_STREQ(Style(0)->m_rule,
                 "{font-style:normal;font-weight:bold;font-size:12px;font-family:'Arial',sans-serif;color:#000000}");
}

TEST_F(HtmlSpans, BodyStyleIsTheMostUsedAndTheFirstOnATie) {
    EXPECT_EQ(page->GetBodyStyleIndex(), 0);   // no styles
    struct Case {
        std::vector<int> counts;
        int body;
    } cases[] = {
        {{1}, 0}, {{1, 3, 3, 2}, 1}, {{2, 1}, 0}, {{1, 1, 1}, 0}, {{1, 2, 1, 5}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CPdfList styles;
        std::vector<wordstyle> records(c.counts.size());
        for (size_t i = 0; i < c.counts.size(); ++i) {
            records[i].m_count = c.counts[i];
            styles.Add(&records[i]);
        }
        CPdfList* own = page->m_styles;
        page->m_styles = &styles;
        EXPECT_EQ(page->GetBodyStyleIndex(), c.body);
        page->m_styles = own;
        styles.FreeItems();
    }
}

TEST_F(HtmlSpans, PageWithoutWordsHasNoStylesAndNoSpans) {
    page->BuildSpans();
    EXPECT_EQ(page->m_styles->GetCount(), 0);
    EXPECT_EQ(page->m_spans->GetCount(), 0);
}

TEST_F(HtmlSpans, OneWordGivesOneStyleCountedTwiceAndOneUntaggedSpan) {
    Word("Hello", 100, 140, 62);
    page->BuildSpans();
    ASSERT_EQ(page->m_styles->GetCount(), 1);
    EXPECT_EQ(Style(0)->m_count, 2);
    ASSERT_EQ(page->m_spans->GetCount(), 1);
    EXPECT_EQ(SpanTexts()[0], "Hello");
    EXPECT_EQ(Css(0), ".ps0{position:absolute;top:50px;left:100px;width:40px;}");
}

TEST_F(HtmlSpans, JoiningAndSeparators) {
    struct Case {
        int left, right, bottom;   // of the second word; the first is 100..140 on bottom 62
        std::vector<std::string> spans;
    } cases[] = {
        {141, 170, 62, {"a&#160;b"}},      // gap 1: apart, however close
        {142, 170, 62, {"a b"}},           // gap 2
        {151, 170, 62, {"a b"}},           // gap 11
        {152, 170, 62, {"a&#160b"}},       // gap 12
        {158, 170, 62, {"a&#160b"}},       // gap 18 still joins
        {159, 170, 62, {"a", "b"}},        // gap 19 opens a new span
        {140, 170, 62, {"ab"}},            // left on the previous right: touching
        {100, 170, 62, {"a", "b"}},        // text drawn twice lies over the first span
        {150, 140, 62, {"ab"}},            // right on the previous right, whatever the gap
        {139, 170, 62, {"a&#160;b"}},      // overlapping by one pixel
        {138, 170, 62, {"a&#160;b"}},      // by two: still the same run
        {137, 170, 62, {"a", "b"}},        // by three: a span of its own
        {10, 40, 62, {"a", "b"}},          // far left of the previous word: no backward span
        {140, 170, 63, {"a", "b"}},        // another bottom, touching
        {140, 170, 61, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "second word " << c.left << ".." << c.right << " bottom " << c.bottom);
        NewPage();
        Word("a", 100, 140, 62);
        Word("b", c.left, c.right, c.bottom);
        page->BuildSpans();
        EXPECT_EQ(SpanTexts(), c.spans);
    }
}

TEST_F(HtmlSpans, WideGapBeforeANumberOrSemicolonEndsItsReference) {
    Word("Total", 100, 140, 62);
    Word("2021", 152, 180, 62);
    Word("x", 192, 200, 62);
    Word("7", 203, 210, 62);
    Word(";y", 222, 230, 62);
    page->BuildSpans();
    EXPECT_EQ(SpanTexts(), std::vector<std::string>{"Total&#160;2021&#160x 7&#160;;y"});
}

TEST_F(HtmlSpans, SpanPositionRulesNumberTheSpansAndMeasureFirstLeftToLastRight) {
    // A table of contents that draws the page number before its title: the
    // title begins far left of the number's right end.
    Word("2", 656, 664, 62);
    Word("Table", 232, 260, 62);
    Word("of", 265, 275, 62);
    Word("three", 300, 340, 80);
    Word("four", 345, 360, 80);
    page->BuildSpans();
    ASSERT_EQ(page->m_spans->GetCount(), 3);
    EXPECT_EQ(Css(0), ".ps0{position:absolute;top:50px;left:656px;width:8px;}");
    EXPECT_EQ(Css(1), ".ps1{position:absolute;top:50px;left:232px;width:43px;}");
    EXPECT_EQ(Css(2), ".ps2{position:absolute;top:68px;left:300px;width:60px;}");
    EXPECT_EQ(SpanTexts(), (std::vector<std::string>{"2", "Table of", "three four"}));
}

TEST_F(HtmlSpans, StyleTagsFollowTheStateTable) {
    // Body style: Helvetica (style 0, used most). Style 1: Courier, style 2: Times.
    const char* body = "Helvetica";
    Word("a", 100, 110, 62, body);
    Word("b", 115, 125, 62, "Courier");     // no tag, s != b: open tag 1
    Word("c", 130, 140, 62, "Courier");     // tag 1, s = t
    Word("d", 145, 155, 62, body);          // tag 1, s = b != t: reopen for the body style
    Word("e", 160, 170, 62, "Times");       // tag 0, s = 2
    Word("f", 100, 110, 90, "Courier");     // new span, tag open: closed; new span opens tag 1
    Word("g", 100, 110, 120, body);         // new span, no tag
    Word("h", 115, 125, 120, body);
    Word("i", 130, 140, 120, body);
    Word("j", 145, 155, 120, body);
    page->BuildSpans();
    ASSERT_EQ(page->m_styles->GetCount(), 3);
    EXPECT_EQ(page->GetBodyStyleIndex(), 0);
    const std::vector<std::string> expected = {
        "a<SPAN CLASS=\"wordfont1\"> b c</SPAN><SPAN CLASS=\"wordfont0\"> d</SPAN><SPAN CLASS=\"wordfont2\"> e  </SPAN>",
        "<SPAN CLASS=\"wordfont1\">f  </SPAN>",
        "g h i j",
    };
    EXPECT_EQ(SpanTexts(), expected);
    // Every word was registered twice.
    EXPECT_EQ(Style(0)->m_count, 12);
    EXPECT_EQ(Style(1)->m_count, 6);
    EXPECT_EQ(Style(2)->m_count, 2);
}

TEST_F(HtmlSpans, ManyStylesComeBackUnderTheirOwnNumbers) {
    // 1,000 colours, each used by three words on lines of their own.
    const int colours = 1000;
    for (int i = 0; i < 3 * colours; ++i) {
        pdfwordstr* w = Word("w", 100, 110, 20 + 10 * i);
        const int colour = i % colours;
        PDColorValueRec c{PDDeviceRGB, {(colour % 256) * 257, (colour / 256) * 257, 0, 0}};
        w->SetColor(&c);
    }
    page->BuildSpans();
    ASSERT_EQ(page->m_styles->GetCount(), colours);
    for (int i = 0; i < colours; ++i) EXPECT_EQ(Style(i)->m_count, 6) << i;
    const std::vector<std::string> spans = SpanTexts();
    ASSERT_EQ(spans.size(), size_t(3 * colours));
    for (int i = 0; i < 3 * colours; ++i) {
        const int style = i % colours;
        const std::string expected =
            style == 0 ? "w" : "<SPAN CLASS=\"wordfont" + std::to_string(style) + "\">w  </SPAN>";
        EXPECT_EQ(spans[size_t(i)], i == 0 ? "w" : expected) << i;
    }
}

TEST_F(HtmlSpans, FirstSpanOfAPageOpensItsTagInLowerCase) {
    Word("x", 100, 110, 62, "Courier");
    Word("y", 100, 110, 90, "Helvetica");
    Word("z", 100, 110, 120, "Helvetica");
    page->BuildSpans();
    const std::vector<std::string> expected = {"<span class=\"wordfont0\">x  </SPAN>", "y", "z"};
    EXPECT_EQ(SpanTexts(), expected);
    EXPECT_EQ(page->GetBodyStyleIndex(), 1);
}

TEST_F(HtmlSpans, WordsThatDifferOnlyInColourHaveTwoStyles) {
    Word("x", 100, 110, 62);
    pdfwordstr* red = Word("y", 115, 125, 62);
    PDColorValueRec c{PDDeviceRGB, {0x10000, 0, 0, 0}};
    red->SetColor(&c);
    page->BuildSpans();
    ASSERT_EQ(page->m_styles->GetCount(), 2);
    EXPECT_STREQ(Style(1)->m_rule,
                 "{font-style:normal;font-weight:normal;font-size:12px;font-family:'Helvetica',sans-serif;color:#ff0000}");
    EXPECT_EQ(SpanTexts()[0], "x<SPAN CLASS=\"wordfont1\"> y  </SPAN>");
}

TEST_F(HtmlSpans, FontNameOfTheWordIsNotChanged) {
    pdfwordstr* w = Word("x", 100, 110, 62, "Arial,Narrow");
    page->BuildSpans();
    EXPECT_STREQ(w->m_fontName, "Arial,Narrow");
    EXPECT_STREQ(Style(0)->m_rule,
                 "{font-style:normal;font-weight:normal;font-size:12px;font-family:'Arial',sans-serif;color:#000000}");
}

TEST_F(HtmlSpans, DumpWordsWritesFourLinesPerWord) {
    Word("Hi", 1, 20, 30, "Times-Roman");
    Word("<", -3, 4, 5);
    const std::string dir = fixture::TempDir("html_dump");
    ASSERT_TRUE(page->DumpWords((dir + "/words.txt").c_str()));
    EXPECT_EQ(fixture::ReadFile(dir + "/words.txt"),
              "Hi\r\nTimes-Roman\r\n12\r\nleft->1,top->18,right->20,bottom->30\r\n"
              "<\r\nHelvetica\r\n12\r\nleft->-3,top->-7,right->4,bottom->5\r\n");
    EXPECT_FALSE(page->DumpWords((dir + "/no/such/folder/words.txt").c_str()));
    // A dump the disk could not take is no dump; the link it went through stays.
    const std::string full = dir + "/full.txt";
    if (symlink("/dev/full", full.c_str()) == 0) {
        EXPECT_FALSE(page->DumpWords(full.c_str()));
        char target[32] = "";
        EXPECT_GT(readlink(full.c_str(), target, sizeof target - 1), 0);
    }
}

TEST_F(HtmlSpans, StyleTheListCouldNotHoldIsWrittenInTheBodyStyle) {
    // The host allocator refuses the style list's second slot once: Courier is
    // missing after the first registration pass and comes back new in the
    // second, so its word is written in the body style. Nothing leaks.
    Word("a", 100, 110, 62, "Helvetica");
    Word("b", 115, 125, 62, "Courier");
    FailAllocation(2);
    page->BuildSpans();
    S().failAt = 0;
    ASSERT_EQ(page->m_styles->GetCount(), 2);
    EXPECT_EQ(Style(1)->m_count, 1);
    EXPECT_EQ(SpanTexts(), std::vector<std::string>{"a b"});
}

}  // namespace
