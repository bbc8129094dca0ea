// The "PagePDEContent" and "PDFEditRead" procedures over a real page: acquire
// and release counting, element handles, path data buffers, graphic state
// records, boxes, the text-run rectangle test and refused handles.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "host.h"
#include "page_content.h"
#include "host_document.h"
#include "pdf_fixture.h"

namespace host = orvane::host;

namespace {

const ASFixed F = ASFixedOne;

// A page loaded through MuPDF the way the host's PDDocAcquirePage leaves it.
class LoadedPage {
public:
    explicit LoadedPage(const std::string& content) {
        std::string file = fixture::TempDir("procs") + "/p.pdf";
        fixture::Pdf pdf;
        fixture::Page page;
        page.content = content;
        pdf.pages.push_back(page);
        fixture::WritePdf(pdf, file);
        fz_context* ctx = host::HostContext();
        fz_try(ctx) {
            doc_ = pdf_open_document(ctx, file.c_str());
            page_.pdfPage = pdf_load_page(ctx, doc_, 0);
            page_.page = &page_.pdfPage->super;
            own_ = page_.page;
            page_.refs = 1;
        }
        fz_catch(ctx) ADD_FAILURE() << fz_caught_message(ctx);
    }
    ~LoadedPage() {
        fz_context* ctx = host::HostContext();
        fz_drop_page(ctx, own_);
        pdf_drop_document(ctx, doc_);
    }
    PDPage get() { return &page_; }
    // As a page whose PDF view the host has not looked up.
    void ForgetPdfView() { page_.pdfPage = nullptr; }
    // As the record of `other` at this record's address.
    void BecomeRecordOf(const LoadedPage& other) {
        page_.index = 7;
        page_.page = other.page_.page;
        page_.pdfPage = other.page_.pdfPage;
    }


private:
    pdf_document* doc_ = nullptr;
    fz_page* own_ = nullptr;   // what this object drops, whatever the record says
    _t_PDPage page_;
};

ASExtension Owner() { return reinterpret_cast<ASExtension>(0x1234); }

}  // namespace

TEST(ContentProcs, AcquireAndReleaseAreCounted) {
    LoadedPage a("0 0 m 10 0 l S");
    LoadedPage b("BT /F1 12 Tf 72 700 Td (b) Tj ET");
    ASSERT_EQ(host::LiveAcquiredContents(), 0);

    PDEContent first = host::AcquirePDEContent(a.get(), Owner());
    ASSERT_NE(first, nullptr);
    PDEElement element = host::ContentGetElem(first, 0);
    ASSERT_NE(element, nullptr);
    // A second acquire of the same page hands out the same content and elements.
    EXPECT_EQ(host::AcquirePDEContent(a.get(), Owner()), first);
    EXPECT_EQ(host::ContentGetElem(first, 0), element);
    PDEContent other = host::AcquirePDEContent(b.get(), Owner());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(host::LiveAcquiredContents(), 2);

    EXPECT_EQ(host::ReleasePDEContent(a.get(), Owner()), 1);
    EXPECT_EQ(host::ObjectGetType(element), kPDEPath);   // still acquired once
    EXPECT_EQ(host::ReleasePDEContent(a.get(), Owner()), 0);
    EXPECT_EQ(host::ReleasePDEContent(b.get(), Owner()), 0);
    EXPECT_EQ(host::LiveAcquiredContents(), 0);

    // Released handles are refused, and a release too many is reported.
    EXPECT_EQ(host::ObjectGetType(element), -1);
    EXPECT_EQ(host::ContentGetNumElems(first), 0);
    EXPECT_EQ(host::ContentGetElem(first, 0), nullptr);
    EXPECT_EQ(host::ReleasePDEContent(a.get(), Owner()), -1);
    EXPECT_EQ(host::LiveAcquiredContents(), 0);

    // After a full release the next acquire reads the page afresh.
    PDEContent again = host::AcquirePDEContent(a.get(), Owner());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(host::ContentGetNumElems(again), 1);
    EXPECT_EQ(host::ReleasePDEContent(a.get(), Owner()), 0);
    EXPECT_EQ(host::LiveAcquiredContents(), 0);
}

