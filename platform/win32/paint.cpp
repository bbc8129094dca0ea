// Painting: window device contexts with the colours a WM_CTLCOLOR* handler sets,
// and the rule of when a window paints. Without a screen to refresh, a window
// paints at once whenever Windows would mark it for painting: when it is shown
// (with its visible children), invalidated, or given a font with redraw.
#include <map>

#include "gdi_private.h"
#include "user_private.h"
#include "win32_paint.h"

namespace win32 {
namespace detail {
namespace {

struct DeviceContext {
    COLORREF textColor;
    COLORREF bkColor;
};

HandleTable<HDC, DeviceContext>& Dcs() {
    static HandleTable<HDC, DeviceContext> table(0x50010);
    return table;
}

DeviceContext* Find(HDC dc) { return Dcs().Find(dc); }

// A colour slot of a window's context, or of a memory or screen context.
COLORREF* TextColorSlot(HDC dc) {
    DeviceContext* d = Find(dc);
    return d ? &d->textColor : win32::gdi::TextColorOf(dc);
}

COLORREF* BkColorSlot(HDC dc) {
    DeviceContext* d = Find(dc);
    return d ? &d->bkColor : win32::gdi::BkColorOf(dc);
}

COLORREF Exchange(COLORREF* slot, COLORREF color) {
    if (!slot) return CLR_INVALID;
    COLORREF previous = *slot;
    *slot = color;
    return previous;
}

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

// The screen's context is a GDI one: bitmaps are made compatible with it and
// read through it.
HDC GetDC(HWND hwnd) {
    if (!hwnd) return win32::gdi::NewScreenDC();
    if (!win32::detail::Get(hwnd)) return nullptr;
    return win32::detail::Dcs().Add(std::make_unique<win32::detail::DeviceContext>(
        win32::detail::DeviceContext{GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW)}));
}

int ReleaseDC(HWND, HDC dc) {
    return win32::detail::Dcs().Remove(dc) || win32::gdi::ReleaseScreenDC(dc) ? 1 : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return win32::detail::Exchange(win32::detail::TextColorSlot(dc), color);
}

COLORREF GetTextColor(HDC dc) {
    const COLORREF* slot = win32::detail::TextColorSlot(dc);
    return slot ? *slot : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    return win32::detail::Exchange(win32::detail::BkColorSlot(dc), color);
}

COLORREF GetBkColor(HDC dc) {
    const COLORREF* slot = win32::detail::BkColorSlot(dc);
    return slot ? *slot : CLR_INVALID;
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
