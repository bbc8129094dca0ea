#include "dib_bmp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr WORD kBmpSignature = 0x4D42;   // "BM"
constexpr uint32_t kCoreHeaderSize = sizeof(BITMAPCOREHEADER);
constexpr uint32_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
// The shortest OS/2 2.x header holds width, height, planes and bit count.
constexpr uint32_t kShortestHeaderSize = 16;

// Reads what it can; the bytes a short read did not fill are cleared, so no
// uninitialised memory ever shows as pixels or colours.
size_t ReadOrClear(FILE* file, void* dest, size_t size) {
    const size_t got = size ? fread(dest, 1, size, file) : 0;
    if (got < size) memset(static_cast<uint8_t*>(dest) + got, 0, size - got);
    return got;
}

bool SkipBytes(FILE* file, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (getc(file) == EOF) return false;
    return true;
}

void SeekTo(FILE* file, long long position) {
    if (position >= 0 && ftell(file) != position) fseek(file, long(position), SEEK_SET);
}

enum class RleEscape { kGoOn, kEnd, kBroken };

// Escapes 0 (end of line), 1 (end of bitmap) and 2 (delta by the next two
// bytes) only move the position, alike in RLE8 and RLE4; 3 and up start a
// literal run, which each decoder reads itself.
RleEscape MoveForEscape(FILE* file, int e, long long& x, long long& y) {
    if (e == 0) {
        ++y;
        x = 0;
    } else if (e == 1) {
        return RleEscape::kEnd;
    } else {
        const int dx = getc(file), dy = getc(file);
        if (dx == EOF || dy == EOF) return RleEscape::kBroken;
        x += dx;
        y += dy;
    }
    return RleEscape::kGoOn;
}

}  // namespace

bool CDibImageBmp::ReadInfoHeader(FILE* file, BITMAPINFOHEADER* header) {
    if (!file || !header) return false;
    if (fread(header, 1, kInfoHeaderSize, file) != kInfoHeaderSize) return false;
    if (header->biSize == kCoreHeaderSize) {
        BITMAPCOREHEADER core;
        memcpy(&core, header, sizeof core);
        memset(header, 0, sizeof *header);
        header->biSize = kInfoHeaderSize;
        header->biWidth = core.bcWidth;
        header->biHeight = core.bcHeight;
        header->biPlanes = core.bcPlanes;
        header->biBitCount = core.bcBitCount;
        if (fseek(file, -long(kInfoHeaderSize - kCoreHeaderSize), SEEK_CUR) != 0) return false;
    } else if (header->biSize >= kShortestHeaderSize && header->biSize < kInfoHeaderSize) {
        // An OS/2 2.x header may stop after any field: what it leaves out is 0,
        // and the colour table follows the header's own bytes.
        const uint32_t size = header->biSize;
        memset(reinterpret_cast<uint8_t*>(header) + size, 0, kInfoHeaderSize - size);
        if (fseek(file, -long(kInfoHeaderSize - size), SEEK_CUR) != 0) return false;
    }
    if (header->biSizeImage == 0) {
        // Unsigned arithmetic: the value is informational and may wrap for
        // hostile sizes without harm.
        const uint32_t row = ((uint32_t(header->biBitCount) * uint32_t(header->biWidth) + 31) / 32) * 4;
        header->biSizeImage = row * uint32_t(header->biHeight);
    }
    if (header->biClrUsed == 0)
        header->biClrUsed = header->biBitCount <= 8 ? (1u << header->biBitCount) : 0;
    return true;
}

