// Page graphics: a walk over the page's drawing content that turns straight line
// segments and hairline rectangles into rules, and other paths, form XObjects,
// images and shadings into picture-region candidates, then drops the
// candidates that enclose a word or that text hits.
#include "PdfGraphics.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "PdfPage.h"
#include "host_calls.h"


namespace {

// A block of host memory, given back to the host on every way out.
class HostBlock {
public:
    explicit HostBlock(void* block) : m_block(block) {}
    ~HostBlock() { ASfree(m_block); }
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;
    void* Get() const { return m_block; }

private:
    void* m_block;
};

// Releases the page's content (acquired by this plug-in) on every way out.
class AcquiredContent {
public:
    explicit AcquiredContent(PDPage page) : m_page(page) {}
    ~AcquiredContent() { PDPageReleasePDEContent(m_page, g_extensionId); }
    AcquiredContent(const AcquiredContent&) = delete;
    AcquiredContent& operator=(const AcquiredContent&) = delete;

private:
    PDPage m_page;
};

// Bytes of one path operation, its code word included.
const ASUns32 kPointOpBytes = 12;
const ASUns32 kRectOpBytes = 20;

// A rule as it is drawn: the same rule twice is one DIV. Its HTML follows from
// these five values alone.
struct RuleKey {
    int top, left, bottom, right, width;
    bool operator==(const RuleKey& o) const {
        return top == o.top && left == o.left && bottom == o.bottom && right == o.right && width == o.width;
    }
};

struct RuleKeyHash {
    size_t operator()(const RuleKey& k) const {
        size_t h = 0;
        for (int v : {k.top, k.left, k.bottom, k.right, k.width})
            h = h * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(v));
        return h;
    }
};

// What the walk over one page's content keeps besides the page model: the
// rules made so far and whether the page's limits cut the walk short.
struct PageWalk {
    CPdfPage* page;
    AVPageView view;
    std::unordered_set<RuleKey, RuleKeyHash> rules;
    bool cut = false;
};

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

AVDevCoord Clamp(AVDevCoord v, AVDevCoord low, AVDevCoord high) { return v < low ? low : (v > high ? high : v); }

// Crop marks and bleed lie outside the page: a rule is kept as far as it runs
// on the page, and left out when it runs beside it. A page without a device
// box clips nothing. The ends keep their order of drawing.
bool ClipRuleToPage(const AVRect& page, AVDevCoord* x1, AVDevCoord* y1, AVDevCoord* x2, AVDevCoord* y2) {
    if (page.right <= page.left || page.bottom <= page.top)
        return true;
    if (*y1 == *y2) {
        if (*y1 < page.top || *y1 >= page.bottom || (*x1 < page.left && *x2 < page.left) ||
            (*x1 > page.right && *x2 > page.right))
            return false;
        *x1 = Clamp(*x1, page.left, page.right);
        *x2 = Clamp(*x2, page.left, page.right);
        return true;
    }
    // A vertical rule stands at the smaller x, as tall as the segment.
    const AVDevCoord x = *x1 < *x2 ? *x1 : *x2;
    if (x < page.left || x >= page.right || (*y1 < page.top && *y2 < page.top) ||
        (*y1 > page.bottom && *y2 > page.bottom))
        return false;
    *y1 = Clamp(*y1, page.top, page.bottom);
    *y2 = Clamp(*y2, page.top, page.bottom);
    // Clamped onto one edge it is still vertical, not a horizontal rule.
    return *y1 != *y2;
}

// Every rule of the page goes into its DIV list through here: clipped to the
// page, a rule already there is not added again, and past the page's limit
// none is.
void AddRuleItem(PageWalk& walk, AVDevCoord x1, AVDevCoord y1, AVDevCoord x2, AVDevCoord y2, int width) {
    if (!ClipRuleToPage(walk.page->m_deviceBox, &x1, &y1, &x2, &y2))
        return;
    const RuleKey key = {y1 < y2 ? y1 : y2, x1 < x2 ? x1 : x2, y1 < y2 ? y2 : y1, x1 < x2 ? x2 : x1, width};
    if (walk.rules.count(key))
        return;
    if (walk.rules.size() >= size_t(kMaxPageRules)) {
        walk.cut = true;
        return;
    }
    std::unique_ptr<pdfimage> rule(new pdfimage);
    rule->m_html = BuildRuleHtml(x1, y1, x2, y2, width);
    CPdfList* divs = walk.page->m_divs;
    const int before = divs->GetCount();
    if (divs->Add(rule.get()) != before) {
        rule.release();
        walk.rules.insert(key);
    }
}

