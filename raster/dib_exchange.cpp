// Images to and from Windows: packed DIBs in global memory blocks, and
// device-dependent bitmaps.
#include <cstddef>
#include <cstring>

#include "dib_image.h"
#include "windows.h"

namespace {

constexpr uint32_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
// Headers from BITMAPV2INFOHEADER on hold the three masks at offset 40.
constexpr uint32_t kMaskedHeaderSize = kInfoHeaderSize + 12;

uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

CDibImage::CDibImage(HGLOBAL block) {
    ResetFields(IMAGE_FORMAT_BMP);
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    if (!bytes) return;
    ReadPackedDib(bytes, GlobalSize(block));
    GlobalUnlock(block);
}

// Every offset is checked against the block's size before the block is read:
// a header that promises more than the block holds leaves the image empty.
// The DIB gets this image's own header, so it always agrees with m_header.
void CDibImage::ReadPackedDib(const uint8_t* block, size_t size) {
    if (size < kInfoHeaderSize) return;
    BITMAPINFOHEADER h;
    memcpy(&h, block, sizeof h);
    // Core headers (12 bytes) and sizes of no Windows header are not taken.
    if (h.biSize != kInfoHeaderSize && (h.biSize < kMaskedHeaderSize || h.biSize > size)) return;
    if (h.biWidth < 0 || h.biHeight < 0 || uint64_t(h.biWidth) > kMaxPixels ||
        uint64_t(h.biHeight) > kMaxPixels)
        return;
    const uint16_t depth = h.biBitCount;
    const bool wide = depth == 16 || depth == 32;
    if (h.biCompression == BI_RGB) {
        if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && !wide) return;
    } else if (h.biCompression != BI_BITFIELDS || !wide) {
        return;   // run-length encoded and embedded JPEG/PNG pixels are not taken
    }
    const uint64_t w = uint64_t(h.biWidth), rows = uint64_t(h.biHeight);
    const uint64_t full = depth <= 8 ? (1u << depth) : 0;
    const uint64_t entries = depth <= 8 && h.biClrUsed == 0 ? full : h.biClrUsed;
    if (depth <= 8 && entries > full) return;

    if (!wide) {
        const uint64_t pixels = uint64_t(h.biSize) + 4 * entries;
        const uint64_t stride = ((depth * w + 31) >> 5) * 4;
        if (pixels + stride * rows > size) return;
        if (!Create(h.biWidth, h.biHeight, depth)) return;
        // A short colour table leaves the remaining entries black.
        if (RGBQUAD* pal = GetPalette()) {
            memset(pal, 0, GetPaletteByteCount());
            memcpy(pal, block + h.biSize, size_t(entries) * 4);
        }
        memcpy(m_pBits, block + pixels, m_header.biSizeImage);
        return;
    }

    uint32_t masks[3];
    DefaultMasks(depth, masks);
    uint64_t pixels = uint64_t(h.biSize) + 4 * uint64_t(h.biClrUsed);
    if (h.biCompression == BI_BITFIELDS) {
        if (h.biSize == kInfoHeaderSize) pixels += 12;
        if (size < kMaskedHeaderSize) return;
        for (int i = 0; i < 3; ++i) masks[i] = ReadU32(block + kInfoHeaderSize + 4 * i);
    }
    const uint64_t stride = depth == 16 ? (w + 1) / 2 * 4 : w * 4;
    if (pixels + stride * rows > size) return;
    if (!Create(h.biWidth, h.biHeight, depth)) return;
    ExpandMaskedPixels(block + pixels, masks[0], masks[1], masks[2], uint8_t(depth));
}

// The rows start cleared, so a bitmap whose pixels GDI does not give reads black.
CDibImage::CDibImage(HBITMAP bitmap) {
    ResetFields(IMAGE_FORMAT_BMP);
    if (!bitmap) return;
    BITMAP bm;
    memset(&bm, 0, sizeof bm);
    if (GetObjectA(bitmap, sizeof bm, &bm) < int(offsetof(BITMAP, bmBitsPixel) + sizeof bm.bmBitsPixel))
        return;
    if (!CreateCleared(bm.bmWidth, bm.bmHeight, bm.bmBitsPixel)) return;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info;
    memset(&info, 0, sizeof info);
    info.header = m_header;
    HDC screen = GetDC(nullptr);
    if (GetDIBits(screen, bitmap, 0, UINT(m_header.biHeight), m_pBits,
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == 0)
        SetLastErrorText("GetDIBits failed");
    else
        SetPalette(info.colors, 256);
    if (screen) ReleaseDC(nullptr, screen);
}

HGLOBAL CDibImage::CopyToGlobalHandle() const {
    if (!m_pDib) return nullptr;
    const uint32_t size = GetDibSize();
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (!block) return nullptr;
    void* bytes = GlobalLock(block);
    if (!bytes) {
        GlobalFree(block);
        return nullptr;
    }
    memcpy(bytes, m_pDib, size);
    GlobalUnlock(block);
    return block;
}

HBITMAP CDibImage::CreateDdb(HDC dc) const {
    if (!dc || !m_pDib) return nullptr;
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(m_pDib);
    return CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, GetBits(), info, DIB_RGB_COLORS);
}
