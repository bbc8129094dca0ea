// Device-independent bitmaps: pixel rows of every depth to colours and back, and
// GetDIBits/SetDIBits between a DIB and a device bitmap.
//
// A DIB's picture lies over the bitmap from their top-left corners; scan lines
// are counted in the DIB's storage order (from the bottom for a positive height,
// from the top for a negative one). Rows or columns beyond the bitmap are not
// touched: GetDIBits leaves them as they are in the caller's buffer.
#include <algorithm>
#include <cstring>

#include "gdi_private.h"

namespace win32 {
namespace gdi {
namespace {

// The leftmost pixel sits in the highest bits of its byte. At 1 bit, x = 10 reads byte 1 shifted
// right by 5; at 4 bits, x = 3 reads the low half of byte 1. Depths above 8 must be handled by the
// caller first, as the default case reads one byte per pixel.
int IndexAt(const uint8_t* row, int bitsPerPixel, int x) {
    switch (bitsPerPixel) {
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        default: return row[x];
    }
}

// Below 8 bits the byte is read, changed and written back, so the neighbouring pixels in it
// survive. At 1 bit any nonzero index sets the pixel; at 4 bits the higher bits of the index are
// dropped.
void SetIndexAt(uint8_t* row, int bitsPerPixel, int x, int index) {
    switch (bitsPerPixel) {
        case 1: {
            const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = static_cast<uint8_t>(index ? row[x >> 3] | mask : row[x >> 3] & ~mask);
            break;
        }
        case 4: {
            const int shift = (x & 1) ? 0 : 4;
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(0xF << shift)) | ((index & 0xF) << shift));
            break;
        }
        default: row[x] = static_cast<uint8_t>(index);
    }
}

// Repeats the top bits in the low ones so that the range is filled: 31 becomes 248 | 7 = 255, 16
// becomes 128 | 4 = 132 and 0 stays 0. A shift alone would turn white into a light grey.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }

}  // namespace

// GetDIBits and SetDIBits ask this before they use the header. INT32_MIN is refused because its
// magnitude does not fit a 32-bit height.
bool IsPlainDib(const BITMAPINFOHEADER& h) {
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight != 0 &&
           h.biHeight != INT32_MIN && h.biCompression == BI_RGB && IsValidDepth(h.biBitCount);
}

// Steps over biSize bytes instead of using bmiColors, since IsPlainDib also admits headers longer
// than BITMAPINFOHEADER, whose table starts later.
const RGBQUAD* DibTable(const BITMAPINFO* info) {
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) +
                                            info->bmiHeader.biSize);
}

// A biClrUsed of 0, or one not below the full count, means a full table: at 8 bits 20 gives 20,
// while 0 and 300 both give 256.
int DibTableSize(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8) return 0;
    const int full = 1 << h.biBitCount;
    return h.biClrUsed > 0 && h.biClrUsed < static_cast<DWORD>(full) ? static_cast<int>(h.biClrUsed) : full;
}

namespace {

// The bitmap row that storage scan line `scan` of the DIB covers, or -1.
int BitmapRow(const BITMAPINFOHEADER& h, const Bitmap& bitmap, long scan) {
    const long height = h.biHeight < 0 ? -static_cast<long>(h.biHeight) : h.biHeight;
    if (scan < 0 || scan >= height) return -1;
    // In a bottom-up DIB of 10 rows, scan 0 is row 9 and scan 2 is row 7; over a bitmap 8 rows
    // high, scans 0 and 1 therefore cover nothing.
    const long row = h.biHeight < 0 ? scan : height - 1 - scan;
    return row < bitmap.height ? static_cast<int>(row) : -1;
}

// Calls `fn` (byte offset of the scan line in the DIB's rows, bitmap row) for
// each asked-for scan line that covers a row of the bitmap; answers how many.
template <class Fn>
int ForEachScan(const BITMAPINFOHEADER& h, const Bitmap& bitmap, UINT start, UINT lines, Fn fn) {
    const size_t stride = static_cast<size_t>(DibStride(h.biWidth, h.biBitCount));
    const long height = h.biHeight < 0 ? -static_cast<long>(h.biHeight) : h.biHeight;
    // Lines asked for beyond the DIB's height are cut off here.
    const long end = std::min<long>(static_cast<long>(start) + lines, height);
    int done = 0;
    for (long scan = start; scan < end; ++scan) {
        const int row = BitmapRow(h, bitmap, scan);
        if (row < 0) continue;
        // The offset counts from `start`, because the caller's buffer begins with the first line
        // asked for. Skipped scan lines still take up their stride: in a 10-row bottom-up DIB over
        // 8 rows, the first call gets offset 2 * stride and row 7.
        fn(static_cast<size_t>(scan - start) * stride, row);
        ++done;
    }
    return done;
}

}  // namespace

