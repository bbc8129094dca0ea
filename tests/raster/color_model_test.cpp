/*
 * Checks the conversions between RGB and a hue, saturation, lightness model whose parts run from 0
 * to 240, and the standard colour tables of 8-bit and 4-bit images. Triples travel packed in a
 * uint32_t, and Decode unpacks them so that a mismatch prints as three numbers. The conversion
 * cases are tables of input, expected output and a note that names the failing row. The palette
 * cases fill a small image's colour table and read entries back; images of other kinds must come
 * through untouched.
 */
#include <cstring>

#include "raster_test_util.h"

using rastertest::TestImage;

namespace {

uint32_t Rgb(unsigned r, unsigned g, unsigned b) {
    return (r << 16) | (g << 8) | b;
}

// HSL triple: hue, saturation, lightness where an RGBQUAD has red, green, blue.
uint32_t Hsl(unsigned h, unsigned s, unsigned l) {
    return (h << 16) | (s << 8) | l;
}

// Bits 24 to 31 are dropped, so a stray top byte does not show in a comparison made through
// Decode.
std::string Decode(uint32_t v) {
    return testing::PrintToString(std::vector<unsigned>{(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF});
}

// One colour in one model and what it becomes in the other.
struct Conversion {
    uint32_t from, to;
    const char* probes;
};

}  // namespace

// Worked row: for (200, 100, 50) max + min is 250 and max - min is 150. Lightness is 250 x 240 /
// 510, rounded to 118; saturation is 150 x 240 / 250 = 144; hue is (100 - 50) x 40 / 150, rounded
// to 13.
TEST(ColorModel, RgbToHsl) {
    static const Conversion cases[] = {
        {Rgb(0, 0, 0), Hsl(160, 0, 0), "black: grey hue"},
        {Rgb(255, 255, 255), Hsl(160, 0, 240), "white"},
        {Rgb(128, 128, 128), Hsl(160, 0, 120), "mid grey"},
        {Rgb(255, 0, 0), Hsl(0, 240, 120), "red"},
        {Rgb(255, 255, 0), Hsl(40, 240, 120), "yellow: red wins the tie with green"},
        {Rgb(0, 255, 0), Hsl(80, 240, 120), "green"},
        {Rgb(0, 255, 255), Hsl(120, 240, 120), "cyan: green wins the tie with blue"},
        {Rgb(0, 0, 255), Hsl(160, 240, 120), "blue"},
        {Rgb(255, 0, 255), Hsl(200, 240, 120), "magenta: red wins, -40 wraps to 200"},
        {Rgb(255, 0, 128), Hsl(220, 240, 120), "negative hue wraps"},
        {Rgb(200, 100, 50), Hsl(13, 144, 118), "rounded saturation and lightness"},
        {Rgb(255, 128, 128), Hsl(0, 240, 180), "light: the divisor is 510 - max - min"},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.probes);
        EXPECT_EQ(Decode(CDibImage::RgbToHsl(c.from)), Decode(c.to));
    }
}

// Worked row: hue 120, saturation 120, lightness 180 gives m2 = 180 + 120 - 180 x 120 / 240 = 210
// and m1 = 2 x 180 - 210 = 150, which scale by 255 / 240 to 223 and 159.
TEST(ColorModel, HslToRgb) {
    static const Conversion cases[] = {
        {Hsl(13, 144, 118), Rgb(201, 99, 50), "not an exact way back"},
        {Hsl(0, 0, 240), Rgb(255, 255, 255), "grey ignores the hue"},
        {Hsl(77, 0, 120), Rgb(127, 127, 127), "grey truncates, no added 120"},
        {Hsl(200, 0, 0), Rgb(0, 0, 0), "black"},
        {Hsl(220, 240, 120), Rgb(255, 0, 128), "blue channel from hue 140"},
        {Hsl(0, 240, 120), Rgb(255, 0, 0), "red from hue 0"},
        {Hsl(240, 240, 120), Rgb(255, 0, 0), "hue 240 is hue 0"},
        {Hsl(80, 240, 120), Rgb(0, 255, 0), "green"},
        {Hsl(160, 240, 120), Rgb(0, 0, 255), "blue"},
        {Hsl(40, 240, 60), Rgb(128, 128, 0), "dark yellow: L <= 120"},
        {Hsl(120, 120, 180), Rgb(159, 223, 223), "light cyan: L > 120"},
    };
    TestImage image;
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.probes);
        EXPECT_EQ(Decode(image.HslToRgb(c.from)), Decode(c.to));
        // The COLORREF-ordered triple holds hue and lightness the other way round.
        const COLORREF swapped = ((c.from & 0xFF) << 16) | (c.from & 0xFF00) | ((c.from >> 16) & 0xFF);
        // Hsl(13, 144, 118) is 0x0D9076 and goes in here as 0x76900D; the result has the same
        // channel order from both calls.
        EXPECT_EQ(image.HslColorRefToRgb(swapped), image.HslToRgb(c.from));
    }
}

