// The fake host of fake_host.h (counting allocator, page view with a plain
// user-to-device mapping) extended by what the HTML export and the page
// graphics call: point conversion, alerts that are recorded, and page content
// whose elements (paths with their data, graphic state and bounding box, text
// elements with the area their text covers) the test gives directly.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "PdfPage.h"
#include "fake_host.h"
#include "host_calls.h"

namespace htmlhost {

using fakehost::Fx;
using fakehost::S;

// User-space rectangle (y up) from its sides in points.
inline ASFixedRect UserRect(double left, double bottom, double right, double top) {
    return ASFixedRect{Fx(left), Fx(top), Fx(right), Fx(bottom)};
}

struct Element {
    ASInt32 type = kPDEPath;
    std::vector<ASInt32> data;      // path data: code words and operands
    ASFixedRect bbox{};             // user space
    ASFixed lineWidth = ASFixedOne;
    // A text element's text hits a rectangle that intersects its `bbox`.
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

// An element of `type` (kPDEImage, kPDEForm, ...) covering `bbox`.
inline Element ElementOf(ASInt32 type, const ASFixedRect& bbox) {
    Element e;
    e.type = type;
    e.bbox = bbox;
    return e;
}
inline Element TextElement(const ASFixedRect& covers) { return ElementOf(kPDEText, covers); }

struct ContentState {
    std::vector<Element> elements;
    int contentAcquired = 0;        // acquisitions minus releases
    bool contentIsNull = false;     // PDPageAcquirePDEContent answers null
    ASExtension lastOwner = reinterpret_cast<ASExtension>(1);
    std::vector<std::string> alerts;
    std::vector<std::string> calls; // content acquire and release, in order
    int pathDataLimit = -1;         // shortens the path data the host reports; -1 = all
};

inline ContentState& C() {
    static ContentState state;
    return state;
}

namespace detail {

inline AVDevCoord DevX(ASFixed h) { return static_cast<AVDevCoord>(h / 65536); }
inline AVDevCoord DevY(ASFixed v) { return static_cast<AVDevCoord>(std::trunc(S().pageHeight - v / 65536.0)); }

inline void AlertNote(const char* message) { C().alerts.emplace_back(message); }
inline ASInt32 Alert(ASInt32, const char* message, const char*, const char*, const char*, ASBool) {
    C().alerts.emplace_back(message);
    return 1;
}
inline void PointToDevice(AVPageView, const ASFixedPoint* p, AVDevCoord* x, AVDevCoord* y) {
    *x = DevX(p->h);
    *y = DevY(p->v);
}

inline Element& E(PDEObject object) { return *reinterpret_cast<Element*>(object); }

inline PDEContent AcquireContent(PDPage, ASExtension owner) {
    C().calls.push_back("acquire");
    C().lastOwner = owner;
    if (C().contentIsNull)
        return nullptr;
    ++C().contentAcquired;
    return reinterpret_cast<PDEContent>(&C());
}
inline ASInt32 ReleaseContent(PDPage, ASExtension) {
    C().calls.push_back("release");
    --C().contentAcquired;
    return 0;
}
inline ASInt32 NumElems(PDEContent) { return static_cast<ASInt32>(C().elements.size()); }
inline PDEElement GetElem(PDEContent, ASInt32 index) {
    return reinterpret_cast<PDEElement>(&C().elements.at(static_cast<size_t>(index)));
}
inline void GetBBox(PDEElement e, ASFixedRect* box) { *box = E(e).bbox; }
inline void GetGState(PDEElement e, PDEGraphicState* state, ASUns32 size) {
    ASSERT_EQ(size, sizeof(PDEGraphicState));
    std::memset(state, 0xAA, sizeof *state);
    state->lineWidth = E(e).lineWidth;
}
inline ASUns32 PathGetData(PDEPath path, ASInt32* data, ASUns32 size) {
    const Element& e = E(path);
    ASUns32 bytes = static_cast<ASUns32>(e.data.size() * sizeof(ASInt32));
    if (C().pathDataLimit >= 0 && static_cast<ASUns32>(C().pathDataLimit) < bytes)
        bytes = static_cast<ASUns32>(C().pathDataLimit);
    if (!data)
        return bytes;
    const ASUns32 n = size < bytes ? size : bytes;
    std::memcpy(data, e.data.data(), n);
    return n;
}
inline ASInt32 GetType(PDEObject object) { return E(object).type; }
inline ASBool TextRunTestRect(PDEText text, ASUns32 flags, ASInt32 run, ASFixedRect r) {
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(run, 0);
    const ASFixedRect& b = E(text).bbox;
    // User space, y up: top is the larger value.
    return b.left < r.right && r.left < b.right && b.bottom < r.top && r.bottom < b.top;
}

}  // namespace detail

// The word finder fixture of fake_host.h plus the content tables; checks on
// the way out that the page content was released.
class Fixture : public fakehost::Fixture {
protected:
    void SetUp() override {
        fakehost::Fixture::SetUp();
        C() = ContentState();
        // Tests hold references to elements while they add more.
        C().elements.reserve(256);
        using namespace detail;
        Put(m_view, 256, AVAlertNoteSEL, reinterpret_cast<void*>(&AlertNote));
        Put(m_view, 256, AVAlertSEL, reinterpret_cast<void*>(&Alert));
        Put(m_view, 256, AVPageViewPointToDeviceSEL, reinterpret_cast<void*>(&PointToDevice));
        Put(m_read, 128, PDEContentGetNumElemsSEL, reinterpret_cast<void*>(&NumElems));
        Put(m_read, 128, PDEContentGetElemSEL, reinterpret_cast<void*>(&GetElem));
        Put(m_read, 128, PDEElementGetBBoxSEL, reinterpret_cast<void*>(&GetBBox));
        Put(m_read, 128, PDEElementGetGStateSEL, reinterpret_cast<void*>(&GetGState));
        Put(m_read, 128, PDEPathGetDataSEL, reinterpret_cast<void*>(&PathGetData));
        Put(m_read, 128, PDEObjectGetTypeSEL, reinterpret_cast<void*>(&GetType));
        Put(m_read, 128, PDETextRunTestRectSEL, reinterpret_cast<void*>(&TextRunTestRect));
        Put(m_content, 4, PDPageAcquirePDEContentSEL, reinterpret_cast<void*>(&AcquireContent));
        Put(m_content, 4, PDPageReleasePDEContentSEL, reinterpret_cast<void*>(&ReleaseContent));
        m_readTable = {"PDFEditRead", HFT_VERSION, 128, m_read.data()};
        m_contentTable = {"PagePDEContent", HFT_VERSION, 4, m_content.data()};
        m_savedRead = PDFEditRead;
        m_savedContent = PagePDEContent;
        PDFEditRead = &m_readTable;
        PagePDEContent = &m_contentTable;
    }
    void TearDown() override {
        EXPECT_EQ(C().contentAcquired, 0) << "page content not released";
        PDFEditRead = m_savedRead;
        PagePDEContent = m_savedContent;
        fakehost::Fixture::TearDown();
    }

