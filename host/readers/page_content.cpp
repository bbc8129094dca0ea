// The host's editable page content: "PagePDEContent" acquires and releases a
// page's content, "PDFEditRead" reads its elements. The elements are read once
// per acquisition by content_reader and handed out as handles.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "page_content.h"
#include "content_reader.h"
#include "host.h"
#include "host_document.h"
#include "host_modules.h"
#include "host_procs.h"
#include "host_selectors.h"
#include "page_readings.h"

struct _t_PDEObject {
    ASInt32 type = 0;   // 0 for a content, kPDE* for an element
};

namespace orvane::host {
namespace {

struct ElementObject : _t_PDEObject {
    ContentElement element;
    std::vector<ASInt32> data;   // path data, encoded once
};

struct ContentObject : _t_PDEObject {
    int refs = 0;
    // The page it was read from: a page record of another page at the same
    // address (the first one released and freed) must not find this content.
    PDDoc doc = nullptr;
    int index = 0;
    pdf_page* pdfPage = nullptr;
    std::vector<std::unique_ptr<ElementObject>> elements;
};

struct Registry {
    std::unordered_map<PDPage, std::unique_ptr<ContentObject>> byPage;
    std::unordered_set<const _t_PDEObject*> live;   // every handle handed out
};

Registry& Contents() {
    static Registry registry;
    return registry;
}

const ContentObject* AsContent(PDEObject object) {
    if (!object || !Contents().live.count(object) || object->type != 0) return nullptr;
    return static_cast<const ContentObject*>(object);
}

const ElementObject* AsElement(PDEObject object) {
    if (!object || !Contents().live.count(object) || object->type == 0) return nullptr;
    return static_cast<const ElementObject*>(object);
}

pdf_page* PdfPageOf(fz_context* ctx, PDPage page) {
    if (!page) return nullptr;
    if (page->pdfPage) return page->pdfPage;
    if (!page->page) return nullptr;
    pdf_page* pdf = nullptr;
    fz_var(pdf);
    fz_try(ctx) pdf = pdf_page_from_fz_page(ctx, page->page);
    fz_catch(ctx) return nullptr;
    return pdf;
}

std::unique_ptr<ContentObject> MakeContent(PageContent&& read) {
    auto content = std::make_unique<ContentObject>();
    content->elements.reserve(read.elements.size());
    for (ContentElement& el : read.elements) {
        auto object = std::make_unique<ElementObject>();
        object->type = el.type;
        if (el.type == kPDEPath) object->data = EncodePathData(el);
        object->element = std::move(el);
        content->elements.push_back(std::move(object));
    }
    return content;
}

void Forget(Registry& registry, const ContentObject& content) {
    registry.live.erase(&content);
    for (const auto& el : content.elements) registry.live.erase(el.get());
}

// A content being registered: left by an exception, its handles come out of
// the registry again and its page's slot goes.
class PendingContent {
public:
    using Slot = decltype(Registry::byPage)::iterator;
    PendingContent(Registry& registry, Slot slot, const ContentObject& content)
        : m_registry(registry), m_slot(slot), m_content(content) {}
    ~PendingContent() {
        if (m_kept) return;
        Forget(m_registry, m_content);
        m_registry.byPage.erase(m_slot);
    }
    PendingContent(const PendingContent&) = delete;
    PendingContent& operator=(const PendingContent&) = delete;
    void Keep(std::unique_ptr<ContentObject> content) {
        m_slot->second = std::move(content);
        m_kept = true;
    }

private:
    Registry& m_registry;
    Slot m_slot;
    const ContentObject& m_content;
    bool m_kept = false;
};

}  // namespace

PDEContent AcquirePDEContent(PDPage page, ASExtension) {
    try {
        Registry& registry = Contents();
        fz_context* ctx = HostContext();
        pdf_page* pdf = ctx ? PdfPageOf(ctx, page) : nullptr;
        auto found = registry.byPage.find(page);
        if (found != registry.byPage.end()) {
            ContentObject& have = *found->second;
            if (have.doc == page->doc && have.index == page->index && have.pdfPage == pdf) {
                have.refs++;
                return &have;
            }
            // Left acquired by a page record that is gone: nobody can release it.
            Forget(registry, have);
            registry.byPage.erase(found);
        }
        if (!pdf) return nullptr;
        // A content stream that breaks off still yields what was read before.
        PageContent read;
        if (!TakePageContent(page->doc, page->index, &read)) read = ReadPageContent(ctx, pdf);
        if (read.cut)
            Warn("page " + std::to_string(page->index + 1) + " of " + page->doc->path +
                 " has more content than the host reads of one page; the rest is left out");
        std::unique_ptr<ContentObject> content = MakeContent(std::move(read));
        content->refs = 1;
        content->doc = page->doc;
        content->index = page->index;
        content->pdfPage = pdf;
        ContentObject* raw = content.get();
        // The page's slot first: once the handles are registered, handing the
        // content to it cannot fail (nor free the content on the way).
        PendingContent pending(registry, registry.byPage.emplace(page, nullptr).first, *raw);
        registry.live.insert(raw);
        for (const auto& el : raw->elements) registry.live.insert(el.get());
        pending.Keep(std::move(content));
        return raw;
    } catch (...) {   // out of memory: no content, and nothing half made
        return nullptr;
    }
}

ASInt32 ReleasePDEContent(PDPage page, ASExtension) {
    Registry& registry = Contents();
    auto found = registry.byPage.find(page);
    if (found == registry.byPage.end()) return -1;
    ContentObject& content = *found->second;
    if (--content.refs > 0) return content.refs;
    Forget(registry, content);
    registry.byPage.erase(found);
    return 0;
}

ASInt32 ContentGetNumElems(PDEContent content) {
    const ContentObject* c = AsContent(content);
    return c ? ASInt32(std::min<size_t>(c->elements.size(), INT32_MAX)) : 0;
}

PDEElement ContentGetElem(PDEContent content, ASInt32 index) {
    const ContentObject* c = AsContent(content);
    if (!c || index < 0 || size_t(index) >= c->elements.size()) return nullptr;
    return c->elements[size_t(index)].get();
}

ASInt32 ObjectGetType(PDEObject object) {
    if (AsContent(object)) return 0;
    const ElementObject* el = AsElement(object);
    return el ? el->type : -1;
}

void ElementGetBBox(PDEElement element, ASFixedRect* box) {
    if (!box) return;
    const ElementObject* el = AsElement(element);
    *box = el ? ToFixedRect(el->element.BoundingBox()) : ASFixedRect{0, 0, 0, 0};
}

void ElementGetGState(PDEElement element, PDEGraphicState* state, ASUns32 stateSize) {
    if (!state) return;
    PDEGraphicState record;
    std::memset(&record, 0, sizeof record);
    if (const ElementObject* el = AsElement(element))
        record.lineWidth = ToFixed(el->element.lineWidth);
    std::memcpy(state, &record, std::min<size_t>(stateSize, sizeof record));
}

ASUns32 PathGetData(PDEPath path, ASInt32* data, ASUns32 size) {
    const ElementObject* el = AsElement(path);
    if (!el || el->type != kPDEPath) return 0;
    const size_t bytes = el->data.size() * sizeof(ASInt32);
    if (data) std::memcpy(data, el->data.data(), std::min<size_t>(size, bytes));
    return ASUns32(std::min<size_t>(bytes, UINT32_MAX));
}

ASBool TextRunTestRect(PDEText text, ASUns32, ASInt32 runIndex, ASFixedRect rect) {
    const ElementObject* el = AsElement(text);
    if (!el || el->type != kPDEText || runIndex != 0) return false;
    return GlyphsHitRect(el->element, FromFixedRect(rect), 0, el->element.glyphs.size());
}

int LiveAcquiredContents() { return int(Contents().byPage.size()); }

void ForgetPageContent(PDPage page) {
    Registry& registry = Contents();
    auto found = registry.byPage.find(page);
    if (found == registry.byPage.end()) return;
    Forget(registry, *found->second);
    registry.byPage.erase(found);
}

void RegisterPageContentProcs() {
    Implement<op::PDPageAcquirePDEContent>(&AcquirePDEContent);
    Implement<op::PDPageReleasePDEContent>(&ReleasePDEContent);
    Implement<op::PDEContentGetNumElems>(&ContentGetNumElems);
    Implement<op::PDEContentGetElem>(&ContentGetElem);
    Implement<op::PDEElementGetBBox>(&ElementGetBBox);
    Implement<op::PDEElementGetGState>(&ElementGetGState);
    Implement<op::PDEPathGetData>(&PathGetData);
    Implement<op::PDEObjectGetType>(&ObjectGetType);
    Implement<op::PDETextRunTestRect>(&TextRunTestRect);
}

}  // namespace orvane::host
