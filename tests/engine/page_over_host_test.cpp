// CPdfPage over the host's real tables, in-process: the plug-in is loaded
// through its entry (which imports the tables), a fixture PDF is opened in a
// document window, and each page goes the way of a plain-text export: acquire,
// Init, BuildTextLines, WriteTextLines, delete, release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PdfPage.h"
#include "host.h"
#include "host_calls.h"
#include "host_document.h"
#include "pdf_fixture.h"
#include "PlugInMain.h"
#include "word_finder.h"

namespace {

// The host's default page view: fit-width zoom of 65536/51000 pixels per point,
// device y down from the page's top at scroll 0, rounded to whole pixels.
int DeviceX(double x) { return static_cast<int>(std::lround(x * 65536.0 / 51000.0)); }
int DeviceY(double y) { return static_cast<int>(std::lround((792 - y) * 65536.0 / 51000.0)); }

// Page 1 draws its lines out of order, and the second line right to left:
// the layout sorts them. Helvetica advances (thousandths): G 778 r 333 a 556
// y 500 space 278, R 722 e 556 d 556.
const char kPage1[] =
    "BT /F2 9 Tf 0 0 1 0 k 144 680 Td (\x93Times\x94) Tj ET\n"
    "BT /F1 12 Tf 0.25 g 72 720 Td (Gray words) Tj ET\n"
    "BT /F1 10 Tf 0 1 1 0 k 300 700 Td (Cyan\x92s) Tj ET\n"
    "BT /F1 10 Tf 1 0 0 rg 72 700 Td (Red) Tj ET\n";
const char kPage2[] = "BT /F1 12 Tf 0 g 72 720 Td (Two) Tj ET\n";
const char kPage3[] = "0 0 m 100 100 l S\n";   // drawing, no text

class PageOverHost : public ::testing::Test {
protected:
    void SetUp() override {
        orvane::host::StartHost();
        orvane::host::SetWarningSink([this](const std::string& w) { warnings.push_back(w); });
        std::string error;
        ASSERT_TRUE(orvane::host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)", &error)) << error;
        dir = fixture::TempDir("page_over_host");
        fixture::Pdf pdf;
        for (const char* content : {kPage1, kPage2, kPage3}) {
            fixture::Page page;
            page.content = content;
            pdf.pages.push_back(page);
        }
        fixture::WritePdf(pdf, dir + "/doc.pdf");
        orvane::host::OpenResult opened = orvane::host::OpenDocument(dir + "/doc.pdf");
        ASSERT_NE(opened.doc, nullptr) << opened.error;
        avDoc = opened.doc;
        pdDoc = AVDocGetPDDoc(avDoc);
        view = AVDocGetPageView(avDoc);
    }
    void TearDown() override {
        orvane::host::StopHost();
        orvane::host::SetWarningSink(nullptr);
    }

    // One page the way the text page writer takes it. False when the host
    // allocator could not give the page object.
    bool ExportPage(int index, FILE* file, void (*inspect)(CPdfPage*) = nullptr) {
        PDPage page = PDDocAcquirePage(pdDoc, index);
        CPdfPage* pdfPage = new CPdfPage;
        if (pdfPage) {
            pdfPage->Init(pdDoc, index, page, view);
            if (inspect)
                inspect(pdfPage);
            pdfPage->BuildTextLines();
            pdfPage->WriteTextLines(file);
            delete pdfPage;
        }
        PDPageRelease(page);
        return pdfPage != nullptr;
    }

    void ExpectNothingLive(long blocksBefore) {
        EXPECT_EQ(orvane::host::LiveAcquiredPages(), 0);
        EXPECT_EQ(orvane::host::LiveWordFinders(), 0);
        EXPECT_EQ(orvane::host::LiveWordLists(), 0);
        EXPECT_EQ(orvane::host::LiveBlocks(), blocksBefore);
    }

