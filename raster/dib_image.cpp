/*
 * Builds and edits a bitmap held in one block: header, colour table, then rows. Allocate computes
 * the layout for every new block, and m_header and m_stride then steer the palette and pixel
 * methods, which reach the block through GetPalette and m_pBits. Images of up to 8 bits store
 * indices into the table, while 24-bit ones store blue, green, red bytes. m_pSharedWith decides
 * whether an object frees its block, so the old block must be given up before state is copied from
 * another image.
 */
#include "dib_image.h"

#include <cstdlib>
#include <cstring>

namespace {

uint32_t ColorTableSize(uint16_t depth) {
    // Depths 1, 4 and 8 give 2, 16 and 256 entries; 24 bits gives 0, which the other methods take
    // as the sign of an image without a table.
    return depth <= 8 ? (1u << depth) : 0;
}

// Rounds up to a depth the pixel methods can address: 2 becomes 4, while 16 and 32 both become 24.
// A depth of 0 becomes 1.
uint16_t NormalisedDepth(uint16_t bpp) {
    if (bpp <= 1) return 1;
    if (bpp <= 4) return 4;
    if (bpp <= 8) return 8;
    return 24;
}

// Packs a colour as 0x00RRGGBB, the order the quad methods use; rgbReserved is dropped, so the top
// byte is 0.
uint32_t QuadOf(const RGBQUAD& q) {
    return uint32_t(q.rgbBlue) | (uint32_t(q.rgbGreen) << 8) | (uint32_t(q.rgbRed) << 16);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, reset and destruction

CDibImage::CDibImage(ImageFormat type) {
    ResetFields(type);
}

// A refused size or failed allocation leaves an object without a block, which IsValid reports.
CDibImage::CDibImage(int32_t width, int32_t height, uint16_t bpp, ImageFormat type) {
    ResetFields(type);
    Create(width, height, bpp);
}

// Takes the source's shape, settings and colour table, but not its pixels; CopyFrom is the method
// that copies those too. A null source gives an empty BMP image.
CDibImage::CDibImage(const CDibImage* source) {
    if (!source) {
        ResetFields(IMAGE_FORMAT_BMP);
        return;
    }
    ResetFields(source->m_type);
    CopyStateFrom(*source);
    // CopyStateFrom has just brought in the source's pointers; they are dropped so that this
    // object refers only to the block Create makes for it.
    m_pSharedWith = nullptr;
    m_pBits = nullptr;
    Create(source->m_header.biWidth, source->m_header.biHeight, source->m_header.biBitCount);
    // The count of 256 is an upper limit: SetPalette clips it to this image's table, and a 24-bit
    // source passes null, which is ignored.
    SetPalette(source->GetPalette(), 256);
}

CDibImage::CDibImage(const char* fileName, ImageFormat type) {
    ResetFields(type);
    LoadFile(fileName, type);
}

CDibImage::CDibImage(FILE* file, ImageFormat type) {
    ResetFields(type);
    ReadFrom(file, type);
}

CDibImage::~CDibImage() {
    if (m_pDib && !m_pSharedWith) free(m_pDib);
}

CDibImage& CDibImage::operator=(const CDibImage& other) {
    if (this != &other) CopyFrom(&other);
    return *this;
}

// Overwrites the block pointer without freeing it, so it is meant for an object that holds no
// block. A transparent index of -1 means that none is set.
void CDibImage::ResetFields(ImageFormat type) {
    m_pDib = nullptr;
    memset(&m_header, 0, sizeof m_header);
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_stride = 0;
    m_pBits = nullptr;
    m_pSharedWith = nullptr;
    m_colorKind = 0;
    m_szLastError[0] = '\0';
    m_progress = 0;
    m_cancel = 0;
    m_transColor = 0;
    m_iconIndex = 0;
    m_iconCount = 0;
    m_type = type;
    m_jpegQuality = 75;
    m_transIndex = -1;
}

// Frees the block only when this object owns it; a view just lets go. The header and stride stay
// as they were, so callers have to replace them.
void CDibImage::GiveUpDib() {
    if (m_pDib && !m_pSharedWith) free(m_pDib);
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_pSharedWith = nullptr;
}

// Leaves out m_pDib and m_header, which callers handle themselves. It overwrites m_pSharedWith,
// the ownership mark, so a block still held has to be given up first.
void CDibImage::CopyStateFrom(const CDibImage& other) {
    m_stride = other.m_stride;
    m_pBits = other.m_pBits;
    m_pSharedWith = other.m_pSharedWith;
    m_type = other.m_type;
    m_colorKind = other.m_colorKind;
    memcpy(m_szLastError, other.m_szLastError, sizeof m_szLastError);
    m_progress = other.m_progress;
    m_cancel = other.m_cancel;
    m_transIndex = other.m_transIndex;
    m_transColor = other.m_transColor;
    m_jpegQuality = other.m_jpegQuality;
    m_iconIndex = other.m_iconIndex;
    m_iconCount = other.m_iconCount;
}

// Called by TakeOver once the block has a new holder. It must not free m_pDib, as the other object
// now uses that memory.
void CDibImage::ClearAll() {
    m_pDib = nullptr;
    memset(&m_header, 0, sizeof m_header);
    m_stride = 0;
    m_pBits = nullptr;
    m_pSharedWith = nullptr;
    m_type = 0;
    m_colorKind = 0;
    memset(m_szLastError, 0, sizeof m_szLastError);
    m_progress = 0;
    m_cancel = 0;
    m_transIndex = 0;
    m_transColor = 0;
    m_jpegQuality = 0;
    m_iconIndex = 0;
    m_iconCount = 0;
}

void CDibImage::SetLastErrorText(const char* text) {
    if (!text) text = "";
    // Keeps at most 255 characters, leaving one byte of the buffer for the terminator.
    size_t n = strnlen(text, sizeof m_szLastError - 1);
    memcpy(m_szLastError, text, n);
    m_szLastError[n] = '\0';
}

// ---------------------------------------------------------------------------
// Layout

uint8_t* CDibImage::Create(int32_t width, int32_t height, uint16_t bpp) {
    return Allocate(width, height, bpp, false);
}

uint8_t* CDibImage::CreateCleared(int32_t width, int32_t height, uint16_t bpp) {
    return Allocate(width, height, bpp, true);
}

uint64_t CDibImage::BytesLeft(FILE* file) {
    const long here = file ? ftell(file) : -1;
    // The error value is the largest possible count, which CanComeFrom reads as an unknown length
    // and lets through.
    if (here < 0 || fseek(file, 0, SEEK_END) != 0) return UINT64_MAX;
    const long end = ftell(file);
    fseek(file, here, SEEK_SET);
    // A position beyond the end counts as nothing left, rather than wrapping to a huge unsigned
    // number.
    return end < here ? 0 : uint64_t(end - here);
}

bool CDibImage::CanComeFrom(uint64_t amount, uint64_t bytes, uint64_t perByte) {
    // Division rounded up without an addition that could overflow: 10 pixels at 4 per byte need 2
    // + 1 = 3 bytes. perByte must not be 0.
    return bytes == UINT64_MAX || amount / perByte + (amount % perByte != 0) <= bytes;
}

// Gives up the old block first, so the previous picture is gone even when the new one cannot be
// had. A width or height of 0 is accepted and still yields a block with header and colour table.
uint8_t* CDibImage::Allocate(int32_t width, int32_t height, uint16_t bpp, bool cleared) {
    GiveUpDib();
    const uint16_t depth = NormalisedDepth(bpp);
    const uint32_t colors = ColorTableSize(depth);

    // A size that cannot be held is refused like a failed allocation; the header
    // is then left as reset, so no caller can take a row count from it.
    const uint64_t stride64 = ((uint64_t(depth) * uint64_t(width > 0 ? width : 0) + 31) >> 5) * 4;
    // Five 24-bit pixels take 120 bits, which round up to 4 words or 16 bytes a row. Even the
    // largest int32_t sides keep this product within 64 bits, so the limits below test a true
    // value.
    const uint64_t image64 = stride64 * uint64_t(height > 0 ? height : 0);
    // Each side is tested on its own as well, because a side of 0 makes the product 0 however long
    // the other one is.
    if (width < 0 || height < 0 || uint64_t(width) > kMaxPixels || uint64_t(height) > kMaxPixels ||
        uint64_t(width) * uint64_t(height) > kMaxPixels ||
        image64 + sizeof(BITMAPINFOHEADER) + 4 * colors > UINT32_MAX) {
        memset(&m_header, 0, sizeof m_header);
        m_header.biSize = sizeof(BITMAPINFOHEADER);
        m_stride = 0;
        m_colorKind = 0;
        return nullptr;
    }

    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biPlanes = 1;
    m_header.biBitCount = depth;
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = uint32_t(image64);
    m_header.biXPelsPerMeter = 0;
    m_header.biYPelsPerMeter = 0;
    m_header.biClrUsed = colors;
    m_header.biClrImportant = 0;
    m_stride = int32_t(stride64);
    m_colorKind = depth <= 8 ? 1 : 2;

    // GetDibSize reads m_header, so the header fields must be complete before this line.
    m_pDib = static_cast<uint8_t*>(cleared ? calloc(GetDibSize(), 1) : malloc(GetDibSize()));
    if (!m_pDib) return nullptr;
    // The header has to be in the block before GetBits runs, since GetBits reads biSize from the
    // stored copy to find the first row.
    memcpy(m_pDib, &m_header, sizeof m_header);
    m_pBits = GetBits();
    return m_pDib;
}

uint8_t* CDibImage::GetBits() const {
    if (!m_pDib) return nullptr;
    const BITMAPINFOHEADER* stored = reinterpret_cast<const BITMAPINFOHEADER*>(m_pDib);
    // With a 40-byte header, rows start at offset 40 for 24 bits, 104 for 4 bits and 1064 for 8
    // bits.
    return m_pDib + stored->biSize + 4 * m_header.biClrUsed;
}

// Null for 24-bit images as well as for empty ones, so one test in the palette methods covers both
// cases.
RGBQUAD* CDibImage::GetPalette() const {
    if (!m_pDib || m_header.biClrUsed == 0) return nullptr;
    return reinterpret_cast<RGBQUAD*>(m_pDib + sizeof(BITMAPINFOHEADER));
}

uint32_t CDibImage::GetPaletteByteCount() const {
    return 4 * m_header.biClrUsed;
}

uint32_t CDibImage::GetDibSize() const {
    return m_header.biSize + 4 * m_header.biClrUsed + m_header.biSizeImage;
}

bool CDibImage::Contains(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < m_header.biWidth && y < m_header.biHeight;
}

// ---------------------------------------------------------------------------
// Colour table

void CDibImage::SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    RGBQUAD* pal = GetPalette();
    if (!pal || index >= m_header.biClrUsed) return;
    pal[index].rgbBlue = blue;
    pal[index].rgbGreen = green;
    pal[index].rgbRed = red;
    pal[index].rgbReserved = 0;
}

// Takes 0x00RRGGBB, whereas SetPaletteEntryColorRef takes 0x00BBGGRR; both end in the same bounds
// check.
void CDibImage::SetPaletteEntryQuad(uint8_t index, uint32_t rgbQuad) {
    SetPaletteEntry(index, uint8_t(rgbQuad >> 16), uint8_t(rgbQuad >> 8), uint8_t(rgbQuad));
}

void CDibImage::SetPaletteEntryColorRef(uint8_t index, COLORREF color) {
    SetPaletteEntry(index, uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16));
}

