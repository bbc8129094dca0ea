// The page model over the host's real word finder procedures on a fixture PDF,
// with the fake allocator and page view of fake_host.h.
#include "host.h"
#include "../host/words_fixture.h"
#include "PdfPage.h"
#include "fake_host.h"
#include "word_finder.h"

using fakehost::S;

namespace {

class PageOverMuPDF : public fakehost::Fixture {
protected:
    void SetUp() override {
        // The base set-up comes first, so that the entries below replace whatever it installs.
        fakehost::Fixture::SetUp();
        using namespace orvane::host;
        // These entries belong together: a finder, word or style handle made by one procedure is
        // read by the others, so a fake left among them would receive a handle it did not make.
        // The casts drop the signatures, so the compiler cannot catch a mismatch.
        Put(m_model, 256, PDDocCreateWordFinderSEL, reinterpret_cast<void*>(&WordFinderCreate));
        Put(m_model, 256, PDWordFinderAcquireWordListSEL, reinterpret_cast<void*>(&WordFinderAcquireWordList));
        Put(m_model, 256, PDWordFinderReleaseWordListSEL, reinterpret_cast<void*>(&WordFinderReleaseWordList));
        Put(m_model, 256, PDWordFinderDestroySEL, reinterpret_cast<void*>(&WordFinderDestroy));
        Put(m_model, 256, PDWordFinderGetNthWordSEL, reinterpret_cast<void*>(&WordFinderGetNthWord));
        Put(m_model, 256, PDWordGetStringSEL, reinterpret_cast<void*>(&WordGetString));
        Put(m_model, 256, PDWordGetNumQuadsSEL, reinterpret_cast<void*>(&WordGetNumQuads));
        Put(m_model, 256, PDWordGetNthQuadSEL, reinterpret_cast<void*>(&WordGetNthQuad));
        Put(m_model, 256, PDWordGetNthCharStyleSEL, reinterpret_cast<void*>(&WordGetNthCharStyle));
        Put(m_model, 256, PDStyleGetFontSEL, reinterpret_cast<void*>(&StyleGetFont));
        Put(m_model, 256, PDStyleGetFontSizeSEL, reinterpret_cast<void*>(&StyleGetFontSize));
        Put(m_model, 256, PDStyleGetColorSEL, reinterpret_cast<void*>(&StyleGetColor));
        Put(m_model, 256, PDFontGetNameSEL, reinterpret_cast<void*>(&FontGetName));
        Put(m_model, 256, PDFontGetWidthsSEL, reinterpret_cast<void*>(&FontGetWidths));
    }
    void TearDown() override {
        // Each finder and word list that Init acquires must be released by the time the test body
        // ends.
        EXPECT_EQ(orvane::host::LiveWordFinders(), 0);
        EXPECT_EQ(orvane::host::LiveWordLists(), 0);
        fakehost::Fixture::TearDown();
    }
    std::string TextOf(CPdfPage* page) {
        char* data = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&data, &size);
        page->WriteTextLines(f);
        // The stream's buffer and size are final only after the close, and the buffer must then be
        // released with free.
        std::fclose(f);
        std::string bytes(data, size);
        std::free(data);
        return bytes;
    }
};

TEST_F(PageOverMuPDF, WordsOfARealPageBecomeItsText) {
    fixture::Pdf pdf;
    // The bytes 0x93 and 0x94 are curly quotes in the PDF text and come out as plain ones. "right"
    // is drawn last but shares the baseline of the first line.
    pdf.pages.push_back(wordsfixture::ContentPage(
        "BT /F1 12 Tf 0 0 1 0 k 31 700 Td (\x93Hello\x94 words,) Tj ET\n"
        "BT /F1 12 Tf 0.2 g 31 680 Td (next line) Tj ET\n"
        "BT /F1 12 Tf 0 1 0 rg 200 700 Td (right) Tj ET\n"));
    wordsfixture::OpenDoc doc(pdf);
    CPdfPage* page = new CPdfPage;
    page->Init(doc.doc(), 0, nullptr, nullptr);
    ASSERT_EQ(page->m_words->GetCount(), 5);
    const pdfwordstr* first = static_cast<pdfwordstr*>(page->m_words->GetAt(0));
    EXPECT_STREQ(first->m_text, "\"Hello\"");
    EXPECT_STREQ(first->m_fontName, "Helvetica");
    // The size is not in the box's units: x 31 stays 31, while 12 points become 15, which fits 12
    // * 65536 / 51000 = 15.4 cut to a whole number.
    EXPECT_EQ(first->m_fontSize, 15);
    EXPECT_EQ(first->m_color->space, PDDeviceCMYK);
    // The third CMYK component is 1 in the content, which is 0x10000 in 16.16 fixed point.
    EXPECT_EQ(first->m_color->value[2], 0x10000);
    EXPECT_EQ(first->m_box->left, 31);
    // The baseline at y 700 lies 92 units below the top of a page 792 high, and the box has to
    // reach from above it down to at least that row.
    EXPECT_LT(first->m_box->top, 792 - 700);
    EXPECT_GE(first->m_box->bottom, 792 - 700);

    // The lines must be built before TextOf writes them.
    page->BuildTextLines();
    // Column 5 for x 31; "right" at x 200 is column 32.
    const std::string first_line = "     \"Hello\" words,";
    // The first line so far is 5 + 7 + 7 = 19 characters, so 13 spaces bring "right" to column 32.
    EXPECT_EQ(TextOf(page), "\r\n\r\n\r\n\r\n" + first_line + std::string(32 - first_line.size(), ' ') +
                                "right\r\n     next line\r\n");
    delete page;
}

}  // namespace
