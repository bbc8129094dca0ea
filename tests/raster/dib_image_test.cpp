/*
 * Exercises the image class on its own, without a device context: how Create chooses depth and row
 * size, how pixels and palette entries are read and written, and who owns the memory block. An
 * image is one block with header, colour table and rows behind each other, next to a header kept
 * in the object. Many cases first fill the rows with a known pattern, so that a write to a
 * neighbouring pixel or a wrong byte order shows. Reads outside the picture fall back on the
 * transparent index or colour, and writes there do nothing.
 */
#include <cstring>

#include "raster_test_util.h"

using rastertest::TestImage;

// Depths 0 and 1 become 1, 2 and 3 become 4, 5 and 7 become 8, and 9 or more becomes 24. Rows are
// padded to whole 32-bit units: 5 pixels at 24 bits are 15 bytes and take 16, 33 pixels at 1 bit
// take 8. A width of 0 is accepted and gives empty rows.
TEST(DibImage, CreateNormalisesDepthAndLaysOutRows) {
    struct Case {
        int32_t width;
        uint16_t bpp;
        uint16_t depth;
        uint32_t colors;
        int32_t stride;
    };
    static const Case cases[] = {
        {1, 0, 1, 2, 4},    {1, 1, 1, 2, 4},     {33, 1, 1, 2, 8},   {3, 2, 4, 16, 4},
        {3, 3, 4, 16, 4},   {5, 5, 8, 256, 8},   {5, 7, 8, 256, 8},  {5, 9, 24, 0, 16},
        {5, 16, 24, 0, 16}, {5, 32, 24, 0, 16},  {0, 8, 8, 256, 0},  {4, 8, 8, 256, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " bpp " << c.bpp);
        TestImage image;
        ASSERT_NE(image.Create(c.width, 3, c.bpp), nullptr);
        const BITMAPINFOHEADER& h = image.GetHeader();
        // The unary plus hands the macro a promoted value instead of a reference to the header
        // field.
        EXPECT_EQ(+h.biBitCount, c.depth);
        EXPECT_EQ(+h.biClrUsed, c.colors);
        EXPECT_EQ(image.GetStride(), c.stride);
        EXPECT_EQ(+h.biSizeImage, uint32_t(c.stride) * 3);
        EXPECT_EQ(+h.biSize, 40u);
        EXPECT_EQ(+h.biPlanes, 1);
        EXPECT_EQ(+h.biCompression, 0u);
        EXPECT_EQ(image.GetDibSize(), 40 + 4 * c.colors + uint32_t(c.stride) * 3);
        // The block starts with the same 40 bytes as the object's header, so it can be passed on
        // whole as a packed DIB.
        EXPECT_EQ(memcmp(image.m_pDib, &h, 40), 0);
        EXPECT_EQ(image.GetBits(), image.m_pDib + 40 + 4 * c.colors);
        EXPECT_EQ(image.m_pBits, image.GetBits());
        EXPECT_EQ(image.m_colorKind, c.depth <= 8 ? 1 : 2);
        EXPECT_EQ(image.GetPalette() != nullptr, c.colors != 0);
    }
}

TEST(DibImage, CreateRefusesSizesItCannotHold) {
    // The size 1 << 29 by 0 holds no pixels, yet a row would need 3 x 2^29 bytes, so the product
    // of the sides cannot be the only check. 16385 squared is just above the limit of 2^28 pixels.
    static const int32_t sizes[][2] = {
        {-1, 10}, {10, -1}, {INT32_MIN, 1}, {3000000, 2000000}, {1 << 29, 0}, {16385, 16385},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1]);
        // The image starts out valid, so a refused Create must also drop the old picture.
        TestImage image(8, 8, 8);
        EXPECT_EQ(image.Create(s[0], s[1], 24), nullptr);
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetBits(), nullptr);
        EXPECT_EQ(image.GetStride(), 0);
        EXPECT_EQ(image.GetDibSize(), 40u);
        EXPECT_EQ(image.GetColorAt(0, 0), 0u);
    }
    TestImage edge;
    EXPECT_NE(edge.Create(1 << 14, 1 << 14, 1), nullptr);   // exactly the pixel limit
}