    // Makes the `count`-th host allocation from now fail (1 = the next one).
    static void FailAllocation(int count) { S().failAt = S().allocations + count; }

    std::vector<void*> m_read, m_content;
    HostFunctionTable m_readTable{}, m_contentTable{};
    HFT m_savedRead = nullptr, m_savedContent = nullptr;
};

// The fixture with a page model of its own for each test; NewPage starts
// again on an empty one (for each case of a table).
class PageFixture : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        page = new CPdfPage;
    }
    void TearDown() override {
        delete page;
        page = nullptr;
        Fixture::TearDown();
    }
    void NewPage() {
        delete page;
        page = new CPdfPage;
    }

    CPdfPage* page = nullptr;
};

// A black rule as its values: horizontal ('H', `length` its width) or vertical
// ('V', `length` its height), `width` its pen in pixels. Rules are compared as
// values read back from the page's DIVs, so the tests do not restate the
// format the page writes them in (one test pins that text).
struct Rule {
    char direction = '?';   // '?': the DIV is no black solid rule
    int top = 0, left = 0, length = 0, width = 0;
    bool operator==(const Rule& o) const {
        return direction == o.direction && top == o.top && left == o.left && length == o.length &&
               width == o.width;
    }
};
inline Rule HRule(int top, int left, int length, int width) { return {'H', top, left, length, width}; }
inline Rule VRule(int top, int left, int length, int width) { return {'V', top, left, length, width}; }
inline std::ostream& operator<<(std::ostream& out, const Rule& r) {
    return out << r.direction << "Rule(" << r.top << ", " << r.left << ", " << r.length << ", " << r.width << ")";
}

// Reads a rule DIV back by its style properties, in whatever order they stand.
inline Rule ParseRule(const std::string& html) {
    const std::string open = "<DIV STYLE=\"", close = "\"></DIV>";
    if (html.compare(0, open.size(), open) != 0 || html.size() < open.size() + close.size() ||
        html.compare(html.size() - close.size(), close.size(), close) != 0)
        return {};
    std::map<std::string, std::string> style;
    std::stringstream items(html.substr(open.size(), html.size() - open.size() - close.size()));
    for (std::string item; std::getline(items, item, ';');) {
        const size_t colon = item.find(':');
        if (colon != std::string::npos) style[item.substr(0, colon)] = item.substr(colon + 1);
    }
    auto px = [&style](const char* key, int* value) {
        auto found = style.find(key);
        if (found == style.end() || found->second.size() < 3 ||
            found->second.compare(found->second.size() - 2, 2, "px") != 0)
            return false;
        *value = std::atoi(found->second.c_str());
        return true;
    };
    Rule r;
    if (style["position"] != "absolute" || !px("top", &r.top) || !px("left", &r.left)) return {};
    const bool horizontal = style.count("width") != 0;
    const std::string side = horizontal ? "border-top" : "border-left";
    if (!px(horizontal ? "width" : "height", &r.length) || !px((side + "-width").c_str(), &r.width) ||
        style[side + "-style"] != "solid" || style[side + "-color"] != "#000000")
        return {};
    r.direction = horizontal ? 'H' : 'V';
    return r;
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

// CR LF separated lines of a text; the last piece is the text after the last
// CR LF (empty when the text ends in one).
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

}  // namespace htmlhost