void AddRule(PageWalk& walk, PDEElement path, ASFixedPoint from, ASFixedPoint to) {
    PDEGraphicState state;
    std::memset(&state, 0, sizeof state);
    PDEElementGetGState(path, &state, sizeof state);
    const int width = RuleWidthPixels(state.lineWidth);

    AVDevCoord x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    AVPageViewPointToDevice(walk.view, &from, &x1, &y1);
    AVPageViewPointToDevice(walk.view, &to, &x2, &y2);
    AddRuleItem(walk, x1, y1, x2, y2, width);
}

// Office programs draw table grid lines as filled rectangles a pixel or two
// thick: such a rectangle is a rule of its own thickness, not a picture.
const int kThinRectPixels = 2;

// The sum of two user-space values, kept within the 16.16 range.
ASFixed FixedSum(ASFixed a, ASFixed b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<ASFixed>(sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : sum));
}

// Makes a rule of a rectangle at most kThinRectPixels thick in the device
// space; false (and no rule) for a thicker one.
bool AddThinRectRule(PageWalk& walk, ASFixedPoint corner, ASFixed width, ASFixed height) {
    const ASFixedPoint opposite = {FixedSum(corner.h, width), FixedSum(corner.v, height)};
    AVDevCoord x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    AVPageViewPointToDevice(walk.view, &corner, &x1, &y1);
    AVPageViewPointToDevice(walk.view, &opposite, &x2, &y2);
    const AVDevCoord left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    const AVDevCoord top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    const int across = right - left, down = bottom - top;
    if (across > kThinRectPixels && down > kThinRectPixels)
        return false;
    if (down <= across)
        AddRuleItem(walk, left, top, right, top, down > 0 ? down : 1);
    else
        AddRuleItem(walk, left, top, left, bottom, across > 0 ? across : 1);
    return true;
}

// Walks one path's data. Returns true when it held a line segment; each one
// that has a starting point has become a rule of the page. An operation cut off
// by the end of the data ends the walk like an unknown code.
bool WalkPath(const unsigned char* data, ASUns32 size, PageWalk& walk, PDEElement path) {
    bool sawLine = false;
    bool havePoint = false;
    ASFixedPoint current = {0, 0};
    for (ASUns32 offset = 0; offset < size && !walk.cut;) {
        if (size - offset < 4)
            break;
        const ASInt32 code = WordAt(data, offset);
        const ASUns32 need = code == kPDERect ? kRectOpBytes : kPointOpBytes;
        if ((code != kPDEMoveTo && code != kPDELineTo && code != kPDERect) || size - offset < need)
            break;
        const ASFixedPoint point = {WordAt(data, offset + 4), WordAt(data, offset + 8)};
        // A line to is a line segment, so the path is no picture; but the one
        // that opens a path has no starting point and makes no rule: it only
        // sets the point, as a move to would.
        if (code == kPDELineTo) {
            sawLine = true;
            if (havePoint)
                AddRule(walk, path, current, point);
        } else if (code == kPDERect &&
                   AddThinRectRule(walk, point, WordAt(data, offset + 12), WordAt(data, offset + 16))) {
            sawLine = true;
        }
        current = point;
        havePoint = true;
        offset += need;
    }
    return sawLine;
}

// Figures (form XObjects), photos (images) and shadings are drawing as much
// as a path without line segments: their painted areas are candidate regions.
bool IsPictureElement(ASInt32 type) { return type == kPDEForm || type == kPDEImage || type == kPDEShading; }

void AddElementRegion(CPdfPage* page, PDEElement element) {
    std::unique_ptr<ASFixedRect> region(ElementRegion(element));
    page->m_regions->Add(region.get());
    region.release();
}

void CollectPath(PageWalk& walk, PDEElement path) {
    CPdfPage* page = walk.page;
    const ASUns32 size = PDEPathGetData(path, nullptr, 0);
    // The class library's memory exception may leave a rule or a region
    // unmade; it passes on, and the block goes back to the host first.
    const HostBlock block(ASmalloc(size));
    unsigned char* data = static_cast<unsigned char*>(block.Get());
    bool sawLine = false;
    // Without its data the path cannot be told apart from a picture; keeping it
    // as a candidate region at least keeps its drawing on the page.
    if (data && size > 0) {
        const ASUns32 got = PDEPathGetData(path, reinterpret_cast<ASInt32*>(data), size);
        sawLine = WalkPath(data, got < size ? got : size, walk, path);
    }
    if (!sawLine)
        AddElementRegion(page, path);
}

bool StrictlyInside(const AVRect& word, const AVRect& box) {
    return word.left > box.left && word.right < box.right && word.top > box.top && word.bottom < box.bottom;
}