uint32_t CDibImage::GetPaletteEntry(uint8_t index) const {
    const RGBQUAD* pal = GetPalette();
    if (!pal || index >= m_header.biClrUsed) return 0;
    return QuadOf(pal[index]);
}

bool CDibImage::GetPaletteRgb(int32_t index, uint8_t* red, uint8_t* green, uint8_t* blue) const {
    const RGBQUAD* pal = GetPalette();
    if (!pal || index < 0 || uint32_t(index) >= m_header.biClrUsed) return false;
    if (red) *red = pal[index].rgbRed;
    if (green) *green = pal[index].rgbGreen;
    if (blue) *blue = pal[index].rgbBlue;
    return true;
}

void CDibImage::SetPaletteRgbArrays(uint32_t count, const uint8_t* red, const uint8_t* green,
                                    const uint8_t* blue) {
    RGBQUAD* pal = GetPalette();
    if (!pal || !red) return;
    // A missing channel borrows the one before it, so passing red alone makes a grey table.
    if (!green) green = red;
    if (!blue) blue = green;
    const uint32_t n = count < m_header.biClrUsed ? count : m_header.biClrUsed;
    for (uint32_t i = 0; i < n; ++i) {
        pal[i].rgbRed = red[i];
        pal[i].rgbGreen = green[i];
        pal[i].rgbBlue = blue[i];
    }
}

