// Colour models (RGB to and from hue, saturation and lightness on a 0..240
// scale) and the standard 16- and 256-colour palettes.
#include <array>
#include <cstring>

#include "dib_image.h"

namespace {

constexpr int kHslMax = 240;
constexpr int kGreyHue = 160;

// RGBQUAD stores blue first, so the arguments are reversed here. The casts are needed because
// braces do not allow an int to narrow to a byte.
constexpr RGBQUAD Rgb(int red, int green, int blue) {
    return RGBQUAD{uint8_t(blue), uint8_t(green), uint8_t(red), 0};
}

constexpr RGBQUAD kStandard16[16] = {
    Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
    Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
    Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
    Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255),
};

// The 256-colour table: ten fixed colours, 18 hue bands of 12 entries (six
// tints, the base colour, five shades), 20 greys and ten more fixed colours.
// Built by the compiler, so filling a palette is a plain copy.
constexpr int kBandBases[18][3] = {
    {255, 170, 0}, {255, 85, 0},  {255, 0, 0},   {255, 0, 85},  {255, 0, 170}, {255, 0, 255},
    {170, 0, 255}, {85, 0, 255},  {0, 0, 255},   {0, 85, 255},  {0, 170, 255}, {0, 255, 255},
    {0, 255, 170}, {0, 255, 85},  {0, 255, 0},   {85, 255, 0},  {170, 255, 0}, {255, 255, 0},
};
// The parts must meet without gaps: 10 + 18 * 12 = 226 starts the greys, and 20 of those lead to
// 246, where the last ten fixed colours begin.
constexpr int kBandSize = 12, kBandBase = 6, kFirstBand = 10, kFirstGrey = 226;

// Knows only the four channel values found in kBandBases; any other would be treated as 0. With t
// from 6 down to 1, a 0 channel goes from 212 to 37 and an 85 channel from 227 to 87.
constexpr int Tint(int c, int t) {
    return c == 255 ? 255 : c == 170 ? 156 + 14 * t : c == 85 ? 59 + 28 * t : 2 + 35 * t;
}
constexpr int Shade(int c, int s) {
    return c == 255 ? 255 - 35 * s : c == 170 ? 170 - 24 * s : c == 85 ? 85 - 12 * s : 0;
}

// Position 0..11 in a band: tints 6 down to 1, the base, shades 1 to 5.
constexpr int BandChannel(int c, int position, bool pureBase) {
    if (position < kBandBase) return Tint(c, kBandBase - position);
    if (position > kBandBase) return Shade(c, position - kBandBase);
    // The 254 keeps a band's base distinct from the fixed colour: entry 40 is (254, 0, 0), while
    // entry 249 is (255, 0, 0).
    return pureBase && c == 255 ? 254 : c;
}

constexpr std::array<RGBQUAD, 256> MakeStandard256() {
    std::array<RGBQUAD, 256> t{};
    constexpr RGBQUAD head[10] = {Rgb(0, 0, 0),       Rgb(128, 0, 0),     Rgb(0, 128, 0),
                                  Rgb(128, 128, 0),   Rgb(0, 0, 128),     Rgb(128, 0, 128),
                                  Rgb(0, 128, 128),   Rgb(192, 192, 192), Rgb(192, 220, 192),
                                  Rgb(166, 202, 240)};
    constexpr RGBQUAD tail[10] = {Rgb(255, 251, 240), Rgb(160, 160, 164), Rgb(128, 128, 128),
                                  Rgb(255, 0, 0),     Rgb(0, 255, 0),     Rgb(255, 255, 0),
                                  Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(0, 255, 255),
                                  Rgb(255, 255, 255)};
    for (int i = 0; i < 10; ++i) {
        t[i] = head[i];
        t[246 + i] = tail[i];
    }
    for (int b = 0; b < 18; ++b) {
        const int* base = kBandBases[b];
        // Bases made of 0 and 255 alone keep 254 in place of 255.
        bool pure = true;
        for (int k = 0; k < 3; ++k) pure = pure && (base[k] == 0 || base[k] == 255);
        for (int p = 0; p < kBandSize; ++p)
            t[kFirstBand + kBandSize * b + p] = Rgb(BandChannel(base[0], p, pure),
                                                    BandChannel(base[1], p, pure),
                                                    BandChannel(base[2], p, pure));
    }
    // Runs from 242 down to 14, so neither white nor black is repeated here.
    for (int i = 0; i < 20; ++i) t[kFirstGrey + i] = Rgb(242 - 12 * i, 242 - 12 * i, 242 - 12 * i);
    return t;
}