void CDibImageBmp::RefuseSizesTheDataCannotHold(FILE* file, long long pixelPos, uint32_t width, uint64_t height,
                                                uint16_t fileBits, uint32_t compression) {
    const long long here = ftell(file);
    SeekTo(file, pixelPos);
    const uint64_t bytes = BytesLeft(file);
    SeekTo(file, here);
    bool fits = true;
    if (uint64_t(width) * height > kMaxPixels) {
        // Beyond what the library makes at all: Create refuses it unallocated.
    } else if (compression == BI_RLE8 || compression == BI_RLE4) {
        // Two bytes of a run or a literal reach at most 255 pixels of a row, four
        // of a delta at most 255 rows or columns ahead: each byte takes the data
        // at most 64 rows and 128 columns further.
        fits = CanComeFrom(height, bytes + 1, 64) && CanComeFrom(width, bytes + 2, 128);
    } else if (compression == BI_RGB || compression == BI_BITFIELDS) {
        // Every pixel is stored at the file's depth: the rows, the last one
        // without its padding.
        const uint64_t bits = fileBits ? fileBits : 1;
        const uint64_t row = (bits * width + 31) / 32 * 4;
        fits = CanComeFrom(row * (height - 1) + (bits * width + 7) / 8, bytes, 1);
    }
    if (!fits) throw kDataTooShort;
}

bool CDibImageBmp::Encode(FILE* file) {
    if (!file) return false;
    BITMAPFILEHEADER fh;
    fh.bfType = kBmpSignature;
    fh.bfSize = GetDibSize() + sizeof(BITMAPFILEHEADER);
    fh.bfReserved1 = 0;
    fh.bfReserved2 = 0;
    fh.bfOffBits = sizeof(BITMAPFILEHEADER) + m_header.biSize + m_header.biClrUsed * 4;
    fwrite(&fh, sizeof fh, 1, file);
    if (m_pDib) fwrite(m_pDib, 1, GetDibSize(), file);
    return true;
}

CDibImageBmp::Layout CDibImageBmp::ReadLayout(FILE* file) {
    Layout l;
    l.start = ftell(file);
    BITMAPFILEHEADER fh;
    if (fread(&fh, 1, sizeof fh, file) != sizeof fh) throw "Not a BMP";
    uint32_t offBits = fh.bfOffBits;
    if (fh.bfType != kBmpSignature) {
        // A bare DIB: info header, colour table and pixels from the start.
        offBits = 0;
        fseek(file, long(l.start), SEEK_SET);
    }
    const long long headerStart = ftell(file);
    if (!ReadInfoHeader(file, &m_header)) throw "Error reading BMP info";
    l.info = m_header;
    const long long afterHeader = ftell(file);
    l.core = headerStart >= 0 && afterHeader - headerStart == kCoreHeaderSize;
    const long long headerSize = l.core ? kCoreHeaderSize
                               : (l.info.biSize >= kShortestHeaderSize ? l.info.biSize : kInfoHeaderSize);

    // Top-down files store their first row at the top; they are read like
    // bottom-up ones, each row landing straight on its image row.
    l.topDown = l.info.biHeight < 0;
    l.height = l.topDown ? -static_cast<long long>(l.info.biHeight) : l.info.biHeight;
    if (l.info.biWidth <= 0 || l.height <= 0 || l.height > INT32_MAX) throw "Can't allocate memory";

    const uint32_t compression = l.info.biCompression;
    l.maskPos = headerStart + std::min<long long>(headerSize, kInfoHeaderSize);
    const bool masksBehindHeader = compression == BI_BITFIELDS && headerSize == kInfoHeaderSize;
    l.tablePos = headerStart + headerSize + (masksBehindHeader ? 12 : 0);
    l.entrySize = l.core ? 3 : 4;
    // Pixel data: at bfOffBits, or right behind the file's colour table.
    const uint64_t declared = l.info.biBitCount <= 8 ? l.info.biClrUsed : (l.core ? 0 : l.info.biClrUsed);
    l.pixelPos = offBits ? l.start + offBits
                         : l.tablePos + static_cast<long long>(std::min<uint64_t>(declared, 1u << 24)) * l.entrySize;
    return l;
}

