// Drawing an image into a device context: as it is, stretched, with its
// transparent colour left out, or tiled; and filling its pixel bytes.
#include <cstring>

#include "dib_image.h"
#include "windows.h"

namespace {

// A memory context holding a bitmap of its own; both go when it ends.
class MemoryBitmap {
public:
    MemoryBitmap(HDC reference, HBITMAP bitmap) : bitmap_(bitmap) {
        dc_ = CreateCompatibleDC(reference);
        old_ = dc_ && bitmap_ ? SelectObject(dc_, bitmap_) : nullptr;
    }
    ~MemoryBitmap() {
        if (old_) SelectObject(dc_, old_);
        if (dc_) DeleteDC(dc_);
        if (bitmap_) DeleteObject(bitmap_);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    HDC dc() const { return dc_; }
    // Deselects the bitmap, which then outlives the context.
    HBITMAP Release() {
        if (old_) SelectObject(dc_, old_);
        old_ = nullptr;
        HBITMAP b = bitmap_;
        bitmap_ = nullptr;
        return b;
    }

private:
    HBITMAP bitmap_;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

BOOL CDibImage::Draw(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!m_pDib || !dc) return 0;
    const int32_t w = m_header.biWidth, h = m_header.biHeight;
    if (width < 0) width = w;
    if (height < 0) height = h;
    if (m_transIndex == -1) return DrawStretched(dc, x, y, width, height);
    // The far edges in 64 bits, then held to the coordinates GDI takes.
    auto edge = [](int64_t v) { return LONG(v > INT32_MAX ? INT32_MAX : v); };
    const RECT target{x, y, edge(int64_t(x) + width), edge(int64_t(y) + height)};
    if (!RectVisible(dc, &target)) return 1;

    // The picture at its natural size in the destination's format.
    MemoryBitmap image(dc, CreateCompatibleBitmap(dc, w, h));
    DrawStretched(image.dc(), 0, 0, w, h);

    // The mask is 1 where the picture has the transparent colour; those pixels
    // of the picture are then made black, so painting it with SRCPAINT over a
    // destination cleared through the mask leaves the destination there.
    const COLORREF transparent = SwapRedBlue(GetTransparentColor());
    HBITMAP maskBitmap;
    {
        MemoryBitmap mask(dc, CreateBitmap(w, h, 1, 1, nullptr));
        SetBkColor(image.dc(), transparent);
        BitBlt(mask.dc(), 0, 0, w, h, image.dc(), 0, 0, SRCCOPY);
        SetTextColor(image.dc(), 0xFFFFFF);
        SetBkColor(image.dc(), 0);
        BitBlt(image.dc(), 0, 0, w, h, mask.dc(), 0, 0, SRCAND);
        maskBitmap = mask.Release();
    }

    BlitMasked(dc, maskBitmap, x, y, width, height, image.dc(), w, h);
    if (maskBitmap) DeleteObject(maskBitmap);
    return 1;
}

bool CDibImage::BlitMasked(HDC dst, HBITMAP mask, int32_t x, int32_t y, int32_t width,
                           int32_t height, HDC image, int32_t srcWidth, int32_t srcHeight) {
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = memory ? SelectObject(memory, mask) : nullptr;
    const bool cleared = SetStretchBltMode(dst, COLORONCOLOR) != 0;
    if (cleared) StretchBlt(dst, x, y, width, height, memory, 0, 0, srcWidth, srcHeight, SRCAND);
    if (old) SelectObject(memory, old);
    if (memory) DeleteDC(memory);
    return cleared &&
           StretchBlt(dst, x, y, width, height, image, 0, 0, srcWidth, srcHeight, SRCPAINT) != 0;
}

BOOL CDibImage::DrawStretched(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!m_pDib || !dc) return 0;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, x, y, width, height, 0, 0, m_header.biWidth, m_header.biHeight, m_pBits,
                  reinterpret_cast<const BITMAPINFO*>(m_pDib), DIB_RGB_COLORS, SRCCOPY);
    return 1;
}

// An image without area would never step on: nothing is drawn. The positions
// run in 64 bits so a rectangle near the end of the coordinates ends the rows.
BOOL CDibImage::DrawTiled(HDC dc, const RECT* rect) {
    if (!m_pDib || !dc || !rect) return 0;
    const int64_t w = m_header.biWidth, h = m_header.biHeight;
    if (w <= 0 || h <= 0) return 1;
    for (int64_t y = rect->top; y < rect->bottom; y += h)
        for (int64_t x = rect->left; x < rect->right; x += w)
            Draw(dc, int32_t(x), int32_t(y), -1, -1);
    return 1;
}

void CDibImage::FillBits(uint8_t value) {
    if (!m_pDib) return;
    memset(m_pBits, value, m_header.biSizeImage);
}
