// One interpretation of a page for all of the host's readers of it: the word
// finder's glyph collector and the page content's recorder and bounds device
// are fed by one run of the page's content stream through a tee device.
//
// What each reader gets is what its own run would give, value for value: where
// one run cannot promise that (a page whose transform to user space is not
// exact, or a text object that the recorder had to flush early, which changes
// how the glyphs reach the device), the reader concerned runs on its own.
// Pure over (fz_context*, pdf_page*): no host tables, so any thread may use it
// with its own context.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content_reader.h"
#include "words_extract.h"

namespace orvane::host {

enum PagePart : unsigned {
    kPartWords = 1,      // the word finder's words
    kPartContent = 2,    // the page content's elements
    kPartDrawing = 4,    // the page drawn into a bitmap
    // With the words and the content: the page recorded as a display list, for
    // drawing it later without running it again. Only on the thread whose
    // context the list belongs to; only when the recording is sure to draw
    // what a run of its own would (see ReadPage).
    kPartDisplayList = 8,
};

// What a page drawing is asked for: the matrix the plug-in passes (the page's
// user space to the bitmap's pixels) and the bitmap's size.
struct DrawingAsked {
    ASFixedMatrix matrix{};
    int width = 0;
    int height = 0;
    bool operator==(const DrawingAsked& o) const;
};

// A page drawn onto white: top-down rows of 24-bit blue-green-red pixels with
// the stride of a device-independent bitmap, the bytes that pad a row zero.
struct PageDrawing {
    DrawingAsked asked;
    std::vector<unsigned char> rows;
    std::string error;        // MuPDF's message when the drawing broke off
};

// The stride of the rows of a drawing `width` pixels wide.
int DrawingStride(int width);

// Draws `page` through `matrix` into `rows` (`height` rows of `stride` bytes,
// cleared to white first). False, with MuPDF's message in `error`, when the
// drawing broke off: what was drawn before stays. Never throws.
bool DrawPage(fz_context* ctx, pdf_page* page, const ASFixedMatrix& matrix, int width,
              int height, int stride, unsigned char* rows, std::string* error);
// The same from the page's display list: the same pixels.
bool DrawPageList(fz_context* ctx, pdf_page* page, fz_display_list* list,
                  const ASFixedMatrix& matrix, int width, int height, int stride,
                  unsigned char* rows);

struct PageReading {
    unsigned parts = 0;        // the parts read
    PageWords words;
    bool wordsRan = false;     // what ExtractPageWords would answer
    PageContent content;
    PageDrawing drawing;       // read when asked for with `drawing` set (see ReadPage)
    std::shared_ptr<fz_display_list> list;   // user space; null unless usable
    bool clean = true;         // no part met a MuPDF error or ran short of memory
    int passes = 0;            // runs of the content stream it took (tests look)
};

// Reads `parts` of `page` into `out` (whose earlier parts stay); the drawing,
// a run of its own, as `out->drawing.asked` says. Never throws.
void ReadPage(fz_context* ctx, pdf_page* page, unsigned parts, PageReading* out);

// Reads `parts` of `page` (loaded for this reading alone) into a reading of
// its own, the drawing as `drawing` says, then drops the page. Null when
// memory ran out. Never throws.
std::unique_ptr<PageReading> ReadAndDropPage(fz_context* ctx, pdf_page* page, unsigned parts,
                                             const DrawingAsked& drawing = {});

}  // namespace orvane::host