void CDibImage::SetPaletteRgbTriples(const uint8_t* triples, uint32_t count) {
    RGBQUAD* pal = GetPalette();
    if (!pal || !triples) return;
    const uint32_t n = count < m_header.biClrUsed ? count : m_header.biClrUsed;
    for (uint32_t i = 0; i < n; ++i) {
        pal[i].rgbRed = triples[3 * i];
        pal[i].rgbGreen = triples[3 * i + 1];
        pal[i].rgbBlue = triples[3 * i + 2];
    }
}

void CDibImage::SetPalette(const RGBQUAD* entries, uint32_t count) {
    RGBQUAD* pal = GetPalette();
    if (!pal || !entries) return;
    // Computed in 64 bits because four times a large 32-bit count would wrap and pass the
    // comparison with the room available.
    const uint64_t wanted = uint64_t(count) * 4;
    const uint64_t room = uint64_t(m_header.biClrUsed) * 4;
    memcpy(pal, entries, size_t(wanted < room ? wanted : room));
}

void CDibImage::FillGrayPalette() {
    RGBQUAD* pal = GetPalette();
    if (!pal || m_header.biClrUsed < 2) return;
    // Divides evenly for each table size, with steps of 255, 17 and 1 for 2, 16 and 256 entries,
    // so the last entry is exactly 255. Fewer than two entries would divide by zero.
    const uint32_t step = 255 / (m_header.biClrUsed - 1);
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        const uint8_t v = uint8_t(step * i);
        pal[i].rgbBlue = pal[i].rgbGreen = pal[i].rgbRed = v;
    }
}

