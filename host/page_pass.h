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

#include "content_reader.h"
#include "words_extract.h"

namespace orvane::host {

enum PagePart : unsigned {
    kPartWords = 1,      // the word finder's words
    kPartContent = 2,    // the page content's elements
};

struct PageReading {
    unsigned parts = 0;        // the parts read
    PageWords words;
    bool wordsRan = false;     // what ExtractPageWords would answer
    PageContent content;
    bool clean = true;         // no part met a MuPDF error or ran short of memory
    int passes = 0;            // runs of the content stream it took (tests look)
};

// Reads `parts` of `page` into `out` (whose earlier parts stay). Never throws.
void ReadPage(fz_context* ctx, pdf_page* page, unsigned parts, PageReading* out);

}  // namespace orvane::host
