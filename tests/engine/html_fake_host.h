// A small fake of the host tables that the HTML export and the page graphics
// call: a counting allocator, a page view with a plain user-to-device mapping,
// alerts that are recorded, and page content whose elements (paths with their
// data, graphic state and bounding box, text elements with the area their text
// covers) the test gives directly. Header-only, so every test file of the
// folder can include it.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PdfPage.h"
#include "host_calls.h"

namespace htmlhost {

inline ASFixed Fx(double v) { return static_cast<ASFixed>(std::lround(v * 65536.0)); }

// User-space rectangle (y up) from its sides in points.
inline ASFixedRect UserRect(double left, double bottom, double right, double top) {
    return ASFixedRect{Fx(left), Fx(top), Fx(right), Fx(bottom)};
}

struct Element {
    ASInt32 type = kPDEPath;
    std::vector<ASInt32> data;      // path data: code words and operands
    ASFixedRect bbox{};             // user space
    ASFixed lineWidth = ASFixedOne;
    // Text elements: their text hits a rectangle that intersects `bbox`.
};

// Path data builders, in points.
inline void MoveTo(Element& e, double x, double y) { e.data.insert(e.data.end(), {kPDEMoveTo, Fx(x), Fx(y)}); }
inline void LineTo(Element& e, double x, double y) { e.data.insert(e.data.end(), {kPDELineTo, Fx(x), Fx(y)}); }
inline void Rect(Element& e, double x, double y, double w, double h) {
    e.data.insert(e.data.end(), {kPDERect, Fx(x), Fx(y), Fx(w), Fx(h)});
}
inline void CurveTo(Element& e, double x1, double y1, double x2, double y2, double x3, double y3) {
    e.data.insert(e.data.end(), {kPDECurveTo, Fx(x1), Fx(y1), Fx(x2), Fx(y2), Fx(x3), Fx(y3)});
}
inline void ClosePath(Element& e) { e.data.push_back(kPDEClosePath); }

inline Element TextElement(const ASFixedRect& covers) {
    Element e;
    e.type = kPDEText;
    e.bbox = covers;
    return e;
}

class Fake;
inline Fake*& Current() {
    static Fake* fake = nullptr;
    return fake;
}

// Installs the fake tables into the plug-in's table globals; the destructor
// puts the previous ones back.
class Fake {
public:
    Fake();
    ~Fake();
    Fake(const Fake&) = delete;
    Fake& operator=(const Fake&) = delete;

    // Device space: x = h, y = pageHeight - v (a point is a pixel), truncated.
    double pageHeight = 792;
    std::vector<Element> elements;

    int liveBlocks = 0;
    int allocations = 0;
    int failAt = 0;                 // 1-based allocation that fails; 0 = none
    int contentAcquired = 0;        // acquisitions minus releases
    bool contentIsNull = false;     // PDPageAcquirePDEContent answers null
    ASExtension lastOwner = reinterpret_cast<ASExtension>(1);
    std::vector<std::string> alerts;
    std::vector<std::string> calls; // PDE operations, by name
    // Shortens what PDEPathGetData copies (for cut-off data); -1 = all.
    int pathDataLimit = -1;

