// Transforms of a whole image: flip, mirror, invert, grey, rotate, resize and
// the depth changes. Most build a new image and hand its block to this one
// with TakeOver. A new image made blank starts cleared, so the rows a stopped
// run did not reach, and the colour-table entries nobody fills, hold zeros
// rather than whatever the heap held before.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dib_image.h"
#include "dib_nearest.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The weights add up to 100, so white gives exactly 255 and the result fits a byte. The division
// rounds down: pure red is 255 * 30 / 100 = 76.
uint8_t Grey(uint32_t rgbQuad) {
    const uint32_t r = (rgbQuad >> 16) & 0xFF, g = (rgbQuad >> 8) & 0xFF, b = rgbQuad & 0xFF;
    return uint8_t((r * 30 + g * 59 + b * 11) / 100);
}

// Bytes lie in memory as blue, green, red; the value has red in bits 16 to 23 and a zero top byte,
// the form Grey and StorePixel24 take apart again.
uint32_t PixelOf24(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

void StorePixel24(uint8_t* p, uint32_t rgbQuad) {
    p[0] = uint8_t(rgbQuad);
    p[1] = uint8_t(rgbQuad >> 8);
    p[2] = uint8_t(rgbQuad >> 16);
}

bool Inside(int32_t v, int32_t size) {
    return v >= 0 && v < size;
}

// The product is formed in 64 bits so that a large row number cannot overflow. rows must not be 0;
// the loops here call it with row below rows, so progress runs from 0 to at most 99.
int32_t Percent(int32_t row, int32_t rows) {
    return int32_t(int64_t(row) * 100 / rows);
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers shared by the transforms

uint8_t* CDibImage::RowAt(int32_t y) const {
    // Row 0 is the bottom row of the picture, as the codecs store it. Both factors are widened
    // before the multiplication, since the offset may exceed 32 bits; y is not checked, so callers
    // must keep it within the height.
    return m_pBits + size_t(y) * size_t(m_stride);
}

// Gives target cleared pixels in the wanted size and depth. With keepLook it also receives this
// image's palette and transparency, so indices can be carried over unchanged; without it the
// caller has to fill the palette before matching colours against it.
bool CDibImage::MakeBlank(CDibImage& target, int32_t width, int32_t height, uint16_t bpp,
                          bool keepLook) const {
    if (!target.CreateCleared(width, height, bpp)) return false;
    if (keepLook) {
        target.SetPalette(GetPalette(), 256);
        target.m_transIndex = m_transIndex;
        target.m_transColor = m_transColor;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Flip, mirror, invert, grey

bool CDibImage::FlipVertical() {
    if (!m_pDib) return false;
    CDibImage target(this);
    if (!target.m_pDib) return false;
    const int32_t h = m_header.biHeight;
    // Reading from this image and writing to the copy keeps row h - 1 - y intact until it is
    // needed. Whole strides are moved, padding included, so the bit depth does not matter.
    for (int32_t y = 0; y < h; ++y) memcpy(target.RowAt(y), RowAt(h - 1 - y), size_t(m_stride));
    TakeOver(&target);
    return true;
}

bool CDibImage::MirrorHorizontal() {
    if (!m_pDib) return false;
    CDibImage target(this);
    if (!target.m_pDib) return false;
    const int32_t w = m_header.biWidth;
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        const uint8_t* from = RowAt(y);
        uint8_t* to = target.RowAt(y);
        memset(to, 0, size_t(m_stride));   // the padding, and the bits set pixel by pixel
        // At 8 and 24 bits a pixel owns whole bytes and can be moved directly. At the lower depths
        // several pixels share a byte, so they go one by one through the index accessors.
        switch (m_header.biBitCount) {
        case 8:
            for (int32_t x = 0; x < w; ++x) to[x] = from[w - 1 - x];
            break;
        case 24:
            // The three bytes of a pixel move together; mirroring single bytes would also exchange
            // red and blue.
            for (int32_t x = 0; x < w; ++x) memcpy(to + 3 * size_t(x), from + 3 * size_t(w - 1 - x), 3);
            break;
        default:
            for (int32_t x = 0; x < w; ++x) target.SetIndexAt(x, y, GetIndexAt(w - 1 - x, y));
            break;
        }
    }
    TakeOver(&target);
    return true;
}

bool CDibImage::Invert() {
    if (!m_pDib) return false;
    // With a palette only the colours change. The pixels keep their indices, so m_transIndex still
    // names the same entry.
    if (RGBQUAD* pal = GetPalette()) {
        for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
            pal[i].rgbBlue = uint8_t(~pal[i].rgbBlue);
            pal[i].rgbGreen = uint8_t(~pal[i].rgbGreen);
            pal[i].rgbRed = uint8_t(~pal[i].rgbRed);
        }
        return true;
    }
    const size_t size = size_t(m_stride) * size_t(m_header.biHeight);
    for (size_t i = 0; i < size; ++i) m_pBits[i] = uint8_t(~m_pBits[i]);
    // The transparent colour is inverted along with the pixels so that it still matches them:
    // 0xFF0000 becomes 0x00FFFF. The mask leaves the top byte alone.
    m_transColor ^= 0xFFFFFF;
    return true;
}

bool CDibImage::ConvertToGray() {
    if (!m_pDib) return false;
    const int32_t w = m_header.biWidth, h = m_header.biHeight;
    const uint16_t bpp = m_header.biBitCount;
    // The grey of every palette entry; the transparent index moves with its colour.
    uint8_t grey[256];
    // This table must be complete before FillGrayPalette replaces the colours it is computed from.
    for (int i = 0; i < 256; ++i) grey[i] = Grey(GetPaletteEntry(uint8_t(i)));
    // In the grey palette an index equals its grey level, so a transparent pure red entry,
    // whatever its old index, becomes index 76.
    const int32_t transIndex = (bpp < 24 && m_transIndex != -1) ? grey[uint8_t(m_transIndex)] : -1;

    if (bpp == 8) {
        const size_t size = size_t(m_stride) * size_t(h);
        // One byte is one pixel before and after, so the conversion can run in place without a
        // second image. Padding bytes are mapped too, which touches no pixel.
        for (size_t i = 0; i < size; ++i) m_pBits[i] = grey[m_pBits[i]];
        FillGrayPalette();
        m_transIndex = transIndex;
        return true;
    }
    CDibImage target(IMAGE_FORMAT_BMP);
    if (!MakeBlank(target, w, h, 8, false)) return false;
    target.FillGrayPalette();
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* to = target.RowAt(y);
        if (bpp == 24) {
            const uint8_t* from = RowAt(y);
            for (int32_t x = 0; x < w; ++x) to[x] = Grey(PixelOf24(from + 3 * size_t(x)));
        } else {
            for (int32_t x = 0; x < w; ++x) to[x] = grey[GetIndexAt(x, y)];
        }
    }
    target.m_transIndex = transIndex;
    TakeOver(&target);
    return true;
}

// ---------------------------------------------------------------------------
// Rotate

bool CDibImage::Rotate(float degrees) {
    // An angle that is no number has no turned size.
    if (!m_pDib || !std::isfinite(degrees)) return false;
    const int32_t w = m_header.biWidth, h = m_header.biHeight;
    // The angle is negated once here. The corners below are turned forward by a, while the pixel
    // loop applies the reverse turn to find the source of a target pixel.
    const double a = -double(degrees) * kPi / 180.0;
    const double cosA = cos(a), sinA = sin(a);
    // Three corners are turned about the fourth, which stays at (0, 0); their extremes give the
    // new size. For a 4 x 2 image and 90 degrees, cosA is practically 0 and sinA is -1: the
    // corners are (0, -4), (2, 0) and (2, -3), so x spans 0 to 2, y spans -4 to 0, and the result
    // is 2 x 4.
    const int32_t x1 = int32_t(w * cosA), y1 = int32_t(w * sinA);
    const int32_t x2 = int32_t(-h * sinA), y2 = int32_t(h * cosA);
    const int32_t x3 = int32_t((w - 1) * cosA - h * sinA), y3 = int32_t((w - 1) * sinA + h * cosA);
    const int32_t minX = std::min(std::min(0, x1), std::min(x2, x3));
    const int32_t maxX = std::max(std::max(0, x1), std::max(x2, x3));
    const int32_t minY = std::min(std::min(0, y1), std::min(y2, y3));
    const int32_t maxY = std::max(std::max(0, y1), std::max(y2, y3));
    const int32_t newW = maxX - minX, newH = maxY - minY;

    CDibImage target(IMAGE_FORMAT_BMP);
    if (!MakeBlank(target, newW, newH, m_header.biBitCount, true)) return false;

    // The column terms are the same for every row; each source coordinate is
    // still the sum the turn prescribes, term for term.
    std::vector<double> xCos(static_cast<size_t>(newW)), xSin(static_cast<size_t>(newW));
    for (int32_t c = 0; c < newW; ++c) {
        // Target column c stands for x = minX + c, because the turned picture may reach to the
        // left of the fixed corner; rows are shifted by minY likewise.
        xCos[size_t(c)] = double(minX + c) * cosA;
        xSin[size_t(c)] = double(minX + c) * sinA;
    }
    const uint16_t bpp = m_header.biBitCount;
    // Both values are asked for once, at a position outside the image, and then serve for the
    // target pixels that have no source. The depths below 8 pass their outside coordinates to
    // GetIndexAt themselves.
    const uint32_t outsideColor = GetColorAt(-1, -1);
    const uint8_t outsideIndex = GetIndexAt(-1, -1);
    for (int32_t r = 0; r < newH; ++r) {
        m_progress = Percent(r, newH);
        // Cancelling is not a failure: the partly filled target is still taken over and the result
        // is true. Resize does the same.
        if (m_cancel) break;
        const double y = double(minY + r), ySin = y * sinA, yCos = y * cosA;
        uint8_t* to = target.RowAt(r);
        for (int32_t c = 0; c < newW; ++c) {
            // Going from target to source gives each target pixel a value, where the forward turn
            // could leave holes. In the 4 x 2 example, target (0, 0) is x = 0, y = -4, so sx =
            // int(4 - 0.5) = 3 and sy = 0.
            const int32_t sx = int32_t(xCos[size_t(c)] + ySin - 0.5);
            const int32_t sy = int32_t(yCos - xSin[size_t(c)] - 0.5);
            const bool inside = Inside(sx, w) && Inside(sy, h);
            if (bpp == 24) {
                StorePixel24(to + 3 * size_t(c), inside ? PixelOf24(RowAt(sy) + 3 * size_t(sx)) : outsideColor);
            } else if (bpp == 8) {
                to[c] = inside ? RowAt(sy)[sx] : outsideIndex;
            } else {
                target.SetIndexAt(c, r, GetIndexAt(sx, sy));
            }
        }
    }
    TakeOver(&target);
    return true;
}

// ---------------------------------------------------------------------------
// Resize

// The colour of pixel (x, y), as GetColorAt gives it, with the row already found.
uint32_t CDibImage::ColorInRow(const uint8_t* row, int32_t x, int32_t y) const {
    // row must be the start of row y, or null. Null, a palette depth or a column outside the image
    // falls back to GetColorAt.
    if (m_header.biBitCount == 24 && row && Inside(x, m_header.biWidth))
        return PixelOf24(row + 3 * size_t(x));
    return GetColorAt(x, y);
}

bool CDibImage::Resize(int32_t width, int32_t height, bool fast) {
    // Negative sizes are refused like 0: no image has them.
    if (!m_pDib || width <= 0 || height <= 0) return false;
    const int32_t w = m_header.biWidth, h = m_header.biHeight;
    const float xs = float(w) / float(width), ys = float(h) / float(height);
    CDibImage target(IMAGE_FORMAT_BMP);
    if (!MakeBlank(target, width, height, m_header.biBitCount, true)) return false;
    // The table is copied here, so the palette must already be in the target. For 24 bits pixels
    // are stored directly and Find is not called.
    NearestPaletteIndex nearest(target.GetPalette(), target.m_header.biClrUsed);
    const bool rgb = m_header.biBitCount == 24;

    // Per column: the left and right source columns and the weight of the right one.
    std::vector<int32_t> ix(static_cast<size_t>(width)), ix1(static_cast<size_t>(width));
    std::vector<float> dx(static_cast<size_t>(width));
    // Enlarging 100 columns to 200 gives xs = 0.5; target column 5 then lies at 2.5, between
    // source columns 2 and 3 with a right weight of 0.5. The last source column is its own right
    // neighbour.
    for (int32_t x = 0; x < width; ++x) {
        const float fx = float(x) * xs;
        ix[size_t(x)] = int32_t(fx);
        ix1[size_t(x)] = std::min(ix[size_t(x)] + 1, w - 1);
        dx[size_t(x)] = fx - float(ix[size_t(x)]);
    }
    for (int32_t y = 0; y < height; ++y) {
        m_progress = Percent(y, height);
        if (m_cancel) break;
        const float fy = float(y) * ys;
        const int32_t iy = int32_t(fy), iy1 = std::min(iy + 1, h - 1);
        const float dy = fy - float(iy), wy = 1 - dy;
        // Row pointers are set only for 24-bit images; null makes ColorInRow look up palette
        // colours through GetColorAt.
        const uint8_t* row0 = rgb && Inside(iy, h) ? RowAt(iy) : nullptr;
        const uint8_t* row1 = rgb && Inside(iy1, h) ? RowAt(iy1) : nullptr;
        uint8_t* to = target.RowAt(y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t color;
            if (fast) {
                color = ColorInRow(row0, ix[size_t(x)], iy);
            } else {
                const uint32_t c00 = ColorInRow(row0, ix[size_t(x)], iy);
                const uint32_t c10 = ColorInRow(row0, ix1[size_t(x)], iy);
                const uint32_t c01 = ColorInRow(row1, ix[size_t(x)], iy1);
                const uint32_t c11 = ColorInRow(row1, ix1[size_t(x)], iy1);
                const double right = dx[size_t(x)], left = 1 - right;
                color = 0;
                // Each channel is blended separately, first between the two rows, then between the
                // two columns. With 100 on the left, 200 on the right, dy = 0 and right = 0.25,
                // the result is 100 * 0.75 + 200 * 0.25 = 125; fractions are cut off.
                for (int shift = 0; shift < 24; shift += 8) {
                    const double v = (double((c00 >> shift) & 0xFF) * wy + double((c01 >> shift) & 0xFF) * dy) * left +
                                     (double((c10 >> shift) & 0xFF) * wy + double((c11 >> shift) & 0xFF) * dy) * right;
                    color |= (uint32_t(v) & 0xFF) << shift;
                }
            }
            // Palette images are blended as colours too, since a mean of two indices has no
            // meaning; the blend is then matched to the nearest entry.
            if (rgb)
                StorePixel24(to + 3 * size_t(x), color);
            else
                target.SetIndexAt(x, y, nearest.Find(color));
        }
    }
    TakeOver(&target);
    return true;
}

// ---------------------------------------------------------------------------
// Depth changes

// Every pixel of this image into the target, through the target's nearest
// colour; the run ends early, and the target keeps what it has, at m_cancel.
void CDibImage::RepaintInto(CDibImage& target) const {
    const int32_t w = m_header.biWidth, h = m_header.biHeight;
    const bool toRgb = target.m_header.biBitCount == 24, to8 = target.m_header.biBitCount == 8;
    // The target's palette must be final for the matching at this point: later changes to it
    // recolour the pixels but do not alter which index they got.
    NearestPaletteIndex nearest(target.GetPalette(), target.m_header.biClrUsed);
    for (int32_t y = 0; y < h; ++y) {
        if (m_cancel) break;
        const uint8_t* from = m_header.biBitCount == 24 ? RowAt(y) : nullptr;
        uint8_t* to = target.RowAt(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t color = ColorInRow(from, x, y);
            if (toRgb)
                StorePixel24(to + 3 * size_t(x), color);
            else if (to8)
                to[x] = nearest.Find(color);
            else
                target.SetIndexAt(x, y, nearest.Find(color));
        }
    }
}

bool CDibImage::ReduceDepth(int32_t bpp, const RGBQUAD* palette) {
    if (!m_pDib || (bpp != 1 && bpp != 4 && bpp != 8)) return false;
    // An image already at this depth is left as it is, even when a palette was given.
    if (bpp == m_header.biBitCount) return true;
    if (bpp > m_header.biBitCount) return false;
    CDibImage target(IMAGE_FORMAT_BMP);
    if (!MakeBlank(target, m_header.biWidth, m_header.biHeight, uint16_t(bpp), false)) return false;
    // One of these palettes has to be in place before RepaintInto, which matches against it.
    // MakeBlank was told not to carry over the old palette or transparency.
    if (palette) {
        target.SetPalette(palette, target.m_header.biClrUsed);
    } else if (bpp == 1) {
        target.SetPaletteEntryQuad(0, 0x000000);
        target.SetPaletteEntryQuad(1, 0xFFFFFF);
    } else {
        target.FillStandardPalette();
    }
    RepaintInto(target);
    // A given two-colour palette only sorts the pixels; the image is black and white.
    if (bpp == 1) {
        target.SetPaletteEntryQuad(0, 0x000000);
        target.SetPaletteEntryQuad(1, 0xFFFFFF);
    }
    TakeOver(&target);
    return true;
}

bool CDibImage::RaiseDepth(int32_t bpp) {
    if (!m_pDib || (bpp != 4 && bpp != 8 && bpp != 24)) return false;
    if (bpp == m_header.biBitCount) return true;
    if (bpp < m_header.biBitCount) return false;
    CDibImage target(IMAGE_FORMAT_BMP);
    if (!MakeBlank(target, m_header.biWidth, m_header.biHeight, uint16_t(bpp), false)) return false;
    // With the source colours copied to the same positions, a palette pixel finds its own colour
    // at distance 0. If a colour occurs twice, say at 0 and 3, pixels of both entries end up with
    // index 0.
    target.SetPalette(GetPalette(), m_header.biClrUsed);
    RepaintInto(target);
    TakeOver(&target);
    return true;
}
