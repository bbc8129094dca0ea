// One interpretation of a page for the word finder, the page content and the
// page drawing gives each of them exactly what its own run gives: words,
// quads, styles, fonts, elements, paths, boxes and glyph quads compared value
// for value, and the drawing from the recorded display list pixel for pixel,
// on fixture pages made to cover what a page can hold and on every bench
// document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "host_document.h"
#include "page_pass.h"
#include "pdf_fixture.h"

using orvane::host::ContentElement;
using orvane::host::PageContent;
using orvane::host::PageReading;
using orvane::host::PageWords;

namespace {

// A stream object added under the page object after the fixture is written.
struct Stream {
    int page;
    std::string path;   // e.g. "Resources/XObject/Fm1"
    std::string dict;
    std::string data;
    bool annotation = false;   // the stream is the appearance of a new stamp annotation
};

void AddStream(fz_context* ctx, pdf_document* doc, const Stream& s) {
    pdf_obj* ref = fixture::NewStream(ctx, doc, s.dict, s.data);
    fz_try(ctx) {
        pdf_obj* page = pdf_lookup_page_obj(ctx, doc, s.page);
        if (s.annotation) {
            pdf_obj* annots = pdf_dict_put_array(ctx, page, PDF_NAME(Annots), 1);
            pdf_obj* annot = pdf_array_push_dict(ctx, annots, 4);
            pdf_dict_put(ctx, annot, PDF_NAME(Type), PDF_NAME(Annot));
            pdf_dict_put(ctx, annot, PDF_NAME(Subtype), PDF_NAME(Stamp));
            pdf_dict_put_rect(ctx, annot, PDF_NAME(Rect), fz_make_rect(300, 300, 400, 340));
            pdf_dict_put_int(ctx, annot, PDF_NAME(F), 4);
            pdf_dict_putp(ctx, annot, "AP/N", ref);
        } else {
            pdf_dict_putp(ctx, page, s.path.c_str(), ref);
        }
    }
    fz_always(ctx) pdf_drop_obj(ctx, ref);
    fz_catch(ctx) fz_rethrow(ctx);
}

// Writes `pdf`, adds `streams` and saves it again; returns the final path.
std::string Write(const fixture::Pdf& pdf, const std::vector<Stream>& streams,
                  const std::string& name) {
    const std::string dir = fixture::TempDir("page-pass");
    const std::string plain = dir + "/" + name + ".pdf";
    fixture::WritePdf(pdf, plain);
    if (streams.empty()) return plain;
    const std::string edited = dir + "/" + name + "-edited.pdf";
    fz_context* ctx = orvane::host::HostContext();
    pdf_document* doc = nullptr;
    fz_var(doc);
    fz_try(ctx) {
        doc = pdf_open_document(ctx, plain.c_str());
        for (const Stream& s : streams) AddStream(ctx, doc, s);
        pdf_save_document(ctx, doc, edited.c_str(), nullptr);
    }
    fz_always(ctx) pdf_drop_document(ctx, doc);
    fz_catch(ctx) ADD_FAILURE() << fz_caught_message(ctx);
    return edited;
}

void ExpectSameWords(const PageWords& a, const PageWords& b) {
    ASSERT_EQ(a.words.size(), b.words.size());
    for (size_t i = 0; i < a.words.size(); ++i) {
        SCOPED_TRACE("word " + std::to_string(i) + " " + a.words[i].text);
        EXPECT_EQ(a.words[i].text, b.words[i].text);
        EXPECT_EQ(std::memcmp(&a.words[i].quad, &b.words[i].quad, sizeof(Quad)), 0);
        EXPECT_EQ(a.words[i].firstChar, b.words[i].firstChar);
        EXPECT_EQ(a.words[i].charCount, b.words[i].charCount);
    }
    ASSERT_EQ(a.chars.size(), b.chars.size());
    for (size_t i = 0; i < a.chars.size(); ++i) {
        EXPECT_EQ(a.chars[i].style, b.chars[i].style);
        EXPECT_EQ(a.chars[i].byteEnd, b.chars[i].byteEnd);
    }
    ASSERT_EQ(a.fonts.size(), b.fonts.size());
    for (size_t i = 0; i < a.fonts.size(); ++i) {
        EXPECT_EQ(a.fonts[i]->name, b.fonts[i]->name);
        EXPECT_EQ(std::memcmp(a.fonts[i]->widths, b.fonts[i]->widths, sizeof a.fonts[i]->widths), 0);
    }
    ASSERT_EQ(a.styles.size(), b.styles.size());
    for (size_t i = 0; i < a.styles.size(); ++i) {
        EXPECT_EQ(a.styles[i].font->name, b.styles[i].font->name);
        EXPECT_EQ(a.styles[i].size, b.styles[i].size);
        EXPECT_EQ(std::memcmp(&a.styles[i].color, &b.styles[i].color, sizeof(PDColorValueRec)), 0);
    }
}

bool SameRect(fz_rect a, fz_rect b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameContent(const PageContent& a, const PageContent& b) {
    EXPECT_EQ(a.complete, b.complete);
    EXPECT_EQ(a.error, b.error);
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (size_t i = 0; i < a.elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        const ContentElement& x = a.elements[i];
        const ContentElement& y = b.elements[i];
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.bbox.valid, y.bbox.valid);
        EXPECT_TRUE(SameRect(x.bbox.rect, y.bbox.rect));
        EXPECT_EQ(x.unclipped.valid, y.unclipped.valid);
        EXPECT_TRUE(SameRect(x.unclipped.rect, y.unclipped.rect));
        EXPECT_EQ(x.lineWidth, y.lineWidth);
        EXPECT_EQ(orvane::host::EncodePathData(x), orvane::host::EncodePathData(y));
        ASSERT_EQ(x.glyphs.size(), y.glyphs.size());
        for (size_t g = 0; g < x.glyphs.size(); ++g)
            EXPECT_EQ(std::memcmp(&x.glyphs[g], &y.glyphs[g], sizeof(fz_quad)), 0);
    }
}

struct Compared {
    int pages = 0;
    int sharedPages = 0;   // pages read in one pass
    int listPages = 0;     // pages drawn from the pass's display list
};

// The page view's matrix at its default zoom, as the plug-in passes it.
ASFixedMatrix ViewMatrix(pdf_page* page) {
    fz_rect box;
    fz_matrix userToPage;
    pdf_page_obj_transform(orvane::host::HostContext(), page->obj, &box, &userToPage);
    const double z = 65536.0 / 51000.0;
    auto f = [&](double v) { return orvane::host::ToFixed(v * z); };
    return ASFixedMatrix{f(userToPage.a), f(userToPage.b), f(userToPage.c),
                         f(userToPage.d), f(userToPage.e), f(userToPage.f)};
}

// The drawing from the display list holds the pixels of a drawing by a run.
void ExpectSameDrawing(fz_context* ctx, pdf_page* page, fz_display_list* list) {
    const ASFixedMatrix m = ViewMatrix(page);
    const int width = 790, height = 1020, stride = orvane::host::DrawingStride(width);
    std::vector<unsigned char> run(size_t(stride) * height), replay(run.size());
    std::string error;
    EXPECT_TRUE(orvane::host::DrawPage(ctx, page, m, width, height, stride, run.data(), &error))
        << error;
    EXPECT_TRUE(orvane::host::DrawPageList(ctx, page, list, m, width, height, stride, replay.data()));
    EXPECT_TRUE(run == replay) << "the drawings differ";
}

// Reads every page of `path` the old way (each reader its own run) and in one
// reading, and expects the same of both.
Compared CompareEveryPage(const std::string& path) {
    Compared seen;
    fz_context* ctx = orvane::host::HostContext();
    pdf_document* doc = nullptr;
    fz_var(doc);
    fz_try(ctx) {
        doc = pdf_open_document(ctx, path.c_str());
        seen.pages = pdf_count_pages(ctx, doc);
    }
    fz_catch(ctx) {
        ADD_FAILURE() << fz_caught_message(ctx);
        return seen;
    }
    for (int i = 0; i < seen.pages; ++i) {
        SCOPED_TRACE(path + " page " + std::to_string(i + 1));
        pdf_page* page = pdf_load_page(ctx, doc, i);
        PageWords oldWords;
        const bool oldRan = orvane::host::ExtractPageWords(ctx, &page->super, &oldWords);
        const PageContent oldContent = orvane::host::ReadPageContent(ctx, page);
        PageReading reading;
        orvane::host::ReadPage(ctx, page,
                               orvane::host::kPartWords | orvane::host::kPartContent |
                                   orvane::host::kPartDisplayList,
                               &reading);
        EXPECT_EQ(reading.parts & (orvane::host::kPartWords | orvane::host::kPartContent),
                  unsigned(orvane::host::kPartWords | orvane::host::kPartContent));
        if (reading.list) {
            seen.listPages++;
            ExpectSameDrawing(ctx, page, reading.list.get());
        }
        EXPECT_EQ(reading.wordsRan, oldRan);
        ExpectSameWords(reading.words, oldWords);
        ExpectSameContent(reading.content, oldContent);
        if (reading.passes == 1) seen.sharedPages++;
        fz_drop_page(ctx, &page->super);
    }
    pdf_drop_document(ctx, doc);
    return seen;
}

const char* const kResources =
    "<< /ColorSpace << /CS0 [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1]"
    " /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] >>"
    " /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0]"
    " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>"
    " /ExtGState << /GS1 << /ca 0.5 /CA 0.5 >> >>"
    " /Properties << /oc1 << /Type /OCG /Name (Layer) >> >> >>";

// Pages that each stress one thing the readers see differently.
fixture::Pdf VarietyDocument() {
    const char* contents[] = {
        // Colour spaces, render modes, invisible and clipping text.
        "BT /F1 12 Tf 0.5 g 72 720 Td (Gray text) Tj ET BT /F2 12 Tf 1 0 0 rg 72 700 Td (Red) Tj ET"
        " BT /F3 12 Tf 0 0 0 1 k 72 680 Td (Black) Tj ET BT /F1 12 Tf /CS0 cs 1 scn 72 660 Td (Spot) Tj ET"
        " BT 3 Tr /F1 12 Tf 72 640 Td (Invisible) Tj ET BT 7 Tr /F1 30 Tf 72 600 Td (Clip) Tj ET"
        " 0 0 612 792 re f BT 4 Tr /F4 20 Tf 72 560 Td (FillClip) Tj ET 10 10 m 20 20 l S",
        // Paths under nested, skewed and rotating matrices, rectangles, curves, clips.
        "q 2 0 0 2 10 10 cm q 0.8 0.6 -0.6 0.8 30 40 cm 5 w 0 0 50 20 re S Q"
        " 1 0.2 0 1 0 0 cm 0 0 m 10 30 20 30 30 0 c 40 10 50 v 60 0 70 10 y h f Q"
        " q 100 100 200 200 re W n 50 50 400 400 re f Q 0.5 w 300 300 m 400 400 l S",
        // Marked content, optional content, a shading, transparency, inline image.
        "/P <</MCID 0>> BDC BT /F2 14 Tf 72 700 Td (Tagged) Tj ET EMC"
        " /OC /oc1 BDC 0 0 m 10 0 l S BT /F1 12 Tf 72 680 Td (Layer) Tj ET EMC"
        " q 0 0 50 50 re W n /Sh1 sh Q /GS1 gs 1 0 0 rg 100 100 50 50 re f"
        " q 10 0 0 10 300 300 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\x80\xc0\xff EI Q",
        // Forms and images as XObjects (added below), text after them.
        "q 1 0 0 1 200 300 cm /Fm1 Do Q q 20 0 0 10 300 400 cm /Im1 Do Q"
        " BT /F1 12 Tf 72 700 Td (after) Tj ET",
        // A path inside a text object: the recorder flushes the text early.
        "BT /F1 12 Tf 72 700 Td (before) Tj 0 0 m 100 0 l S 2 0 0 2 0 0 cm (after) Tj"
        " 7 Tr (clip) Tj 0 0 m 5 5 l f (more) Tj ET",
        // Text shown outside a text object, a text object left open.
        "/F1 12 Tf (loose) Tj 0 0 m 5 5 l S BT /F2 10 Tf 72 500 Td (open) Tj",
        // Broken content: an unknown operator and a truncated array.
        "BT /F1 12 Tf 72 700 Td (kept) Tj ET 1 2 3 zz BT /F1 12 Tf 72 600 Td [(cut",
        // Type 3 like tiny and huge sizes, letter spacing, horizontal scaling.
        "BT /F1 0.5 Tf 72 700 Td (tiny) Tj ET BT /F1 200 Tf 0 300 Td (Big) Tj ET"
        " BT /F2 10 Tf 5 Tc 50 Tz 72 200 Td (spaced out) Tj ET",
    };
    fixture::Pdf pdf;
    for (const char* c : contents) {
        fixture::Page page;
        page.content = c;
        page.resources = kResources;
        pdf.pages.push_back(page);
    }
    // The same text on rotated and offset pages.
    for (int rotate : {90, 180, 270}) {
        fixture::Page page = fixture::TextPage("Rotated page text", 72, 500);
        page.rotate = rotate;
        page.content += " 0 0 m 100 50 l S";
        pdf.pages.push_back(page);
    }
    fixture::Page odd = fixture::TextPage("Odd box", 33.3, 44.4);
    odd.width = 300.7;
    odd.height = 410.3;
    pdf.pages.push_back(odd);
    return pdf;
}

std::vector<Stream> VarietyStreams() {
    return {
        {3, "Resources/XObject/Fm1", "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] >>",
         "0 0 m 100 100 l S BT /F1 12 Tf 10 10 Td (inside) Tj ET"},
        {3, "Resources/XObject/Im1",
         "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray"
         " /BitsPerComponent 8 >>",
         "\x10\x80\xc0\xff"},
        // A page with a transparency group and a text annotation with its own
        // appearance: the words' run reads annotations, the content's does not.
        {0, "Group", "<< /S /Transparency /CS /DeviceRGB >>", ""},
        {0, "", "<< /Type /XObject /Subtype /Form /BBox [0 0 100 40] /Resources << /Font << /F1"
         " << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
         "BT /F1 10 Tf 5 15 Td (Stamped) Tj ET", true},
    };
}

}  // namespace

