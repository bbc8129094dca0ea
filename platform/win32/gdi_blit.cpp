// Block copies and stretches into the bitmap of a memory device context, from
// another context's bitmap or from a DIB, with SRCCOPY, SRCAND and SRCPAINT.
//
// Each destination pixel inside the destination rectangle, the bitmap and the
// clip rectangle takes the source pixel under its centre; one whose source
// pixel lies outside the source is left as it is. The source's values are
// brought to the destination's depth first (monochrome rules for two device
// bitmaps, colours otherwise), then combined by the raster operation.
#include <algorithm>
#include <vector>

#include "gdi_private.h"

using namespace win32::gdi;

namespace {

uint32_t RgbOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

long long FloorDiv(__int128 n, __int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    if (n % d != 0 && n < 0) --q;
    return static_cast<long long>(q);
}

// One axis of a copy: the destination interval from d0 over dw pixels (a
// negative dw reaches back from d0) shows the source interval from s0 over sw.
struct Axis {
    long long d0, dw, s0, sw;
    long long Lo() const { return dw < 0 ? d0 + dw : d0; }
    long long Hi() const { return dw < 0 ? d0 : d0 + dw; }
    // The source coordinate under the centre of destination pixel d.
    long long SourceOf(long long d) const {
        return s0 + FloorDiv((__int128(2) * (d - d0) + 1) * sw, __int128(2) * dw);
    }
    bool Identity() const { return dw == sw && dw > 0; }
    bool Drops() const { return (sw < 0 ? -sw : sw) > (dw < 0 ? -dw : dw); }
};

// Where the pixels come from: rows from the top at a depth, with the colours of
// their values. The monochrome rules hold between two device bitmaps only.
struct Source {
    const uint8_t* top = nullptr;
    long long step = 0;   // bytes from a row to the one below it
    int width = 0, height = 0, bitsPerPixel = 0;
    const RGBQUAD* table = nullptr;
    int tableSize = 0;
    bool device = false;
    COLORREF bkColor = 0;
    const uint8_t* Row(long long y) const { return top + y * step; }
};

// Turns a source value into a value of the destination's depth.
class Converter {
public:
    Converter(const Source& src, const DeviceContext& dst) : from_(src.bitsPerPixel) {
        to_ = dst.bitmap->bitsPerPixel;
        const bool wide = from_ >= 24 && to_ >= 24;
        if (src.device && from_ == 1 && to_ != 1) {
            kind_ = kTable;
            lut_[0] = ValueOf(RgbOf(dst.textColor), to_);
            lut_[1] = ValueOf(RgbOf(dst.bkColor), to_);
        } else if (src.device && from_ != 1 && to_ == 1) {
            kind_ = kMatch;
            key_ = ValueOf(RgbOf(src.bkColor), from_);
        } else if (wide || (from_ == to_ && (src.device || from_ > 8))) {
            kind_ = kSame;
        } else if (from_ <= 8) {
            kind_ = kTable;
            for (int i = 0; i < (1 << from_); ++i)
                lut_[i] = ValueOf(ColorOf(i, from_, src.table, src.tableSize), to_);
        } else {
            kind_ = kColour;
        }
    }
    bool Same() const { return kind_ == kSame; }
    uint32_t operator()(uint32_t v) const {
        switch (kind_) {
            case kSame: return v;
            case kTable: return lut_[v & 0xFF];
            case kMatch: return v == key_ ? 1 : 0;
            default: return ValueOf(ColorOf(v, from_, nullptr, 0), to_);
        }
    }

private:
    enum Kind { kSame, kTable, kMatch, kColour };
    Kind kind_ = kSame;
    int from_, to_;
    uint32_t key_ = 0;
    uint32_t lut_[256] = {};
};

bool IsKnownRop(DWORD rop) { return rop == SRCCOPY || rop == SRCAND || rop == SRCPAINT; }

uint32_t Combine(DWORD rop, uint32_t dst, uint32_t src) {
    switch (rop) {
        case SRCAND: return dst & src;
        case SRCPAINT: return dst | src;
        default: return src;
    }
}

// Cuts an axis's destination interval to [lo, hi); false when nothing is left.
bool Cut(const Axis& a, long lo, long hi, long long* from, long long* to) {
    *from = std::max<long long>(a.Lo(), lo);
    *to = std::min<long long>(a.Hi(), hi);
    return *from < *to;
}

void CopyRow(const Source& src, const Axis& ax, const Converter& convert, DWORD rop,
             const uint8_t* in, uint8_t* out, int depth, long long x0, long long x1) {
    if (ax.Identity() && convert.Same() && rop == SRCCOPY && src.bitsPerPixel == depth) {
        const long long shift = ax.s0 - ax.d0;
        const long long lo = std::max(x0, -shift), hi = std::min(x1, src.width - shift);
        if (lo < hi)
            CopyPixels(in, static_cast<int>(lo + shift), out, static_cast<int>(lo),
                       static_cast<int>(hi - lo), depth);
        return;
    }
    for (long long x = x0; x < x1; ++x) {
        const long long sx = ax.Identity() ? x + ax.s0 - ax.d0 : ax.SourceOf(x);
        if (sx < 0 || sx >= src.width) continue;
        uint32_t v = convert(ValueAt(in, src.bitsPerPixel, static_cast<int>(sx)));
        if (rop != SRCCOPY) v = Combine(rop, ValueAt(out, depth, static_cast<int>(x)), v);
        SetValueAt(out, depth, static_cast<int>(x), v);
    }
}

// The common part of every copy; the source is fully described and valid.
BOOL Transfer(DeviceContext& dst, const Axis& ax, const Axis& ay, const Source& src, DWORD rop) {
    if (!IsKnownRop(rop)) return FALSE;
    if ((ax.Drops() || ay.Drops()) && dst.stretchMode != COLORONCOLOR) return FALSE;
    if (dst.screen) return TRUE;
    Bitmap* to = dst.bitmap;
    if (to->stock) return FALSE;
    RECT box;
    long long x0, x1, y0, y1;
    if (!VisibleBox(dst, &box) || !Cut(ax, box.left, box.right, &x0, &x1) ||
        !Cut(ay, box.top, box.bottom, &y0, &y1))
        return TRUE;
    const Converter convert(src, dst);
    for (long long y = y0; y < y1; ++y) {
        const long long sy = ay.SourceOf(y);
        if (sy < 0 || sy >= src.height) continue;
        CopyRow(src, ax, convert, rop, src.Row(sy), to->Row(static_cast<int>(y)), to->bitsPerPixel,
                x0, x1);
    }
    return TRUE;
}

// A device bitmap as a source. A copy within one bitmap reads a snapshot, so
// overlapping rectangles copy as if through a buffer.
BOOL FromBitmap(HDC dstDC, const Axis& ax, const Axis& ay, HDC srcDC, DWORD rop) {
    DeviceContext* dst = FindDC(dstDC);
    DeviceContext* src = FindDC(srcDC);
    if (!dst || !src || src->screen) return FALSE;
    const Bitmap* from = src->bitmap;
    std::vector<uint8_t> snapshot;
    if (!dst->screen && from == dst->bitmap) snapshot = from->bits;
    const std::vector<RGBQUAD>& palette = SystemPalette(from->bitsPerPixel);
    Source s;
    s.top = snapshot.empty() ? from->bits.data() : snapshot.data();
    s.step = from->stride;
    s.width = from->width;
    s.height = from->height;
    s.bitsPerPixel = from->bitsPerPixel;
    s.table = palette.data();
    s.tableSize = static_cast<int>(palette.size());
    s.device = true;
    s.bkColor = src->bkColor;
    return Transfer(*dst, ax, ay, s, rop);
}

}  // namespace