    AVDevCoord DevX(ASFixed h) const { return static_cast<AVDevCoord>(std::trunc(h / 65536.0)); }
    AVDevCoord DevY(ASFixed v) const { return static_cast<AVDevCoord>(std::trunc(pageHeight - v / 65536.0)); }

private:
    HostFunctionTable m_core{}, m_support{}, m_view{}, m_model{}, m_read{}, m_content{};
    std::vector<void*> m_coreProcs, m_supportProcs, m_viewProcs, m_modelProcs, m_readProcs, m_contentProcs;
    HFT m_saved[6] = {};
};

namespace detail {

inline Fake& F() { return *Current(); }

struct BlockHeader { size_t size; size_t pad; };

inline void* Malloc(os_size_t size) {
    Fake& f = F();
    if (f.failAt && ++f.allocations == f.failAt)
        return nullptr;
    BlockHeader* b = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (size ? size : 1)));
    b->size = size;
    ++f.liveBlocks;
    return b + 1;
}
inline void Free(void* block) {
    if (!block)
        return;
    --F().liveBlocks;
    std::free(static_cast<BlockHeader*>(block) - 1);
}
inline void* Realloc(void* block, os_size_t size) {
    if (!block)
        return Malloc(size);
    Fake& f = F();
    if (f.failAt && ++f.allocations == f.failAt)
        return nullptr;
    BlockHeader* b = static_cast<BlockHeader*>(std::realloc(static_cast<BlockHeader*>(block) - 1,
                                                            sizeof(BlockHeader) + (size ? size : 1)));
    b->size = size;
    return b + 1;
}

inline void AlertNote(const char* message) { F().alerts.emplace_back(message); }
inline void PointToDevice(AVPageView, const ASFixedPoint* p, AVDevCoord* x, AVDevCoord* y) {
    *x = F().DevX(p->h);
    *y = F().DevY(p->v);
}
inline void RectToDevice(AVPageView, const ASFixedRect* r, AVRect* d) {
    d->left = F().DevX(r->left);
    d->top = F().DevY(r->top);
    d->right = F().DevX(r->right);
    d->bottom = F().DevY(r->bottom);
}

inline Element& E(PDEObject object) { return *reinterpret_cast<Element*>(object); }

inline PDEContent AcquireContent(PDPage, ASExtension owner) {
    Fake& f = F();
    f.calls.push_back("acquire");
    f.lastOwner = owner;
    if (f.contentIsNull)
        return nullptr;
    ++f.contentAcquired;
    return reinterpret_cast<PDEContent>(&f);
}
inline ASInt32 ReleaseContent(PDPage, ASExtension) {
    F().calls.push_back("release");
    --F().contentAcquired;
    return 0;
}
inline ASInt32 NumElems(PDEContent) { return static_cast<ASInt32>(F().elements.size()); }
inline PDEElement GetElem(PDEContent, ASInt32 index) {
    return reinterpret_cast<PDEElement>(&F().elements.at(static_cast<size_t>(index)));
}
inline void GetBBox(PDEElement e, ASFixedRect* box) { *box = E(e).bbox; }
inline void GetGState(PDEElement e, PDEGraphicState* state, ASUns32 size) {
    if (size != sizeof(PDEGraphicState))
        std::abort();
    std::memset(state, 0xAA, sizeof *state);
    state->lineWidth = E(e).lineWidth;
}
inline ASUns32 PathGetData(PDEPath path, ASInt32* data, ASUns32 size) {
    const Element& e = E(path);
    ASUns32 bytes = static_cast<ASUns32>(e.data.size() * sizeof(ASInt32));
    if (F().pathDataLimit >= 0 && static_cast<ASUns32>(F().pathDataLimit) < bytes)
        bytes = static_cast<ASUns32>(F().pathDataLimit);
    if (!data)
        return bytes;
    const ASUns32 n = size < bytes ? size : bytes;
    std::memcpy(data, e.data.data(), n);
    return n;
}
inline ASInt32 GetType(PDEObject object) { return E(object).type; }
inline ASBool TextRunTestRect(PDEText text, ASUns32 flags, ASInt32 run, ASFixedRect r) {
    if (flags != 1 || run != 0)
        std::abort();
    const ASFixedRect& b = E(text).bbox;
    // User space, y up: top is the larger value.
    return b.left < r.right && r.left < b.right && b.bottom < r.top && r.bottom < b.top;
}

template <typename T>
void Put(std::vector<void*>& procs, unsigned selector, T proc) {
    if (procs.size() <= selector)
        procs.resize(selector + 1, nullptr);
    procs[selector] = reinterpret_cast<void*>(proc);
}