void CDibImage::TintPalette(COLORREF target, int32_t percent) {
    RGBQUAD* pal = GetPalette();
    if (!pal) return;
    // A negative share would blend away from the target; it counts as none.
    const uint32_t p = percent < 0 ? 0 : (percent > 100 ? 100 : uint32_t(percent));
    const uint32_t tr = target & 0xFF, tg = (target >> 8) & 0xFF, tb = (target >> 16) & 0xFF;
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        // A weighted mean in whole numbers, rounded down: 100 tinted half way to 200 gives (5000 +
        // 10000) / 100 = 150.
        pal[i].rgbBlue = uint8_t((pal[i].rgbBlue * (100 - p) + tb * p) / 100);
        pal[i].rgbGreen = uint8_t((pal[i].rgbGreen * (100 - p) + tg * p) / 100);
        pal[i].rgbRed = uint8_t((pal[i].rgbRed * (100 - p) + tr * p) / 100);
    }
}

// Asks whether each index equals its own grey level. FillGrayPalette meets this only with 256
// entries; with 16, entry 1 is 17 and the answer is false.
bool CDibImage::HasGrayRamp() const {
    const RGBQUAD* pal = GetPalette();
    if (!pal) return false;
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i)
        if (pal[i].rgbBlue != i || pal[i].rgbGreen != i || pal[i].rgbRed != i) return false;
    return true;
}

