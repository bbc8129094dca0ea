// The MuPDF-level reader of a page's editable content: element structure,
// path data in user space, line widths, bounding boxes, glyph hits, and what a
// broken content stream leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "content_reader.h"
#include "host_document.h"
#include "pdf_fixture.h"

using orvane::host::ContentElement;
using orvane::host::ContentPathOp;
using orvane::host::PageContent;

namespace {

// Stream objects a test adds to the page after the fixture is written: the
// fixture's resource text cannot hold streams.
struct StreamResource {
    std::string path;   // e.g. "XObject/Fm1", under the page's /Resources
    std::string dict;   // the stream's dictionary as PDF text
    std::string data;   // its (unencoded unless `dict` says otherwise) bytes
};

// pdf_dict_putp walks the slash-separated path, makes dictionaries that are absent on the way and
// takes its own reference to the value. The reference held here is therefore dropped whether or
// not the put throws, and the rethrow passes the error to the fz_try in Read.
void AddStream(fz_context* ctx, pdf_document* doc, pdf_obj* target, const std::string& path,
               const std::string& dictText, const std::string& data) {
    pdf_obj* ref = fixture::NewStream(ctx, doc, dictText, data);
    fz_try(ctx) pdf_dict_putp(ctx, target, path.c_str(), ref);
    fz_always(ctx) pdf_drop_obj(ctx, ref);
    fz_catch(ctx) fz_rethrow(ctx);
}

// Writes the page as a one-page PDF, adds `streams`, optionally replaces the
// page's /Contents with a stream of `contentsDict` and `contentsData`, and
// reads it.
struct Fixture {
    fixture::Page page;
    std::vector<StreamResource> streams;
    // The two strings below are used only when this is set; otherwise the page keeps the contents
    // the fixture wrote.
    bool replaceContents = false;
    std::string contentsDict;
    std::string contentsData;
    // Any other change to the document before the page is loaded.
    std::function<void(fz_context*, pdf_document*, pdf_obj* page)> edit;
};

// Builds the file, changes it through MuPDF, loads page 0 and hands it to the reader. The content
// is returned after the page and the document are dropped, so the tests work on it without either.
// The running number gives each call its own file name.
PageContent Read(const Fixture& f) {
    static int serial = 0;
    std::string dir = fixture::TempDir("content");
    std::string file = dir + "/p" + std::to_string(serial++) + ".pdf";
    fixture::Pdf pdf;
    pdf.pages.push_back(f.page);
    fixture::WritePdf(pdf, file);

    fz_context* ctx = orvane::host::HostContext();
    PageContent content;
    pdf_document* doc = nullptr;
    pdf_page* page = nullptr;
    // fz_try is built on setjmp, so a local that changes inside it may hold a stale value after an
    // error. fz_var keeps both pointers current for the drops at the end.
    fz_var(doc);
    fz_var(page);
    std::string error;
    fz_try(ctx) {
        doc = pdf_open_document(ctx, file.c_str());
        pdf_obj* pageObj = pdf_lookup_page_obj(ctx, doc, 0);
        pdf_obj* res = pdf_dict_get(ctx, pageObj, PDF_NAME(Resources));
        // Streams go in after the fixture's own resources are in place, so a path such as
        // ExtGState/GS1/SMask/G can complete a dictionary that the resource text began.
        for (const StreamResource& s : f.streams) AddStream(ctx, doc, res, s.path, s.dict, s.data);
        if (f.replaceContents)
            AddStream(ctx, doc, pageObj, "Contents", f.contentsDict, f.contentsData);
        if (f.edit) {
            // Saved and opened again: some parts of a document (its layers) are
            // read only when it is opened.
            f.edit(ctx, doc, pageObj);
            pdf_save_document(ctx, doc, (file + ".edited.pdf").c_str(), nullptr);
            pdf_drop_document(ctx, doc);
            // Cleared before the second open: if that open throws, the final drop would otherwise
            // release the document already dropped above. Page and resource objects borrowed from
            // the old document are not used from here on either; the page is looked up again by
            // number.
            doc = nullptr;
            doc = pdf_open_document(ctx, (file + ".edited.pdf").c_str());
        }
        page = pdf_load_page(ctx, doc, 0);
    }
    fz_catch(ctx) error = fz_caught_message(ctx);
    // The reader runs outside the fz_try and only on a page that loaded. After a failed load the
    // caller gets an empty PageContent, and the check below reports the MuPDF message once
    // everything has been released.
    if (error.empty()) content = orvane::host::ReadPageContent(ctx, page);
    fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    pdf_drop_document(ctx, doc);
    EXPECT_EQ(error, "");
    return content;
}

// Shorthand for pages made of plain text alone. Tests that need streams, rotation or an edited
// document fill a Fixture themselves.
PageContent Read(const std::string& content, const std::string& resources = "") {
    Fixture f;
    f.page.content = content;
    f.page.resources = resources;
    return Read(f);
}

// Gives the element types in content order as one string, so a single comparison checks number,
// order and kind. An unexpected type appears as "?" with its number, and the trailing space is cut
// off, so a page without elements gives "".
std::string Types(const PageContent& c) {
    std::string out;
    for (const ContentElement& el : c.elements) {
        switch (el.type) {
        case kPDEText: out += "text "; break;
        case kPDEPath: out += "path "; break;
        case kPDEImage: out += "image "; break;
        case kPDEForm: out += "form "; break;
        case kPDEShading: out += "shading "; break;
        default: out += "?" + std::to_string(el.type) + " "; break;
        }
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// Path data as text, points rounded to 1/100: "m 10 20 l 30 20 h".
std::string PathText(const ContentElement& el) {
    std::ostringstream out;
    auto num = [&](double v) {
        double r = std::round(v * 100) / 100;
        // A value such as -0.001 rounds to negative zero, which compares equal to 0 but would
        // print as "-0" and spoil the text comparison.
        if (r == 0) r = 0;   // no "-0"
        out << " " << r;
    };
    // Indexed by the operator code, so the letters must stand in the numeric order of the kPDE
    // path codes.
    const char* names = "mlcvyrh";
    for (const ContentPathOp& op : el.path) {
        if (out.tellp() > 0) out << " ";
        out << names[op.code];
        // A rectangle holds two points, its corner and then its signed width and height, whatever
        // its count says; "10 20 30 40 re" prints as "r 10 20 30 40". The other operators print as
        // many points as they count, and a close has none.
        int points = op.code == kPDERect ? 2 : op.count;
        for (int i = 0; i < points; ++i) {
            num(op.pts[i].x);
            num(op.pts[i].y);
        }
    }
    return out.str();
}

const std::string kShading =
    "<< /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0]"
    " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>";

// The diagonal runs from corner to corner of the /BBox, so the painted area nearly fills it and
// the form's bounding box can be foretold. Path and text inside would show up as extra elements if
// the reader descended into the form.
const StreamResource kForm = {"XObject/Fm1",
                              "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] >>",
                              "0 0 m 100 100 l S BT /F1 12 Tf 10 10 Td (inside) Tj ET"};
// Two by two samples of 8 bits take exactly four bytes.
const StreamResource kImage = {
    "XObject/Im1",
    "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray"
    " /BitsPerComponent 8 >>",
    "\x10\x80\xc0\xff"};

}  // namespace

TEST(ContentReader, ElementOrderAndTypes) {
    struct Case {
        const char* what;
        std::string content;
        std::string types;
    };
    const Case cases[] = {
        {"empty page", "", ""},
        {"text then path", "BT /F1 12 Tf 72 700 Td (Hi) Tj ET 0 0 m 10 10 l S", "text path"},
        {"several shows are one text object",
         "BT /F1 12 Tf 72 700 Td (a) Tj 0 -14 Td (b) Tj [(c) 20 (d)] TJ ET", "text"},
        {"each painting operator ends a path",
         "0 0 m 1 1 l S 2 2 m 3 3 l f 4 4 5 5 re B 6 6 m 7 7 l b", "path path path path"},
        {"clip-only paths are no element", "0 0 100 100 re W n 5 5 m 6 6 l W* n 1 1 m 2 2 l S",
         "path"},
        {"a discarded path is no element", "0 0 m 10 10 l n", ""},
        {"a painting operator without a path is none", "S f", ""},
        {"an empty text object is none", "BT /F1 12 Tf 72 700 Td ET", ""},
        {"marked content makes no container",
         "/P <</MCID 0>> BDC BT /F1 12 Tf 72 700 Td (a) Tj ET EMC "
         "/Artifact BMC 0 0 m 9 9 l S /Span <</MCID 1>> BDC 1 1 m 2 2 l S EMC EMC",
         "text path path"},
        {"q/Q nesting keeps content order",
         "q q 0 0 m 1 1 l S Q BT /F1 9 Tf (x) Tj ET Q 1 1 m 2 2 l f", "path text path"},
        {"inline image", "0 0 m 1 1 l S q 10 0 0 10 50 50 cm BI /W 2 /H 2 /CS /G /BPC 8 ID "
                         "\x10\x80\xc0\xff EI Q 2 2 m 3 3 l S",
         "path image path"},
        {"shading", "q 0 0 50 50 re W n /Sh1 sh Q", "shading"},
    };
    // Each page gets the shading resource, though only the last case uses it. The reader must also
    // report the content as complete, so a case cannot pass on elements read before an error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageContent content = Read(c.content, kShading);
        EXPECT_TRUE(content.complete) << content.error;
        EXPECT_EQ(Types(content), c.types) << "content: " << c.content;
    }
}

TEST(ContentReader, XObjectsAreElementsWithoutTheirInsides) {
    Fixture f;
    f.page.content =
        "0 0 m 1 1 l S q 1 0 0 1 200 300 cm /Fm1 Do Q q 20 0 0 10 300 400 cm /Im1 Do Q "
        "BT /F1 12 Tf 72 700 Td (after) Tj ET";
    f.streams = {kForm, kImage};
    PageContent content = Read(f);
    ASSERT_TRUE(content.complete) << content.error;
    ASSERT_EQ(Types(content), "path form image text");

    // The form's box is its painted inside (a stroked diagonal and text) in
    // page space, within its /BBox.
    fz_rect form = content.elements[1].BoundingBox();
    // The cm before Do moves the form's 0 to 100 square by (200, 300), giving 200 to 300 across
    // and 300 to 400 up. One point of tolerance covers the ends of the stroked diagonal.
    EXPECT_NEAR(form.x0, 200, 1);
    EXPECT_NEAR(form.y0, 300, 1);
    EXPECT_NEAR(form.x1, 300, 1);
    EXPECT_NEAR(form.y1, 400, 1);

    // An image fills the unit square, so "20 0 0 10 300 400 cm" puts it at 300 to 320 across and
    // 400 to 410 up.
    fz_rect image = content.elements[2].BoundingBox();
    EXPECT_FLOAT_EQ(image.x0, 300);
    EXPECT_FLOAT_EQ(image.y0, 400);
    EXPECT_FLOAT_EQ(image.x1, 320);
    EXPECT_FLOAT_EQ(image.y1, 410);
}

TEST(ContentReader, PatternAndSoftMaskContentsStayInside) {
    // A tiling pattern's cell and a soft mask's group are run by the painting
    // operator that uses them: neither adds elements, nor counts as painted.
    Fixture f;
    f.page.content =
        "/Pattern cs /P1 scn 100 100 50 50 re f /GS1 gs 200 200 50 50 re f 0 0 m 1 1 l S";
    // The soft mask's /G group is absent here because it is a stream; the second entry of
    // f.streams puts it into this same dictionary.
    f.page.resources = "<< /ExtGState << /GS1 << /SMask << /S /Luminosity >> >> >> >>";
    f.streams = {
        {"Pattern/P1",
         "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10"
         " /Resources << >> >>",
         "0 0 5 5 re f 0 0 m 10 10 l S"},
        {"ExtGState/GS1/SMask/G",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792]"
         " /Group << /S /Transparency /CS /DeviceGray >> >>",
         "1 g 0 0 400 400 re f"},
    };
    PageContent content = Read(f);
    ASSERT_TRUE(content.complete) << content.error;
    // The pattern cell holds a fill and a stroke and the mask group holds a fill. A reader that
    // let them through would list more than the page's own three paths.
    ASSERT_EQ(Types(content), "path path path");
    // Only the two fills are measured. The first would shrink or grow if the 10 by 10 pattern cell
    // were taken for it, the second if the 400 by 400 fill of the mask were.
    const fz_rect expected[] = {{100, 100, 150, 150}, {200, 200, 250, 250}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(content.elements[size_t(i)].bbox.valid) << "painted, not guessed";
        fz_rect box = content.elements[size_t(i)].BoundingBox();
        EXPECT_NEAR(box.x0, expected[i].x0, 0.01);
        EXPECT_NEAR(box.y0, expected[i].y0, 0.01);
        EXPECT_NEAR(box.x1, expected[i].x1, 0.01);
        EXPECT_NEAR(box.y1, expected[i].y1, 0.01);
    }
    // The path data is the rectangle the page drew, not the shapes of the pattern that colours it.
    EXPECT_EQ(PathText(content.elements[0]), "r 100 100 50 50");
}