TEST(ColorModel, HueToChannelWrapsTheCircle) {
    TestImage image;
    struct Case {
        int16_t hue;
        uint16_t channel;
    };
    // m1 = 40, m2 = 200: a ramp up from 0 to 40, flat to 120, down to 160, then m1.
    static const Case cases[] = {
        {-40, 40}, {200, 40}, {0, 40}, {20, 120}, {39, 196}, {40, 200}, {119, 200},
        {140, 120}, {160, 40}, {240, 40}, {280, 200}, {320, 200}, {-80, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hue " << c.hue);
        EXPECT_EQ(image.HueToChannel(40, 200, c.hue), c.channel);
    }
    // The signed division truncates toward zero when the ramp falls: -79.5 gives -79.
    EXPECT_EQ(image.HueToChannel(200, 40, 20), 121);
    // (-160 x 1 + 20) / 40 is -3.5 and truncates to -3; rounding down would give 196.
    EXPECT_EQ(image.HueToChannel(200, 40, 1), 200 - 3);
}

TEST(StandardPalette, TellingRowsOf256) {
    TestImage image(2, 2, 8);
    ASSERT_EQ(image.FillStandardPalette(), image.GetPalette());
    struct Row {
        int entry;
        unsigned r, g, b;
    };
    // The rows sampled between 10 and 225 fit runs of twelve: 10, 22 and 34 are pale starts, 16,
    // 40 and 76 the strong colour six places on, 21, 45 and 105 the dark ends. The greys at 226
    // and 245 lie 19 entries and 228 levels apart, 12 per entry.
    static const Row rows[] = {
        {0, 0, 0, 0},         {7, 192, 192, 192},   {8, 192, 220, 192},   {9, 166, 202, 240},
        {10, 255, 240, 212},  {15, 255, 170, 37},   {16, 255, 170, 0},    {21, 80, 50, 0},
        {22, 255, 227, 212},  {34, 255, 212, 212},  {40, 254, 0, 0},      {45, 80, 0, 0},
        {76, 254, 0, 254},    {100, 85, 0, 255},    {105, 25, 0, 80},     {112, 0, 0, 254},
        {118, 212, 227, 255}, {124, 0, 85, 255},    {141, 0, 50, 80},     {154, 212, 255, 240},
        {220, 254, 254, 0},   {225, 80, 80, 0},     {226, 242, 242, 242},
        {245, 14, 14, 14},    {246, 255, 251, 240}, {247, 160, 160, 164}, {255, 255, 255, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "entry " << row.entry);
        EXPECT_EQ(Decode(image.GetPaletteEntry(uint8_t(row.entry))), Decode(Rgb(row.r, row.g, row.b)));
    }
    // Decode ignores the reserved byte, so it is checked here on its own.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(image.GetPalette()[i].rgbReserved, 0) << "entry " << i;
}

TEST(StandardPalette, SixteenColours) {
    TestImage image(3, 1, 4);
    ASSERT_NE(image.FillStandardPalette(), nullptr);
    // In entries 1 to 6 and 9 to 14 bit 0 of the index stands for red, bit 1 for green and bit 2
    // for blue, at 128 in the lower half and 255 in the upper: entry 11 is red and green, so
    // yellow.
    static const uint32_t expected[16] = {
        Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
        Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
        Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
        Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255),
    };
    for (int i = 0; i < 16; ++i) EXPECT_EQ(image.GetPaletteEntry(uint8_t(i)), expected[i]) << "entry " << i;
}

TEST(StandardPalette, OtherImagesAreLeftAlone) {
    TestImage empty;
    EXPECT_EQ(empty.FillStandardPalette(), nullptr);

    TestImage rgb(2, 2, 24);
    // The pattern also covers the header inside the block, so the sizes asked for afterwards must
    // come from the header the object keeps itself.
    memset(rgb.m_pDib, 0xAA, rgb.GetDibSize());
    const std::vector<uint8_t> before(rgb.m_pDib, rgb.m_pDib + rgb.GetDibSize());
    EXPECT_EQ(rgb.FillStandardPalette(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(rgb.m_pDib, rgb.m_pDib + rgb.GetDibSize()), before);

    TestImage mono(9, 2, 1);
    memset(mono.GetPalette(), 0xAA, mono.GetPaletteByteCount());
    EXPECT_EQ(mono.FillStandardPalette(), nullptr);
    // The reserved byte holds 0xAA too, but GetPaletteEntry returns the three channels alone.
    EXPECT_EQ(mono.GetPaletteEntry(0), 0xAAAAAAu);
    EXPECT_EQ(mono.GetPaletteEntry(1), 0xAAAAAAu);

    // Pixels stay as they were.
    TestImage eight(3, 2, 8);
    memset(eight.GetBits(), 0x5A, eight.GetHeader().biSizeImage);
    eight.FillStandardPalette();
    for (uint32_t i = 0; i < eight.GetHeader().biSizeImage; ++i) EXPECT_EQ(eight.GetBits()[i], 0x5A);
}