// Swaps two table entries and then the pixels that use them, so the picture looks the same while
// the colours change places in the table.
void CDibImage::ExchangeIndices(uint8_t a, uint8_t b) {
    if (!GetPalette()) return;
    const uint32_t ca = GetPaletteEntry(a), cb = GetPaletteEntry(b);
    SetPaletteEntryQuad(a, cb);
    SetPaletteEntryQuad(b, ca);
    if (a == b) return;
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        for (int32_t x = 0; x < m_header.biWidth; ++x) {
            // Each pixel is read once and changed at most once, so a pixel just turned from a into
            // b is not turned back.
            const uint8_t v = GetIndexAt(x, y);
            if (v == a)
                SetIndexAt(x, y, b);
            else if (v == b)
                SetIndexAt(x, y, a);
        }
    }
}

// Palette images look the transparent colour up by index, so it follows later changes of the
// table; otherwise the stored m_transColor is used.
uint32_t CDibImage::GetTransparentColor() const {
    if (m_header.biBitCount < 24 && m_transIndex != -1)
        return GetPaletteEntry(uint8_t(m_transIndex));
    return m_transColor;
}

// ---------------------------------------------------------------------------
// Pixels

uint8_t CDibImage::GetIndexAt(int32_t x, int32_t y) const {
    if (!m_pDib || m_header.biClrUsed == 0) return 0;
    // Outside the picture the transparent index is returned if one is set, so reading past an edge
    // yields background instead of an error.
    if (!Contains(x, y)) return m_transIndex != -1 ? uint8_t(m_transIndex) : 0;
    const uint8_t* row = m_pBits + size_t(y) * size_t(m_stride);
    switch (m_header.biBitCount) {
    case 8:
        return row[x];
    case 4:
        // The left pixel of a pair sits in the high half of the byte: x = 4 and x = 5 share byte
        // 2, with 4 in the upper bits.
        return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 1:
        // The leftmost pixel is the top bit: x = 10 lies in byte 1 and is shifted down by 7 - 2 =
        // 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    default:
        return 0;
    }
}

void CDibImage::SetIndexAt(int32_t x, int32_t y, uint8_t index) {
    // Writes outside the picture are dropped silently, and so are writes to images without a
    // colour table.
    if (!m_pDib || m_header.biClrUsed == 0 || !Contains(x, y)) return;
    uint8_t* row = m_pBits + size_t(y) * size_t(m_stride);
    switch (m_header.biBitCount) {
    case 8:
        row[x] = index;
        break;
    case 4: {
        uint8_t& byte = row[x >> 1];
        if (x & 1)
            byte = uint8_t((byte & 0xF0) | (index & 0x0F));
        else
            byte = uint8_t((byte & 0x0F) | ((index & 0x0F) << 4));
        break;
    }
    case 1: {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        uint8_t& byte = row[x >> 3];
        byte = (index & 1) ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
        break;
    }
    default:
        break;
    }
}

// Outside the picture it gives the transparent colour, or black when m_transIndex is -1; this also
// holds for 24-bit images, where the index acts only as a switch.
uint32_t CDibImage::GetColorAt(int32_t x, int32_t y) const {
    if (!m_pDib || !Contains(x, y)) {
        if (m_transIndex == -1) return 0;
        if (m_header.biBitCount < 24) return GetPaletteEntry(uint8_t(m_transIndex));
        return m_transColor;
    }
    if (m_header.biClrUsed != 0) return GetPaletteEntry(GetIndexAt(x, y));
    const uint8_t* p = m_pBits + size_t(y) * size_t(m_stride) + size_t(x) * 3;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

void CDibImage::SetColorAt(int32_t x, int32_t y, uint32_t rgbQuad) {
    if (!m_pDib || !Contains(x, y)) return;
    if (m_header.biClrUsed != 0) {
        // A palette image cannot hold a colour outside its table, so the nearest entry is stored
        // and a later GetColorAt may return a different colour.
        SetIndexAt(x, y, FindNearestIndex(rgbQuad));
        return;
    }
    uint8_t* p = m_pBits + size_t(y) * size_t(m_stride) + size_t(x) * 3;
    p[0] = uint8_t(rgbQuad);
    p[1] = uint8_t(rgbQuad >> 8);
    p[2] = uint8_t(rgbQuad >> 16);
}

void CDibImage::SetColorRefAt(int32_t x, int32_t y, COLORREF color) {
    SetColorAt(x, y, ColorRefToRgbQuad(color));
}

uint8_t CDibImage::FindNearestIndex(uint32_t rgbQuad) const {
    const RGBQUAD* pal = GetPalette();
    if (!pal) return 0;
    const int32_t b = rgbQuad & 0xFF, g = (rgbQuad >> 8) & 0xFF, r = (rgbQuad >> 16) & 0xFF;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry always
    // becomes a candidate. With equal distances the lowest index wins.
    int32_t best = 200000;
    uint32_t candidate = 0;
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        const int32_t dr = pal[i].rgbRed - r, dg = pal[i].rgbGreen - g, db = pal[i].rgbBlue - b;
        const int32_t d = dr * dr + dg * dg + db * db;
        if (d == 0) return uint8_t(i);
        if (d < best) {
            best = d;
            candidate = i;
        }
    }
    return uint8_t(candidate);
}