TEST(DibImage, ResetAndClearedStates) {
    // An image without pixels has two states. A fresh one has a 40-byte header, no transparent
    // index (-1) and quality 75; one emptied by TakeOver has zeros in these places, so its
    // transparent index reads 0, not -1.
    TestImage fresh;
    EXPECT_FALSE(fresh.IsValid());
    EXPECT_EQ(fresh.GetDibSize(), 40u);
    EXPECT_EQ(fresh.m_transIndex, -1);
    EXPECT_EQ(fresh.m_jpegQuality, 75);
    EXPECT_STREQ(fresh.GetLastErrorText(), "");

    TestImage owner(4, 4, 8);
    owner.m_jpegQuality = 50;
    TestImage taker;
    taker.TakeOver(&owner);
    EXPECT_FALSE(owner.IsValid());
    EXPECT_EQ(owner.GetDibSize(), 0u);
    EXPECT_EQ(owner.m_transIndex, 0);
    EXPECT_EQ(owner.m_jpegQuality, 0);
    EXPECT_TRUE(taker.IsValid());
    EXPECT_EQ(taker.m_jpegQuality, 50);
    EXPECT_EQ(taker.GetWidth(), 4);
    // Create turns a cleared image into a proper one again.
    EXPECT_NE(owner.Create(2, 2, 1), nullptr);
    EXPECT_EQ(owner.GetHeader().biSize, 40u);
}

TEST(DibImage, PixelsOutsideAndWithoutPalette) {
    TestImage pal(4, 4, 8);
    pal.FillGrayPalette();
    EXPECT_EQ(pal.GetIndexAt(-1, 0), 0);
    pal.m_transIndex = 5;
    EXPECT_EQ(pal.GetIndexAt(4, 0), 5);
    EXPECT_EQ(pal.GetColorAt(0, 4), 0x050505u);
    pal.SetIndexAt(4, 0, 9);   // ignored

    TestImage rgb(4, 4, 24);
    // A 24-bit image has no colour table, so what follows the 40 header bytes is the rows.
    memset(rgb.m_pBits, 0x11, rgb.GetDibSize() - 40);
    EXPECT_EQ(rgb.GetIndexAt(1, 1), 0);
    EXPECT_EQ(rgb.GetIndexAt(-1, 1), 0);
    // The transparent colour alone changes nothing: it is returned for outside pixels once
    // m_transIndex is no longer -1.
    rgb.m_transColor = 0x123456;
    EXPECT_EQ(rgb.GetColorAt(9, 9), 0u);
    rgb.m_transIndex = 3;
    EXPECT_EQ(rgb.GetColorAt(9, 9), 0x123456u);
    rgb.SetColorAt(1, 2, 0xA1B2C3);
    EXPECT_EQ(rgb.GetColorAt(1, 2), 0xA1B2C3u);
    // Row y starts y strides after m_pBits, so pixel (1, 2) is two rows and three bytes in.
    const uint8_t* p = rgb.m_pBits + 2 * rgb.GetStride() + 3;
    EXPECT_EQ(p[0], 0xC3);   // blue first
    EXPECT_EQ(p[2], 0xA1);
    rgb.SetColorRefAt(0, 0, 0x0000FF);   // COLORREF red
    EXPECT_EQ(rgb.GetColorAt(0, 0), 0xFF0000u);

    TestImage empty;
    EXPECT_EQ(empty.GetIndexAt(0, 0), 0);
    // Without a picture even a set transparent index gives colour 0.
    empty.m_transIndex = 2;
    EXPECT_EQ(empty.GetColorAt(0, 0), 0u);
    empty.SetColorAt(0, 0, 1);
    empty.SetPaletteEntry(0, 1, 2, 3);
    EXPECT_EQ(empty.GetPaletteEntry(0), 0u);
}

TEST(DibImage, SubBytePixelsKeepTheirNeighbours) {
    TestImage four(8, 1, 4);
    memset(four.m_pBits, 0xAA, four.GetStride());
    // Only the low four bits of 0x1F are stored. Pixel 2 is the high half of byte 1, so 0xAA
    // becomes 0xFA and pixel 3 keeps its 10.
    four.SetIndexAt(2, 0, 0x1F);
    EXPECT_EQ(four.m_pBits[1], 0xFA);
    EXPECT_EQ(four.GetIndexAt(2, 0), 15);
    EXPECT_EQ(four.GetIndexAt(3, 0), 10);

    TestImage one(16, 1, 1);
    memset(one.m_pBits, 0x00, one.GetStride());
    one.SetIndexAt(0, 0, 3);
    // The leftmost pixel is the highest bit: pixel 9 is bit 6 of byte 1, hence 0x40.
    one.SetIndexAt(9, 0, 1);
    EXPECT_EQ(one.m_pBits[0], 0x80);
    EXPECT_EQ(one.m_pBits[1], 0x40);
    EXPECT_EQ(one.GetIndexAt(9, 0), 1);
    EXPECT_EQ(one.GetIndexAt(8, 0), 0);
}

