// The host's documents, pages and page views over MuPDF. Only host/ includes this
// header; the plug-in sees the structures as opaque handles.
//
// Ownership: the host owns every _t_PDDoc and _t_AVDoc for as long as the
// document is open; a _t_PDPage is handed out by PDDocAcquirePage and lives until
// its last PDPageRelease. Every MuPDF call runs inside fz_try on HostContext().
#pragma once

#include <set>
#include <string>
#include <vector>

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
    // The object numbers of the pages found when the document was opened, in
    // page order: a page is these, whatever a later repair makes of the tree.
    std::vector<int> pageObjects;
    bool pageMap = false;            // MuPDF holds its page array (pdf_load_page_tree)
    bool lookupKeeps = false;        // a page loaded keeps one reference too many (see LoadPdfPage)
    std::set<int> unreadable;        // 0-based pages asked for that could not be read
    std::set<int> clamped;           // pages warned of as beyond the device range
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

// A document opened again on another context as the host opened it (password,
// page tree, page lookup), for a thread of its own (the page workers). Its
// pages are loaded as the host loads them, but without a word to the user.
struct PdfCopy {
    pdf_document* pdf = nullptr;
    std::vector<int> pageObjects;
    bool pageMap = false;
    bool lookupKeeps = false;
};
// False (and nothing open) unless it opens with the pages `pageObjects`.
bool OpenPdfCopy(fz_context* ctx, const std::string& path, const std::string& password,
                 const std::vector<int>& pageObjects, PdfCopy* out);
pdf_page* LoadPdfCopyPage(fz_context* ctx, PdfCopy* copy, int index);   // null: cannot be read
void ClosePdfCopy(fz_context* ctx, PdfCopy* copy);

}  // namespace orvane::host
