/*
 * Checks the transforms of the image class by painting a known pattern, running one transform and
 * comparing each pixel with a formula. Patterned builds the usual input from Make and Paint, and
 * ExpectPixels compares through Value, so one formula serves palette indices and 24-bit colours
 * alike. Fresh images are filled with junk first, which exposes bytes a transform forgets. Besides
 * pixels, the tests pin down what becomes of the transparent index, the palette, the memory block
 * and the progress fields, and that a refused call leaves the image as it was. Row 0 is the bottom
 * row.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "raster_test_util.h"

using rastertest::TestImage;

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The junk spares only the 40-byte header. It covers the palette too, so a test that depends on
// the colours of a palette image must set the entries first.
std::unique_ptr<TestImage> Make(int32_t w, int32_t h, uint16_t bpp) {
    auto image = std::make_unique<TestImage>(w, h, bpp);
    // Stale bytes everywhere, so that a transform that leaves something
    // unwritten shows it.
    memset(image->m_pDib + 40, 0xAA, image->GetDibSize() - 40);
    return image;
}

// Pixel (x, y) as the transforms see it: the index of a palette image, the
// colour of a 24-bit one.
uint32_t Value(const CDibImage& image, int32_t x, int32_t y) {
    // The depth is looked up on each call, so after a conversion the result's own depth decides
    // whether an index or a colour is compared.
    return image.GetBpp() == 24 ? image.GetColorAt(x, y) : image.GetIndexAt(x, y);
}

// Calls value once per pixel, row by row from y = 0; that order matters when value draws random
// numbers. For palette images the result is cut to 8 bits, so the caller has to keep it within the
// depth.
void Paint(CDibImage& image, const std::function<uint32_t(int32_t, int32_t)>& value) {
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            if (image.GetBpp() == 24)
                image.SetColorAt(x, y, value(x, y));
            else
                image.SetIndexAt(x, y, uint8_t(value(x, y)));
        }
}

// A pattern in which neighbouring pixels differ at every depth.
uint32_t Pattern(int32_t x, int32_t y, uint16_t bpp) {
    // At 1 bit this makes a checkerboard. At 4 bits pixel (0, 0) is 1, its right neighbour 8 and
    // its upper neighbour 4. The 24-bit multiplier is odd, so different v below 2^24 give
    // different colours.
    const uint32_t v = uint32_t(x * 7 + y * 3 + 1);
    if (bpp == 24) return (v * 0x1F3D5B) & 0xFFFFFF;
    return v & ((1u << bpp) - 1);
}

std::unique_ptr<TestImage> Patterned(int32_t w, int32_t h, uint16_t bpp) {
    auto image = Make(w, h, bpp);
    // Replaces the junk, under which all entries would have one colour. Transforms that look
    // pixels up by colour could not find the right index then.
    if (image->GetPalette()) image->FillGrayPalette();
    Paint(*image, [bpp](int32_t x, int32_t y) { return Pattern(x, y, bpp); });
    return image;
}

// Every pixel against expected(x, y); the first few differences are reported.
void ExpectPixels(const CDibImage& image, int32_t w, int32_t h,
                  const std::function<uint32_t(int32_t, int32_t)>& expected) {
    // An ASSERT in a helper leaves only the helper. A wrong size therefore skips the pixel loop
    // here, but the calling test goes on.
    ASSERT_EQ(image.GetWidth(), w);
    ASSERT_EQ(image.GetHeight(), h);
    // Counts differing pixels only, since the increment sits behind the comparison. From the sixth
    // on they are silent, but the test has failed by then.
    int shown = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (Value(image, x, y) != expected(x, y) && shown++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << Value(image, x, y)
                              << ", expected " << expected(x, y);
}

// A copy of the stored bytes, padding included, so it stays as it was when the image changes and
// compares byte for byte.
std::vector<uint8_t> Rows(const CDibImage& image) {
    return std::vector<uint8_t>(image.GetBits(), image.GetBits() + image.GetHeader().biSizeImage);
}

// The depth table test walks this array in step with its outcome columns, so the order has to stay
// 1, 4, 8, 24.
const uint16_t kDepths[] = {1, 4, 8, 24};

}  // namespace

TEST(Transform, EmptyImageRefusesEverything) {
    TestImage empty;
    EXPECT_FALSE(empty.FlipVertical());
    EXPECT_FALSE(empty.MirrorHorizontal());
    EXPECT_FALSE(empty.Invert());
    EXPECT_FALSE(empty.ConvertToGray());
    EXPECT_FALSE(empty.Rotate(30));
    EXPECT_FALSE(empty.Resize(4, 4, true));
    EXPECT_FALSE(empty.ReduceDepth(1, nullptr));
    EXPECT_FALSE(empty.RaiseDepth(24));
    EXPECT_FALSE(empty.IsValid());
}

TEST(Transform, FlipAndMirror) {
    for (uint16_t bpp : kDepths) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        const int32_t w = 11, h = 3;   // odd width: partial bytes at 1 and 4 bits
        auto image = Patterned(w, h, bpp);
        image->m_transIndex = 5;
        image->m_jpegQuality = 33;
        image->m_type = IMAGE_FORMAT_PNG;
        image->m_cancel = 1;   // neither transform looks at it
        const std::vector<uint8_t> original = Rows(*image);

        ASSERT_TRUE(image->FlipVertical());
        ExpectPixels(*image, w, h, [&](int32_t x, int32_t y) { return Pattern(x, h - 1 - y, bpp); });
        ASSERT_TRUE(image->FlipVertical());
        // Flipping moves whole rows, so two flips must restore even the junk in the padding.
        EXPECT_EQ(Rows(*image), original);

        ASSERT_TRUE(image->MirrorHorizontal());
        ExpectPixels(*image, w, h, [&](int32_t x, int32_t y) { return Pattern(w - 1 - x, y, bpp); });
        // What lies right of the last pixel is cleared, not left as it was.
        const uint8_t* row = image->GetBits();
        // At 1 bit, 11 pixels use 2 bytes and the last one holds 3 pixels, so the mask 0xFF >> 3 =
        // 0x1F covers the spare bits. At 4 bits it is 6 bytes and mask 0x0F. At 24 bits 33 bytes
        // are used with no spare bits, and only the padding remains to check.
        const int32_t used = (w * bpp + 7) / 8;
        if ((w * bpp) % 8) {
            EXPECT_EQ(row[used - 1] & (0xFF >> ((w * bpp) % 8)), 0);
        }
        for (int32_t i = used; i < image->GetStride(); ++i) EXPECT_EQ(row[i], 0) << "padding byte " << i;
        // Compared by pixels and not with the saved bytes, because mirroring has cleared the
        // padding.
        ASSERT_TRUE(image->MirrorHorizontal());
        ExpectPixels(*image, w, h, [&](int32_t x, int32_t y) { return Pattern(x, y, bpp); });

        EXPECT_EQ(image->m_transIndex, 5);
        EXPECT_EQ(image->m_jpegQuality, 33);
        EXPECT_EQ(image->m_type, IMAGE_FORMAT_PNG);
        EXPECT_EQ(image->m_cancel, 1);
    }
    // With a single column each pixel is its own mirror image, the smallest width there is.
    auto narrow = Patterned(1, 4, 24);
    ASSERT_TRUE(narrow->MirrorHorizontal());
    ExpectPixels(*narrow, 1, 4, [](int32_t x, int32_t y) { return Pattern(x, y, 24); });
}

TEST(Transform, FlipOfAViewLeavesTheOwner) {
    auto owner = Patterned(4, 3, 8);
    const std::vector<uint8_t> before = Rows(*owner);
    TestImage view;
    // The view must end up with a block of its own, because turning rows in a shared block would
    // turn the owner's picture as well.
    view.ShareFrom(owner.get());
    ASSERT_TRUE(view.FlipVertical());
    EXPECT_EQ(view.m_pSharedWith, nullptr);
    EXPECT_NE(view.m_pDib, owner->m_pDib);
    EXPECT_EQ(Rows(*owner), before);
    ExpectPixels(view, 4, 3, [](int32_t x, int32_t y) { return Pattern(x, 2 - y, 8); });
}

TEST(Transform, Invert) {
    auto palette = Patterned(5, 2, 4);
    // The fourth byte of an entry is not part of its colour, so inverting must leave it alone.
    palette->GetPalette()[3].rgbReserved = 0x42;
    palette->m_transIndex = 3;
    const std::vector<uint8_t> pixels = Rows(*palette);
    const uint32_t entry3 = palette->GetPaletteEntry(3);
    ASSERT_TRUE(palette->Invert());
    // A palette image is inverted through its entries only. The pixels keep their indices, which
    // is why the transparent index stays right without a change.
    EXPECT_EQ(Rows(*palette), pixels);
    EXPECT_EQ(palette->GetPaletteEntry(3), entry3 ^ 0xFFFFFF);
    EXPECT_EQ(palette->GetPalette()[3].rgbReserved, 0x42);
    EXPECT_EQ(palette->m_transIndex, 3);

    auto rgb = Patterned(3, 2, 24);
    // The transparent colour is inverted along with the pixels, so it still names the same ones:
    // 0x123456 ^ 0xFFFFFF is 0xEDCBA9, and the top byte stays 0.
    rgb->m_transColor = 0x00123456;
    ASSERT_TRUE(rgb->Invert());
    ExpectPixels(*rgb, 3, 2, [](int32_t x, int32_t y) { return Pattern(x, y, 24) ^ 0xFFFFFF; });
    EXPECT_EQ(rgb->m_transColor, 0x00EDCBA9u);
}

TEST(Transform, ConvertToGrayOfRgb) {
    auto image = Make(4, 1, 24);
    const uint32_t colours[] = {kRed, kGreen, kBlue, kWhite};
    Paint(*image, [&](int32_t x, int32_t) { return colours[x]; });
    image->m_transIndex = 2;
    image->m_transColor = kRed;
    ASSERT_TRUE(image->ConvertToGray());
    EXPECT_EQ(image->GetBpp(), 8);
    EXPECT_TRUE(image->HasGrayRamp());
    // Red, green and blue give 76, 150 and 28, which add up to 254, while white gives 255. The
    // grey of a mixture therefore cannot be found by adding the greys of its parts.
    const uint8_t expected[] = {76, 150, 28, 255};
    ExpectPixels(*image, 4, 1, [&](int32_t x, int32_t) { return expected[x]; });
    // A 24-bit source has no palette for the index to point into, so the 2 is dropped and not
    // mapped to a grey.
    EXPECT_EQ(image->m_transIndex, -1);
}

TEST(Transform, ConvertToGrayOfPaletteImages) {
    // 1 and 4 bits: a new 8-bit image; the transparent index follows its colour.
    for (uint16_t bpp : {uint16_t(1), uint16_t(4)}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        auto image = Make(3, 2, bpp);
        image->SetPaletteEntryQuad(0, kWhite);
        image->SetPaletteEntryQuad(1, kRed);
        if (bpp == 4) {
            image->SetPaletteEntryQuad(2, kGreen);
            image->SetPaletteEntryQuad(3, kRed);
        }
        const uint8_t top = bpp == 4 ? 3 : 1;
        // The bottom row alternates white and red; the upper row uses only the index that is made
        // transparent. At 4 bits entries 1 and 3 are both red, so both must end at the same grey.
        // The junk left in entries 4 to 15 does no harm, as no pixel uses them.
        Paint(*image, [&](int32_t x, int32_t y) { return uint32_t(y == 0 ? x % 2 : top); });
        image->m_transIndex = top;
        ASSERT_TRUE(image->ConvertToGray());
        EXPECT_EQ(image->GetBpp(), 8);
        EXPECT_TRUE(image->HasGrayRamp());
        // In a grey ramp the index is the grey value itself, so the transparent red becomes index
        // 76.
        EXPECT_EQ(image->m_transIndex, 76);
        ExpectPixels(*image, 3, 2, [](int32_t x, int32_t y) { return y == 0 ? (x % 2 ? 76u : 255u) : 76u; });
    }

    // 8 bits: in place, same block.
    auto image = Make(2, 2, 8);
    image->FillGrayPalette();
    // Only two entries leave the ramp: 9 turns from green into 150 and 10 from blue into 28, while
    // pixel 200 is grey already and keeps its value.
    image->SetPaletteEntryQuad(9, kGreen);
    image->SetPaletteEntryQuad(10, kBlue);
    Paint(*image, [](int32_t x, int32_t y) { return uint32_t(y == 0 ? 9 + x : 200); });
    image->m_transIndex = 10;
    uint8_t* block = image->m_pDib;
    ASSERT_TRUE(image->ConvertToGray());
    EXPECT_EQ(image->m_pDib, block);
    EXPECT_TRUE(image->HasGrayRamp());
    EXPECT_EQ(image->m_transIndex, 28);
    ExpectPixels(*image, 2, 2, [](int32_t x, int32_t y) { return y == 0 ? (x ? 28u : 150u) : 200u; });
}

TEST(Transform, RotateByZeroShiftsByOnePixel) {
    for (uint16_t bpp : kDepths) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        auto image = Patterned(9, 4, bpp);
        ASSERT_TRUE(image->Rotate(0));
        // Pixel (x, y) comes from (x - 1, y - 1), held at 0. Columns 0 and 1 both show source
        // column 0, and the last source column and top row drop out. This offset is part of the
        // expected result.
        ExpectPixels(*image, 9, 4, [bpp](int32_t x, int32_t y) {
            return Pattern(std::max(x - 1, 0), std::max(y - 1, 0), bpp);
        });
    }
}

TEST(Transform, RotateByNinetyDegrees) {
    for (uint16_t bpp : kDepths) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        const int32_t w = 5, h = 3;
        auto image = Patterned(w, h, bpp);
        ASSERT_TRUE(image->Rotate(90));
        // Turned clockwise: the bottom-left pixel ends at the top left.
        ExpectPixels(*image, h, w, [&](int32_t x, int32_t y) {
            return Pattern(w - 1 - y, std::max(x - 1, 0), bpp);
        });
        EXPECT_EQ(Value(*image, 0, w - 1), Pattern(0, 0, bpp));
    }
}

TEST(Transform, RotateKeepsPaletteAndIndices) {
    auto image = Make(4, 4, 8);
    image->FillGrayPalette();
    image->SetPaletteEntryQuad(3, kRed);
    image->SetPaletteEntryQuad(7, kRed);   // the same colour again: indices are not matched
    Paint(*image, [](int32_t, int32_t) { return 7u; });
    // The 256 entries of 4 bytes that follow the 40-byte header.
    const std::vector<uint8_t> palette(image->m_pDib + 40, image->m_pDib + 40 + 1024);
    // Rotation copies indices, so 7 stays 7 although entry 3 has the same colour. Resizing looks
    // colours up and would give 3.
    ASSERT_TRUE(image->Rotate(0));
    ExpectPixels(*image, 4, 4, [](int32_t, int32_t) { return 7u; });
    EXPECT_EQ(std::vector<uint8_t>(image->m_pDib + 40, image->m_pDib + 40 + 1024), palette);
}

TEST(Transform, RotateFillsOutsideWithTheTransparency) {
    struct Case {
        uint16_t bpp;
        int32_t transIndex;
        // corner is what Value must return at (0, 0), a place the turned square does not cover: an
        // index, or a colour at 24 bits.
        uint32_t transColor, corner;
    };
    // At 24 bits the transparent colour fills the outside only when the index is not -1; otherwise
    // it is black. Palette images fill with the transparent index itself, and with index 0 when
    // there is none.
    static const Case cases[] = {
        {24, -1, kGreen, 0},      {24, 0, kGreen, kGreen}, {8, -1, 0, 0},
        {8, 9, 0, 9},             {4, 6, 0, 6},           {1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, transparent index " << c.transIndex);
        auto image = Make(6, 6, c.bpp);
        Paint(*image, [](int32_t, int32_t) { return 0u; });
        image->m_transIndex = c.transIndex;
        image->m_transColor = c.transColor;
        ASSERT_TRUE(image->Rotate(45));
        // The result is 7 x 8 although a square turned by 45 degrees is symmetric, so any change
        // in the size arithmetic shows here.
        EXPECT_EQ(image->GetWidth(), 7);
        EXPECT_EQ(image->GetHeight(), 8);
        EXPECT_EQ(Value(*image, 0, 0), c.corner);
        EXPECT_EQ(Value(*image, 4, 4), 0u);
        EXPECT_EQ(image->m_transIndex, c.transIndex);
        EXPECT_EQ(image->m_transColor, c.transColor);
    }
}

TEST(Transform, RotateOfOnePixelAndOfBadAngles) {
    auto dot = Patterned(1, 1, 24);
    ASSERT_TRUE(dot->Rotate(45));
    EXPECT_TRUE(dot->IsValid());
    // One pixel turned by 45 degrees shrinks to size 0 x 0 and still counts as a valid image.
    // Callers cannot take IsValid to mean that there are pixels; reading outside gives 0.
    EXPECT_EQ(dot->GetWidth(), 0);
    EXPECT_EQ(dot->GetHeight(), 0);
    EXPECT_EQ(dot->GetColorAt(0, 0), 0u);

    for (float angle : {NAN, INFINITY, -INFINITY}) {
        // No size can be computed from such an angle, so the call has to refuse before it touches
        // the image.
        auto image = Patterned(3, 2, 8);
        const std::vector<uint8_t> before = Rows(*image);
        EXPECT_FALSE(image->Rotate(angle));
        EXPECT_EQ(Rows(*image), before);
    }
    // A turned size beyond what an image may hold is refused like no memory.
    TestImage line(1 << 27, 2, 1);
    ASSERT_TRUE(line.IsValid());
    EXPECT_FALSE(line.Rotate(45));
    EXPECT_EQ(line.GetWidth(), 1 << 27);
}

TEST(Transform, ResizeFastPicksNearestSourcePixels) {
    for (uint16_t bpp : kDepths) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        auto image = Make(3, 2, bpp);
        uint32_t colours[6];
        // Six different colours at 24 bits. At 1 bit the indices repeat as 0, 1, 0, 1, 0, 1, the
        // most that depth allows.
        for (int i = 0; i < 6; ++i) colours[i] = bpp == 24 ? uint32_t(i) * 0x2A1B0C : uint32_t(i % (1 << bpp));
        if (bpp < 24) {
            // Resizing finds the index again from the colour, so the entries in use need different
            // colours; the junk from Make would make them all alike.
            for (int i = 0; i < (1 << bpp); ++i) image->SetPaletteEntryQuad(uint8_t(i), uint32_t(i) * 0x101010);
        }
        Paint(*image, [&](int32_t x, int32_t y) { return colours[y * 3 + x]; });
        ASSERT_TRUE(image->Resize(6, 5, true));
        // x scale 0.5, y scale 0.4: rows 0 1 2 come from row 0, rows 3 4 from row 1.
        ExpectPixels(*image, 6, 5, [&](int32_t x, int32_t y) { return colours[(y * 2 / 5) * 3 + x / 2]; });
    }
}

TEST(Transform, ResizeFastTakesTheFirstEntryOfAColour) {
    auto image = Make(2, 1, 8);
    image->FillGrayPalette();
    // Both entries are red and the pixels use 5. The result holds 2, the first match in the
    // palette, even though the size does not change.
    image->SetPaletteEntryQuad(2, kRed);
    image->SetPaletteEntryQuad(5, kRed);
    Paint(*image, [](int32_t, int32_t) { return 5u; });
    ASSERT_TRUE(image->Resize(2, 1, true));
    ExpectPixels(*image, 2, 1, [](int32_t, int32_t) { return 2u; });
}

TEST(Transform, ResizeBilinear) {
    // Two pixels to four: the half-way pixel is blended, the last source column
    // has no right neighbour and is taken as it is.
    auto wide = Make(2, 1, 24);
    Paint(*wide, [](int32_t x, int32_t) { return x ? 0xC864C8u : 0u; });
    ASSERT_TRUE(wide->Resize(4, 1, false));
    // The scale is 0.5, so pixels 0 to 3 fall on source positions 0, 0.5, 1 and 1.5. Pixel 1 is
    // the half-way blend: 0xC8 becomes 0x64 and 0x64 becomes 0x32. Pixel 3 would need column 2,
    // which does not exist.
    ExpectPixels(*wide, 4, 1, [](int32_t x, int32_t) {
        static const uint32_t row[] = {0, 0x643264, 0xC864C8, 0xC864C8};
        return row[x];
    });
    // The same for the last row.
    auto tall = Make(1, 2, 24);
    Paint(*tall, [](int32_t, int32_t y) { return y ? 0xC8u : 0u; });
    ASSERT_TRUE(tall->Resize(1, 4, false));
    ExpectPixels(*tall, 1, 4, [](int32_t, int32_t y) {
        static const uint32_t column[] = {0, 0x64, 0xC8, 0xC8};
        return column[y];
    });
    // Four corners to the centre of 3 x 3: the mean, truncated.
    auto square = Make(2, 2, 24);
    Paint(*square, [](int32_t x, int32_t y) { return uint32_t((x + 2 * y) * 10); });
    ASSERT_TRUE(square->Resize(4, 4, false));
    // The corners are 0, 10, 20 and 30. Pixel (1, 1) falls on source (0.5, 0.5), so each corner
    // counts a quarter: 60 / 4 = 15.
    EXPECT_EQ(square->GetColorAt(1, 1), 15u);
    // In a palette image the blend goes to the nearest entry: 127 is nearer black.
    auto mono = Make(2, 1, 1);
    mono->SetPaletteEntryQuad(0, 0);
    mono->SetPaletteEntryQuad(1, kWhite);
    Paint(*mono, [](int32_t x, int32_t) { return uint32_t(x); });
    ASSERT_TRUE(mono->Resize(4, 1, false));
    ExpectPixels(*mono, 4, 1, [](int32_t x, int32_t) { return x >= 2 ? 1u : 0u; });
}

TEST(Transform, ResizeToTheSameSizeKeepsTheColours) {
    for (uint16_t bpp : kDepths)
        for (bool fast : {true, false}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, fast " << fast);
            auto image = Patterned(7, 5, bpp);
            // Index and colour of the transparency are carried over to the resized image, unlike
            // the JPEG quality checked below.
            image->m_transIndex = 1;
            image->m_transColor = kBlue;
            image->m_jpegQuality = 20;
            ASSERT_TRUE(image->Resize(7, 5, fast));
            // At scale 1 each target falls exactly on a source pixel, so even the bilinear way has
            // nothing to blend.
            ExpectPixels(*image, 7, 5, [bpp](int32_t x, int32_t y) { return Pattern(x, y, bpp); });
            EXPECT_EQ(image->m_transIndex, 1);
            EXPECT_EQ(image->m_transColor, kBlue);
            EXPECT_EQ(image->m_jpegQuality, 75);   // the new image's own
        }
}

TEST(Transform, ResizeRefusesBadSizes) {
    // Zero and negative sides, then INT32_MIN, which has no positive counterpart in 32 bits, and
    // at last a size whose sides are each fine but which would need about 3 TB at 24 bits.
    static const int32_t sizes[][2] = {{0, 4}, {4, 0}, {-3, 4}, {4, -1}, {INT32_MIN, 2}, {1 << 20, 1 << 20}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1]);
        auto image = Patterned(3, 3, 24);
        const std::vector<uint8_t> before = Rows(*image);
        EXPECT_FALSE(image->Resize(s[0], s[1], false));
        EXPECT_EQ(image->GetWidth(), 3);
        EXPECT_EQ(Rows(*image), before);
    }
}

TEST(Transform, DepthChangesFollowTheTable) {
    // Refused returns false and unchanged returns true, but both must keep the block, the bytes
    // and the transparent index. Converted returns true with the new depth and no transparent
    // index.
    enum Outcome { kRefused, kUnchanged, kConverted };
    struct Case {
        bool reduce;
        int32_t bpp;
        Outcome from1, from4, from8, from24;
    };
    // ReduceDepth never goes up and RaiseDepth never goes down; asking for the present depth
    // succeeds without work. Depths outside 1, 4 and 8 for reducing, or 4, 8 and 24 for raising,
    // are refused for any source.
    static const Case cases[] = {
        {true, 1, kUnchanged, kConverted, kConverted, kConverted},
        {true, 4, kRefused, kUnchanged, kConverted, kConverted},
        {true, 8, kRefused, kRefused, kUnchanged, kConverted},
        {false, 4, kConverted, kUnchanged, kRefused, kRefused},
        {false, 8, kConverted, kConverted, kUnchanged, kRefused},
        {false, 24, kConverted, kConverted, kConverted, kUnchanged},
        {true, 0, kRefused, kRefused, kRefused, kRefused},
        {true, 2, kRefused, kRefused, kRefused, kRefused},
        {true, 24, kRefused, kRefused, kRefused, kRefused},
        {false, 1, kRefused, kRefused, kRefused, kRefused},
        {false, 16, kRefused, kRefused, kRefused, kRefused},
        {false, 32, kRefused, kRefused, kRefused, kRefused},
        {false, -1, kRefused, kRefused, kRefused, kRefused},
    };
    for (const Case& c : cases) {
        const Outcome outcomes[] = {c.from1, c.from4, c.from8, c.from24};
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(testing::Message() << (c.reduce ? "ReduceDepth " : "RaiseDepth ") << c.bpp << " of a "
                                            << kDepths[d] << "-bit image");
            auto image = Patterned(5, 3, kDepths[d]);
            image->m_transIndex = 1;
            // An unchanged address shows that nothing was built anew, which equal pixels alone
            // would not prove.
            uint8_t* block = image->m_pDib;
            const std::vector<uint8_t> before = Rows(*image);
            const bool ok = c.reduce ? image->ReduceDepth(c.bpp, nullptr) : image->RaiseDepth(c.bpp);
            EXPECT_EQ(ok, outcomes[d] != kRefused);
            if (outcomes[d] == kConverted) {
                EXPECT_EQ(image->GetBpp(), c.bpp);
                EXPECT_EQ(image->m_transIndex, -1);
            } else {
                EXPECT_EQ(image->m_pDib, block);
                EXPECT_EQ(image->GetBpp(), kDepths[d]);
                EXPECT_EQ(Rows(*image), before);
                EXPECT_EQ(image->m_transIndex, 1);
            }
        }
    }
}

TEST(Transform, ReduceDepthToTheStandardPalettes) {
    struct Case {
        int32_t bpp;
        uint32_t colour;
        uint8_t index;
    };
    // The 1-bit pair marks the border between black and white: 0x80 is 127 away from white and 128
    // from black, so it goes to 1, while 0x7F goes to 0.
    static const Case cases[] = {
        // Pure red is entry 249: the band's own red is stored as 254.
        {4, 0xFA0505, 9},  {4, 0xBEBEBE, 7},  {4, 0x7F7F7F, 8},  {4, 0x101010, 0},
        {8, 0xFFAA00, 16}, {8, 0x503200, 21}, {8, 0xFF0000, 249}, {8, 0xFFFFFF, 255},
        {1, 0x808080, 1},  {1, 0x7F7F7F, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, colour " << std::hex << c.colour);
        auto image = Make(2, 2, 24);
        Paint(*image, [&](int32_t, int32_t) { return c.colour; });
        ASSERT_TRUE(image->ReduceDepth(c.bpp, nullptr));
        ExpectPixels(*image, 2, 2, [&](int32_t, int32_t) { return uint32_t(c.index); });
    }
}

TEST(Transform, ReduceDepthToOneBitWithAGivenPalette) {
    auto image = Make(3, 1, 24);
    const uint32_t colours[] = {0xC80032, 0x0000C8, 0xFF0000};
    Paint(*image, [&](int32_t x, int32_t) { return colours[x]; });
    // The members run blue, green, red, reserved, so the first entry is red and the second blue.
    // The palette only guides the choice of index; the result still gets black and white as its
    // own entries.
    const RGBQUAD redBlue[2] = {{0, 0, 255, 0}, {255, 0, 0, 0}};
    ASSERT_TRUE(image->ReduceDepth(1, redBlue));
    // Nearer red: index 0, which is black in the result.
    ExpectPixels(*image, 3, 1, [](int32_t x, int32_t) { return x == 1 ? 1u : 0u; });
    EXPECT_EQ(image->GetPaletteEntry(0), 0u);
    EXPECT_EQ(image->GetPaletteEntry(1), kWhite);
}

TEST(Transform, ReduceDepthMatchesTheNearestEntryEverywhere) {
    // Many colours against the standard palette and against given palettes full
    // of ties (repeated entries, few distinct values): each pixel gets the index
    // that the plain search gives, the first of equally close entries.
    uint32_t seed = 99;
    // The comma first advances seed and then returns it without its low 8 bits, which repeat
    // quickly in this kind of generator. The fixed seed gives the same pictures on each run.
    auto rnd = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    std::vector<RGBQUAD> few(256), repeated(256);
    // few has at most 4 * 3 * 2 = 24 different colours in 256 entries. In repeated the upper half
    // copies the lower, so each of its colours has an equal partner 128 places on.
    for (int i = 0; i < 256; ++i) {
        const uint8_t v = uint8_t((rnd() % 4) * 85);
        few[i] = RGBQUAD{v, uint8_t((rnd() % 3) * 127), uint8_t((rnd() % 2) * 255), 0};
        repeated[i] = i < 128 ? RGBQUAD{uint8_t(rnd()), uint8_t(rnd()), uint8_t(rnd()), 0} : repeated[i - 128];
    }
    const RGBQUAD* palettes[] = {nullptr, few.data(), repeated.data()};
    for (int32_t bpp : {8, 4})
        for (const RGBQUAD* palette : palettes) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, palette " << (palette == nullptr ? 0 : palette == few.data() ? 1 : 2));
            auto image = Make(64, 64, 24);
            Paint(*image, [&](int32_t, int32_t) { return rnd() & 0xFFFFFF; });
            // A one-pixel image that only carries the palette; FindNearestIndex on it supplies the
            // plain search to compare with.
            TestImage reference(1, 1, uint16_t(bpp));
            if (palette)
                reference.SetPalette(palette, 256);
            else
                reference.FillStandardPalette();
            std::vector<uint8_t> expected;
            // Worked out before the reduction, which replaces the colours these lookups need.
            // Entry y * 64 + x belongs to pixel (x, y).
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 64; ++x) expected.push_back(reference.FindNearestIndex(image->GetColorAt(x, y)));
            ASSERT_TRUE(image->ReduceDepth(bpp, palette));
            ExpectPixels(*image, 64, 64, [&](int32_t x, int32_t y) { return uint32_t(expected[size_t(y) * 64 + x]); });
        }
}

TEST(Transform, RaiseDepth) {
    // Black and white 1 bit to 24 bits.
    auto mono = Make(9, 2, 1);
    mono->SetPaletteEntryQuad(0, 0);
    mono->SetPaletteEntryQuad(1, kWhite);
    Paint(*mono, [](int32_t x, int32_t y) { return uint32_t((x + y) % 2); });
    ASSERT_TRUE(mono->RaiseDepth(24));
    ExpectPixels(*mono, 9, 2, [](int32_t x, int32_t y) { return (x + y) % 2 ? kWhite : 0u; });

    // 4 to 8 bits: the indices stay, except where the palette repeats a colour;
    // the entries after the copied ones are black, not stale memory.
    auto image = Make(16, 1, 4);
    // The greys run from 0x0F0F0F to 0xF0F0F0. None is black, so they cannot be confused with the
    // black entries that fill up the larger palette.
    for (int i = 0; i < 16; ++i) image->SetPaletteEntryQuad(uint8_t(i), 0x0F0F0F * uint32_t(i + 1));
    image->SetPaletteEntryQuad(12, image->GetPaletteEntry(4));
    Paint(*image, [](int32_t x, int32_t) { return uint32_t(x); });
    ASSERT_TRUE(image->RaiseDepth(8));
    // Entry 12 now has the colour of entry 4, so its pixel takes index 4, the first match.
    ExpectPixels(*image, 16, 1, [](int32_t x, int32_t) { return x == 12 ? 4u : uint32_t(x); });
    for (int i = 16; i < 256; ++i) EXPECT_EQ(image->GetPaletteEntry(uint8_t(i)), 0u) << "entry " << i;
}

TEST(Transform, CancelReplacesTheImageUnfilled) {
    struct Case {
        const char* name;
        std::function<bool(TestImage&)> run;
        // Size and depth expected after the call: those of the finished result, not of the 5 x 3
        // source.
        int32_t w, h;
        uint16_t bpp;
    };
    const Case cases[] = {
        {"Rotate 90", [](TestImage& i) { return i.Rotate(90); }, 3, 5, 8},
        {"Resize fast", [](TestImage& i) { return i.Resize(7, 2, true); }, 7, 2, 8},
        {"Resize bilinear", [](TestImage& i) { return i.Resize(2, 9, false); }, 2, 9, 8},
        {"ReduceDepth 4", [](TestImage& i) { return i.ReduceDepth(4, nullptr); }, 5, 3, 4},
        {"RaiseDepth 24", [](TestImage& i) { return i.RaiseDepth(24); }, 5, 3, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Patterned(5, 3, 8);
        // Raised before the call, so the transform meets it at once. It still returns true and
        // installs the new image, and it clears the flag, so neither the return value nor m_cancel
        // tells a caller that the run was cut short.
        image->m_cancel = 1;
        image->m_progress = 77;
        ASSERT_TRUE(c.run(*image));
        EXPECT_EQ(image->GetWidth(), c.w);
        EXPECT_EQ(image->GetHeight(), c.h);
        EXPECT_EQ(image->GetBpp(), c.bpp);
        EXPECT_EQ(image->m_cancel, 0);
        EXPECT_EQ(image->m_progress, 0);
        const std::vector<uint8_t> rows = Rows(*image);
        // Compares the number of zero bytes with the number of all bytes, padding included.
        EXPECT_EQ(std::count(rows.begin(), rows.end(), 0), long(rows.size())) << "rows not reached hold zeros";
    }
}

TEST(Transform, ProgressEndsAtZeroAfterAFullRun) {
    auto image = Patterned(4, 4, 24);
    // A leftover value from an earlier run, so the 0 below has to come from the transform.
    image->m_progress = 55;
    ASSERT_TRUE(image->Rotate(30));
    EXPECT_EQ(image->m_progress, 0);
    EXPECT_EQ(image->m_cancel, 0);
}