TEST(ContentProcs, ContentLeftByAFreedPageRecord) {
    LoadedPage page("0 0 m 10 0 l S");
    LoadedPage text("BT /F1 12 Tf 72 700 Td (b) Tj ET");
    PDEContent left = host::AcquirePDEContent(page.get(), Owner());
    ASSERT_EQ(host::ObjectGetType(host::ContentGetElem(left, 0)), kPDEPath);
    // Its record freed without a release, another page's record at the same
    // address gets its own content, not the old one.
    page.BecomeRecordOf(text);
    PDEContent fresh = host::AcquirePDEContent(page.get(), Owner());
    ASSERT_EQ(host::ContentGetNumElems(fresh), 1);
    EXPECT_EQ(host::ObjectGetType(host::ContentGetElem(fresh, 0)), kPDEText);
    EXPECT_EQ(host::LiveAcquiredContents(), 1);
    EXPECT_EQ(host::ReleasePDEContent(page.get(), Owner()), 0);

    // The records' owner can say so itself.
    PDEContent again = host::AcquirePDEContent(page.get(), Owner());
    ASSERT_EQ(host::ContentGetNumElems(again), 1);
    host::ForgetPageContent(page.get());
    EXPECT_EQ(host::ContentGetNumElems(again), 0);
    EXPECT_EQ(host::LiveAcquiredContents(), 0);
    EXPECT_EQ(host::ReleasePDEContent(page.get(), Owner()), -1);
}

TEST(ContentProcs, AcquireWithoutAPage) {
    EXPECT_EQ(host::AcquirePDEContent(nullptr, Owner()), nullptr);
    _t_PDPage unloaded;   // never loaded: no MuPDF page behind it
    EXPECT_EQ(host::AcquirePDEContent(&unloaded, Owner()), nullptr);
    EXPECT_EQ(host::ReleasePDEContent(&unloaded, Owner()), -1);
    EXPECT_EQ(host::LiveAcquiredContents(), 0);
}

TEST(ContentProcs, AcquireFindsThePdfPageBehindAnyPage) {
    LoadedPage page("0 0 m 10 0 l S");
    page.ForgetPdfView();
    PDEContent content = host::AcquirePDEContent(page.get(), Owner());
    EXPECT_EQ(host::ContentGetNumElems(content), 1);
    EXPECT_EQ(host::ReleasePDEContent(page.get(), Owner()), 0);
}

