// The primary screen, system metrics and rectangle arithmetic.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "user_private.h"
#include "win32_screen.h"

namespace {

// The screen reported until SetScreen changes it.
int g_width = 1024;
int g_height = 768;
int g_bitsPerPixel = 32;

// Reads decimal digits and leaves `p` on the first character after them. It fails on a missing
// number, on zero and on a value above `max`.
bool ParsePositive(const char*& p, long max, long* out) {
    if (*p < '0' || *p > '9') return false;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Checked after each digit, so a long run of digits is refused before `v` can overflow.
        if (v > max) return false;
        ++p;
    }
    *out = v;
    return v > 0;
}

}  // namespace

namespace win32 {

// Each value is taken on its own; zero or a negative number keeps the current setting.
void SetScreen(int width, int height, int bitsPerPixel) {
    if (width > 0) g_width = width;
    if (height > 0) g_height = height;
    if (bitsPerPixel > 0) g_bitsPerPixel = bitsPerPixel;
}

// Expects width, height and colour depth, as in "800x600x16", with nothing after them. The screen
// is changed only once the whole text has been accepted, so a bad one leaves it as it was.
bool SetScreenFromSpec(const char* spec) {
    if (!spec) return false;
    const char* p = spec;
    long w, h, bpp;
    if (!ParsePositive(p, 32767, &w) || (*p != 'x' && *p != 'X')) return false;
    ++p;
    if (!ParsePositive(p, 32767, &h) || (*p != 'x' && *p != 'X')) return false;
    ++p;
    if (!ParsePositive(p, 32, &bpp) || *p != '\0') return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    SetScreen(static_cast<int>(w), static_cast<int>(h), static_cast<int>(bpp));
    return true;
}

int ScreenBitsPerPixel() {
    return g_bitsPerPixel;
}

}  // namespace win32

extern "C" {

// Metrics not listed here read as 0.
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return g_width;
        case SM_CYSCREEN: return g_height;
        case SM_CYCAPTION: return 19;
        case SM_CXBORDER: case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
        case SM_CXEDGE: case SM_CYEDGE: return 2;
        default: return 0;
    }
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dst, LPCRECT src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Moves each edge outward, so the width grows by twice `dx`. Negative amounts shrink: 10..20 with
// -2 becomes 12..18.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

// A null rectangle counts as empty, and so does one with zero or negative width or height.
BOOL IsRectEmpty(LPCRECT rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(LPCRECT rect, POINT p) {
    // The left and top edges belong to the rectangle, the right and bottom do not: 0..10 contains
    // 0 and 9 but not 10.
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    // Built in a local first, so `dst` may be the same rectangle as `a` or `b`.
    RECT r{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
           a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
    // Rectangles that merely touch do not intersect: 0..10 and 10..20 leave 10..10, which has no
    // width, and `dst` is cleared.
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    // An empty rectangle is left out, or its coordinates would stretch the union. If both are
    // empty, `dst` receives `b` and the result is FALSE.
    if (IsRectEmpty(a)) return CopyRect(dst, b) && !IsRectEmpty(b);
    if (IsRectEmpty(b)) return CopyRect(dst, a);
    *dst = RECT{a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom};
    return TRUE;
}

// Rounds half away from zero, as Windows does; -1 for a zero denominator.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The 64-bit product of two ints cannot overflow, so only the final result needs a range
    // check.
    long long product = static_cast<long long>(number) * numerator;
    long long d = denominator;
    bool negative = (product < 0) != (d < 0);
    long long ap = product < 0 ? -product : product, ad = d < 0 ? -d : d;
    // Works on absolute values and adds half the divisor before dividing: 7 * 1 / 2 gives (7 + 1)
    // / 2 = 4, and -7 gives -4.
    long long q = (ap + ad / 2) / ad;
    long long r = negative ? -q : q;
    // A result too large for an int also returns -1, which a caller cannot tell from a true result
    // of -1.
    if (r > INT_MAX || r < INT_MIN) return -1;
    return static_cast<int>(r);
}

}  // extern "C"
