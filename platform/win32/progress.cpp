// The progress bar class "msctls_progress32". PBM_SETRANGE carries two unsigned
// 16-bit values; the position always stays inside the range.
#include <algorithm>

#include "user_private.h"

namespace win32 {
namespace detail {
namespace {

// `low` may be greater than `high`, so code using the range sorts the two first. `pos` lies
// between them at all times.
struct ProgressState : WindowExtra {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
};

// Creates the state on first use; the window owns it from then on.
ProgressState* State(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return nullptr;
    if (!w->extra) w->extra = std::make_unique<ProgressState>();
    return dynamic_cast<ProgressState*>(w->extra.get());
}

// Takes a 64-bit value so that a sum such as position plus delta cannot overflow before it is
// limited. The result lies between two ints, so narrowing loses nothing.
int Clamp(const ProgressState& s, long long v) {
    long long lo = std::min(s.low, s.high), hi = std::max(s.low, s.high);
    return static_cast<int>(std::min(std::max(v, lo), hi));
}

// Returns the previous position and reports an event only on a real change: in 0..100, setting 150
// from 20 stores 100 and returns 20.
LRESULT SetPos(HWND hwnd, ProgressState* s, long long v) {
    int old = s->pos;
    s->pos = Clamp(*s, v);
    if (s->pos != old) Emit(EventKind::StateChanged, hwnd);
    return old;
}

LRESULT SetRange(HWND hwnd, ProgressState* s, int low, int high) {
    // The old limits are packed as 16-bit halves, so larger ones set through PBM_SETRANGE32 come
    // back truncated.
    LRESULT old = MAKELRESULT(s->low, s->high);
    bool changed = low != s->low || high != s->high;
    s->low = low;
    s->high = high;
    // The position can move only when the range does, so the one event below covers both.
    s->pos = Clamp(*s, s->pos);
    if (changed) Emit(EventKind::StateChanged, hwnd);
    return old;
}

}  // namespace

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    ProgressState* s = State(hwnd);
    LRESULT result = 0;
    if (HandleFontMessage(w, msg, wParam, lParam, &result)) return result;
    switch (msg) {
        case PBM_SETRANGE: return SetRange(hwnd, s, LOWORD(lParam), HIWORD(lParam));
        case PBM_SETRANGE32: return SetRange(hwnd, s, static_cast<int>(wParam), static_cast<int>(lParam));
        case PBM_GETRANGE: {
            // The structure is optional; `wParam` picks which limit is returned.
            if (PBRANGE* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE{s->low, s->high};
            return wParam ? s->low : s->high;
        }
        case PBM_SETPOS: return SetPos(hwnd, s, static_cast<int>(wParam));
        // The cast to int lets a negative delta move the bar back.
        case PBM_DELTAPOS: return SetPos(hwnd, s, static_cast<long long>(s->pos) + static_cast<int>(wParam));
        case PBM_GETPOS: return s->pos;
        case PBM_SETSTEP: {
            int old = s->step;
            s->step = static_cast<int>(wParam);
            return old;
        }
        case PBM_STEPIT: {
            // Stepping past the end wraps around inside the range, as on Windows.
            long long lo = std::min(s->low, s->high), hi = std::max(s->low, s->high);
            long long next = static_cast<long long>(s->pos) + s->step;
            // With 0..100, position 95 and step 10, 105 wraps to 5, while landing exactly on 100
            // stays there. The `hi > lo` test avoids a division by zero. A step below the lower
            // limit is clamped by SetPos instead.
            if (next > hi && hi > lo) next = lo + (next - lo) % (hi - lo);
            return SetPos(hwnd, s, next);
        }
        case WM_GETDLGCODE: return DLGC_STATIC;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace detail
}  // namespace win32