TEST(ContentReader, HiddenOptionalContentIsNoElement) {
    // Layer /oc1 is off in the default configuration; /oc2 is on.
    Fixture f;
    f.page.content =
        "/OC /oc1 BDC 0 0 m 10 0 l S BT /F1 12 Tf 72 700 Td (off) Tj ET 5 5 9 9 re f "
        "q 9 0 0 9 50 50 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q EMC "
        "/OC /oc2 BDC 1 1 m 2 2 l S EMC";
    // A layer needs entries in two places: the catalog's OCProperties lists both groups and names
    // the one that is off, and the page's Properties ties the names oc1 and oc2 used by BDC to
    // those groups.
    f.edit = [](fz_context* ctx, pdf_document* doc, pdf_obj* page) {
        pdf_obj* off =
            pdf_add_object_drop(ctx, doc, fixture::ParseObject(ctx, doc, "<< /Type /OCG /Name (Off) >>"));
        pdf_obj* on =
            pdf_add_object_drop(ctx, doc, fixture::ParseObject(ctx, doc, "<< /Type /OCG /Name (On) >>"));
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        pdf_obj* oc = pdf_dict_put_dict(ctx, root, PDF_NAME(OCProperties), 2);
        pdf_obj* ocgs = pdf_dict_put_array(ctx, oc, PDF_NAME(OCGs), 2);
        pdf_array_push(ctx, ocgs, off);
        pdf_array_push(ctx, ocgs, on);
        pdf_obj* d = pdf_dict_put_dict(ctx, oc, PDF_NAME(D), 1);
        pdf_array_push(ctx, pdf_dict_put_array(ctx, d, PDF_NAME(OFF), 1), off);
        pdf_dict_putp(ctx, page, "Resources/Properties/oc1", off);
        pdf_dict_putp(ctx, page, "Resources/Properties/oc2", on);
        // The arrays and dictionaries above took references of their own, so the two returned by
        // pdf_add_object_drop are given back here.
        pdf_drop_obj(ctx, off);
        pdf_drop_obj(ctx, on);
    };
    PageContent content = Read(f);
    // The hidden layer holds a stroke, a text, a fill and an inline image, so each of these kinds
    // must be left out. The one path left comes from the layer that is on.
    EXPECT_EQ(Types(content), "path");
}