extern "C" {

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
            DWORD rop) {
    if (width <= 0 || height <= 0) return FindDC(dst) && FindDC(src) && IsKnownRop(rop);
    return FromBitmap(dst, Axis{x, width, srcX, width}, Axis{y, height, srcY, height}, src, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
    if (srcWidth == 0 || srcHeight == 0) return FALSE;
    if (width == 0 || height == 0) return FindDC(dst) && FindDC(src) && IsKnownRop(rop);
    return FromBitmap(dst, Axis{x, width, srcX, srcWidth}, Axis{y, height, srcY, srcHeight}, src,
                      rop);
}

int StretchDIBits(HDC dstDC, int x, int y, int width, int height, int srcX, int srcY,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop) {
    DeviceContext* dst = FindDC(dstDC);
    if (!dst || !bits || !info || usage != DIB_RGB_COLORS || !IsPlainDib(info->bmiHeader)) return 0;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const bool bottomUp = h.biHeight > 0;
    const long long rows = bottomUp ? h.biHeight : -static_cast<long long>(h.biHeight);
    const long long stride = DibStride(h.biWidth, h.biBitCount);
    Source s;
    s.top = static_cast<const uint8_t*>(bits) + (bottomUp ? (rows - 1) * stride : 0);
    s.step = bottomUp ? -stride : stride;
    s.width = h.biWidth;
    s.height = static_cast<int>(rows);
    s.bitsPerPixel = h.biBitCount;
    s.table = DibTable(info);
    s.tableSize = DibTableSize(h);
    // The source rectangle of a bottom-up DIB counts from the bottom row up, so
    // its top lies at rows - (srcY + srcHeight) counted from the top.
    const long long top = bottomUp ? rows - (static_cast<long long>(srcY) + srcHeight) : srcY;
    if (!Transfer(*dst, Axis{x, width, srcX, srcWidth}, Axis{y, height, top, srcHeight}, s, rop))
        return 0;
    return srcHeight < 0 ? -srcHeight : srcHeight;
}

}  // extern "C"