// The depth is chosen once per row, not per pixel: rows of a page are long.
void DecodeRow(const uint8_t* row, int bitsPerPixel, const RGBQUAD* table, int tableSize, int x,
               int count, uint32_t* out) {
    switch (bitsPerPixel) {
        case 16:
            for (int i = 0; i < count; ++i, ++x) {
                // Put together from bytes, low byte first, so neither the row's alignment nor the
                // host's byte order matters. The top bit is ignored below: 0x7C00 gives 0xFF0000.
                const uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
                out[i] = (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
            }
            break;
        case 24:
        case 32: {
            const int bytes = bitsPerPixel / 8;
            const uint8_t* p = row + bytes * x;
            for (int i = 0; i < count; ++i, p += bytes)
                out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            break;
        }
        default:
            for (int i = 0; i < count; ++i, ++x) {
                const int index = IndexAt(row, bitsPerPixel, x);
                // An index past a short table becomes black instead of reading beyond it: with 20
                // entries, index 200 gives 0.
                const RGBQUAD q = index < tableSize ? table[index] : RGBQUAD{0, 0, 0, 0};
                out[i] = (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
            }
    }
}

void EncodeRow(const uint32_t* rgb, int count, int bitsPerPixel, uint8_t* row, int x) {
    switch (bitsPerPixel) {
        case 16:
            for (int i = 0; i < count; ++i, ++x) {
                const uint32_t c = rgb[i];
                // Keeps the top five bits of each channel: 0xFF8040 becomes 0x7E08, which
                // DecodeRow turns into 0xFF8442. Encoding that again gives the same word, so
                // repeated round trips do not drift.
                const uint32_t v = (((c >> 19) & 31) << 10) | (((c >> 11) & 31) << 5) | ((c >> 3) & 31);
                row[2 * x] = static_cast<uint8_t>(v);
                row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            }
            break;
        case 24:
        case 32: {
            const int bytes = bitsPerPixel / 8;
            uint8_t* p = row + bytes * x;
            for (int i = 0; i < count; ++i, p += bytes) {
                p[0] = static_cast<uint8_t>(rgb[i]);
                p[1] = static_cast<uint8_t>(rgb[i] >> 8);
                p[2] = static_cast<uint8_t>(rgb[i] >> 16);
                if (bytes == 4) p[3] = 0;
            }
            break;
        }
        // The indices refer to the system palette of the depth, not to a DIB's own table. The mask
        // matters to NearestIndex, which marks empty cache slots with 0xFFFFFFFF, a key that no
        // masked colour can equal.
        default:
            for (int i = 0; i < count; ++i, ++x)
                SetIndexAt(row, bitsPerPixel, x, NearestIndex(rgb[i] & 0xFFFFFF, bitsPerPixel));
    }
}

// Unlike DecodeRow, this leaves palette indices and 5-5-5 words as stored, so that values can be
// combined or compared without a colour conversion.
uint32_t ValueAt(const uint8_t* row, int bitsPerPixel, int x) {
    switch (bitsPerPixel) {
        case 16: return row[2 * x] | (row[2 * x + 1] << 8);
        case 24:
        case 32: {
            const uint8_t* p = row + (bitsPerPixel / 8) * x;
            return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
        default: return static_cast<uint32_t>(IndexAt(row, bitsPerPixel, x));
    }
}

void SetValueAt(uint8_t* row, int bitsPerPixel, int x, uint32_t value) {
    switch (bitsPerPixel) {
        case 16:
            row[2 * x] = static_cast<uint8_t>(value);
            row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
            break;
        case 24:
        case 32: {
            uint8_t* p = row + (bitsPerPixel / 8) * x;
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value >> 16);
            if (bitsPerPixel == 32) p[3] = 0;
            break;
        }
        default: SetIndexAt(row, bitsPerPixel, x, static_cast<int>(value));
    }
}

// Encodes one pixel and reads it back, so the answer agrees with what EncodeRow stores. White
// gives 1 at 1 bit, 255 at 8 bits and 0x7FFF at 16 bits.
uint32_t ValueOf(uint32_t rgb, int bitsPerPixel) {
    // Four bytes hold the widest pixel. They start as zeros because SetIndexAt reads the byte
    // before changing it.
    uint8_t stored[4] = {0, 0, 0, 0};
    EncodeRow(&rgb, 1, bitsPerPixel, stored, 0);
    return ValueAt(stored, bitsPerPixel, 0);
}

// The reverse trip, through SetValueAt and DecodeRow. The table is read only at 8 bits or less.
uint32_t ColorOf(uint32_t value, int bitsPerPixel, const RGBQUAD* table, int tableSize) {
    uint8_t stored[4] = {0, 0, 0, 0};
    SetValueAt(stored, bitsPerPixel, 0, value);
    uint32_t rgb = 0;
    DecodeRow(stored, bitsPerPixel, table, tableSize, 0, 1, &rgb);
    return rgb;
}

void CopyPixels(const uint8_t* src, int srcX, uint8_t* dst, int dstX, int count, int bitsPerPixel) {
    if (bitsPerPixel >= 8) {
        const int bytes = bitsPerPixel / 8;
        // memmove allows the two ranges to overlap within one row.
        std::memmove(dst + dstX * bytes, src + srcX * bytes, static_cast<size_t>(count) * bytes);
        return;
    }
    // Source and destination may start at different bits of a byte, so these pixels are moved
    // singly.
    for (int i = 0; i < count; ++i)
        SetIndexAt(dst, bitsPerPixel, dstX + i, IndexAt(src, bitsPerPixel, srcX + i));
}

}  // namespace gdi
}  // namespace win32