// Only the file's own entries; the rest stay black.
void CDibImageBmp::ReadColourTable(FILE* file, const Layout& l) {
    RGBQUAD* pal = GetPalette();
    if (!pal) return;
    const uint32_t fileEntries = l.info.biClrUsed, imageEntries = m_header.biClrUsed;
    const uint32_t n = fileEntries < imageEntries ? fileEntries : imageEntries;
    SeekTo(file, l.tablePos);
    ReadOrClear(file, pal, size_t(n) * l.entrySize);
    if (!l.core) return;
    // Core tables hold blue, green, red triples: widened in place from the end.
    const uint8_t* triples = reinterpret_cast<const uint8_t*>(pal);
    for (uint32_t i = n; i-- > 0;) {
        const uint8_t b = triples[3 * i], g = triples[3 * i + 1], r = triples[3 * i + 2];
        pal[i].rgbBlue = b;
        pal[i].rgbGreen = g;
        pal[i].rgbRed = r;
        pal[i].rgbReserved = 0;
    }
}

void CDibImageBmp::ReadMasks(FILE* file, const Layout& l, uint32_t masks[3]) {
    const uint16_t fileBits = l.info.biBitCount;
    DefaultMasks(fileBits, masks);
    if ((fileBits == 16 || fileBits == 32) && l.info.biCompression == BI_BITFIELDS) {
        // Masks that are all zero, or that the stream lost, would make every
        // pixel black: the depth's own layout serves instead.
        uint32_t fileMasks[3];
        SeekTo(file, l.maskPos);
        if (ReadOrClear(file, fileMasks, sizeof fileMasks) == sizeof fileMasks &&
            (fileMasks[0] | fileMasks[1] | fileMasks[2]) != 0)
            memcpy(masks, fileMasks, sizeof fileMasks);
    }
}

void CDibImageBmp::ReadMaskedPixels(FILE* file, const Layout& l, const uint32_t masks[3]) {
    const uint16_t fileBits = l.info.biBitCount;
    const int32_t w = m_header.biWidth, h = m_header.biHeight;
    if (fileBits == 16 && !l.topDown) {
        // In place, from the last row back, as ExpandMaskedPixels does; rows
        // the stream did not reach stay cleared without being expanded.
        const size_t sourceStride = size_t((w + 1) / 2) * 4;
        const size_t got = ReadOrClear(file, m_pBits, sourceStride * size_t(h));
        const int32_t rows = int32_t(std::min<size_t>(size_t(h), (got + sourceStride - 1) / sourceStride));
        for (int32_t y = rows - 1; y >= 0; --y)
            ExpandMaskedRow(m_pBits + size_t(y) * sourceStride, y, masks[0], masks[1], masks[2], 16);
        return;
    }
    // Plain 32-bit files hold blue, green, red and one unused byte.
    if (fileBits == 32 && l.info.biCompression != BI_RGB && l.info.biCompression != BI_BITFIELDS)
        throw "unknown compression";
    const size_t sourceStride = fileBits == 32 ? size_t(w) * 4 : size_t((w + 1) / 2) * 4;
    std::unique_ptr<uint8_t, decltype(&free)> row(static_cast<uint8_t*>(malloc(sourceStride)), &free);
    if (!row) throw "can't allocate memory";
    for (int32_t y = 0; y < h; ++y) {
        if (ReadOrClear(file, row.get(), sourceStride) == 0) break;
        ExpandMaskedRow(row.get(), l.topDown ? h - 1 - y : y, masks[0], masks[1], masks[2], uint8_t(fileBits));
    }
}

void CDibImageBmp::ReadPixels(FILE* file, const Layout& l, const uint32_t masks[3]) {
    const uint16_t fileBits = l.info.biBitCount;
    const uint32_t compression = l.info.biCompression;
    SeekTo(file, l.pixelPos);
    if (fileBits == 16 || fileBits == 32) {
        ReadMaskedPixels(file, l, masks);
    } else if (m_header.biBitCount == 24 && compression != BI_RGB) {
        throw "unknown compression";
    } else if (compression == BI_RGB) {
        const size_t stride = size_t(m_stride);
        const int32_t h = m_header.biHeight;
        if (!l.topDown) {
            ReadOrClear(file, m_pBits, stride * size_t(h));
        } else {
            for (int32_t y = 0; y < h; ++y)
                if (ReadOrClear(file, m_pBits + size_t(h - 1 - y) * stride, stride) != stride) break;
        }
    } else if (compression == BI_RLE8) {
        DecodeRle8(file, l.topDown);
    } else if (compression == BI_RLE4) {
        DecodeRle4(file, l.topDown);
    } else {
        throw "compression type not supported";
    }
}

