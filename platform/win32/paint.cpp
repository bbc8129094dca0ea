// Painting: window device contexts with the colours a WM_CTLCOLOR* handler sets,
// and the rule of when a window paints. Without a screen to refresh, a window
// paints at once whenever Windows would mark it for painting: when it is shown
// (with its visible children), invalidated, or given a font with redraw.
#include <map>

#include "user_private.h"
#include "win32_paint.h"

namespace win32 {
namespace detail {
namespace {

struct DeviceContext {
    HWND window;
    COLORREF textColor;
};

HandleTable<HDC, DeviceContext>& Dcs() {
    static HandleTable<HDC, DeviceContext> table(0x50010);
    return table;
}

DeviceContext* Find(HDC dc) { return Dcs().Find(dc); }

}  // namespace

void PaintNow(HWND hwnd) {
    if (IsWindowVisible(hwnd)) SendMessageA(hwnd, WM_PAINT, 0, 0);
}

void PaintTree(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return;
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    Window* w = Get(hwnd);
    if (!w) return;
    // A copy: a paint handler may create or destroy windows.
    std::vector<HWND> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) PaintTree(*it);
}

void NotePainted(HWND hwnd, HDC dc) {
    Window* w = Get(hwnd);
    DeviceContext* d = Find(dc);
    if (!w || !d) return;
    ++w->look.paints;
    w->look.textColor = d->textColor;
    w->look.font = w->font;
}

}  // namespace detail

namespace driver {

PaintedLook LastPaint(HWND hwnd) {
    detail::Window* w = detail::Get(hwnd);
    return w ? w->look : PaintedLook{};
}

}  // namespace driver
}  // namespace win32

extern "C" {

HDC GetDC(HWND hwnd) {
    if (!win32::detail::Get(hwnd)) return nullptr;
    return win32::detail::Dcs().Add(std::make_unique<win32::detail::DeviceContext>(
        win32::detail::DeviceContext{hwnd, GetSysColor(COLOR_WINDOWTEXT)}));
}

int ReleaseDC(HWND, HDC dc) {
    return win32::detail::Dcs().Remove(dc) ? 1 : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    win32::detail::DeviceContext* d = win32::detail::Find(dc);
    if (!d) return CLR_INVALID;
    COLORREF previous = d->textColor;
    d->textColor = color;
    return previous;
}

COLORREF GetTextColor(HDC dc) {
    win32::detail::DeviceContext* d = win32::detail::Find(dc);
    return d ? d->textColor : CLR_INVALID;
}

// The classic scheme: black text on grey faces and white windows.
DWORD GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_BTNFACE: return RGB(192, 192, 192);
        case COLOR_WINDOWTEXT:
        default: return RGB(0, 0, 0);
    }
}

}  // extern "C"
