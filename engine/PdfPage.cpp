/*
 * Makes, fills and tears down the page model. The constructor creates the containers and the
 * destructor deletes their items, then the arrays, then the containers. Init sets the page's boxes
 * before it collects the words.
 */
#include "PdfPage.h"

#include <memory>

#include "host_calls.h"

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so whoever creates a page must test the pointer.
void* CPdfPage::operator new(size_t size) noexcept { return ASmalloc(size); }
void CPdfPage::operator delete(void* block) noexcept { ASfree(block); }

CPdfPage::CPdfPage()
    : m_pageBox(), m_deviceBox(), m_pageNum(0), m_lines(nullptr), m_words(nullptr),
      m_styles(nullptr), m_spans(nullptr), m_regions(nullptr), m_divs(nullptr) {
    // The memory exception passes on to the caller; the containers made
    // before it do not stay behind.
    std::unique_ptr<CPdfList> words(new CPdfList), spans(new CPdfList);
    std::unique_ptr<CStringArray> lines(new CStringArray);
    std::unique_ptr<CPdfList> styles(new CPdfList);
    std::unique_ptr<CPtrArray> regions(new CPtrArray);
    // The last allocation may go straight into its member, since the releases below cannot throw.
    // A further container belongs above this line, held by a unique_ptr.
    m_divs = new CPdfList;
    m_words = words.release();
    m_spans = spans.release();
    m_lines = lines.release();
    m_styles = styles.release();
    m_regions = regions.release();
}

CPdfPage::~CPdfPage() {
    for (int i = 0; i < m_words->GetCount(); ++i)
        delete static_cast<pdfwordstr*>(m_words->GetAt(i));
    // Frees only the pointer array, so it must follow the loop that reads the words through it.
    m_words->FreeItems();
    delete m_words;

    m_lines->RemoveAll();

    for (int i = 0; i < m_styles->GetCount(); ++i)
        delete static_cast<wordstyle*>(m_styles->GetAt(i));
    for (int i = 0; i < m_spans->GetCount(); ++i)
        delete static_cast<htmlstr*>(m_spans->GetAt(i));
    // The entries are ASFixedRect or AVRect records, each allocated by itself.
    for (int i = 0; i < m_regions->GetSize(); ++i)
        ::operator delete(m_regions->GetAt(i));
    for (int i = 0; i < m_divs->GetCount(); ++i)
        delete static_cast<pdfimage*>(m_divs->GetAt(i));

    m_spans->FreeItems();
    delete m_spans;
    m_styles->FreeItems();
    delete m_styles;
    delete m_lines;
    m_regions->RemoveAll();
    delete m_regions;
    m_divs->FreeItems();
    delete m_divs;
}

// The device box is converted from the layout box, so that call comes second. WriteHtml later
// takes the page's pixel size from it.
void CPdfPage::Init(PDDoc doc, int pageIndex, PDPage page, AVPageView view) {
    m_pageNum = pageIndex;
    PDPageGetLayoutBox(page, &m_pageBox);
    AVPageViewRectToDevice(view, &m_pageBox, &m_deviceBox);
    CollectWords(doc, view);
}