bool CDibImageBmp::Decode(FILE* file) {
    if (!file) return false;
    try {
        const Layout layout = ReadLayout(file);
        const BITMAPINFOHEADER& info = layout.info;
        RefuseSizesTheDataCannotHold(file, layout.pixelPos, uint32_t(info.biWidth), uint64_t(layout.height),
                                     info.biBitCount, info.biCompression);
        // What the stream does not provide (pixels no run reaches, the rows of
        // a stream that fails) stays 0: black, or palette entry 0.
        if (!CreateCleared(info.biWidth, int32_t(layout.height), info.biBitCount)) throw "Can't allocate memory";
        ReadColourTable(file, layout);
        uint32_t masks[3];
        ReadMasks(file, layout, masks);
        ReadPixels(file, layout, masks);
        return true;
    } catch (const char* message) {
        SetLastErrorText(message);
        return false;
    }
}

// Runs, literals and deltas that leave a row or the image are dropped; the
// decoders end at the end-of-bitmap escape, at the end of the stream, or once
// the position has left the image (nothing further could land).

bool CDibImageBmp::DecodeRle8(FILE* file, bool topDown) {
    const long long stride = m_stride, height = m_header.biHeight;
    long long x = 0, y = 0;
    auto row = [&] { return m_pBits + (topDown ? height - 1 - y : y) * stride; };
    while (y < height) {
        const int n = getc(file);
        if (n == EOF) return false;
        if (n > 0) {
            const int value = getc(file);
            if (value == EOF) return false;
            if (x < stride)
                memset(row() + x, value, size_t(std::min<long long>(n, stride - x)));
            x += n;
            continue;
        }
        const int e = getc(file);
        if (e == EOF) return false;
        if (e <= 2) {
            const RleEscape step = MoveForEscape(file, e, x, y);
            if (step != RleEscape::kGoOn) return step == RleEscape::kEnd;
            continue;
        }
        const size_t fits = x < stride ? size_t(std::min<long long>(e, stride - x)) : 0;
        if (fits && fread(row() + x, 1, fits, file) != fits) return false;
        if (!SkipBytes(file, size_t(e) - fits + (e & 1))) return false;
        x += e;
    }
    return true;
}

bool CDibImageBmp::DecodeRle4(FILE* file, bool topDown) {
    const long long stride = m_stride, height = m_header.biHeight;
    long long x = 0, y = 0;
    auto store = [&](long long column, int value) {
        if (column < 0 || column / 2 >= stride) return;
        uint8_t& byte = m_pBits[(topDown ? height - 1 - y : y) * stride + column / 2];
        if ((column & 1) == 0)
            byte = uint8_t(value << 4);
        else
            byte = uint8_t(byte | value);
    };
    while (y < height) {
        const int n = getc(file);
        if (n == EOF) return false;
        if (n > 0) {
            const int c = getc(file);
            if (c == EOF) return false;
            for (int k = 0; k < n && x + k < 2 * stride; ++k)
                store(x + k, (k & 1) ? (c & 0x0F) : (c >> 4));
            x += n;
            continue;
        }
        const int e = getc(file);
        if (e == EOF) return false;
        if (e <= 2) {
            const RleEscape step = MoveForEscape(file, e, x, y);
            if (step != RleEscape::kGoOn) return step == RleEscape::kEnd;
            continue;
        }
        const int bytes = (e + 1) / 2;
        for (int i = 0; i < bytes; ++i) {
            const int c = getc(file);
            if (c == EOF) return false;
            const int k = 2 * i;
            store(x + k, c >> 4);
            if (k + 1 < e) store(x + k + 1, c & 0x0F);
        }
        if ((bytes & 1) && getc(file) == EOF) return false;
        x += e;
    }
    return true;
}
