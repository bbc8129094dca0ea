/*
 * Checks that MuPDF itself, in the host's context, opens a PDF the fixture wrote and finds its one
 * page.
 */
#include <gtest/gtest.h>

#include "host_document.h"
#include "pdf_fixture.h"

TEST(HostSmoke, FixtureOpensInMuPDF) {
    std::string dir = fixture::TempDir("smoke");
    fixture::Pdf pdf;
    pdf.pages.push_back(fixture::TextPage("Hi"));
    fixture::WritePdf(pdf, dir + "/a.pdf");
    fz_context* ctx = orvane::host::HostContext();
    ASSERT_NE(ctx, nullptr);
    int pages = 0;
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        fz_document* doc = fz_open_document(ctx, (dir + "/a.pdf").c_str());
        pages = fz_count_pages(ctx, doc);
        fz_drop_document(ctx, doc);
    }
    // FAIL returns from the test, so pages is read only after the block ran to its end.
    fz_catch(ctx) FAIL() << fz_caught_message(ctx);
    EXPECT_EQ(pages, 1);
}