ASFixedRect* UserRegion(CPtrArray* regions, size_t index) {
    return static_cast<ASFixedRect*>(regions->GetAt(static_cast<int>(index)));
}

// A region around a word would cover the word with its picture; every
// candidate is tested against every word.
void DropRegionsAroundWords(CPdfList* words, const std::vector<AVRect>& device, std::vector<bool>& keep) {
    for (int w = 0; w < words->GetCount(); ++w) {
        const AVRect word = *static_cast<pdfwordstr*>(words->GetAt(w))->m_box;
        for (size_t r = 0; r < device.size(); ++r)
            if (keep[r] && StrictlyInside(word, device[r]))
                keep[r] = false;
    }
}

// Each text element drops at most one candidate: the first its text hits.
void DropRegionsHitByText(PDEContent content, ASInt32 count, CPtrArray* regions, std::vector<bool>& keep) {
    for (ASInt32 i = 0; i < count; ++i) {
        PDEElement element = PDEContentGetElem(content, i);
        if (PDEObjectGetType(element) != kPDEText)
            continue;
        for (size_t r = 0; r < keep.size(); ++r) {
            if (keep[r] && PDETextRunTestRect(element, 1, 0, *UserRegion(regions, r))) {
                keep[r] = false;
                break;
            }
        }
    }
}

void ReportCutPage(const CPdfPage* page) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "Page %d has more drawing than the HTML export converts; the rest of its drawing is left out.",
                  page->m_pageNum + 1);
    AVAlertNote(message);
}

// A photo or figure that bleeds off the page is pictured as far as the page
// shows it; one wholly off the page is no picture of it. False when nothing of
// the box is on the page. A page without a device box clips nothing.
bool ClipToPage(const AVRect& page, AVRect* box) {
    if (page.right <= page.left || page.bottom <= page.top)
        return true;
    if (box->left < page.left) box->left = page.left;
    if (box->top < page.top) box->top = page.top;
    if (box->right > page.right) box->right = page.right;
    if (box->bottom > page.bottom) box->bottom = page.bottom;
    return box->left < box->right && box->top < box->bottom;
}

// The walk over an acquired content; the caller releases it. A page cut short
// by its limits is finished with the elements walked until then.
void CollectFromContent(CPdfPage* page, AVPageView view, PDEContent content) {
    PageWalk walk = {page, view, {}, false};
    const ASInt32 elements = PDEContentGetNumElems(content);
    const ASInt32 limit = elements < kMaxPageElements ? elements : kMaxPageElements;
    ASInt32 count = 0;   // elements walked
    while (count < limit && !walk.cut) {
        PDEElement element = PDEContentGetElem(content, count++);
        const ASInt32 type = PDEObjectGetType(element);
        if (type == kPDEPath)
            CollectPath(walk, element);
        else if (IsPictureElement(type))
            AddElementRegion(page, element);
    }
    walk.rules.clear();
    if (walk.cut || elements > kMaxPageElements)
        ReportCutPage(page);

    // Each candidate's device box is made once: the host's conversion gives
    // the same box on every call. Dropped candidates are only marked until
    // all tests are done, so dropping many stays linear.
    const size_t candidates = static_cast<size_t>(page->m_regions->GetSize());
    std::vector<AVRect> device(candidates);
    std::vector<bool> keep(candidates, true);
    for (size_t r = 0; r < candidates; ++r)
        AVPageViewRectToDevice(view, UserRegion(page->m_regions, r), &device[r]);
    DropRegionsAroundWords(page->m_words, device, keep);
    DropRegionsHitByText(content, count, page->m_regions, keep);

    // From here on the array holds device boxes, in the same order. They are
    // all made before any user-space rectangle goes, so a failed allocation
    // leaves the array as it was, every rectangle owned once.
    std::vector<std::unique_ptr<AVRect>> kept;
    for (size_t r = 0; r < candidates; ++r)
        if (keep[r] && ClipToPage(page->m_deviceBox, &device[r])) {
            std::unique_ptr<AVRect> box(new AVRect(device[r]));
            kept.push_back(std::move(box));
        }
    for (size_t r = 0; r < candidates; ++r)
        delete UserRegion(page->m_regions, r);
    page->m_regions->RemoveAll();
    for (std::unique_ptr<AVRect>& box : kept)
        page->m_regions->Add(box.release());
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
    // An exception out of the walk (the class library's memory exception)
    // passes on, but the content goes back to the host first.
    const AcquiredContent acquired(page);
    CollectFromContent(this, view, content);
}