// ---------------------------------------------------------------------------
// Colour order

uint32_t CDibImage::ColorRefToRgbQuad(COLORREF color) {
    return SwapRedBlue(color);
}

uint32_t CDibImage::SwapRedBlue(uint32_t color) {
    // Green stays in place and the top byte is cleared: 0x112233 becomes 0x332211. Applying it
    // twice restores a value whose top byte was 0.
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

void CDibImage::SwapRedBlueInRow(uint8_t* row, int32_t length) const {
    // Palette rows hold indices, not colour bytes, so exchanging bytes there would scramble
    // pixels.
    if (!row || m_header.biClrUsed != 0 || m_colorKind == 1) return;
    // The length counts bytes, not pixels, and is cut to one row.
    const int32_t n = length < m_stride ? length : m_stride;
    for (int32_t o = 0; o < n; o += 3) {
        const uint8_t t = row[o];
        row[o] = row[o + 2];
        row[o + 2] = t;
    }
}

// ---------------------------------------------------------------------------
// Bit-field expansion

namespace {

// Where a channel's field lies and how to bring it to 8 bits. Fields of 5 bits
// and more keep their top bit on bit 7 and leave the low bits 0, as the common
// 5-5-5 and 5-6-5 layouts are read; narrower ones would turn too dark that way
// (a 2-bit field would reach 192 at most) and are scaled to the full range.
constexpr int kNarrowField = 5;

struct Channel {
    uint32_t mask = 0;
    int shift = 0;   // lowest bit of the field
    int width = 0;   // bits from the lowest to the highest set bit

    explicit Channel(uint32_t m) : mask(m) {
        // The bit-counting builtins are undefined for 0, so an absent channel returns early and Of
        // gives 0 for it.
        if (!m) return;
        shift = __builtin_ctz(m);
        width = 32 - __builtin_clz(m) - shift;
    }
    uint8_t Of(uint32_t v) const {
        if (!mask) return 0;
        const uint32_t field = (v & mask) >> shift;
        // Wide fields lose their low bits: a 10-bit 1023 shifts right by 2 to 255. A full 5-bit
        // field goes the other way, 31 << 3 = 248.
        if (width >= 8) return uint8_t(field >> (width - 8));
        if (width >= kNarrowField) return uint8_t(field << (8 - width));
        // Scales with rounding to the nearest: in a 2-bit field 1 becomes (255 + 1) / 3 = 85 and 3
        // becomes 255.
        return uint8_t((field * 255 + ((1u << width) - 1) / 2) / ((1u << width) - 1));
    }
};

}  // namespace

void CDibImage::ExpandMaskedRow(const uint8_t* source, int32_t y, uint32_t redMask,
                                uint32_t greenMask, uint32_t blueMask, uint8_t bitCount) {
    if (!m_pBits || m_header.biBitCount != 24 || y < 0 || y >= m_header.biHeight) return;
    uint8_t* dest = m_pBits + size_t(y) * size_t(m_stride);
    const int32_t w = m_header.biWidth;
    const Channel r(redMask), g(greenMask), b(blueMask);
    // From the last pixel back: a destination pixel never overtakes source bytes
    // still to be read when the source lies at or before the destination row.
    if (bitCount == 16) {
        for (int32_t x = w - 1; x >= 0; --x) {
            // Both source bytes are read into v before the destination is written, as the two may
            // overlap. The value is built byte by byte, so the source needs no alignment.
            const uint32_t v = uint32_t(source[2 * x]) | (uint32_t(source[2 * x + 1]) << 8);
            uint8_t* p = dest + 3 * size_t(x);
            p[0] = b.Of(v);
            p[1] = g.Of(v);
            p[2] = r.Of(v);
        }
    } else if (bitCount == 32) {
        // The usual 8-8-8 layout already has its bytes in destination order, so it is copied
        // directly and the fourth byte is dropped.
        const bool standard = redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF;
        for (int32_t x = w - 1; x >= 0; --x) {
            const uint8_t* s = source + 4 * size_t(x);
            uint8_t* p = dest + 3 * size_t(x);
            if (standard) {
                p[0] = s[0];
                p[1] = s[1];
                p[2] = s[2];
            } else {
                const uint32_t v = uint32_t(s[0]) | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16) |
                                   (uint32_t(s[3]) << 24);
                p[0] = b.Of(v);
                p[1] = g.Of(v);
                p[2] = r.Of(v);
            }
        }
    }
}

