/*
 * Writes a fake page out as HTML and checks the text read back from disk, from the bare frame of
 * an empty page to words, rules, pictures, escaping and file handling. A test fills the lists of
 * the page model that the fixture creates afresh, either directly or by letting the page collect
 * graphics from the fake host. Words must be grouped into spans by BuildSpans before the page is
 * written, or the spans expected in the output would not exist. Some tests compare the whole file,
 * others look for single fragments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "html_fake_host.h"
#include "pdf_fixture.h"

using namespace htmlhost;

namespace {

// Arbitrary non-null handles, never dereferenced here; the fake content and point conversion
// procedures ignore the view and page they receive.
const AVPageView kView = reinterpret_cast<AVPageView>(0x10);
const PDPage kPage = reinterpret_cast<PDPage>(0x20);

class HtmlDocument : public htmlhost::PageFixture {
protected:
    void SetUp() override {
        // The base fixture has to run first, because it creates the page whose box is set next.
        htmlhost::PageFixture::SetUp();
        page->m_deviceBox = AVRect{0, 0, 612, 792};
        dir = fixture::TempDir("html_document");
    }

    std::string Write() {
        const std::string name = dir + "/B-0001.html";
        // Removes a file left by an earlier run, so that the text read back can only come from
        // this call. A missing file is no error here.
        std::remove(name.c_str());
        page->WriteHtml(name.c_str());
        return fixture::ReadFile(name);
    }

    // Puts a finished picture entry straight into the list, without any image export, so both
    // texts are expected in the output unchanged.
    void AddPicture(const char* css, const char* html) {
        pdfimage* item = new pdfimage;
        item->m_css = css;
        item->m_html = html;
        page->m_divs->Add(item);
    }

    std::string dir;
};

TEST_F(HtmlDocument, PageWithoutWordsRulesAndPictures) {
    // The origin is off zero to show that the page size comes from differences: 622 - 10 = 612
    // wide and 772 - (-20) = 792 high, while the page DIV still starts at 0,0.
    page->m_deviceBox = AVRect{10, -20, 622, 772};
    const std::vector<std::string> expected = {
        "<HTML>",
        "<HEAD>",
        "<TITLE>05</TITLE>",
        "</HEAD>",
        "",
        "<STYLE TYPE=\"text/css\">",
        ".pagesize{position:absolute;top:0px;left:0px;height:792px;width:612px;}",
        "BODY ",
        "", "", "", "", "",
        "</STYLE>",
        "",
        "<BODY>",
        "",
        "<DIV CLASS=\"pagesize\"></DIV>",
        "", "",
        "</BODY>",
        "</HTML>",
    };
    EXPECT_EQ(SplitCrLf(Write()), expected);
    EXPECT_TRUE(C().alerts.empty());
}

TEST_F(HtmlDocument, PageWithWords) {
    // The first two words share a line and become one span from 72 to 150, hence width 78; the
    // third stands lower and gets its own, 110 - 72 = 38. Helvetica 12 is also the BODY style, so
    // only the word in Arial needs an inner SPAN. The font name's ",Bold" suffix turns into the
    // font weight.
    AddWord(page, MakeWord("Hello", AVRect{72, 50, 110, 62}));
    AddWord(page, MakeWord("world", AVRect{114, 50, 150, 62}, "Arial,Bold", 14));
    AddWord(page, MakeWord("again", AVRect{72, 80, 110, 92}));
    page->BuildSpans();
    const std::string expected =
        "<HTML>\r\n<HEAD>\r\n<TITLE>05</TITLE>\r\n</HEAD>\r\n\r\n<STYLE TYPE=\"text/css\">\r\n"
        ".pagesize{position:absolute;top:0px;left:0px;height:792px;width:612px;}\r\n"
        "BODY{font-style:normal;font-weight:normal;font-size:12px;font-family:'Helvetica',sans-serif;color:#000000}\r\n"
        "\r\n"
        ".wordfont0{font-style:normal;font-weight:normal;font-size:12px;font-family:'Helvetica',sans-serif;color:#000000}\r\n"
        ".wordfont1{font-style:normal;font-weight:bold;font-size:14px;font-family:'Arial',sans-serif;color:#000000}\r\n"
        "\r\n\r\n"
        "\r\n\r\n"
        ".ps0{position:absolute;top:50px;left:72px;width:78px;}\r\n"
        ".ps1{position:absolute;top:80px;left:72px;width:38px;}\r\n"
        "</STYLE>\r\n\r\n<BODY>\r\n\r\n<DIV CLASS=\"pagesize\"></DIV>\r\n"
        "\r\n\r\n"
        "<SPAN CLASS=\"ps0\"><NOBR>Hello<SPAN CLASS=\"wordfont1\"> world  </SPAN></NOBR></SPAN>\r\n"
        "<SPAN CLASS=\"ps1\"><NOBR>again</NOBR></SPAN>\r\n"
        "</BODY>\r\n</HTML>";
    EXPECT_EQ(Write(), expected);
}

TEST_F(HtmlDocument, RulesAndPicturesTakeALineInTheStyleSheetAndInTheBody) {
    C().elements.emplace_back();
    // User space has y upwards, so the line at 692 on a page 792 high lands at top 100. The
    // element's default line width of one gives the 1px border.
    MoveTo(C().elements.back(), 0, 692);
    LineTo(C().elements.back(), 100, 692);
    // Collected before the picture is added, so the rule precedes the picture both in the style
    // sheet and in the body.
    page->CollectGraphics(kView, kPage);
    AddPicture(".im0{position:absolute;top:1px;left:2px;width:3px;}",
               "<DIV CLASS=\"im0\"><IMG SRC=\"B000_001.jpg\" HEIGHT=4 WIDTH=3 BORDER=0></DIV>");
    const std::vector<std::string> lines = SplitCrLf(Write());
    const std::vector<std::string> expected = {
        "<HTML>", "<HEAD>", "<TITLE>05</TITLE>", "</HEAD>", "", "<STYLE TYPE=\"text/css\">",
        ".pagesize{position:absolute;top:0px;left:0px;height:792px;width:612px;}",
        "BODY ", "", "", "",
        "",   // the rule's empty style-sheet entry
        ".im0{position:absolute;top:1px;left:2px;width:3px;}",
        "", "",
        "</STYLE>", "", "<BODY>", "", "<DIV CLASS=\"pagesize\"></DIV>",
        "<DIV STYLE=\"position:absolute;top:100px;left:0px;width:100px;border-top-style:solid;border-top-width:1px;"
        "border-top-color:#000000;\"></DIV>",
        "<DIV CLASS=\"im0\"><IMG SRC=\"B000_001.jpg\" HEIGHT=4 WIDTH=3 BORDER=0></DIV>",
        "", "", "</BODY>", "</HTML>",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(HtmlDocument, SpanNumbersAgreeBetweenStyleSheetAndBody) {
    // Twelve words take the numbers into two digits. Tops 20 apart with boxes 10 high leave a gap
    // between lines, so each word forms its own span.
    for (int i = 0; i < 12; ++i)
        AddWord(page, MakeWord("w", AVRect{10, static_cast<AVDevCoord>(20 * i), 20, static_cast<AVDevCoord>(20 * i + 10)}));
    page->BuildSpans();
    const std::string html = Write();
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const std::string css = ".ps" + std::to_string(i) + "{position:absolute;top:" + std::to_string(20 * i) + "px;";
        // The closing quote after the number keeps ps1 from being found inside ps10; the brace
        // does the same in the style rule above.
        const std::string body = "<SPAN CLASS=\"ps" + std::to_string(i) + "\"><NOBR>w</NOBR></SPAN>\r\n";
        EXPECT_NE(html.find(css), std::string::npos);
        EXPECT_NE(html.find(body), std::string::npos);
    }
}

TEST_F(HtmlDocument, LongSpansAreWrittenWhole) {
    // The words stand 2 units apart on one line and so join into a single span. The last right
    // side is 29998, which still fits a 16-bit coordinate.
    for (int i = 0; i < 3000; ++i)
        AddWord(page, MakeWord("abcdefghij", AVRect{static_cast<AVDevCoord>(i * 10), 0,
                                                      static_cast<AVDevCoord>(i * 10 + 8), 10}));
    page->BuildSpans();
    ASSERT_EQ(page->m_spans->GetCount(), 1);
    const std::string html = Write();
    const std::string span = static_cast<const char*>(static_cast<htmlstr*>(page->m_spans->GetAt(0))->m_html);
    // 3000 words of ten letters with one space between neighbours give 32999 characters.
    EXPECT_EQ(span.size(), 3000u * 11u - 1);
    // The search text runs from the opening NOBR to the end of the document, so a span cut short
    // anywhere would not match.
    EXPECT_NE(html.find("<NOBR>" + span + "</NOBR></SPAN>\r\n</BODY>\r\n</HTML>"), std::string::npos);
}

TEST_F(HtmlDocument, WordTextAndFontNamesCannotInjectMarkup) {
    AddWord(page, MakeWord("<script>alert(1)</script>", AVRect{72, 50, 200, 62}));
    AddWord(page, MakeWord("<", AVRect{72, 80, 80, 92}));
    // This font name tries to close the style rule and the STYLE element; the next one carries a
    // quote and a backslash.
    AddWord(page, MakeWord("x", AVRect{72, 110, 80, 122}, "F}</STYLE><script>"));
    AddWord(page, MakeWord("y", AVRect{72, 140, 80, 152}, "F\"onload=\\"));
    page->BuildSpans();
    std::string html = Write();
    EXPECT_NE(html.find("<NOBR>&lt;script&gt;alert(1)&lt;/script&gt;</NOBR>"), std::string::npos);
    EXPECT_NE(html.find("<NOBR>&lt;</NOBR>"), std::string::npos);
    // Lower-casing lets the searches below catch a tag in any letter case. It has to follow the
    // exact checks above, which look for upper-case NOBR. The unsigned char parameter matters
    // because tolower is undefined for negative values other than EOF.
    std::transform(html.begin(), html.end(), html.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("</script"), std::string::npos);
    // One STYLE element, closed once; each style rule on its own line, one
    // opening and one closing brace.
    EXPECT_EQ(html.find("</style>"), html.rfind("</style>"));
    for (const std::string& line : SplitCrLf(html)) {
        // rfind from position 0 can match only at the start of the line, so this picks out the
        // rules made from font names.
        if (line.rfind(".wordfont", 0) != 0)
            continue;
        SCOPED_TRACE(line);
        EXPECT_EQ(std::count(line.begin(), line.end(), '{'), 1);
        EXPECT_EQ(std::count(line.begin(), line.end(), '}'), 1);
        EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 0);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\\'), 0);
    }
}

TEST_F(HtmlDocument, FileThatCannotBeCreatedIsReported) {
    // Opening a file for writing does not create missing folders, so this path cannot be opened.
    const std::string name = dir + "/no/such/folder/B-0001.html";
    page->WriteHtml(name.c_str());
    // Stops the test here if no alert came, since the next line reads the first one.
    ASSERT_EQ(C().alerts.size(), 1u);
    EXPECT_NE(C().alerts[0].find("B-0001.html"), std::string::npos);
}

TEST_F(HtmlDocument, ExistingFileIsEmptiedFirst) {
    const std::string name = dir + "/B-0002.html";
    {
        // Write() would remove the old file, so this test creates it and calls WriteHtml itself.
        // The filler is far longer than the page: without truncation, tildes would remain after
        // the new text and the file would not end in </HTML>.
        FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string junk(100000, '~');
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    page->WriteHtml(name.c_str());
    const std::string html = fixture::ReadFile(name);
    EXPECT_EQ(html.find('~'), std::string::npos);
    EXPECT_EQ(html.substr(html.size() - 7), "</HTML>");
}

// The box must lie within a region and touch none of its sides; the four false cases at 100 and
// 200 each share exactly one side. The region with negative coordinates shows that a later entry
// is searched too.
TEST_F(HtmlDocument, InsideRegionIsStrict) {
    page->m_regions->Add(new AVRect{100, 100, 200, 200});
    page->m_regions->Add(new AVRect{-50, -50, -10, -10});
    struct Case {
        AVRect box;
        bool inside;
    } cases[] = {
        {{101, 101, 199, 199}, true},
        {{100, 101, 199, 199}, false},
        {{101, 100, 199, 199}, false},
        {{101, 101, 200, 199}, false},
        {{101, 101, 199, 200}, false},
        {{-40, -40, -20, -20}, true},
        {{0, 0, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.left << "," << c.box.top << "," << c.box.right << "," << c.box.bottom);
        EXPECT_EQ(page->IsInsideRegion(c.box), c.inside);
    }
    // A second page with no regions added, for which no box can be inside. The fixture deletes
    // only its own page, so the test deletes this one.
    CPdfPage* empty = new CPdfPage;
    EXPECT_FALSE(empty->IsInsideRegion(AVRect{1, 1, 2, 2}));
    delete empty;
}

}  // namespace