TEST(DibImage, PaletteAccess) {
    TestImage image(2, 2, 1);
    image.SetPaletteEntry(0, 0, 0, 0);
    image.SetPaletteEntry(1, 255, 255, 255);
    image.SetPaletteEntry(uint8_t(256), 10, 20, 30);   // wraps to entry 0
    EXPECT_EQ(image.GetPaletteEntry(0), 0x0A141Eu);
    image.SetPaletteEntry(2, 1, 1, 1);                  // beyond the table: ignored
    EXPECT_EQ(image.GetPaletteEntry(2), 0u);
    uint8_t r, g, b;
    EXPECT_TRUE(image.GetPaletteRgb(1, &r, &g, &b));
    EXPECT_EQ(r + g + b, 765);
    EXPECT_FALSE(image.GetPaletteRgb(2, &r, &g, &b));

    image.SetPaletteEntry(0, 0, 0, 0);
    EXPECT_EQ(image.FindNearestIndex(0x808080), 1);   // 3 x 127^2 against 3 x 128^2
    image.SetPaletteEntry(1, 0, 0, 0);
    EXPECT_EQ(image.FindNearestIndex(0x808080), 0);   // equal distances: the first wins

    image.SetPaletteEntryColorRef(1, 0x0000FF);        // COLORREF red
    EXPECT_EQ(image.GetPaletteEntry(1), 0xFF0000u);
    EXPECT_EQ(image.GetTransparentColor(), 0u);
    image.m_transIndex = 1;
    EXPECT_EQ(image.GetTransparentColor(), 0xFF0000u);

    const uint8_t reds[] = {1, 2, 3};
    // With no green or blue array the red values serve all three channels. The count of 3 is
    // larger than the table of 2.
    image.SetPaletteRgbArrays(3, reds, nullptr, nullptr);
    EXPECT_EQ(image.GetPaletteEntry(1), 0x020202u);
    const uint8_t triples[] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    // Triples are red first: entry 1 takes bytes 6, 5, 4.
    image.SetPaletteRgbTriples(triples, 3);
    EXPECT_EQ(image.GetPaletteEntry(1), 0x060504u);

    image.TintPalette(0xFFFFFF, 150);   // clamped to 100
    EXPECT_EQ(image.GetPaletteEntry(0), 0xFFFFFFu);
}

TEST(DibImage, GreyRamps) {
    TestImage four(2, 2, 4);
    // Sixteen greys step by 255 / 15 = 17, or 0x11. HasGrayRamp still refuses them; it accepts the
    // 256-entry ramp, and one channel off by one is enough to lose it.
    four.FillGrayPalette();
    EXPECT_EQ(four.GetPaletteEntry(1), 0x111111u);
    EXPECT_EQ(four.GetPaletteEntry(15), 0xFFFFFFu);
    EXPECT_FALSE(four.HasGrayRamp());
    TestImage eight(2, 2, 8);
    eight.FillGrayPalette();
    EXPECT_TRUE(eight.HasGrayRamp());
    eight.SetPaletteEntry(200, 200, 200, 201);
    EXPECT_FALSE(eight.HasGrayRamp());
    TestImage rgb(2, 2, 24);
    EXPECT_FALSE(rgb.HasGrayRamp());
}

TEST(DibImage, ExchangeIndicesSwapsEntriesAndPixels) {
    TestImage image(5, 2, 4);
    image.FillGrayPalette();
    const uint8_t before[2][5] = {{0, 3, 1, 3, 0}, {3, 0, 2, 15, 3}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) image.SetIndexAt(x, y, before[y][x]);
    // Equal indices must change nothing; the real exchange below swaps table entries and pixels
    // together, so the picture looks the same.
    image.ExchangeIndices(1, 1);
    EXPECT_EQ(image.GetIndexAt(2, 0), 1);
    image.ExchangeIndices(0, 3);
    EXPECT_EQ(image.GetPaletteEntry(0), 0x333333u);
    EXPECT_EQ(image.GetPaletteEntry(3), 0u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t v = before[y][x];
            EXPECT_EQ(image.GetIndexAt(x, y), v == 0 ? 3 : (v == 3 ? 0 : v)) << x << "," << y;
        }
}