constexpr std::array<RGBQUAD, 256> kStandard256 = MakeStandard256();

}  // namespace

// Takes 0x00RRGGBB and packs lightness in the low byte, saturation above it and hue in bits 16 to
// 23, the layout HslToRgb reads. Pure red, 0xFF0000, gives lightness 120, saturation 240 and hue
// 0. Greys have no hue of their own and get kGreyHue with saturation 0.
uint32_t CDibImage::RgbToHsl(uint32_t rgbQuad) {
    const int r = (rgbQuad >> 16) & 0xFF, g = (rgbQuad >> 8) & 0xFF, b = rgbQuad & 0xFF;
    const int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const int l = ((hi + lo) * kHslMax + 255) / 510;
    int s = 0, h = kGreyHue;
    if (hi != lo) {
        const int span = hi - lo;
        // Never 0 here: hi differs from lo, so their sum is above 0 and below 510.
        const int d = l <= kHslMax / 2 ? hi + lo : 510 - hi - lo;
        s = (span * kHslMax + d / 2) / d;
        // Each channel's distance below the largest, scaled to 0..40, a sixth of the hue circle.
        const int dr = ((hi - r) * 40 + span / 2) / span;
        const int dg = ((hi - g) * 40 + span / 2) / span;
        const int db = ((hi - b) * 40 + span / 2) / span;
        if (r == hi)
            h = db - dg;
        else if (g == hi)
            h = 80 + dr - db;
        else
            h = 160 + dg - dr;
        // Only the red branch can go negative: magenta has db 0 and dg 40, so -40 becomes 200.
        if (h < 0) h += kHslMax;
    }
    return uint32_t(l) | (uint32_t(s) << 8) | (uint32_t(h) << 16);
}

// Follows one channel around the hue circle: up from m1 to m2 over 0..40, level until 120, down
// again until 160, then m1. A single wrap is enough for the offsets of 80 that HslToRgb applies.
uint16_t CDibImage::HueToChannel(uint16_t m1, uint16_t m2, int16_t hue) const {
    int h = hue;
    if (h < 0) h += kHslMax;
    if (h > kHslMax) h -= kHslMax;
    const int a = m1, b = m2;
    if (h < 40) return uint16_t(a + ((b - a) * h + 20) / 40);
    if (h < 120) return uint16_t(b);
    if (h < 160) return uint16_t(a + ((b - a) * (160 - h) + 20) / 40);
    return uint16_t(a);
}

uint32_t CDibImage::HslToRgb(uint32_t hsl) const {
    const int l = hsl & 0xFF, s = (hsl >> 8) & 0xFF, h = (hsl >> 16) & 0xFF;
    if (s == 0) {
        const uint32_t v = uint32_t(l * 255 / kHslMax) & 0xFF;
        return v | (v << 8) | (v << 16);
    }
    // m2 is the largest channel and m1 the smallest, still on the 0..240 scale, with the lightness
    // midway between them. Lightness 120 at saturation 240 gives 240 and 0.
    const int m2 = l <= kHslMax / 2 ? (l * (kHslMax + s) + 120) / kHslMax : l + s - (l * s + 120) / kHslMax;
    const int m1 = 2 * l - m2;
    auto channel = [&](int hue) {
        const int c = HueToChannel(uint16_t(m1), uint16_t(m2), int16_t(hue));
        return uint32_t((c * 255 + 120) / kHslMax) & 0xFF;
    };
    // Blue lands in the low byte and red in bits 16 to 23, as RgbToHsl takes them. At hue 0, red
    // looks up 80 and gets m2, while blue wraps to 160 and gets m1.
    return channel(h - 80) | (channel(h) << 8) | (channel(h + 80) << 16);
}

uint32_t CDibImage::HslColorRefToRgb(COLORREF hsl) const {
    return HslToRgb(ColorRefToRgbQuad(hsl));
}

RGBQUAD* CDibImage::FillStandardPalette() {
    RGBQUAD* pal = GetPalette();
    if (!pal) return nullptr;
    // Both copies have a fixed length, so the depth and the colour count must match exactly; a
    // shorter table would be overrun. Otherwise the palette stays untouched and the result is
    // null.
    if (m_header.biBitCount == 4 && m_header.biClrUsed == 16)
        memcpy(pal, kStandard16, sizeof kStandard16);
    else if (m_header.biBitCount == 8 && m_header.biClrUsed == 256)
        memcpy(pal, kStandard256.data(), sizeof(RGBQUAD) * kStandard256.size());
    else
        return nullptr;
    return pal;
}