TEST(ContentProcs, ElementsAndTypes) {
    LoadedPage page(
        "/P <</MCID 0>> BDC BT /F1 12 Tf 100 700 Td (Hello) Tj ET EMC "
        "q 0 0 300 300 re W n 2 w 10 10 m 110 10 l S Q");
    PDEContent content = host::AcquirePDEContent(page.get(), Owner());
    ASSERT_EQ(host::ContentGetNumElems(content), 2);
    EXPECT_EQ(host::ObjectGetType(content), 0);
    PDEElement text = host::ContentGetElem(content, 0);
    PDEElement path = host::ContentGetElem(content, 1);
    EXPECT_EQ(host::ObjectGetType(text), kPDEText);
    EXPECT_EQ(host::ObjectGetType(path), kPDEPath);
    EXPECT_EQ(host::ContentGetElem(content, 2), nullptr);
    EXPECT_EQ(host::ContentGetElem(content, -1), nullptr);

    ASFixedRect box = {};
    host::ElementGetBBox(path, &box);
    EXPECT_EQ(box.left, 9 * F);
    EXPECT_EQ(box.right, 111 * F);
    EXPECT_EQ(box.top, 11 * F);      // top is the larger y
    EXPECT_EQ(box.bottom, 9 * F);

    // Handles of the wrong kind answer nothing.
    EXPECT_EQ(host::PathGetData(text, nullptr, 0), 0u);
    EXPECT_FALSE(host::TextRunTestRect(path, 1, 0, box));
    EXPECT_EQ(host::ContentGetNumElems(path), 0);
    host::ElementGetBBox(content, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    int stranger = 0;
    EXPECT_EQ(host::ObjectGetType(reinterpret_cast<PDEObject>(&stranger)), -1);
    EXPECT_EQ(host::ObjectGetType(nullptr), -1);
    host::ElementGetBBox(path, nullptr);   // no record to fill: nothing happens

    EXPECT_EQ(host::ReleasePDEContent(page.get(), Owner()), 0);
}

TEST(ContentProcs, PathDataBuffers) {
    LoadedPage page("10 20 m 30 20 l 0 0 5 5 re h S");
    PDEContent content = host::AcquirePDEContent(page.get(), Owner());
    PDEPath path = host::ContentGetElem(content, 0);
    const std::vector<ASInt32> expected = {kPDEMoveTo, 10 * F, 20 * F, kPDELineTo, 30 * F,
                                           20 * F,     kPDERect, 0,      0,          5 * F,
                                           5 * F,      kPDEClosePath};
    const ASUns32 exact = ASUns32(expected.size() * 4);
    ASSERT_EQ(host::PathGetData(path, nullptr, 0), exact);
    ASSERT_EQ(host::PathGetData(path, nullptr, 1000), exact);

    // Sizes 0, 1, exact - 1 and exact: never a byte beyond the given size.
    for (ASUns32 size : {0u, 1u, exact - 1, exact}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> buf(exact + 8, 0xAA);
        EXPECT_EQ(host::PathGetData(path, reinterpret_cast<ASInt32*>(buf.data()), size), exact);
        EXPECT_EQ(std::memcmp(buf.data(), expected.data(), size), 0);
        for (size_t i = size; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xAA) << "byte " << i;
    }
    EXPECT_EQ(host::ReleasePDEContent(page.get(), Owner()), 0);
}

TEST(ContentProcs, GraphicStateRecord) {
    LoadedPage page("1.25 w 2 0 0 2 0 0 cm 0 0 m 10 0 l S 0 w 0 0 m 1 0 l S");
    PDEContent content = host::AcquirePDEContent(page.get(), Owner());
    ASSERT_EQ(host::ContentGetNumElems(content), 2);
    const ASFixed width = 0x28000;   // 2.5 points

    PDEGraphicState state;
    std::memset(&state, 0xAA, sizeof state);
    host::ElementGetGState(host::ContentGetElem(content, 0), &state, sizeof state);
    EXPECT_EQ(state.lineWidth, width);
    host::ElementGetGState(host::ContentGetElem(content, 1), &state, sizeof state);
    EXPECT_EQ(state.lineWidth, 0);

    // A short record is filled only as far as it goes: here half the width.
    const size_t at = offsetof(PDEGraphicState, lineWidth);
    std::vector<unsigned char> record(sizeof state, 0xAA);
    host::ElementGetGState(host::ContentGetElem(content, 0),
                           reinterpret_cast<PDEGraphicState*>(record.data()), ASUns32(at + 2));
    unsigned char bytes[4];
    std::memcpy(bytes, &width, 4);
    EXPECT_EQ(record[at], bytes[0]);
    EXPECT_EQ(record[at + 1], bytes[1]);
    EXPECT_EQ(record[at + 2], 0xAA);
    EXPECT_EQ(host::ReleasePDEContent(page.get(), Owner()), 0);
}

TEST(ContentProcs, TextRunTestRect) {
    // "Word" in 12-point Helvetica from (100, 700), about 28 points wide.
    LoadedPage page("BT /F1 12 Tf 100 700 Td (Word) Tj ET");
    PDEContent content = host::AcquirePDEContent(page.get(), Owner());
    PDEText text = host::ContentGetElem(content, 0);
    ASSERT_EQ(host::ObjectGetType(text), kPDEText);

    struct Case {
        const char* what;
        ASFixedRect rect;   // left, top, right, bottom
        ASInt32 run;
        bool hit;
    };
    const Case cases[] = {
        {"over the word", {105 * F, 706 * F, 115 * F, 702 * F}, 0, true},
        {"over the word, top and bottom swapped", {105 * F, 702 * F, 115 * F, 706 * F}, 0, true},
        {"a region around the word", {50 * F, 750 * F, 300 * F, 650 * F}, 0, true},
        {"beside the word", {140 * F, 706 * F, 160 * F, 702 * F}, 0, false},
        {"above the word", {100 * F, 740 * F, 130 * F, 720 * F}, 0, false},
        {"a run that does not exist", {105 * F, 706 * F, 115 * F, 702 * F}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host::TextRunTestRect(text, 1, c.run, c.rect) != 0, c.hit);
    }
    EXPECT_EQ(host::ReleasePDEContent(page.get(), Owner()), 0);
}

TEST(ContentProcs, BrokenContentStreamYieldsWhatWasRead) {
    LoadedPage page("0 0 m 10 0 l S 5 5 m 6 6 l f BT /F1 12 Tf (unterminated");
    PDEContent content = host::AcquirePDEContent(page.get(), Owner());
    ASSERT_NE(content, nullptr);
    ASSERT_GE(host::ContentGetNumElems(content), 2);
    EXPECT_EQ(host::ObjectGetType(host::ContentGetElem(content, 0)), kPDEPath);
    EXPECT_EQ(host::ObjectGetType(host::ContentGetElem(content, 1)), kPDEPath);
    EXPECT_EQ(host::ReleasePDEContent(page.get(), Owner()), 0);
    EXPECT_EQ(host::LiveAcquiredContents(), 0);
}
