// The static class: labels. Without SS_NOTIFY a static is transparent to the
// mouse, so clicks and moves over it reach its parent. It paints its text in
// the colour its parent's WM_CTLCOLORSTATIC leaves in the device context.
#include "user_private.h"

namespace win32 {
namespace detail {
namespace {

void Paint(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    NotePainted(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    LRESULT result = 0;
    if (HandleFontMessage(w, msg, wParam, lParam, &result)) return result;
    switch (msg) {
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_NCHITTEST: return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
            if (w->style & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
            return 0;
        case WM_PAINT: Paint(hwnd); return 0;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace detail
}  // namespace win32
