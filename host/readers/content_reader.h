// The page's drawing content as a flat list of elements, read from the top level
// of a page's content stream with MuPDF's interpreter. This is the MuPDF-level
// half of the host's editable page content: plain C++ values, no host handles,
// so it can be read and tested without the host function tables.
//
// Coordinates are the page's user space: the PDF coordinate system of the page
// object, y up, before the page's /Rotate and crop-box offset are applied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host_types.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace orvane::host {

// One path construction operation in user space. `code` is a kPDE* path-data
// code; `pts` holds its points in the order of the operator's operands (for
// kPDERect: the corner, then width and height as pts[1]).
struct ContentPathOp {
    int code = kPDEMoveTo;
    int count = 0;               // points used in pts
    fz_point pts[3] = {};
};

// An area in user space; `valid` is false while nothing was added. Degenerate
// areas (a horizontal hairline) are valid.
struct ContentBounds {
    bool valid = false;
    fz_rect rect = {0, 0, 0, 0};

    void Add(fz_rect r);
};

struct ContentElement {
    int type = kPDEPath;                  // kPDEText, kPDEPath, kPDEImage, kPDEForm, kPDEShading
    ContentBounds bbox;                   // what it paints, clip applied
    ContentBounds unclipped;              // what it would paint without the clip
    // Paths.
    std::vector<ContentPathOp> path;
    float lineWidth = 1;                  // of the graphic state, in user space
    // Text: one quad per glyph (origin to advance, descender to ascender).
    std::vector<fz_quad> glyphs;

    // The bounding box as the host hands it out: the clipped area, else the
    // unclipped one (an element drawn wholly outside its clip), else the
    // element's own geometry, else an empty box at the origin.
    fz_rect BoundingBox() const;
};

// What the host keeps of one page's content at most: each element costs it a
// few hundred bytes, each path operation some tens. A real page holds far
// fewer; past these the page is a content bomb, and reading stops, so that a
// few kilobytes of stream cannot take gigabytes. A path cut off keeps what was
// read of it. (The plug-in's own limit on the elements it walks lies below, so
// it sees that there was more.)
constexpr size_t kMaxContentElements = 150000;
constexpr size_t kMaxContentPathOps = 600000;

struct PageContent {
    std::vector<ContentElement> elements;   // content order
    bool complete = true;                   // false: reading stopped at an error
    std::string error;                      // MuPDF's message when not complete
    bool cut = false;                       // reading stopped at the host's limits
};

// Reads the top level of the page's content stream. Never throws: a broken
// stream yields the elements read before the point where MuPDF gave up.
PageContent ReadPageContent(fz_context* ctx, pdf_page* page);

// The reader as one reader of a pass that others share (page_pass.h). Start it,
// wrap the run processor of the page's content stream with it, let its device
// see that processor's device calls (in user space) and nothing else, then
// finish it, which completes `out` and frees the pass. A pass in progress is
// the thread's: passes on one thread do not overlap.
struct ContentPass;
ContentPass* StartContentPass(fz_context* ctx, pdf_page* page, PageContent* out);   // null: failed, said in `out`
fz_device* ContentPassDevice(fz_context* ctx, ContentPass* pass);   // may throw (MuPDF)
void WrapContentProcessor(ContentPass* pass, pdf_processor* proc);
// The stream broke off with `error`: the content read so far stays.
void ContentPassFailed(ContentPass* pass, const char* error);
// Whether the recorder flushed text of its own accord, so the device calls
// differed from those of a run without it.
bool ContentPassForcedText(const ContentPass* pass);
void FinishContentPass(fz_context* ctx, ContentPass* pass);   // never throws

// The path data of an element in the host's format: per operation a code word
// followed by its ASFixed operands. Values outside the 16.16 range are clamped.
std::vector<ASInt32> EncodePathData(const ContentElement& element);

// True when one of the element's glyph boxes intersects `rect` (user space).
// `glyphFirst` and `glyphCount` select the glyphs looked at; out-of-range parts
// are ignored.
bool GlyphsHitRect(const ContentElement& element, fz_rect rect, size_t glyphFirst,
                   size_t glyphCount);

// 16.16 fixed point, rounded, clamped to the ASFixed range; NaN becomes 0.
ASFixed ToFixed(double value);
double FromFixed(ASFixed value);

// User space rectangle as the host hands it out: left, top, right, bottom, top
// being the larger y.
ASFixedRect ToFixedRect(fz_rect rect);
fz_rect FromFixedRect(const ASFixedRect& rect);

}  // namespace orvane::host
