// Clip rectangles of memory and screen device contexts, and what of a context's
// surface drawing reaches.
#include <algorithm>

#include "gdi_private.h"

namespace win32 {
namespace gdi {
namespace {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersection(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

}  // namespace

bool VisibleBox(const DeviceContext& dc, RECT* box) {
    RECT surface{0, 0, 0, 0};
    if (dc.screen) {
        surface.right = GetSystemMetrics(SM_CXSCREEN);
        surface.bottom = GetSystemMetrics(SM_CYSCREEN);
    } else {
        surface.right = dc.bitmap->width;
        surface.bottom = dc.bitmap->height;
    }
    *box = dc.clipped ? Intersection(surface, dc.clip) : surface;
    return !IsEmpty(*box);
}

}  // namespace gdi
}  // namespace win32

using namespace win32::gdi;

extern "C" {

// Answers NULLREGION when nothing is left to draw on, SIMPLEREGION otherwise,
// 0 (ERROR) for a handle that is no context.
int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
    DeviceContext* dc = FindDC(handle);
    if (!dc) return 0;
    const RECT given{left, top, right, bottom};
    dc->clip = dc->clipped ? Intersection(dc->clip, given) : given;
    dc->clipped = true;
    RECT box;
    return VisibleBox(*dc, &box) ? SIMPLEREGION : NULLREGION;
}

BOOL RectVisible(HDC handle, const RECT* rect) {
    DeviceContext* dc = FindDC(handle);
    RECT box;
    if (!dc || !rect || !VisibleBox(*dc, &box)) return FALSE;
    return !IsEmpty(Intersection(box, *rect));
}

}  // extern "C"
