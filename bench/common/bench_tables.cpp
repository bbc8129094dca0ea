/*
 * Stands in for the host inside a bench process: it fills tables of function pointers that the
 * plug-in calls through, and opens documents with MuPDF. InstallWordFinderTables must run before
 * any plug-in code that uses the tables. Word calls go to the host's own word finder, while
 * memory, alerts and page geometry are served by the small functions here. Opening and closing
 * share the one context that HostContext returns.
 */
#include "bench_tables.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host_calls.h"
#include "word_finder.h"

namespace bench {
namespace {

const double kPageHeight = 792;
const double kZoom = 65536.0 / 51000.0;
// Asks for at least one byte, since malloc(0) may return null, which a caller could take for lack
// of memory. Realloc does the same, as a size of 0 might free the block.
void* Malloc(os_size_t n) { return std::malloc(n ? n : 1); }
void* Realloc(void* p, os_size_t n) { return std::realloc(p, n ? n : 1); }
void Free(void* p) { std::free(p); }
// Turns 16.16 fixed-point page units into device units and flips y, which grows upwards on the
// page and downwards on the device. A top of 792 maps to 0 and a bottom of 0 to 792 * 1.285, about
// 1017.7 before the cast.
void RectToDevice(AVPageView, const ASFixedRect* r, AVRect* d) {
    d->left = static_cast<AVDevCoord>(r->left / 65536.0 * kZoom);
    d->right = static_cast<AVDevCoord>(r->right / 65536.0 * kZoom);
    d->top = static_cast<AVDevCoord>((kPageHeight - r->top / 65536.0) * kZoom);
    d->bottom = static_cast<AVDevCoord>((kPageHeight - r->bottom / 65536.0) * kZoom);
}
void AlertNote(const char* message) { std::fprintf(stderr, "alert: %s\n", message); }
// Gives every page the same 612 by 792 box; its height must agree with kPageHeight or the flip in
// RectToDevice shifts.
void LayoutBox(PDPage, ASFixedRect* box) { *box = ASFixedRect{0, 792 << 16, 612 << 16, 0}; }

// Indexed by selector, so each size must exceed the largest selector stored. Slots not filled
// below stay null. The tables keep raw pointers to this storage, so the vectors must not be
// resized once installed.
std::vector<void*> g_support(4), g_model(256), g_view(256);
HostFunctionTable g_supportTable, g_modelTable, g_viewTable;

}  // namespace

void InstallWordFinderTables() {
    using namespace orvane::host;
    // The casts drop the signatures, so the compiler cannot check that a function matches its
    // selector; a wrong pairing shows only when called.
    g_support[ASmallocSEL] = reinterpret_cast<void*>(&Malloc);
    g_support[ASreallocSEL] = reinterpret_cast<void*>(&Realloc);
    g_support[ASfreeSEL] = reinterpret_cast<void*>(&Free);
    g_view[AVPageViewRectToDeviceSEL] = reinterpret_cast<void*>(&RectToDevice);
    g_view[AVAlertNoteSEL] = reinterpret_cast<void*>(&AlertNote);
    g_model[PDPageGetLayoutBoxSEL] = reinterpret_cast<void*>(&LayoutBox);
    g_model[PDDocCreateWordFinderSEL] = reinterpret_cast<void*>(&WordFinderCreate);
    g_model[PDWordFinderAcquireWordListSEL] = reinterpret_cast<void*>(&WordFinderAcquireWordList);
    g_model[PDWordFinderReleaseWordListSEL] = reinterpret_cast<void*>(&WordFinderReleaseWordList);
    g_model[PDWordFinderDestroySEL] = reinterpret_cast<void*>(&WordFinderDestroy);
    g_model[PDWordFinderGetNthWordSEL] = reinterpret_cast<void*>(&WordFinderGetNthWord);
    g_model[PDWordGetStringSEL] = reinterpret_cast<void*>(&WordGetString);
    g_model[PDWordGetNumQuadsSEL] = reinterpret_cast<void*>(&WordGetNumQuads);
    g_model[PDWordGetNthQuadSEL] = reinterpret_cast<void*>(&WordGetNthQuad);
    g_model[PDWordGetNthCharStyleSEL] = reinterpret_cast<void*>(&WordGetNthCharStyle);
    g_model[PDStyleGetFontSEL] = reinterpret_cast<void*>(&StyleGetFont);
    g_model[PDStyleGetFontSizeSEL] = reinterpret_cast<void*>(&StyleGetFontSize);
    g_model[PDStyleGetColorSEL] = reinterpret_cast<void*>(&StyleGetColor);
    g_model[PDFontGetNameSEL] = reinterpret_cast<void*>(&FontGetName);
    g_model[PDFontGetWidthsSEL] = reinterpret_cast<void*>(&FontGetWidths);
    // The counts repeat the vector sizes above and must change with them.
    g_supportTable = {"AcroSupport", HFT_VERSION, 4, g_support.data()};
    g_modelTable = {"PDModel", HFT_VERSION, 256, g_model.data()};
    g_viewTable = {"AcroView", HFT_VERSION, 256, g_view.data()};
    AcroSupport = &g_supportTable;
    PDModel = &g_modelTable;
    AcroView = &g_viewTable;
}

// Opens the document as the host holds it; fz_try lives here so that no
// variable of the measuring code sits between a setjmp and its longjmp.
bool OpenDocument(const std::string& path, _t_PDDoc* doc) {
    fz_context* ctx = orvane::host::HostContext();
    // Changed only in fz_catch, after the jump, so its value there is reliable without fz_var.
    bool opened = true;
    fz_try(ctx) {
        // Must come before the open, which finds a document's format through the registered
        // handlers.
        fz_register_document_handlers(ctx);
        doc->doc = fz_open_document(ctx, path.c_str());
        // A borrowed view of the same document, null if it is not a PDF; it is not dropped
        // separately.
        doc->pdf = pdf_specifics(ctx, doc->doc);
        doc->pageCount = fz_count_pages(ctx, doc->doc);
    }
    fz_catch(ctx) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), fz_caught_message(ctx));
        opened = false;
    }
    return opened;
}

// Drops the document but leaves the pointers in `doc` as they were, so neither may be used
// afterwards.
void CloseDocument(_t_PDDoc* doc) {
    fz_context* ctx = orvane::host::HostContext();
    fz_try(ctx) fz_drop_document(ctx, doc->doc);
    fz_catch(ctx) {}
}

}  // namespace bench
