// Page graphics: a walk over the page's drawing content that turns straight line
// segments into rules and other paths into picture-region candidates, then
// drops the candidates that enclose a word or that text hits.
#include "PdfGraphics.h"

#include <cstdio>
#include <cstring>

#include "PdfPage.h"
#include "host_calls.h"

// The plug-in's extension id, set by the entry at set-up. This weak definition
// only lets the engine link while the entry does not define it.
extern ASExtension g_extensionId;
__attribute__((weak)) ASExtension g_extensionId = nullptr;

namespace {

// Bytes of one path operation, its code word included.
const ASUns32 kPointOpBytes = 12;
const ASUns32 kRectOpBytes = 20;

ASInt32 WordAt(const unsigned char* data, ASUns32 offset) {
    ASInt32 value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

ASFixedRect* ElementRegion(PDEElement element) {
    ASFixedRect* box = new ASFixedRect();
    PDEElementGetBBox(element, box);
    return box;
}

void AddRule(CPdfList* divs, PDEElement path, AVPageView view, ASFixedPoint from, ASFixedPoint to) {
    PDEGraphicState state;
    std::memset(&state, 0, sizeof state);
    PDEElementGetGState(path, &state, sizeof state);
    const int width = RuleWidthPixels(state.lineWidth);

    AVDevCoord x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    AVPageViewPointToDevice(view, &from, &x1, &y1);
    AVPageViewPointToDevice(view, &to, &x2, &y2);

    pdfimage* rule = new pdfimage;
    rule->m_html = BuildRuleHtml(x1, y1, x2, y2, width);
    const int before = divs->GetCount();
    if (divs->Add(rule) == before)
        delete rule;
}

// Walks one path's data. Returns true when it held a line segment, each of
// which has become a rule in `divs`. An operation cut off by the end of the
// data ends the walk like an unknown code.
bool WalkPath(const unsigned char* data, ASUns32 size, CPdfList* divs, PDEElement path, AVPageView view) {
    bool sawLine = false;
    bool havePoint = false;
    ASFixedPoint current = {0, 0};
    for (ASUns32 offset = 0; offset < size;) {
        if (size - offset < 4)
            break;
        const ASInt32 code = WordAt(data, offset);
        const ASUns32 need = code == kPDERect ? kRectOpBytes : kPointOpBytes;
        if ((code != kPDEMoveTo && code != kPDELineTo && code != kPDERect) || size - offset < need)
            break;
        const ASFixedPoint point = {WordAt(data, offset + 4), WordAt(data, offset + 8)};
        // A segment needs a starting point: a line to that opens the path only
        // sets one, as a move to would.
        if (code == kPDELineTo && havePoint) {
            sawLine = true;
            AddRule(divs, path, view, current, point);
        }
        current = point;
        havePoint = true;
        offset += need;
    }
    return sawLine;
}

void CollectPath(CPdfPage* page, PDEElement path, AVPageView view) {
    const ASUns32 size = PDEPathGetData(path, nullptr, 0);
    unsigned char* data = static_cast<unsigned char*>(ASmalloc(size));
    bool sawLine = false;
    // Without its data the path cannot be told apart from a picture; keeping it
    // as a candidate region at least keeps its drawing on the page.
    if (data && size > 0) {
        const ASUns32 got = PDEPathGetData(path, reinterpret_cast<ASInt32*>(data), size);
        sawLine = WalkPath(data, got < size ? got : size, page->m_divs, path, view);
    }
    if (!sawLine)
        page->m_regions->Add(ElementRegion(path));
    ASfree(data);
}

bool StrictlyInside(const AVRect& word, const AVRect& box) {
    return word.left > box.left && word.right < box.right && word.top > box.top && word.bottom < box.bottom;
}

ASFixedRect* UserRegion(CPtrArray* regions, int index) { return static_cast<ASFixedRect*>(regions->GetAt(index)); }

void RemoveUserRegion(CPtrArray* regions, int index) {
    delete UserRegion(regions, index);
    regions->RemoveAt(index);
}

}  // namespace

int RuleWidthPixels(ASFixed lineWidth) {
    const int pixels = lineWidth / 49152;
    return pixels == 0 ? 1 : pixels;
}

CString BuildRuleHtml(AVDevCoord x1, AVDevCoord y1, AVDevCoord x2, AVDevCoord y2, int widthPixels) {
    const int top = y1 < y2 ? y1 : y2;
    const int bottom = y1 < y2 ? y2 : y1;
    const int left = x1 < x2 ? x1 : x2;
    const int right = x1 < x2 ? x2 : x1;
    char html[320];
    if (top == bottom)
        std::snprintf(html, sizeof html,
                      "<DIV STYLE=\"position:absolute;top:%dpx;left:%dpx;width:%dpx;border-top-style:solid;"
                      "border-top-width:%dpx;border-top-color:#000000;\"></DIV>",
                      top, left, right - left, widthPixels);
    else
        std::snprintf(html, sizeof html,
                      "<DIV STYLE=\"position:absolute;top:%dpx;left:%dpx;height:%dpx;border-left-style:solid;"
                      "border-left-width:%dpx;border-left-color:#000000;\"></DIV>",
                      top, left, bottom - top, widthPixels);
    return CString(html);
}

void CPdfPage::CollectGraphics(AVPageView view, PDPage page) {
    PDEContent content = PDPageAcquirePDEContent(page, g_extensionId);
    if (!content)
        return;
    const ASInt32 count = PDEContentGetNumElems(content);

    for (ASInt32 i = 0; i < count; ++i) {
        PDEElement element = PDEContentGetElem(content, i);
        if (PDEObjectGetType(element) == kPDEPath)
            CollectPath(this, element, view);
    }

    // A region around a word would cover the word with its picture. The
    // candidate that moves up into a freed place is tested against the same
    // word next.
    for (int w = 0; w < m_words->GetCount(); ++w) {
        const AVRect word = *static_cast<pdfwordstr*>(m_words->GetAt(w))->m_box;
        for (int r = 0; r < m_regions->GetSize();) {
            AVRect box;
            AVPageViewRectToDevice(view, UserRegion(m_regions, r), &box);
            if (StrictlyInside(word, box))
                RemoveUserRegion(m_regions, r);
            else
                ++r;
        }
    }

    // Each text element drops at most one candidate: the first its text hits.
    for (ASInt32 i = 0; i < count; ++i) {
        PDEElement element = PDEContentGetElem(content, i);
        if (PDEObjectGetType(element) != kPDEText)
            continue;
        for (int r = 0; r < m_regions->GetSize(); ++r) {
            if (PDETextRunTestRect(element, 1, 0, *UserRegion(m_regions, r))) {
                RemoveUserRegion(m_regions, r);
                break;
            }
        }
    }

    for (int r = 0; r < m_regions->GetSize(); ++r) {
        ASFixedRect* user = UserRegion(m_regions, r);
        AVRect* device = new AVRect();
        AVPageViewRectToDevice(view, user, device);
        m_regions->SetAt(r, device);
        delete user;
    }

    PDPageReleasePDEContent(page, g_extensionId);
}
