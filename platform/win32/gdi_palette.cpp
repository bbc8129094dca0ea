// The system palettes of the low depths and the nearest-colour search into them.
//
// 1 bit: black and white. 4 bits: the sixteen colours of the standard VGA
// palette. 8 bits: twenty static colours (the first ten and the last ten
// entries), a 6 x 6 x 6 colour cube and twenty greys between them.
#include "gdi_private.h"

namespace win32 {
namespace gdi {
namespace {

RGBQUAD Rgb(int r, int g, int b) {
    return RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
}

std::vector<RGBQUAD> MakeVga() {
    return {Rgb(0, 0, 0),       Rgb(0x80, 0, 0),    Rgb(0, 0x80, 0),    Rgb(0x80, 0x80, 0),
            Rgb(0, 0, 0x80),    Rgb(0x80, 0, 0x80), Rgb(0, 0x80, 0x80), Rgb(0xC0, 0xC0, 0xC0),
            Rgb(0x80, 0x80, 0x80), Rgb(0xFF, 0, 0), Rgb(0, 0xFF, 0),    Rgb(0xFF, 0xFF, 0),
            Rgb(0, 0, 0xFF),    Rgb(0xFF, 0, 0xFF), Rgb(0, 0xFF, 0xFF), Rgb(0xFF, 0xFF, 0xFF)};
}

std::vector<RGBQUAD> Make256() {
    const std::vector<RGBQUAD> vga = MakeVga();
    std::vector<RGBQUAD> p;
    p.reserve(256);
    for (int i = 0; i < 8; ++i) p.push_back(vga[i]);
    p.push_back(Rgb(0xC0, 0xDC, 0xC0));
    p.push_back(Rgb(0xA6, 0xCA, 0xF0));
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back(Rgb(r * 0x33, g * 0x33, b * 0x33));
    for (int i = 1; i <= 20; ++i) {
        int v = i * 255 / 21;
        p.push_back(Rgb(v, v, v));
    }
    p.push_back(Rgb(0xFF, 0xFB, 0xF0));
    p.push_back(Rgb(0xA0, 0xA0, 0xA4));
    for (int i = 8; i < 16; ++i) p.push_back(vga[i]);
    return p;
}

}  // namespace

const std::vector<RGBQUAD>& SystemPalette(int bitsPerPixel) {
    static const std::vector<RGBQUAD> mono{Rgb(0, 0, 0), Rgb(0xFF, 0xFF, 0xFF)};
    static const std::vector<RGBQUAD> vga = MakeVga();
    static const std::vector<RGBQUAD> full = Make256();
    if (bitsPerPixel <= 1) return mono;
    return bitsPerPixel <= 4 ? vga : full;
}

namespace {

// The order in which entries are tried: at 8 bits the twenty static colours
// come before the cube and the greys, which repeat some of them, so black is
// always index 0 and white 255 and the raster operations on indices (AND with
// white keeps, OR with black keeps) work as on Windows.
const std::vector<int>& SearchOrder(int bitsPerPixel) {
    static const std::vector<int> plain = [] {
        std::vector<int> order(16);
        for (int i = 0; i < 16; ++i) order[i] = i;
        return order;
    }();
    static const std::vector<int> full = [] {
        std::vector<int> order;
        for (int i = 0; i < 10; ++i) order.push_back(i);
        for (int i = 246; i < 256; ++i) order.push_back(i);
        for (int i = 10; i < 246; ++i) order.push_back(i);
        return order;
    }();
    return bitsPerPixel <= 4 ? plain : full;
}

}  // namespace

// The entry at the least squared distance; on a tie the first in the search
// order (the lowest index below 8 bits). A small cache keeps the search off
// the common case of long runs of one colour.
int NearestIndex(uint32_t rgb, int bitsPerPixel) {
    struct Slot {
        uint32_t key = 0xFFFFFFFF;
        uint8_t index = 0;
    };
    static thread_local Slot cache[3][4096];
    const int table = bitsPerPixel <= 1 ? 0 : bitsPerPixel <= 4 ? 1 : 2;
    Slot& slot = cache[table][(rgb ^ (rgb >> 12) ^ (rgb >> 20)) & 4095];
    if (slot.key == rgb) return slot.index;
    const std::vector<RGBQUAD>& palette = SystemPalette(bitsPerPixel);
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int best = 0;
    long bestDistance = -1;
    for (int i : SearchOrder(bitsPerPixel)) {
        if (i >= static_cast<int>(palette.size())) continue;
        long dr = r - palette[i].rgbRed, dg = g - palette[i].rgbGreen, db = b - palette[i].rgbBlue;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    slot.key = rgb;
    slot.index = static_cast<uint8_t>(best);
    return best;
}

}  // namespace gdi
}  // namespace win32
