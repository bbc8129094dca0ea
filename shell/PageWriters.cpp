// The page writers: the fixed sequences of page-model calls, one per output form.
#include "PageWriters.h"

#include <cstdio>

#include "ExportCommand.h"
#include "PdfPage.h"
#include "host_calls.h"

namespace {

// The page and its model for one writer call. The model lives in host memory
// and is null when the host allocator has none; the page is released on every
// path, also when building the model throws.
class PageModel {
public:
    PageModel(AVDoc window, PDDoc doc, int pageIndex)
        : m_page(PDDocAcquirePage(doc, pageIndex)), m_view(AVDocGetPageView(window)) {
        if (!m_page) return;
        // A constructor that throws runs no destructor: what the model holds so
        // far is given back here before the exception goes on.
        try {
            m_model = new CPdfPage;
            if (m_model) m_model->Init(doc, pageIndex, m_page, m_view);
        } catch (...) {
            delete m_model;
            PDPageRelease(m_page);
            throw;
        }
    }
    ~PageModel() {
        delete m_model;
        if (m_page) PDPageRelease(m_page);
    }
    PageModel(const PageModel&) = delete;
    PageModel& operator=(const PageModel&) = delete;

    CPdfPage* Model() const { return m_model; }
    PDPage Page() const { return m_page; }
    AVPageView View() const { return m_view; }

private:
    PDPage m_page;
    AVPageView m_view;
    CPdfPage* m_model = nullptr;
};

}  // namespace

void ExportTextPage(AVDoc window, PDDoc doc, int pageIndex, const char* /*name*/) {
    PageModel page(window, doc, pageIndex);
    CPdfPage* model = page.Model();
    if (!model) return;
    model->BuildTextLines();
    model->WriteTextLines(g_textFile);
}

void ExportHtmlPage(AVDoc window, PDDoc doc, int pageIndex, const char* baseName) {
    PageModel page(window, doc, pageIndex);
    CPdfPage* model = page.Model();
    if (!model) return;
    model->CollectGraphics(page.View(), page.Page());
    model->WriteRegionImages(page.View(), page.Page(), baseName, pageIndex);
    model->BuildSpans();
    // The base name has at most 99 characters, the page number at most 10 digits.
    char fileName[kExportNameBufferSize + 32];
    std::snprintf(fileName, sizeof fileName, "%s-%04d.html", baseName, pageIndex + 1);
    model->WriteHtml(fileName);
}

void ExportImagePage(AVDoc window, PDDoc doc, int pageIndex, const char* baseName,
                     PageImageKind kind) {
    CPdfBitmap* bitmap = new CPdfBitmap;
    bitmap->ExportPage(window, doc, pageIndex, baseName, kind);
    delete bitmap;
}