inline void Fill(HostFunctionTable& table, const char* name, std::vector<void*>& procs) {
    table.name = name;
    table.version = HFT_VERSION;
    table.count = static_cast<ASUns32>(procs.size());
    table.procs = procs.data();
}

}  // namespace detail

inline Fake::Fake() {
    using namespace detail;
    Current() = this;
    // Tests hold references to elements while they add more.
    elements.reserve(256);
    Put(m_supportProcs, ASmallocSEL, &Malloc);
    Put(m_supportProcs, ASreallocSEL, &Realloc);
    Put(m_supportProcs, ASfreeSEL, &Free);
    Put(m_viewProcs, AVAlertNoteSEL, &AlertNote);
    Put(m_viewProcs, AVPageViewPointToDeviceSEL, &PointToDevice);
    Put(m_viewProcs, AVPageViewRectToDeviceSEL, &RectToDevice);
    Put(m_readProcs, PDEContentGetNumElemsSEL, &NumElems);
    Put(m_readProcs, PDEContentGetElemSEL, &GetElem);
    Put(m_readProcs, PDEElementGetBBoxSEL, &GetBBox);
    Put(m_readProcs, PDEElementGetGStateSEL, &GetGState);
    Put(m_readProcs, PDEPathGetDataSEL, &PathGetData);
    Put(m_readProcs, PDEObjectGetTypeSEL, &GetType);
    Put(m_readProcs, PDETextRunTestRectSEL, &TextRunTestRect);
    Put(m_contentProcs, PDPageAcquirePDEContentSEL, &AcquireContent);
    Put(m_contentProcs, PDPageReleasePDEContentSEL, &ReleaseContent);
    m_coreProcs.resize(1, nullptr);
    m_modelProcs.resize(1, nullptr);
    Fill(m_core, "Core", m_coreProcs);
    Fill(m_support, "AcroSupport", m_supportProcs);
    Fill(m_view, "AcroView", m_viewProcs);
    Fill(m_model, "PDModel", m_modelProcs);
    Fill(m_read, "PDFEditRead", m_readProcs);
    Fill(m_content, "PagePDEContent", m_contentProcs);
    m_saved[0] = Core; m_saved[1] = AcroSupport; m_saved[2] = AcroView;
    m_saved[3] = PDModel; m_saved[4] = PDFEditRead; m_saved[5] = PagePDEContent;
    Core = &m_core;
    AcroSupport = &m_support;
    AcroView = &m_view;
    PDModel = &m_model;
    PDFEditRead = &m_read;
    PagePDEContent = &m_content;
}

inline Fake::~Fake() {
    Core = m_saved[0]; AcroSupport = m_saved[1]; AcroView = m_saved[2];
    PDModel = m_saved[3]; PDFEditRead = m_saved[4]; PagePDEContent = m_saved[5];
    Current() = nullptr;
}

// A word with every buffer filled, as word extraction leaves it.
inline pdfwordstr* MakeWord(const char* text, AVRect box, const char* font = "Helvetica", int size = 12,
                            PDColorValueRec color = PDColorValueRec{PDDeviceGray, {0, 0, 0, 0}}) {
    pdfwordstr* w = new pdfwordstr;
    std::snprintf(w->m_text, PDF_WORD_BUFFER_SIZE, "%s", text);
    std::snprintf(w->m_fontName, 30, "%s", font);
    w->m_fontSize = size;
    w->SetColor(&color);
    w->SetBox(&box);
    return w;
}

inline void AddWord(CPdfPage* page, pdfwordstr* word) { page->m_words->Add(word); }

// CR LF separated lines of a file; the last piece is the text after the last
// CR LF (empty when the file ends in one).
inline std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

inline std::string ReadFile(const std::string& path) {
    std::string data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            data.append(buffer, n);
        std::fclose(f);
    }
    return data;
}

}  // namespace htmlhost
