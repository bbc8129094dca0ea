// The words of one page, extracted from MuPDF by a small text device. Pure over
// (fz_context*, fz_page*): no host tables, so it can be tested on its own.
//
// A word is a maximal run of non-blank characters on one line, in content
// order (the order the page draws its text), split where the gap between two
// glyphs is large. Its text is in the system ANSI code page; it has one quad in
// user space (y up) and a style per character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_types.h"

extern "C" {
#include <mupdf/fitz.h>
}

namespace orvane::host {

struct WordFont {
    std::string name;          // without a subset tag such as "ABCDEF+"
    ASInt16 widths[256] = {};  // per single-byte code of the ANSI code page, 1/1000 em
};

struct WordStyle {
    const WordFont* font = nullptr;
    ASFixed size = 0;              // points, after text and current matrices
    PDColorValueRec color = {};    // fill (or stroke) colour of the text
};

struct WordChar {
    uint32_t style = 0;        // index into PageWords::styles
    uint32_t byteEnd = 0;      // end of this character's bytes in the text
};

// A word never spans lines, so it has exactly one quad.
struct PageWord {
    std::string text;          // ANSI bytes
    Quad quad{};               // user space
    uint32_t firstChar = 0;    // its characters: PageWords::chars[firstChar ..]
    uint32_t charCount = 0;
};

struct PageWords {
    std::vector<PageWord> words;
    std::vector<WordChar> chars;
    std::vector<std::unique_ptr<WordFont>> fonts;
    std::vector<WordStyle> styles;
};

// Extracts the words of `page`. A page whose content breaks part way yields the
// words found before the break. Returns false (and no words) only when nothing
// could be run at all; MuPDF errors never leave this function. `whole`, when
// given, tells whether the page ran to its end with every glyph collected.
[[nodiscard]] bool ExtractPageWords(fz_context* ctx, fz_page* page, PageWords* out,
                                    bool* whole = nullptr);

// The matrix that runs `page` straight into its user space (y up): the inverse
// of MuPDF's page transform. May throw (MuPDF).
fz_matrix PageToUser(fz_context* ctx, fz_page* page);

// The glyph collector as one reader of a pass that others share (page_pass.h).
// Start it, feed its device with the page's device calls in user space, then
// finish it, which groups the glyphs into words of `out` and frees the pass.
// One pass at a time per thread: the glyphs go to a buffer of the thread's.
struct WordsPass;
WordsPass* StartWordsPass(PageWords* out);   // null when out of memory
fz_device* WordsPassDevice(fz_context* ctx, WordsPass* pass);   // may throw (MuPDF)
// Never throws; false when some glyph could not be kept (out of memory).
bool FinishWordsPass(fz_context* ctx, WordsPass* pass);

}  // namespace orvane::host
