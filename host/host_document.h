// The host's documents, pages and page views over MuPDF. Only host/ includes this
// header; the plug-in sees the structures as opaque handles.
//
// Ownership: the host owns every _t_PDDoc and _t_AVDoc for as long as the
// document is open; a _t_PDPage is handed out by PDDocAcquirePage and lives until
// its last PDPageRelease. Every MuPDF call runs inside fz_try on HostContext().
#pragma once

#include <string>

#include "host_types.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

struct _t_PDDoc {
    fz_document* doc = nullptr;
    pdf_document* pdf = nullptr;     // the same document seen as PDF
    std::string path;                // the Unix path it was opened from
    int pageCount = 0;
    ASUns32 permissions = 0;         // pdPerm* bits
    std::string password;            // as given: page workers open the document again
};

struct _t_PDPage {
    PDDoc doc = nullptr;
    int index = 0;                   // 0-based
    fz_page* page = nullptr;         // MuPDF's page, loaded at the first acquire
    pdf_page* pdfPage = nullptr;     // the same page seen as PDF
    int refs = 0;                    // acquires not yet released
};

namespace orvane::host {

// The one MuPDF context of the host; created on first use.
fz_context* HostContext();

// Pages acquired and not yet released, over all documents (tests check it is 0).
int LiveAcquiredPages();

// The document at `path` opened on another context as the host opened it
// (password, page tree), for a thread of its own; null unless it opens with
// `pageCount` pages. Never throws.
pdf_document* OpenPdfAgain(fz_context* ctx, const std::string& path, const std::string& password,
                           int pageCount);

}  // namespace orvane::host