    std::vector<std::string> warnings;
    std::string dir;
    AVDoc avDoc = nullptr;
    PDDoc pdDoc = nullptr;
    AVPageView view = nullptr;
};

struct ExpectedWord {
    const char* text;
    const char* font;
    int size;                  // pixels
    int space;                 // PDDeviceGray, PDDeviceRGB or PDDeviceCMYK
    ASFixed value[4];
    double x, right, baseline; // user space
    double points;
};

void CheckWordsOfPage1(CPdfPage* page) {
    static const ExpectedWord expected[] = {
        {"\"Times\"", "Times-Roman", 11, PDDeviceCMYK, {0, 0, 0x10000, 0}, 144, 0, 680, 9},
        {"Gray", "Helvetica", 15, PDDeviceGray, {0x4000, 0, 0, 0}, 72, 72 + 2.167 * 12, 720, 12},
        {"words", "Helvetica", 15, PDDeviceGray, {0x4000, 0, 0, 0}, 72 + 2.445 * 12, 0, 720, 12},
        {"Cyan's", "Helvetica", 12, PDDeviceCMYK, {0, 0x10000, 0x10000, 0}, 300, 0, 700, 10},
        {"Red", "Helvetica", 12, PDDeviceRGB, {0x10000, 0, 0, 0}, 72, 72 + 1.834 * 10, 700, 10},
    };
    ASSERT_EQ(page->m_words->GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const ExpectedWord& e = expected[i];
        SCOPED_TRACE(e.text);
        const pdfwordstr* w = static_cast<pdfwordstr*>(page->m_words->GetAt(i));
        EXPECT_STREQ(w->m_text, e.text);
        EXPECT_STREQ(w->m_fontName, e.font);
        EXPECT_EQ(w->m_fontSize, e.size);
        EXPECT_EQ(w->m_color->space, e.space);
        const int components = e.space == PDDeviceGray ? 1 : e.space == PDDeviceRGB ? 3 : 4;
        for (int c = 0; c < components; ++c)
            EXPECT_EQ(w->m_color->value[c], e.value[c]) << "component " << c;
        EXPECT_EQ(w->m_box->left, DeviceX(e.x));
        if (e.right > 0) {
            EXPECT_EQ(w->m_box->right, DeviceX(e.right));
        }
        // The box stands around the baseline, from the font's descender to
        // its ascender: about one font size high (both sides rounded).
        EXPECT_LT(w->m_box->top, DeviceY(e.baseline));
        EXPECT_GT(w->m_box->bottom, DeviceY(e.baseline));
        const double height = w->m_box->bottom - w->m_box->top;
        EXPECT_GT(height, 0.8 * e.points * 65536 / 51000);
        EXPECT_LT(height, 1.4 * e.points * 65536 / 51000 + 1);
    }
    EXPECT_EQ(page->m_pageNum, 0);
    EXPECT_EQ(page->m_deviceBox.left, 0);
    EXPECT_EQ(page->m_deviceBox.top, 0);
    EXPECT_EQ(page->m_deviceBox.right, DeviceX(612));
    EXPECT_EQ(page->m_deviceBox.bottom, DeviceY(0));
}

TEST_F(PageOverHost, ATextExportOfThreePagesWritesTheirLinesAndLeavesNothingLive) {
    const long blocksBefore = orvane::host::LiveBlocks();
    const std::string path = dir + "/out.txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(ExportPage(0, file, &CheckWordsOfPage1));
    EXPECT_TRUE(ExportPage(1, file));
    EXPECT_TRUE(ExportPage(2, file));
    std::fclose(file);

    // Columns of 6.2 pixels: x 72 is pixel 93, column 15; x 144 is pixel 185,
    // column 29; x 300 is pixel 386, column 62, reached from "Red" (18 bytes
    // with its 15 spaces) with 44 spaces. "Gray" ends at pixel 126 and "words"
    // begins at 130: one space.
    const std::string s15(15, ' ');
    const std::string expected = "\r\n\r\n\r\n\r\n" + s15 + "Gray words\r\n" + s15 + "Red" + std::string(44, ' ') +
                                 "Cyan's\r\n" + std::string(29, ' ') + "\"Times\"\r\n" +
                                 "\r\n\r\n\r\n\r\n" + s15 + "Two\r\n";
    EXPECT_EQ(fixture::ReadFile(path), expected);
    ExpectNothingLive(blocksBefore);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(PageOverHost, AHostAllocationThatFailsAnywhereLeavesNothingLive) {
    const long blocksBefore = orvane::host::LiveBlocks();
    const std::string path = dir + "/sweep.txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const long start = orvane::host::AllocationCount();
    ExportPage(0, file);
    const long used = orvane::host::AllocationCount() - start;
    ASSERT_GT(used, 20);
    ExpectNothingLive(blocksBefore);
    for (long nth = 1; nth <= used; ++nth) {
        SCOPED_TRACE(nth);
        orvane::host::FailAllocation(nth);
        ExportPage(0, file);
        orvane::host::FailAllocation(0);
        ExpectNothingLive(blocksBefore);
    }
    std::fclose(file);
}

}  // namespace
