// Document windows and their page views. A page view shows one page (the
// current page) at its zoom; its device space has the origin at that page's
// top-left corner (scroll 0), y down, in pixels, and the same transform serves
// every page of the document, as the plug-in expects.
#include <algorithm>
#include <cmath>
#include <memory>

#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"

namespace orvane::host {
namespace {

// The plug-in turns point sizes into pixels with this factor; a default view
// is as wide as makes fit-width zoom equal to it, so positions and font sizes agree.
constexpr double kDefaultZoom = 65536.0 / 51000.0;
constexpr double kMinZoom = 1.0 / 100;
constexpr double kMaxZoom = 64;

// `docs` owns the windows. `active` only borrows one of them, so it has to be reset whenever its
// window is erased; null means no active window.
struct ViewState {
    std::vector<std::unique_ptr<_t_AVDoc>> docs;
    AVDoc active = nullptr;
};

ViewState& S() {
    static ViewState state;
    return state;
}

// Compares addresses and reads nothing through `doc`, so a handle whose window is already closed
// can be passed in.
bool IsLiveDoc(AVDoc doc) {
    if (!doc) return false;
    for (auto& d : S().docs)
        if (d.get() == doc) return true;
    return false;
}

// A page view is a member of its window, so it lives exactly as long as the entry in `docs`. As
// with IsLiveDoc, the pointer is compared but not read.
bool IsLiveView(AVPageView view) {
    if (!view) return false;
    for (auto& d : S().docs)
        if (&d->view == view) return true;
    return false;
}

// The page-to-device transform, in double precision: ASFixed values carry more
// digits than MuPDF's floats, and rounding to pixels should not depend on that.
struct DeviceTransform {
    double a, b, c, d, e, f;
    void Apply(double x, double y, double* X, double* Y) const {
        *X = a * x + c * y + e;
        *Y = b * x + d * y + f;
    }
};

// Scales the translation along with the rest, so the origin stays at the page's top-left corner at
// any zoom. The US Letter matrix (1, 0, 0, -1, 0, 792) at zoom 2 becomes (2, 0, 0, -2, 0, 1584):
// point (72, 720) lands on pixel (144, 144).
DeviceTransform DeviceMatrix(AVPageView view) {
    const fz_matrix& m = view->userToPage;
    double z = view->zoom;
    return DeviceTransform{m.a * z, m.b * z, m.c * z, m.d * z, m.e * z, m.f * z};
}

// The limits apply to fitted zooms as well as explicit ones, so the stored zoom can differ from
// the one asked for.
void SetZoom(AVPageView view, AVZoomType type, double zoom) {
    view->zoomType = type;
    view->zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
}

// Needs `doc->pdDoc` set beforehand. Without a configured width, a 612 by 792 page gets a view
// about 786.4 wide and 1017.7 high, and dividing that width by 612 gives back kDefaultZoom, about
// 1.285.
void InitView(AVDoc doc, int page) {
    _t_AVPageView& view = doc->view;
    view.doc = doc;
    view.page = page;
    fz_rect userBox;
    float width = 0, height = 0;
    // Sizes below one unit are refused too, since the page width and height are divisors here and
    // in PageViewZoomTo.
    if (!PageGeometry(doc->pdDoc, page, &view.userToPage, &userBox, &width, &height) ||
        width < 1 || height < 1) {
        Warn("page " + std::to_string(page + 1) + " of " + doc->pdDoc->path +
             " has no usable page box; the view assumes a US Letter page");
        width = 612;
        height = 792;
        // Flips y for the assumed page: user y 792 becomes device 0 and user y 0 becomes 792 at
        // zoom 1.
        view.userToPage = fz_make_matrix(1, 0, 0, -1, 0, 792);
    }
    view.pageWidth = width;
    view.pageHeight = height;
    int configured = Config().viewWidth;
    view.viewWidth = configured > 0 ? configured : width * kDefaultZoom;
    // Tall enough to show the whole page at fit-width zoom.
    view.viewHeight = height * view.viewWidth / width;
    SetZoom(&view, AVZoomFitWidth, view.viewWidth / width);
}

AVDoc AppGetActiveDoc() {
    return S().active;
}

ASInt32 AppGetNumDocs() {
    return static_cast<ASInt32>(S().docs.size());
}

PDDoc DocGetPDDoc(AVDoc doc) {
    return IsLiveDoc(doc) ? doc->pdDoc : nullptr;
}

AVPageView DocGetPageView(AVDoc doc) {
    return IsLiveDoc(doc) ? &doc->view : nullptr;
}

// PDDontCare is accepted but leaves the current mode as it was.
void DocSetViewMode(AVDoc doc, PDPageMode mode) {
    if (!IsLiveDoc(doc) || mode < PDDontCare || mode > PDFullScreen) {
        Warn("AVDocSetViewMode with a window or mode the host does not know");
        return;
    }
    if (mode != PDDontCare) doc->viewMode = mode;
}

// Page numbers count from 0, so the answer for an unknown view is the same as for the first page.
ASInt32 PageViewGetPageNum(AVPageView view) {
    return IsLiveView(view) ? view->page : 0;
}

// The fits use the view size that InitView stored. That size has the page's proportions, so they
// agree apart from rounding: a 612 by 792 page in a view 918 wide is 1188 high, and both ratios
// are 1.5.
void PageViewZoomTo(AVPageView view, AVZoomType type, ASFixed scale) {
    if (!IsLiveView(view)) {
        Warn("AVPageViewZoomTo of a page view the host does not know");
        return;
    }
    double byWidth = view->viewWidth / view->pageWidth;
    double byHeight = view->viewHeight / view->pageHeight;
    switch (type) {
    // A negative scale is ignored in the same way, and the zoom type is then kept too.
    case AVZoomNoVary:
        // A scale of 0 keeps the zoom, as "no change" does.
        if (scale > 0) SetZoom(view, type, FromFixed(scale));
        break;
    case AVZoomFitPage: SetZoom(view, type, std::min(byWidth, byHeight)); break;
    // The visible width is taken to be the whole page width.
    case AVZoomFitWidth:
    case AVZoomFitVisibleWidth: SetZoom(view, type, byWidth); break;
    case AVZoomFitHeight: SetZoom(view, type, byHeight); break;
    default: Warn("AVPageViewZoomTo with zoom type " + std::to_string(type)); break;
    }
}

// Nothing is painted; the call is counted, and RepaintsOf reports the count.
void PageViewDrawNow(AVPageView view) {
    if (IsLiveView(view)) ++view->repaints;
}

void PageViewGetPageToDevMatrix(AVPageView view, ASFixedMatrix* matrix) {
    if (!matrix) return;
    *matrix = ASFixedMatrix{0, 0, 0, 0, 0, 0};
    // The matrix is already zeroed here, so the caller gets zeros and not its own old contents.
    if (!IsLiveView(view)) {
        Warn("AVPageViewGetPageToDevMatrix of a page view the host does not know");
        return;
    }
    DeviceTransform m = DeviceMatrix(view);
    *matrix = ASFixedMatrix{ToFixed(m.a), ToFixed(m.b), ToFixed(m.c),
                            ToFixed(m.d), ToFixed(m.e), ToFixed(m.f)};
}

// Works in double from the fixed-point input up to the final rounding, then clamps to 16 bits.
// Without a live view or a point the outputs are (0, 0); either output pointer may be null.
void PageViewPointToDevice(AVPageView view, const ASFixedPoint* point, AVDevCoord* x,
                           AVDevCoord* y) {
    double X = 0, Y = 0;
    if (IsLiveView(view) && point)
        DeviceMatrix(view).Apply(FromFixed(point->h), FromFixed(point->v), &X, &Y);
    else
        Warn("AVPageViewPointToDevice without a page view or a point");
    if (x) *x = ClampToInt16(X);
    if (y) *y = ClampToInt16(Y);
}

// Example with the US Letter matrix at zoom 1: left 72, bottom 700, right 172, top 720 gives
// device left 72, top 72, right 172, bottom 92, because y turns into 792 - y.
void PageViewRectToDevice(AVPageView view, const ASFixedRect* rect, AVRect* device) {
    if (!device) return;
    *device = AVRect{0, 0, 0, 0};
    if (!IsLiveView(view) || !rect) {
        Warn("AVPageViewRectToDevice without a page view or a rectangle");
        return;
    }
    // The device box holds all four corners, so a rectangle given with its
    // corners swapped is the same rectangle, and a rotated page's too.
    DeviceTransform m = DeviceMatrix(view);
    const double xs[] = {FromFixed(rect->left), FromFixed(rect->right)};
    const double ys[] = {FromFixed(rect->bottom), FromFixed(rect->top)};
    double left = 0, top = 0, right = 0, bottom = 0;
    // The first corner seeds all four extremes. Starting from the zeros instead would stretch each
    // box to include the device origin.
    bool first = true;
    for (double x : xs) {
        for (double y : ys) {
            double X, Y;
            m.Apply(x, y, &X, &Y);
            left = first ? X : std::min(left, X);
            right = first ? X : std::max(right, X);
            top = first ? Y : std::min(top, Y);
            bottom = first ? Y : std::max(bottom, Y);
            first = false;
        }
    }
    device->left = ClampToInt16(left);
    device->top = ClampToInt16(top);
    device->right = ClampToInt16(right);
    device->bottom = ClampToInt16(bottom);
}

// Whether a device coordinate is beyond what a 16-bit device value holds.
bool BeyondDevice(double value) {
    // Rounds as ClampToInt16 does, so both agree on the limit: 32767.4 rounds to 32767 and fits,
    // 32767.6 does not. NaN fails both comparisons and counts as within range.
    double rounded = std::nearbyint(value);
    return rounded > 32767.0 || rounded < -32768.0;
}

}  // namespace

// Tells whether any corner of the page's box would be cut off by the 16-bit clamp in the
// document's current view. At zoom 64 a page 612 wide reaches 39168, past 32767, so the answer is
// true. A document without a window, or a page without geometry, gives false.
bool DeviceBoxClamped(PDDoc doc, int index) {
    fz_matrix userToPage;
    fz_rect box;
    float width, height;
    for (auto& d : S().docs) {
        if (d->pdDoc != doc) continue;
        if (!PageGeometry(doc, index, &userToPage, &box, &width, &height)) return false;
        // The view's transform is used here, not the one PageGeometry returned for this page, so
        // the test matches what PageViewRectToDevice computes.
        DeviceTransform m = DeviceMatrix(&d->view);
        for (double x : {box.x0, box.x1}) {
            for (double y : {box.y0, box.y1}) {
                double X, Y;
                m.Apply(x, y, &X, &Y);
                if (BeyondDevice(X) || BeyondDevice(Y)) return true;
            }
        }
    }
    return false;
}

// BuildTables calls this after it has sized the procedure arrays and before it points the table
// records at them.
void RegisterViewProcs() {
    Implement<op::AVAppGetActiveDoc>(&AppGetActiveDoc);
    Implement<op::AVAppGetNumDocs>(&AppGetNumDocs);
    Implement<op::AVDocGetPDDoc>(&DocGetPDDoc);
    Implement<op::AVDocGetPageView>(&DocGetPageView);
    Implement<op::AVDocSetViewMode>(&DocSetViewMode);
    Implement<op::AVPageViewGetPageNum>(&PageViewGetPageNum);
    Implement<op::AVPageViewZoomTo>(&PageViewZoomTo);
    Implement<op::AVPageViewDrawNow>(&PageViewDrawNow);
    Implement<op::AVPageViewGetPageToDevMatrix>(&PageViewGetPageToDevMatrix);
    Implement<op::AVPageViewPointToDevice>(&PageViewPointToDevice);
    Implement<op::AVPageViewRectToDevice>(&PageViewRectToDevice);
}

// Opening makes the new window the active one. When OpenPdf fails, its message goes back in
// `result.error` and neither the window list nor the active window changes.
OpenResult OpenDocument(const std::string& path, const std::string& password, int currentPage) {
    OpenResult result;
    PDDoc pd = OpenPdf(path, password, &result.error);
    if (!pd) return result;
    auto doc = std::make_unique<_t_AVDoc>();
    doc->pdDoc = pd;
    doc->viewMode = InitialPageMode(pd);
    // An out-of-range page moves to the nearest one: in a 10-page document 99 becomes 9 and -1
    // becomes 0.
    InitView(doc.get(), std::clamp(currentPage, 0, pd->pageCount - 1));
    // The raw pointer is taken before the move empties `doc`. The window itself stays at the same
    // address, so this pointer and `view.doc` remain valid.
    result.doc = doc.get();
    S().docs.push_back(std::move(doc));
    S().active = result.doc;
    return result;
}

// A handle that is not in the list is ignored.
void CloseDocument(AVDoc doc) {
    for (auto it = S().docs.begin(); it != S().docs.end(); ++it) {
        if (it->get() != doc) continue;
        // The PDF has to be closed before the erase, which destroys the window that holds `pdDoc`.
        ClosePdf(doc->pdDoc);
        S().docs.erase(it);
        // `doc` is only compared here, as its window is gone. The most recently opened remaining
        // window takes over, which need not be the one active before.
        if (S().active == doc) S().active = S().docs.empty() ? nullptr : S().docs.back().get();
        // The erase invalidated `it`, so the loop must not go on.
        return;
    }
}

void CloseAllDocuments() {
    while (!S().docs.empty()) CloseDocument(S().docs.back().get());
}

// An unknown handle clears the active window and does not keep the previous one.
void SetActiveDocument(AVDoc doc) { S().active = IsLiveDoc(doc) ? doc : nullptr; }
AVDoc ActiveDocument() { return S().active; }
int OpenDocumentCount() { return static_cast<int>(S().docs.size()); }
// These queries accept stale handles, answering null, zero or a neutral enum value for them.
PDDoc DocumentOf(AVDoc doc) { return IsLiveDoc(doc) ? doc->pdDoc : nullptr; }
AVPageView PageViewOf(AVDoc doc) { return IsLiveDoc(doc) ? &doc->view : nullptr; }
PDPageMode ViewModeOf(AVDoc doc) { return IsLiveDoc(doc) ? doc->viewMode : PDDontCare; }
AVZoomType ZoomTypeOf(AVPageView view) { return IsLiveView(view) ? view->zoomType : AVZoomNoVary; }
double ZoomOf(AVPageView view) { return IsLiveView(view) ? view->zoom : 0; }
double ViewWidthOf(AVPageView view) { return IsLiveView(view) ? view->viewWidth : 0; }
int RepaintsOf(AVPageView view) { return IsLiveView(view) ? view->repaints : 0; }

}  // namespace orvane::host
