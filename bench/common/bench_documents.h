// The documents the benches run on, made by the benches themselves; the host
// tests read them too, to check that the host's readers agree on every one.
#pragma once

#include "pdf_fixture.h"

namespace bench {

// Dense running text (the text export's bench).
fixture::Pdf DenseTextDocument(int pages);
// Dense running text in three colour spaces (the word finder's bench).
fixture::Pdf WordsDocument(int pages);
// Report pages: headings, styled running text, a ruled table (the HTML bench).
fixture::Pdf ReportDocument(int pages);
// A manual as real documents are: running text in two columns with headings,
// a ruled table with a shaded header every third page, a vector figure (curves,
// fills, strokes under a transform, a clip, in an optional-content layer) every
// other page, a footer marked as an artifact, and now and then a rotated page.
fixture::Pdf ManualDocument(int pages);

}  // namespace bench