using namespace win32::gdi;

extern "C" {

// With no `bits`, only the header's image size and the colour table are filled.
int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT usage) {
    Bitmap* bitmap = FindBitmap(handle);
    // The context is only checked; the conversion takes nothing from it.
    if (!FindDC(dc) || !bitmap || !info || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!IsPlainDib(h)) return 0;
    const int depth = h.biBitCount;
    const int stride = DibStride(h.biWidth, depth);
    const long height = h.biHeight < 0 ? -static_cast<long>(h.biHeight) : h.biHeight;
    // This reaches the caller, as `h` refers to its own header. At 24 bits and width 5, a row of
    // 15 bytes has a stride of 16, so 10 rows give 160.
    h.biSizeImage = static_cast<DWORD>(static_cast<long long>(stride) * height);
    if (depth <= 8) {
        // The whole palette is written whatever biClrUsed says, so `info` needs room for 2, 16 or
        // 256 entries after the header. EncodeRow picks its indices from this same palette.
        const std::vector<RGBQUAD>& palette = SystemPalette(depth);
        std::copy(palette.begin(), palette.end(), info->bmiColors);
    }
    // Counts the rows that the whole DIB shares with the bitmap; `start` and `lines` play no part.
    if (!bits) return static_cast<int>(std::min<long>(height, bitmap->height));
    const int width = std::min<int>(h.biWidth, bitmap->width);
    // Above 8 bits this is the 256-entry palette, which DecodeRow then does not read.
    const std::vector<RGBQUAD>& own = SystemPalette(bitmap->bitsPerPixel);
    std::vector<uint32_t> rgb(width);
    // The bytes that pad a scan line to its stride are written as zeros: left
    // as they were, a saved bitmap file would hold whatever the buffer held.
    const size_t used = (static_cast<size_t>(width) * depth + 7) / 8;
    // Zero when the DIB is wider than the bitmap, since the bytes after `used` then include
    // columns that must stay untouched. At 24 bits and width 5, `used` is 15 and one byte is
    // cleared.
    const size_t pad = width == h.biWidth && used < size_t(stride) ? size_t(stride) - used : 0;
    return ForEachScan(h, *bitmap, start, lines, [&](size_t offset, int row) {
        uint8_t* out = static_cast<uint8_t*>(bits) + offset;
        if (pad) std::memset(out + used, 0, pad);
        // At equal depths both sides index the same system palette, so stored values can be copied
        // unconverted.
        if (depth == bitmap->bitsPerPixel) {
            CopyPixels(bitmap->Row(row), 0, out, 0, width, depth);
        } else {
            DecodeRow(bitmap->Row(row), bitmap->bitsPerPixel, own.data(),
                      static_cast<int>(own.size()), 0, width, rgb.data());
            EncodeRow(rgb.data(), width, depth, out, 0);
        }
    });
}

int SetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
    Bitmap* bitmap = FindBitmap(handle);
    // A null context is accepted here, unlike in GetDIBits. The stock bitmap is refused because
    // all memory contexts share it.
    if ((dc && !FindDC(dc)) || !bitmap || bitmap->stock || !info || !bits ||
        usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (!IsPlainDib(h)) return 0;
    const int depth = h.biBitCount;
    const int width = std::min<int>(h.biWidth, bitmap->width);
    const RGBQUAD* table = DibTable(info);
    const int tableSize = DibTableSize(h);
    std::vector<uint32_t> rgb(width);
    return ForEachScan(h, *bitmap, start, lines, [&](size_t offset, int row) {
        const uint8_t* in = static_cast<const uint8_t*>(bits) + offset;
        // Low depths go through colours even when they match, as the DIB's own table may differ
        // from the system palette: with a 1-bit table of white, black, a stored 0 must become 1 in
        // the bitmap.
        if (depth == bitmap->bitsPerPixel && depth > 8) {
            CopyPixels(in, 0, bitmap->Row(row), 0, width, depth);
        } else {
            DecodeRow(in, depth, table, tableSize, 0, width, rgb.data());
            EncodeRow(rgb.data(), width, bitmap->bitsPerPixel, bitmap->Row(row), 0);
        }
    });
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    const int depth = CompatibleDepth(dc);
    if (!depth || !header) return nullptr;
    const long height = header->biHeight < 0 ? -static_cast<long>(header->biHeight) : header->biHeight;
    // Where long has 64 bits, a biHeight of INT32_MIN becomes 2147483648 and is refused before the
    // cast to int.
    if (header->biWidth <= 0 || height <= 0 || height > INT32_MAX) return nullptr;
    HBITMAP bitmap = CreateBitmap(header->biWidth, static_cast<int>(height), 1,
                                  static_cast<UINT>(depth), nullptr);
    // Without CBM_INIT, `bits` and `info` are not looked at.
    if (!bitmap || !(init & CBM_INIT)) return bitmap;
    // The size came from `header`, but the pixels are read as `info` describes them. A result of 0
    // means a refusal or no row covered; the new bitmap is then deleted, or it would stay
    // registered with no handle given out.
    if (SetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits, info, usage) == 0) {
        DeleteBitmap(bitmap);
        return nullptr;
    }
    return bitmap;
}

}  // extern "C"