TEST(PagePass, OneReadingGivesWhatEachReaderGivesAlone) {
    fixture::Pdf pdf = VarietyDocument();
    const Compared seen = CompareEveryPage(Write(pdf, VarietyStreams(), "variety"));
    EXPECT_EQ(seen.pages, int(pdf.pages.size()));
    // All but the two pages where the recorder flushes text early (a path in
    // a text object, text outside one) are read in one pass, and drawn from it.
    EXPECT_EQ(seen.sharedPages, seen.pages - 2);
    EXPECT_EQ(seen.listPages, seen.sharedPages);
}

TEST(PagePass, BenchDocumentsReadTheSameInOnePass) {
    struct Doc {
        const char* name;
        fixture::Pdf pdf;
    };
    const Doc docs[] = {
        {"dense", bench::DenseTextDocument(12)},
        {"words", bench::WordsDocument(4)},
        {"report", bench::ReportDocument(6)},
        {"manual", bench::ManualDocument(52)},
    };
    for (const Doc& d : docs) {
        SCOPED_TRACE(d.name);
        const Compared seen = CompareEveryPage(Write(d.pdf, {}, d.name));
        EXPECT_EQ(seen.pages, int(d.pdf.pages.size()));
        EXPECT_EQ(seen.sharedPages, seen.pages);
        EXPECT_EQ(seen.listPages, seen.pages);
    }
}