TEST(DibImage, ColourOrder) {
    EXPECT_EQ(CDibImage::ColorRefToRgbQuad(0xFF), 0xFF0000u);
    EXPECT_EQ(CDibImage::ColorRefToRgbQuad(0xAB010203), 0x030201u);
    EXPECT_EQ(CDibImage::SwapRedBlue(0x00FF0000), 0xFFu);

    TestImage rgb(4, 1, 24);
    uint8_t row[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE, 0xEE, 0xEE};
    // The length counts bytes. Pixels start at bytes 0 and 3, so the second is swapped whole
    // although it ends at byte 5, and the third stays.
    rgb.SwapRedBlueInRow(row, 4);   // pixels that begin inside the first 4 bytes
    const uint8_t expected[16] = {3, 2, 1, 6, 5, 4, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(memcmp(row, expected, 16), 0);
    TestImage pal(4, 1, 8);
    pal.SwapRedBlueInRow(row, 12);
    EXPECT_EQ(memcmp(row, expected, 16), 0);
}

TEST(DibImage, CopiesTakeOversAndViewsFreeEachBlockOnce) {
    // On the heap, so the test decides the order of destruction. A block freed twice shows as a
    // heap error, not as a failed expectation.
    TestImage* owner = new TestImage(3, 3, 8);
    owner->FillGrayPalette();
    owner->SetIndexAt(1, 1, 77);
    owner->m_transIndex = 4;

    TestImage* view = new TestImage;
    view->ShareFrom(owner);
    EXPECT_EQ(view->m_pDib, owner->m_pDib);
    EXPECT_EQ(view->m_pSharedWith, owner);
    EXPECT_EQ(view->m_transIndex, 4);

    TestImage copy;
    // Copying from a view gives the copy a block of its own, which is why it can outlive both the
    // view and the owner below.
    copy.CopyFrom(view);
    EXPECT_NE(copy.m_pDib, owner->m_pDib);
    EXPECT_EQ(copy.m_pSharedWith, nullptr);
    EXPECT_EQ(copy.GetIndexAt(1, 1), 77);
    EXPECT_EQ(memcmp(copy.m_pDib, owner->m_pDib, owner->GetDibSize()), 0);

    TestImage assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetIndexAt(1, 1), 77);

    // Create on a view leaves the block with its owner.
    view->Create(2, 2, 1);
    EXPECT_EQ(view->m_pSharedWith, nullptr);
    EXPECT_EQ(owner->GetIndexAt(1, 1), 77);
    delete view;
    delete owner;
    EXPECT_EQ(copy.GetIndexAt(1, 1), 77);

    CDibImage shape(&copy);
    EXPECT_EQ(shape.GetWidth(), 3);
    EXPECT_EQ(shape.GetPaletteEntry(200), 0xC8C8C8u);
    // The cast picks the pointer constructor; a bare nullptr would also fit the ones taking
    // handles.
    CDibImage none(static_cast<const CDibImage*>(nullptr));
    EXPECT_FALSE(none.IsValid());
}

TEST(DibImage, ExpandMaskedPixels) {
    // One row of two 16-bit pixels, all bits set, then 565 white.
    TestImage image(2, 2, 24);
    // Little-endian pixels: 0x7FFF, 0x7C00, 0xFFFF, 0x001F. Channels are shifted up without
    // filling the low bits, so five set bits give 0xF8 and six give 0xFC.
    const uint8_t source[] = {0xFF, 0x7F, 0x00, 0x7C, 0xFF, 0xFF, 0x1F, 0x00};
    image.ExpandMaskedPixels(source, 0x7C00, 0x03E0, 0x001F, 16);
    EXPECT_EQ(image.GetColorAt(0, 0), 0xF8F8F8u);
    EXPECT_EQ(image.GetColorAt(1, 0), 0xF80000u);
    image.ExpandMaskedPixels(source, 0xF800, 0x07E0, 0x001F, 16);
    EXPECT_EQ(image.GetColorAt(0, 1), 0xF8FCF8u);
    EXPECT_EQ(image.GetColorAt(1, 1), 0x0000F8u);

    // The fourth byte of each pixel is dropped: bytes 13, 14, 15 make 0x0F0E0D.
    const uint8_t quad[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    image.ExpandMaskedPixels(quad, 0xFF0000, 0xFF00, 0xFF, 32);
    EXPECT_EQ(image.GetColorAt(0, 0), 0x030201u);
    EXPECT_EQ(image.GetColorAt(1, 1), 0x0F0E0Du);
}
