// The HTML export of one page over the host's real tables, in-process: the
// plug-in loaded through its entry, a fixture PDF opened in a document window,
// the page acquired as the HTML page writer does, then the page's rules,
// regions, spans and document.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PdfPage.h"
#include "PdfRegions.h"
#include "page_content.h"
#include "host.h"
#include "host_calls.h"
#include "host_document.h"
#include "html_fake_host.h"
#include "pdf_fixture.h"
#include "PlugInMain.h"

namespace {

using htmlhost::HRule;
using htmlhost::SplitCrLf;
using htmlhost::VRule;

std::string Box(const AVRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A 612 x 792 page shown 612 pixels wide: one pixel per point, so a user-space
// point (x, y) lands on the device point (x, 792 - y).
const char* const kContent =
    // A highlight behind the words: it encloses them, so it is no picture.
    "1 1 0 rg 60 700 200 40 re f\n"
    // An underline that crosses the words' descenders: it encloses no word,
    // but the text hits it. The words took the highlight first, so this is
    // the one the text element drops.
    "0 0 1 rg 70 715 100 4 re f\n"
    "0 g BT /F1 12 Tf 72 720 Td (Hello world) Tj ET\n"
    // A stroked line, 2 points wide: 2 * 4/3 truncates to 2 pixels.
    "2 w 72 600 m 300 600 l S\n"
    // A polyline of two segments, 1 point wide.
    "1 w 100 500 m 200 500 l 200 400 l S\n"
    // A filled rectangle: a picture region.
    "0.5 g 350 300 100 50 re f\n"
    // A stroked curve: a picture region too.
    "0 G 1 w 400 150 m 400 200 500 200 500 150 c S\n"
    // A grid line drawn as a filled rectangle one point high: a rule.
    "0 g 72 100 400 1 re f\n"
    // A photo and a shading: picture regions by the areas they paint.
    "q 80 0 0 40 450 540 cm BI /W 2 /H 2 /CS /G /BPC 8 /F /AHx ID 00ffff00> EI Q\n"
    "q 20 20 100 60 re W n /Sh1 sh Q\n";

const char* const kResources =
    "<< /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 612 0]"
    " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>";

class HtmlOverHost : public ::testing::Test {
protected:
    void SetUp() override {
        orvane::host::HostConfig config;
        config.viewWidth = 612;
        orvane::host::StartHost(config);
        std::string error;
        ASSERT_TRUE(orvane::host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)", &error)) << error;
        dir = fixture::TempDir("html_over_host");
        fixture::Pdf pdf;
        fixture::Page page;
        page.content = kContent;
        page.resources = kResources;
        pdf.pages.push_back(page);
        fixture::WritePdf(pdf, dir + "/graphics.pdf");
        const orvane::host::OpenResult opened = orvane::host::OpenDocument(dir + "/graphics.pdf");
        ASSERT_NE(opened.doc, nullptr) << opened.error;
        doc = opened.doc;
    }
    void TearDown() override { orvane::host::StopHost(); }

    AVDoc doc = nullptr;
    std::string dir;
};

TEST_F(HtmlOverHost, RulesRegionsAndSpansOfARealPage) {
    PDDoc pdDoc = AVDocGetPDDoc(doc);
    AVPageView view = AVDocGetPageView(doc);
    ASSERT_NE(view, nullptr);
    const long blocksBefore = orvane::host::LiveBlocks();

    PDPage pdPage = PDDocAcquirePage(pdDoc, 0);
    ASSERT_NE(pdPage, nullptr);
    CPdfPage* page = new CPdfPage;
    ASSERT_NE(page, nullptr);
    page->Init(pdDoc, 0, pdPage, view);
    EXPECT_EQ(Box(page->m_deviceBox), "0,0,612,792");
    ASSERT_EQ(page->m_words->GetCount(), 2);
    const AVRect first = *static_cast<pdfwordstr*>(page->m_words->GetAt(0))->m_box;
    const AVRect last = *static_cast<pdfwordstr*>(page->m_words->GetAt(1))->m_box;

    page->CollectGraphics(view, pdPage);
    EXPECT_EQ(orvane::host::LiveAcquiredContents(), 0);

    // The rules at their device positions, in content order.
    const std::vector<htmlhost::Rule> rules = {
        HRule(192, 72, 228, 2),
        HRule(292, 100, 100, 1),
        VRule(292, 200, 100, 1),
        HRule(691, 72, 400, 1),
    };
    std::vector<std::string> divs;
    std::vector<htmlhost::Rule> gotRules;
    for (int i = 0; i < page->m_divs->GetCount(); ++i) {
        divs.emplace_back(static_cast<pdfimage*>(page->m_divs->GetAt(i))->m_html);
        gotRules.push_back(htmlhost::ParseRule(divs.back()));
    }
    ASSERT_EQ(gotRules, rules);

    // The filled rectangle, the curve, the photo and the shading stay as
    // regions, in content order; the highlight around the words and the
    // underline are gone.
    ASSERT_EQ(page->m_regions->GetSize(), 4);
    const AVRect rect = *static_cast<AVRect*>(page->m_regions->GetAt(0));
    const AVRect curve = *static_cast<AVRect*>(page->m_regions->GetAt(1));
    const AVRect photo = *static_cast<AVRect*>(page->m_regions->GetAt(2));
    const AVRect shading = *static_cast<AVRect*>(page->m_regions->GetAt(3));
    EXPECT_EQ(Box(rect), "350,442,450,492");
    EXPECT_EQ(Box(photo), "450,212,530,252");
    EXPECT_EQ(Box(shading), "20,712,120,772");
    // The curve's box holds the curve and half its pen on every side; how
    // tight it is around the bulge is the host's matter.
    EXPECT_NEAR(curve.left, 400, 1);
    EXPECT_NEAR(curve.right, 500, 1);
    EXPECT_NEAR(curve.bottom, 642, 1);
    EXPECT_LE(curve.top, 792 - 187);
    EXPECT_GE(curve.top, 792 - 201);

    page->BuildSpans();
    ASSERT_EQ(page->m_styles->GetCount(), 1);
    // 12 points at 65536/51000 pixels per point.
    const std::string rule = "{font-style:normal;font-weight:normal;font-size:15px;font-family:'Helvetica',sans-serif;color:#000000}";
    EXPECT_STREQ(static_cast<wordstyle*>(page->m_styles->GetAt(0))->m_rule, rule.c_str());
    ASSERT_EQ(page->m_spans->GetCount(), 1);
    const std::string spanCss = ".ps0{position:absolute;top:" + std::to_string(first.top) +
                                "px;left:" + std::to_string(first.left) +
                                "px;width:" + std::to_string(last.right - first.left) + "px;}";
    EXPECT_EQ(first.left, 72);
    EXPECT_EQ(first.bottom, last.bottom);

    const std::string name = dir + "/GRAPHICS-0001.html";
    page->WriteHtml(name.c_str());
    const std::vector<std::string> expected = {
        "<HTML>", "<HEAD>", "<TITLE>05</TITLE>", "</HEAD>", "", "<STYLE TYPE=\"text/css\">",
        ".pagesize{position:absolute;top:0px;left:0px;height:792px;width:612px;}",
        "BODY" + rule, "",
        ".wordfont0" + rule,
        "", "",
        "", "", "", "",   // one empty entry per rule
        "", "",
        spanCss,
        "</STYLE>", "", "<BODY>", "", "<DIV CLASS=\"pagesize\"></DIV>",
        divs[0], divs[1], divs[2], divs[3],
        "", "",
        "<SPAN CLASS=\"ps0\"><NOBR>Hello world</NOBR></SPAN>",
        "</BODY>", "</HTML>",
    };
    EXPECT_EQ(SplitCrLf(fixture::ReadFile(name)), expected);

    // The regions as the picture step merges them: apart, the lowest first.
    MergeRegions(page->m_regions);
    ASSERT_EQ(page->m_regions->GetSize(), 4);
    EXPECT_EQ(Box(*static_cast<AVRect*>(page->m_regions->GetAt(0))), Box(shading));
    EXPECT_EQ(Box(*static_cast<AVRect*>(page->m_regions->GetAt(1))), Box(curve));
    EXPECT_EQ(Box(*static_cast<AVRect*>(page->m_regions->GetAt(2))), Box(rect));
    EXPECT_EQ(Box(*static_cast<AVRect*>(page->m_regions->GetAt(3))), Box(photo));

    delete page;
    PDPageRelease(pdPage);
    EXPECT_EQ(orvane::host::LiveAcquiredContents(), 0);
    EXPECT_EQ(orvane::host::LiveAcquiredPages(), 0);
    EXPECT_EQ(orvane::host::LiveBlocks(), blocksBefore);
    EXPECT_TRUE(orvane::host::AlertsShown().empty());
}

}  // namespace
