// Block copies between the bitmaps of two memory device contexts.
//
// SRCCOPY only so far. The rectangle is cut to both bitmaps; what lies outside
// either is left as it is. Bitmaps of one depth copy their pixels as they are,
// others go through their colours (nearest palette entry for the low depths).
#include <algorithm>

#include "gdi_private.h"

using namespace win32::gdi;

namespace {

// Cuts the copy to both bitmaps; false when nothing is left.
bool Clip(const Bitmap& dst, const Bitmap& src, int* x, int* y, int* w, int* h, int* sx, int* sy) {
    if (*w <= 0 || *h <= 0) return false;
    long left = std::max({0L, -static_cast<long>(*x), -static_cast<long>(*sx)});
    long top = std::max({0L, -static_cast<long>(*y), -static_cast<long>(*sy)});
    long right = std::min({static_cast<long>(*w), static_cast<long>(dst.width) - *x,
                           static_cast<long>(src.width) - *sx});
    long bottom = std::min({static_cast<long>(*h), static_cast<long>(dst.height) - *y,
                            static_cast<long>(src.height) - *sy});
    if (right <= left || bottom <= top) return false;
    *x += left;
    *sx += left;
    *y += top;
    *sy += top;
    *w = static_cast<int>(right - left);
    *h = static_cast<int>(bottom - top);
    return true;
}

}  // namespace

extern "C" {

BOOL BitBlt(HDC dstDC, int x, int y, int width, int height, HDC srcDC, int srcX, int srcY,
            DWORD rop) {
    DeviceContext* dst = FindDC(dstDC);
    DeviceContext* src = FindDC(srcDC);
    if (!dst || !src || rop != SRCCOPY) return FALSE;
    Bitmap* to = dst->bitmap;
    Bitmap* from = src->bitmap;
    if (to->stock) return FALSE;
    if (!Clip(*to, *from, &x, &y, &width, &height, &srcX, &srcY)) return TRUE;
    // Rows of one bitmap may overlap: copy them in the order that reads each
    // source row before it is written.
    const bool upward = to == from && y > srcY;
    const std::vector<RGBQUAD>& palette = SystemPalette(from->bitsPerPixel);
    std::vector<uint32_t> rgb(to->bitsPerPixel == from->bitsPerPixel ? 0 : width);
    for (int i = 0; i < height; ++i) {
        const int r = upward ? height - 1 - i : i;
        const uint8_t* in = from->Row(srcY + r);
        uint8_t* out = to->Row(y + r);
        if (to->bitsPerPixel == from->bitsPerPixel) {
            CopyPixels(in, srcX, out, x, width, to->bitsPerPixel);
        } else {
            DecodeRow(in, from->bitsPerPixel, palette.data(), static_cast<int>(palette.size()), srcX,
                      width, rgb.data());
            EncodeRow(rgb.data(), width, to->bitsPerPixel, out, x);
        }
    }
    return TRUE;
}

}  // extern "C"
