// The page writers: one call per exported page, one writer per output form. Each
// acquires what it uses for its page and releases it before it returns; none
// reports anything itself.
#pragma once

#include "host_types.h"

#include "PdfBitmap.h"

// Appends the page's text to g_textFile. `name` is not used: every page goes to
// the one open stream, in the order of the calls.
void ExportTextPage(AVDoc window, PDDoc doc, int pageIndex, const char* name);

// Writes the page's picture images and its HTML file "%s-%04d.html" (base name,
// 1-based page number).
void ExportHtmlPage(AVDoc window, PDDoc doc, int pageIndex, const char* baseName);

// Writes the page as one BMP or PNG image named from the base name.
void ExportImagePage(AVDoc window, PDDoc doc, int pageIndex, const char* baseName,
                     PageImageKind kind);
