// Keyboard focus. The focus changes before WM_KILLFOCUS is sent, so a kill-focus
// handler that calls GetFocus sees the new window; after every callback the
// focus and the windows are looked at again, because a handler may have moved
// the focus back (a field check) or destroyed a window.
#include "user_private.h"

namespace win32 {
namespace detail {
namespace {

HWND g_focus = nullptr;

void Assign(HWND hwnd) {
    g_focus = hwnd;
    NoteFocus(hwnd);
    Emit(EventKind::FocusChanged, hwnd);
}

}  // namespace

// A window that is being destroyed loses the focus without a notification: no
// handler runs against a half-destroyed dialog.
void FocusLostWith(HWND destroyed) {
    if (!g_focus || (g_focus != destroyed && !IsChild(destroyed, g_focus))) return;
    Assign(nullptr);
}

void ForgetFocus() {
    g_focus = nullptr;
}

}  // namespace detail
}  // namespace win32

using namespace win32::detail;

extern "C" {

HWND SetFocus(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    HWND previous = g_focus;
    if (previous && !IsWindow(previous)) previous = nullptr;
    if (hwnd == previous) return previous;
    Assign(hwnd);
    if (previous) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (g_focus != hwnd || !IsWindow(hwnd)) return previous;   // moved by the handler
    if (hwnd) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus(void) {
    if (g_focus && !IsWindow(g_focus)) g_focus = nullptr;
    return g_focus;
}

HWND GetActiveWindow(void) {
    HWND focus = GetFocus();
    if (focus) return TopLevelOf(focus);
    HWND modal = win32::driver::CurrentModal();
    return modal;
}

}  // extern "C"