TEST(PagePass, ContentCutAtTheHostsLimitsLeavesTheWordsWhole) {
    // More elements than the content reader keeps, then text: the content's
    // run stops at its limit, the words' must not.
    std::string content;
    for (size_t i = 0; i <= orvane::host::kMaxContentElements; ++i) content += "0 0 m 1 1 l S\n";
    content += "BT /F1 12 Tf 72 700 Td (after the bomb) Tj ET";
    fixture::Pdf pdf;
    pdf.pages.push_back(fixture::Page());
    pdf.pages.back().content = content;
    const Compared seen = CompareEveryPage(Write(pdf, {}, "cut"));
    EXPECT_EQ(seen.pages, 1);
    EXPECT_EQ(seen.listPages, 0) << "a cut page is drawn by a run of its own";
}

TEST(PagePass, PartsAlreadyReadAreNotReadAgain) {
    fz_context* ctx = orvane::host::HostContext();
    const std::string path = Write(bench::ReportDocument(1), {}, "parts");
    pdf_document* doc = pdf_open_document(ctx, path.c_str());
    pdf_page* page = pdf_load_page(ctx, doc, 0);
    PageReading reading;
    orvane::host::ReadPage(ctx, page, orvane::host::kPartWords, &reading);
    EXPECT_EQ(reading.passes, 1);
    EXPECT_FALSE(reading.content.elements.size());
    orvane::host::ReadPage(ctx, page, orvane::host::kPartWords | orvane::host::kPartContent,
                           &reading);
    EXPECT_EQ(reading.passes, 2) << "only the content was read";
    EXPECT_GT(reading.content.elements.size(), 0u);
    EXPECT_TRUE(reading.clean);
    fz_drop_page(ctx, &page->super);
    pdf_drop_document(ctx, doc);
}
