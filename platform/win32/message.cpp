// Messages: sending through window procedures, the posted-message queue, and the
// default window procedure.
#include <algorithm>
#include <cstring>
#include <deque>

#include "user_private.h"

namespace win32 {
namespace detail {
namespace {

// One queue serves every window, in posting order. It is built on the first call and lives until
// the program ends.
std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

bool g_recording = false;
std::vector<driver::MessageRecord> g_log;

}  // namespace

// Does nothing unless recording is on. `posted` is false from SendMessageA and true from
// DispatchMessageA, so a posted message enters the log when it is dispatched, not when it is
// queued.
void Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool posted) {
    if (g_recording) g_log.push_back({hwnd, msg, wParam, lParam, posted});
}

// Takes the oldest message and runs it to completion. The result says whether a message was taken,
// not whether a window handled it: false means the queue was empty, so a caller can loop until
// then.
bool DispatchOnePosted(HWND modal) {
    if (Queue().empty()) return false;
    MSG msg = Queue().front();
    // Removed before it is dispatched, because the window procedure may post more messages or come
    // back into this function, and must not meet the same message again.
    Queue().pop_front();
    // A message whose window no longer exists is discarded, but still counts as one taken.
    if (!Get(msg.hwnd)) return true;
    // The modal dialog sees the message first. What it consumes as dialog input must not be
    // dispatched a second time.
    if (modal && IsDialogMessageA(modal, &msg)) return true;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

void DropPostedFor(HWND hwnd) {
    auto& q = Queue();
    q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
            q.end());
}

void ResetMessages() {
    Queue().clear();
    g_recording = false;
    g_log.clear();
}

}  // namespace detail

namespace driver {

void StartRecording() {
    detail::g_log.clear();
    detail::g_recording = true;
}

std::vector<MessageRecord> StopRecording() {
    detail::g_recording = false;
    std::vector<MessageRecord> out;
    // The swap hands the records to the caller and leaves the log empty without copying it.
    out.swap(detail::g_log);
    return out;
}

const char* MessageName(UINT message) {
    switch (message) {
// Each NAME turns a constant into a case returning its own spelling: NAME(WM_PAINT) yields
// "WM_PAINT". Two constants with the same value would be duplicate cases and fail to compile.
#define NAME(m) \
    case m: return #m;
        NAME(WM_CREATE) NAME(WM_DESTROY) NAME(WM_MOVE) NAME(WM_SIZE) NAME(WM_ACTIVATE)
        NAME(WM_SETFOCUS) NAME(WM_KILLFOCUS) NAME(WM_ENABLE) NAME(WM_SETTEXT) NAME(WM_GETTEXT)
        NAME(WM_GETTEXTLENGTH) NAME(WM_PAINT) NAME(WM_CLOSE) NAME(WM_SHOWWINDOW) NAME(WM_SETCURSOR)
        NAME(WM_SETFONT) NAME(WM_GETFONT) NAME(WM_WINDOWPOSCHANGED) NAME(WM_NCCREATE)
        NAME(WM_NCDESTROY) NAME(WM_NCHITTEST) NAME(WM_GETDLGCODE) NAME(WM_KEYDOWN) NAME(WM_KEYUP)
        NAME(WM_CHAR) NAME(WM_INITDIALOG) NAME(WM_COMMAND) NAME(WM_MOUSEMOVE)
        NAME(WM_LBUTTONDOWN) NAME(WM_LBUTTONUP) NAME(WM_LBUTTONDBLCLK) NAME(BM_GETCHECK)
        NAME(BM_SETCHECK) NAME(BM_GETSTATE) NAME(BM_SETSTATE) NAME(BM_SETSTYLE) NAME(BM_CLICK)
        NAME(EM_GETSEL) NAME(EM_SETSEL) NAME(EM_REPLACESEL) NAME(EM_LIMITTEXT) NAME(CB_ADDSTRING)
        NAME(CB_GETCOUNT) NAME(CB_GETCURSEL) NAME(CB_SETCURSEL) NAME(CB_GETLBTEXT)
        NAME(CB_GETLBTEXTLEN) NAME(CB_RESETCONTENT) NAME(CB_SHOWDROPDOWN) NAME(PBM_SETRANGE)
        NAME(PBM_SETPOS) NAME(PBM_DELTAPOS) NAME(PBM_SETSTEP) NAME(PBM_STEPIT) NAME(PBM_SETRANGE32)
        NAME(PBM_GETRANGE) NAME(PBM_GETPOS)
#undef NAME
        default: return "(message)";
    }
}

}  // namespace driver
}  // namespace win32

using namespace win32::detail;

extern "C" {

// Calls the procedure directly, ahead of anything still queued. The record is made before the
// call, so messages sent from inside the procedure follow their cause in the log.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w || !w->proc) return 0;
    Record(hwnd, msg, wParam, lParam, false);
    return w->proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Get(hwnd)) return FALSE;
    // The time and the cursor position of a posted message are left at zero.
    Queue().push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
    return TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end(); ++it) {
        // A null `hwnd` accepts messages for any window; otherwise those for the window itself and
        // its children match.
        if (hwnd && it->hwnd != hwnd && !IsChild(hwnd, it->hwnd)) continue;
        // The range is inclusive at both ends, and 0, 0 means no filter.
        if ((first || last) && (it->message < first || it->message > last)) continue;
        if (msg) *msg = *it;
        // Erasing invalidates the iterator, which is harmless only because the function returns
        // straight after.
        if (remove & PM_REMOVE) q.erase(it);
        return TRUE;
    }
    return FALSE;
}

// Characters are made by the driver itself, which knows the keyboard state.
BOOL TranslateMessage(const MSG* msg) {
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP);
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !Get(msg->hwnd)) return 0;
    Window* w = Get(msg->hwnd);
    Record(msg->hwnd, msg->message, msg->wParam, msg->lParam, true);
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Leaves no record, so a message that a subclass passes on to the previous procedure is logged
// once.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    switch (msg) {
        // Zero from WM_NCCREATE would tell the creator to abandon the window.
        case WM_NCCREATE: return TRUE;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            SetTextQuiet(hwnd, text ? text : "");
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            size_t size = static_cast<size_t>(wParam);
            if (!buffer || size == 0) return 0;
            // `size` includes the terminator: with a size of 4, "Hello" is cut to "Hel" and the
            // result is 3.
            size_t n = std::min(w->text.size(), size - 1);
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_NCHITTEST: return HTCLIENT;
        // Every window class here has the arrow as its cursor.
        case WM_SETCURSOR:
            // The low word holds the hit-test code; outside the client area the cursor is left
            // alone.
            if (LOWORD(lParam) != HTCLIENT) return FALSE;
            SetCursor(ArrowCursor());
            return TRUE;
        // A window that should survive a close request has to handle WM_CLOSE itself and not pass
        // it here.
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: return 0;
        default: return 0;
    }
}

}  // extern "C"
