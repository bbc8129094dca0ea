// The page writers: the fixed sequences of page-model calls, one per output form.
#include "PageWriters.h"

#include <cstdio>
#include <memory>

#include "ExportCommand.h"
#include "PdfPage.h"
#include "host_calls.h"

namespace {

// A page acquired for one writer call, released on every way out.
class AcquiredPage {
public:
    explicit AcquiredPage(PDPage page) : m_page(page) {}
    ~AcquiredPage() {
        if (m_page) PDPageRelease(m_page);
    }
    AcquiredPage(const AcquiredPage&) = delete;
    AcquiredPage& operator=(const AcquiredPage&) = delete;
    PDPage Get() const { return m_page; }

private:
    PDPage m_page;
};

// The page and its model for one writer call. The model lives in host memory
// and is null when the host allocator has none; the page is released on every
// path, also when building the model throws (the members give back what they
// hold even when the constructor does not finish).
class PageModel {
public:
    PageModel(AVDoc window, PDDoc doc, int pageIndex)
        : m_page(PDDocAcquirePage(doc, pageIndex)), m_view(AVDocGetPageView(window)) {
        if (!m_page.Get()) return;
        m_model.reset(new CPdfPage);
        if (m_model) m_model->Init(doc, pageIndex, m_page.Get(), m_view);
    }

    CPdfPage* Model() const { return m_model.get(); }
    PDPage Page() const { return m_page.Get(); }
    AVPageView View() const { return m_view; }

private:
    AcquiredPage m_page;
    AVPageView m_view;
    std::unique_ptr<CPdfPage> m_model;   // goes before the page it was made of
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