void CDibImage::DefaultMasks(uint16_t bitCount, uint32_t masks[3]) {
    const bool wide = bitCount == 32;
    masks[0] = wide ? 0xFF0000 : 0x7C00;
    masks[1] = wide ? 0x00FF00 : 0x03E0;
    masks[2] = wide ? 0x0000FF : 0x001F;
}

void CDibImage::ExpandMaskedPixels(const uint8_t* source, uint32_t redMask, uint32_t greenMask,
                                   uint32_t blueMask, uint8_t bitCount) {
    if (!source || !m_pBits || m_header.biBitCount != 24) return;
    size_t sourceStride;
    if (bitCount == 16)
        sourceStride = size_t((m_header.biWidth + 1) / 2) * 4;
    else if (bitCount == 32)
        sourceStride = size_t(m_header.biWidth) * 4;
    else
        return;
    for (int32_t y = m_header.biHeight - 1; y >= 0; --y)
        ExpandMaskedRow(source + size_t(y) * sourceStride, y, redMask, greenMask, blueMask, bitCount);
}

// ---------------------------------------------------------------------------
// Moving images between objects

void CDibImage::CopyFrom(const CDibImage* source) {
    // Copying onto itself has to stop here, because the next step would free the very block to be
    // copied.
    if (!source || source == this) return;
    GiveUpDib();
    CopyStateFrom(*source);
    // The copy owns its block even when the source is a view.
    m_pSharedWith = nullptr;
    m_pBits = nullptr;
    Create(source->m_header.biWidth, source->m_header.biHeight, source->m_header.biBitCount);
    if (m_pDib && source->m_pDib) {
        const uint32_t ours = GetDibSize(), theirs = source->GetDibSize();
        // Copies header, table and rows in one go, limited to the smaller block so that neither is
        // overrun.
        memcpy(m_pDib, source->m_pDib, ours < theirs ? ours : theirs);
    }
}

// Moves the block without copying pixels and leaves the other object empty. A view stays a view,
// because its m_pSharedWith comes along with the state.
void CDibImage::TakeOver(CDibImage* other) {
    if (!other || other == this) return;
    GiveUpDib();
    m_header = other->m_header;
    CopyStateFrom(*other);
    m_pDib = other->m_pDib;
    other->ClearAll();
}

void CDibImage::ShareFrom(CDibImage* other) {
    if (!other || other == this) return;
    GiveUpDib();
    m_header = other->m_header;
    CopyStateFrom(*other);
    m_pDib = other->m_pDib;
    // Set after CopyStateFrom, which would otherwise leave the other image's own mark here; null
    // there would make this object free a block it only borrows.
    m_pSharedWith = other;
}
