// The static class: labels. Without SS_NOTIFY a static is transparent to the
// mouse, so clicks and moves over it reach its parent.
#include "user_private.h"

namespace win32 {
namespace detail {

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    LRESULT result = 0;
    if (HandleFontMessage(w, msg, wParam, &result)) return result;
    switch (msg) {
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_NCHITTEST: return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
            if (w->style & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
            return 0;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace detail
}  // namespace win32