TEST(ContentReader, PathDataInUserSpace) {
    struct Case {
        const char* what;
        std::string content;
        std::string data;
    };
    // Coordinates are those after the matrix. With "2 0 0 3 5 7 cm" the corner (10, 20) becomes
    // (2*10+5, 3*20+7) = (25, 67) and the size 30 by 40 becomes 60 by 120. A flip leaves the
    // height negative: y is 792-20 = 772 and the height -40. Rotation and skew cannot be told as
    // corner and size, so the four corners are written as lines with a close; under "0 1 -1 0 100
    // 0 cm" the corner (10, 20) goes to (100-20, 10) = (80, 10).
    const Case cases[] = {
        {"move and line", "10 20 m 30 20 l S", "m 10 20 l 30 20"},
        {"zero-length segment", "10 20 m 10 20 l S", "m 10 20 l 10 20"},
        {"polyline", "0 0 m 10 0 l 10 10 l 20 10 l S", "m 0 0 l 10 0 l 10 10 l 20 10"},
        {"closed triangle", "0 0 m 10 0 l 5 8 l h S", "m 0 0 l 10 0 l 5 8 h"},
        {"closing stroke adds the close", "0 0 m 10 0 l 5 8 l s", "m 0 0 l 10 0 l 5 8 h"},
        {"rectangle", "10 20 30 40 re f", "r 10 20 30 40"},
        {"rectangle under scale and translation", "2 0 0 3 5 7 cm 10 20 30 40 re f",
         "r 25 67 60 120"},
        {"rectangle under a flip keeps its signed size", "1 0 0 -1 0 792 cm 10 20 30 40 re f",
         "r 10 772 30 -40"},
        {"rectangle under rotation becomes its outline", "0 1 -1 0 100 0 cm 10 20 30 40 re f",
         "m 80 10 l 80 40 l 40 40 l 40 10 h"},
        {"rectangle under skew", "1 0 1 1 0 0 cm 0 0 10 10 re S", "m 0 0 l 10 0 l 20 10 l 10 10 h"},
        {"curves keep their codes", "0 0 m 1 2 3 4 5 6 c 7 8 9 10 v 11 12 13 14 y S",
         "m 0 0 c 1 2 3 4 5 6 v 7 8 9 10 y 11 12 13 14"},
        {"curves under cm", "2 0 0 2 10 10 cm 0 0 m 1 2 3 4 5 6 c S",
         "m 10 10 c 12 14 16 18 20 22"},
        {"nested cm and q/Q", "q 1 0 0 1 100 0 cm q 1 0 0 1 0 50 cm Q 0 0 m 1 0 l S Q",
         "m 100 0 l 101 0"},
        {"the painting operator's matrix applies", "0 0 m 1 0 l 1 0 0 1 5 5 cm S",
         "m 5 5 l 6 5"},
        {"an unbalanced Q restores nothing", "1 0 0 1 3 3 cm Q Q 0 0 m 1 0 l S", "m 3 3 l 4 3"},
        {"repeated moves are kept", "0 0 m 5 5 m 6 6 l S", "m 0 0 m 5 5 l 6 6"},
        {"rectangles mixed with lines", "0 0 10 10 re 20 20 m 30 20 l f", "r 0 0 10 10 m 20 20 l 30 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageContent content = Read(c.content);
        // Fatal for the test, because the checks below index element 0. It also ends the loop, so
        // later cases do not run after a failure here.
        ASSERT_EQ(content.elements.size(), 1u) << Types(content);
        EXPECT_EQ(content.elements[0].type, kPDEPath);
        EXPECT_EQ(PathText(content.elements[0]), c.data) << "content: " << c.content;
    }
}

TEST(ContentReader, LineWidthInUserSpace) {
    struct Case {
        const char* what;
        std::string content;
        std::string resources;
        double width;
    };
    // The width is multiplied by the square root of the matrix's area scale. For "2 0 0 8" that is
    // the root of 16, so a width of 1 becomes 4; for "3 0 0 3" it is 3, so 2 becomes 6. The matrix
    // that counts is the one at the painting operator, which is why 2 set before a scale of 0.5
    // gives 1.
    const Case cases[] = {
        {"default", "0 0 m 1 0 l S", "", 1},
        {"set", "1.5 w 0 0 m 1 0 l S", "", 1.5},
        {"zero stays zero", "0 w 0 0 m 1 0 l S", "", 0},
        {"uniform scale", "2 w 3 0 0 3 0 0 cm 0 0 m 1 0 l S", "", 6},
        {"area scale of a non-uniform matrix", "1 w 2 0 0 8 0 0 cm 0 0 m 1 0 l S", "", 4},
        {"rotation keeps it", "2 w 0 1 -1 0 0 0 cm 0 0 m 1 0 l S", "", 2},
        {"restored by Q", "q 5 w 2 0 0 2 0 0 cm Q 0 0 m 1 0 l S", "", 1},
        {"width set before cm is scaled by the matrix at painting",
         "2 w 0.5 0 0 0.5 0 0 cm 0 0 m 1 0 l S", "", 1},
        {"from an ExtGState", "/GS1 gs 0 0 m 1 0 l S", "<< /ExtGState << /GS1 << /LW 3 >> >> >>", 3},
        {"of a filled path too", "4 w 0 0 m 1 0 l 1 1 l f", "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageContent content = Read(c.content, c.resources);
        ASSERT_EQ(content.elements.size(), 1u) << Types(content);
        EXPECT_NEAR(content.elements[0].lineWidth, c.width, 1e-4) << "content: " << c.content;
    }
}

TEST(ContentReader, BoundingBoxes) {
    struct Case {
        const char* what;
        std::string content;
        fz_rect box;   // x0 y0 x1 y1, user space
        double tolerance;
    };
    // A stroke reaches half its width beyond the path: width 10 around x 100 to 150 gives 95 to
    // 155. Under "3 0 0 1" the pen is stretched too, so x 30 to 60 grows by 3 on each side to 27
    // to 63, while y grows by 1 only. The shading's colours end at x 100, where its clip begins,
    // so that box must come from the clip. Text gets a wide tolerance because its height depends
    // on font metrics.
    const Case cases[] = {
        {"filled rectangle", "100 200 50 20 re f", {100, 200, 150, 220}, 0.01},
        {"stroke width included", "10 w 100 200 50 20 re S", {95, 195, 155, 225}, 0.01},
        {"half the width beyond a line's ends too", "4 w 100 200 m 200 200 l S",
         {98, 198, 202, 202}, 0.01},
        {"a hairline is a flat box", "0 w 100 200 m 200 200 l S", {100, 200, 200, 200}, 0.01},
        {"stroke width under a non-uniform matrix", "2 w 3 0 0 1 0 0 cm 10 100 m 20 100 l S",
         {27, 99, 63, 101}, 0.01},
        {"under cm", "2 0 0 2 10 10 cm 0 0 10 10 re f", {10, 10, 30, 30}, 0.01},
        {"clipped to the clip in force", "q 0 0 60 60 re W n 50 50 100 100 re f Q",
         {50, 50, 60, 60}, 0.01},
        {"clip restored by Q", "q 0 0 60 60 re W n Q 50 50 100 100 re f", {50, 50, 150, 150}, 0.01},
        {"clipped to the page", "-50 -50 100 100 re f", {0, 0, 50, 50}, 0.01},
        {"wholly clipped away keeps its own area", "q 0 0 10 10 re W n 100 100 5 5 re f Q",
         {100, 100, 105, 105}, 0.01},
        {"a shading fills its clip", "q 100 100 50 50 re W n /Sh1 sh Q", {100, 100, 150, 150}, 0.01},
        {"text", "BT /F1 20 Tf 100 500 Td (Hello) Tj ET", {100, 495, 150, 515}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageContent content = Read(c.content, kShading);
        ASSERT_EQ(content.elements.size(), 1u) << Types(content);
        fz_rect got = content.elements[0].BoundingBox();
        EXPECT_NEAR(got.x0, c.box.x0, c.tolerance);
        EXPECT_NEAR(got.y0, c.box.y0, c.tolerance);
        EXPECT_NEAR(got.x1, c.box.x1, c.tolerance);
        EXPECT_NEAR(got.y1, c.box.y1, c.tolerance);
    }
}

TEST(ContentReader, UserSpaceIgnoresPageRotation) {
    Fixture f;
    f.page.rotate = 90;
    f.page.content = "100 200 50 20 re f";
    PageContent content = Read(f);
    ASSERT_EQ(content.elements.size(), 1u);
    // Path and box both keep the numbers written in the content stream; the page's 90 degree turn
    // must enter neither.
    EXPECT_EQ(PathText(content.elements[0]), "r 100 200 50 20");
    fz_rect box = content.elements[0].BoundingBox();
    EXPECT_FLOAT_EQ(box.x0, 100);
    EXPECT_FLOAT_EQ(box.y1, 220);
}

TEST(ContentReader, GlyphBoxesHitRectangles) {
    // "Hello" in 12-point Helvetica from (100, 700): about 27 points wide.
    PageContent content =
        Read("BT /F1 12 Tf 100 700 Td (Hello) Tj ET BT /F1 12 Tf 0 1 -1 0 300 300 Tm (Up) Tj ET");
    ASSERT_EQ(Types(content), "text text");
    // The cases below point at these elements, so content has to stay alive and unchanged while
    // they run.
    const ContentElement& word = content.elements[0];
    EXPECT_EQ(word.glyphs.size(), 5u);
    const ContentElement& up = content.elements[1];   // runs upwards from (300, 300)

    struct Case {
        const char* what;
        const ContentElement* text;
        fz_rect rect;
        bool hit;
    };
    // The second text's matrix turns the letters a quarter to the left, so they stand to the left
    // of x 300: x 295 to 299 hits and x 304 to 310 does not. Sharing an edge counts as a hit, as
    // at x 100, while a rectangle whose left lies beyond its right hits nothing.
    const Case cases[] = {
        {"over the word", &word, {110, 702, 112, 704}, true},
        {"around the word", &word, {50, 650, 200, 750}, true},
        {"beside the word", &word, {140, 702, 160, 704}, false},
        {"above the word", &word, {100, 715, 130, 730}, false},
        {"below the descenders", &word, {100, 680, 130, 696}, false},
        {"touching the first glyph's left edge", &word, {90, 702, 100, 704}, true},
        {"an empty rectangle", &word, {111, 704, 110, 702}, false},
        {"over rotated text", &up, {295, 305, 299, 310}, true},
        {"beside rotated text", &up, {304, 305, 310, 310}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orvane::host::GlyphsHitRect(*c.text, c.rect, 0, c.text->glyphs.size()), c.hit);
    }
    // Glyph ranges: the first glyph "H" alone does not reach x 120.
    EXPECT_FALSE(orvane::host::GlyphsHitRect(word, {120, 702, 121, 704}, 0, 1));
    // A range longer than the text is cut to its five glyphs, so the rest of the word is reached.
    // The next check starts at 5, past the last index 4, and must hit nothing although the
    // rectangle lies over the word.
    EXPECT_TRUE(orvane::host::GlyphsHitRect(word, {120, 702, 121, 704}, 0, 99));
    EXPECT_FALSE(orvane::host::GlyphsHitRect(word, {110, 702, 112, 704}, 5, 1));
}

TEST(ContentReader, GlyphHitTestFollowsTheQuadNotItsExtent) {
    ContentElement diamond;   // a glyph box turned by 45 degrees around (0, 0)
    diamond.type = kPDEText;
    // The points of this quad satisfy |x| + |y| <= 10. The rectangle from (4, 4) enters it, since
    // 4+4 is 8; the one from (6, 6) lies within the extent of -10 to 10 but outside the shape,
    // since 6+6 is 12. The large rectangle has no corner inside the quad and must still hit,
    // because it encloses it.
    diamond.glyphs.push_back(fz_quad{{-10, 0}, {0, 10}, {0, -10}, {10, 0}});   // ul ur ll lr
    EXPECT_TRUE(orvane::host::GlyphsHitRect(diamond, {4, 4, 6, 6}, 0, 1));
    EXPECT_FALSE(orvane::host::GlyphsHitRect(diamond, {6, 6, 9, 9}, 0, 1));
    EXPECT_TRUE(orvane::host::GlyphsHitRect(diamond, {-20, -20, 20, 20}, 0, 1));
    EXPECT_FALSE(orvane::host::GlyphsHitRect(diamond, {11, -1, 12, 1}, 0, 1));
}

TEST(ContentReader, InvisibleAndFormTextDiffer) {
    // Invisible text (render mode 3) still has glyph boxes; text inside a form
    // belongs to the form, which has none.
    Fixture f;
    f.page.content = "BT 3 Tr /F1 12 Tf 100 700 Td (Hidden) Tj ET /Fm1 Do";
    f.streams = {kForm};
    PageContent content = Read(f);
    ASSERT_EQ(Types(content), "text form");
    // One box for each letter of "Hidden", although nothing is painted.
    EXPECT_EQ(content.elements[0].glyphs.size(), 6u);
    EXPECT_TRUE(orvane::host::GlyphsHitRect(content.elements[0], {101, 702, 103, 704}, 0, 6));
    EXPECT_TRUE(content.elements[1].glyphs.empty());
}

TEST(ContentReader, TextOutsideATextObject) {
    PageContent content = Read("/F1 12 Tf (stray) Tj 0 0 m 10 0 l S");
    // A show operator without BT still makes a text element, and it keeps its place before the
    // path.
    EXPECT_EQ(Types(content), "text path");
}

TEST(ContentReader, PathInsideATextObjectIsItsOwnElement) {
    PageContent content =
        Read("BT /F1 12 Tf 100 700 Td (ab) Tj 0 0 m 10 0 l S (cd) Tj ET");
    ASSERT_EQ(Types(content), "text path");
    // Text shown after the path joins the element begun before it: "ab" and "cd" make four glyphs
    // in one element, which is listed first. The path's right edge of 10.5 is its end at 10 plus
    // half the default width of 1.
    EXPECT_EQ(content.elements[0].glyphs.size(), 4u);
    fz_rect path = content.elements[1].BoundingBox();
    EXPECT_NEAR(path.x1, 10.5, 0.01);
}

TEST(ContentReader, BrokenContentStreams) {
    struct Case {
        const char* what;
        std::string content;
        std::string types;   // what was read before and after the break
    };
    const Case cases[] = {
        {"unterminated string", "0 0 m 10 0 l S BT /F1 12 Tf (abc", "path"},
        {"garbage operators", "0 0 m 10 0 l S ]]] }}} >> foo bar 12 baz 1 1 m 2 2 l S",
         "path path"},
        {"binary noise", std::string("0 0 m 10 0 l S \x01\x02\xff\x80(\\") + "\x00\x7f", "path"},
        {"truncated inline image", "0 0 m 10 0 l S BI /W 100 /H 100 /CS /G /BPC 8 ID abc", "path"},
        {"unknown XObject", "0 0 m 10 0 l S /Nope Do 1 1 m 2 2 l S", "path path"},
        {"unbalanced everything", "Q Q ET EMC q BT BT 0 0 m 10 0 l S", "path"},
        {"operands missing", "m l c re 0 0 m 10 0 l S", "path"},
        {"deep q nesting", [] {
             // Built by a lambda called on the spot: 20000 saves without a restore, and the path
             // after them must still be found.
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "q ";
             return s + "0 0 m 10 0 l S";
         }(), "path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageContent content = Read(c.content);
        // Only the elements are compared. Whether the reader calls such content complete, and
        // which error it gives, is left open here.
        EXPECT_EQ(Types(content), c.types);
    }
}

TEST(ContentReader, ReadingStopsAtTheLimitsOfAPage) {
    using orvane::host::kMaxContentElements;
    using orvane::host::kMaxContentPathOps;
    std::string many;
    // Ten more paths than the limit allows, so an element count equal to the limit shows that
    // reading stopped there and not at the end of the content.
    for (size_t i = 0; i < kMaxContentElements + 10; ++i) many += "0 0 m 1 1 l S\n";
    PageContent c = Read(many);
    EXPECT_TRUE(c.cut);
    EXPECT_EQ(c.elements.size(), kMaxContentElements);

    // One path too long: what was read of it is kept, and nothing after it.
    std::string one = "0 0 m\n";
    // With the opening move the path has eleven operators more than the limit. The short path
    // after it would make a second element if reading went on.
    for (size_t i = 0; i < kMaxContentPathOps + 10; ++i) one += "1 1 l\n";
    one += "S 0 0 m 5 5 l S\n";
    c = Read(one);
    EXPECT_TRUE(c.cut);
    ASSERT_EQ(c.elements.size(), 1u);
    EXPECT_EQ(c.elements[0].path.size(), kMaxContentPathOps);

    // Ordinary content sets neither limit off, which shows that the flag is not simply always
    // raised.
    c = Read("0 0 m 1 1 l S\n");
    EXPECT_FALSE(c.cut);
    EXPECT_TRUE(c.complete);
}

TEST(ContentReader, ContentsOfSeveralStreams) {
    // /Contents as an array whose middle part does not exist and whose last
    // part is not a stream: the good part is read, the rest passed over.
    Fixture f;
    f.page.content = "0 0 m 10 0 l S";
    f.edit = [](fz_context* ctx, pdf_document* doc, pdf_obj* page) {
        pdf_obj* first = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        pdf_obj* parts = pdf_new_array(ctx, doc, 3);
        // The array takes its own reference to the old contents before the last put replaces that
        // entry in the page, so the good part outlives the change. The two calls with "drop" in
        // their names take over the reference passed to them.
        pdf_array_push(ctx, parts, first);
        pdf_array_push_drop(ctx, parts, pdf_new_indirect(ctx, doc, 9999, 0));
        pdf_array_push_int(ctx, parts, 42);
        pdf_dict_put_drop(ctx, page, PDF_NAME(Contents), parts);
    };
    PageContent content = Read(f);
    EXPECT_EQ(Types(content), "path");

    Fixture none;
    // A page with no /Contents at all reads as an empty page, not as an error.
    none.edit = [](fz_context* ctx, pdf_document*, pdf_obj* page) {
        pdf_dict_del(ctx, page, PDF_NAME(Contents));
    };
    EXPECT_EQ(Types(Read(none)), "");
}

TEST(ContentReader, CorruptCompressedStreamYieldsWhatDecoded) {
    std::string plain;
    // One short path per line, 20000 in all, so the number of elements tells how much of the
    // stream was decoded.
    for (int i = 0; i < 20000; ++i)
        plain += std::to_string(i) + " 0 m " + std::to_string(i) + " 10 l S\n";
    fz_context* ctx = orvane::host::HostContext();
    std::string packed(fz_deflate_bound(ctx, plain.size()), '\0');
    // Holds the capacity going in and the packed length coming out. The buffer has the bound's
    // size, so the data fits whatever the input.
    size_t size = packed.size();
    fz_deflate(ctx, reinterpret_cast<unsigned char*>(packed.data()), &size,
               reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
               FZ_DEFLATE_DEFAULT);
    // Cutting at half the packed length leaves a good beginning, and the text added next breaks
    // the stream in the middle of its data.
    packed.resize(size / 2);
    packed += "garbage that is no deflate data";

    Fixture f;
    f.replaceContents = true;
    f.contentsDict = "<< /Filter /FlateDecode >>";
    f.contentsData = packed;
    PageContent content = Read(f);
    // How far decoding gets depends on the packed data, so only limits are checked: some paths
    // must survive, but not all 20000.
    EXPECT_GT(content.elements.size(), 10u);
    EXPECT_LT(content.elements.size(), 20000u);
    for (const ContentElement& el : content.elements) EXPECT_EQ(el.type, kPDEPath);
}

TEST(ContentReader, FixedPointConversions) {
    using orvane::host::ToFixed;
    // The format is 16.16, so 1.0 is 65536 and the smallest step is 1/65536. Values outside the
    // range of about -32768 to 32768 stop at the nearest limit instead of wrapping, and a value
    // that is not a number becomes 0.
    EXPECT_EQ(ToFixed(1.0), 0x10000);
    EXPECT_EQ(ToFixed(-1.5), -0x18000);
    EXPECT_EQ(ToFixed(1.0 / 65536), 1);
    EXPECT_EQ(ToFixed(1e9), INT32_MAX);
    EXPECT_EQ(ToFixed(-1e9), INT32_MIN);
    EXPECT_EQ(ToFixed(NAN), 0);
    // The fixed rectangle names the larger y top, so y1 = 40 goes to top and y0 = 20 to bottom.
    ASFixedRect r = orvane::host::ToFixedRect({10, 20, 30, 40});
    EXPECT_EQ(r.left, 10 << 16);
    EXPECT_EQ(r.top, 40 << 16);
    EXPECT_EQ(r.right, 30 << 16);
    EXPECT_EQ(r.bottom, 20 << 16);
}

TEST(ContentReader, EncodedPathData) {
    PageContent content = Read("10 20 m 30 20 l 1 2 3 4 re 1 2 3 4 5 6 c 1 2 3 4 v h 50000 0 l S");
    ASSERT_EQ(content.elements.size(), 1u);
    std::vector<ASInt32> data = orvane::host::EncodePathData(content.elements[0]);
    const ASInt32 F = 0x10000;
    // Each operator is its code followed by its operands: two for a move or line, four for a
    // rectangle or a "v" curve, six for a full curve and none for a close, 27 values here. The
    // last x, 50000, is beyond the 16.16 range and is held at the maximum.
    const std::vector<ASInt32> expected = {
        kPDEMoveTo, 10 * F, 20 * F, kPDELineTo, 30 * F, 20 * F,
        kPDERect, 1 * F, 2 * F, 3 * F, 4 * F,
        kPDECurveTo, 1 * F, 2 * F, 3 * F, 4 * F, 5 * F, 6 * F,
        kPDECurveToV, 1 * F, 2 * F, 3 * F, 4 * F,
        kPDEClosePath,
        kPDELineTo, INT32_MAX, 0};
    EXPECT_EQ(data, expected);
}
