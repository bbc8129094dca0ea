// Drawing images into device contexts and exchanging them with Windows: global
// blocks holding packed DIBs, and device-dependent bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dib_image.h"
#include "raster_test_util.h"
#include "win32_driver.h"
#include "win32_screen.h"
#include "win32_test_hooks.h"
#include "windows.h"
#include "gdi_balance.h"

namespace {

using rastertest::Bytes;
using rastertest::TestImage;

// The destination's background (0xRRGGBB), stored exactly at every depth.
constexpr uint32_t kBack = 0xFF00FF;

class Drawing : public GdiBalanceTest {};

// A memory context with a bitmap of the screen's depth, filled with one colour;
// pixels read back as 0xRRGGBB, (x, y) from the top left.
struct Target : MemoryBitmap {
    // The pixels go in as a 32-bit DIB, and SetDIBits converts them to whatever depth the bitmap
    // has. Info relies on width and height, which are set before the body runs.
    Target(int w, int h, uint32_t fill = kBack) : MemoryBitmap(w, h), width(w), height(h) {
        std::vector<uint32_t> pixels(size_t(w) * h, fill);
        BITMAPINFO info = Info();
        SetDIBits(dc, bitmap, 0, h, pixels.data(), &info, DIB_RGB_COLORS);
    }
    // The negative height makes the rows top-down, so that row 0 is the top one and pixel (x, y)
    // lies at y * width + x. At 32 bits a row needs no padding.
    BITMAPINFO Info() const {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        return info;
    }
    // Reads the whole bitmap back for one pixel, which is fine for the small targets here. The
    // mask removes the unused top byte. The coordinates are not checked, so they must lie inside
    // the bitmap.
    uint32_t At(int x, int y) const {
        std::vector<uint32_t> pixels(size_t(width) * height);
        BITMAPINFO info = Info();
        GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
        return pixels[size_t(y) * width + x] & 0xFFFFFF;
    }
    std::vector<uint32_t> Row(int y) const {
        std::vector<uint32_t> row;
        for (int x = 0; x < width; ++x) row.push_back(At(x, y));
        return row;
    }
    int width, height;
};

// A one-row image of three pixels: red, green, blue, at any depth. Palette
// images take them from their colour tables; 1 bit has only two, so its third
// pixel repeats the first.
void ThreePixels(TestImage& image, uint16_t bpp) {
    image.Create(3, 1, bpp);
    const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    if (bpp < 24) {
        // Entry i gets colour i, so green is index 1 at each palette depth. The cases below rely
        // on that when they set m_transIndex to 1.
        for (uint8_t i = 0; i < (bpp == 1 ? 2 : 3); ++i) image.SetPaletteEntryQuad(i, colours[i]);
        for (int x = 0; x < 3; ++x) image.SetIndexAt(x, 0, uint8_t(bpp == 1 ? x % 2 : x));
    } else {
        for (int x = 0; x < 3; ++x) image.SetColorAt(x, 0, colours[x]);
    }
}

TEST_F(Drawing, DrawPutsTheImageAtItsNaturalSizeOrStretched) {
    // Image rows count from the bottom: y = 1 is the upper row here and lands above y = 0 on the
    // target.
    TestImage image(2, 2, 24);
    image.SetColorAt(0, 1, 0x112233);   // top row of the picture
    image.SetColorAt(1, 1, 0x445566);
    image.SetColorAt(0, 0, 0x778899);
    image.SetColorAt(1, 0, 0xAABBCC);
    Target t(6, 4);
    // A width and height of -1 stand for the image's own size.
    EXPECT_EQ(image.Draw(t.dc, 1, 1, -1, -1), 1);
    EXPECT_EQ(t.Row(0), (std::vector<uint32_t>{kBack, kBack, kBack, kBack, kBack, kBack}));
    EXPECT_EQ(t.Row(1), (std::vector<uint32_t>{kBack, 0x112233, 0x445566, kBack, kBack, kBack}));
    EXPECT_EQ(t.Row(2), (std::vector<uint32_t>{kBack, 0x778899, 0xAABBCC, kBack, kBack, kBack}));

    // At twice the size each pixel covers two columns and two rows, so target rows 1 and 2 lie on
    // either side of the border between the picture's rows.
    Target big(4, 4);
    EXPECT_EQ(image.Draw(big.dc, 0, 0, 4, 4), 1);
    EXPECT_EQ(big.Row(1), (std::vector<uint32_t>{0x112233, 0x112233, 0x445566, 0x445566}));
    EXPECT_EQ(big.Row(2), (std::vector<uint32_t>{0x778899, 0x778899, 0xAABBCC, 0xAABBCC}));

    // DrawStretched passes a negative width on: GDI mirrors.
    Target mirrored(2, 2);
    // Starting at x = 2 with width -2 covers columns 1 and 0, from right to left.
    EXPECT_EQ(image.DrawStretched(mirrored.dc, 2, 0, -2, 2), 1);
    EXPECT_EQ(mirrored.Row(0), (std::vector<uint32_t>{0x445566, 0x112233}));
}

// The transparent pixel (the middle one) keeps the destination, at every depth
// of the image and of the screen, at the natural size and stretched.
TEST_F(Drawing, TransparentColourLeavesTheDestination) {
    for (int screen : {32, 24, 16, 8}) {
        for (uint16_t bpp : {1, 4, 8, 24}) {
            SCOPED_TRACE(testing::Message() << "screen " << screen << ", image " << bpp << " bits");
            // The screen must be set before the Target is built, as the Target's bitmap takes its
            // depth from it.
            win32::SetScreen(1024, 768, screen);
            TestImage image;
    ThreePixels(image, bpp);
            image.m_transIndex = 1;
            image.m_transColor = 0x00FF00;   // taken only at 24 bits
            // The 1-bit image repeats red in its third pixel, having no entry for blue.
            const uint32_t third = bpp == 1 ? 0xFF0000 : 0x0000FF;
            // One column to the left and one row below stay free, so drawing outside the 3 x 1
            // rectangle would show.
            Target t(4, 2);
            EXPECT_EQ(image.Draw(t.dc, 1, 0, -1, -1), 1);
            EXPECT_EQ(t.Row(0), (std::vector<uint32_t>{kBack, 0xFF0000, kBack, third}));
            EXPECT_EQ(t.Row(1), (std::vector<uint32_t>(4, kBack)));

            // Stretched to twice the width, the transparent pixel must keep both of its columns, 2
            // and 3: what is left out has to be stretched exactly like the picture.
            Target wide(6, 1);
            EXPECT_EQ(image.Draw(wide.dc, 0, 0, 6, 1), 1);
            EXPECT_EQ(wide.Row(0), (std::vector<uint32_t>{0xFF0000, 0xFF0000, kBack, kBack, third, third}));
        }
    }
}

TEST_F(Drawing, NothingIsDrawnWhereTheRectangleIsNotVisible) {
    TestImage image;
    ThreePixels(image, 8);
    image.m_transIndex = 1;
    Target t(8, 2);
    // From here on only columns 0 and 1 of the target can change.
    ASSERT_EQ(IntersectClipRect(t.dc, 0, 0, 2, 2), SIMPLEREGION);
    // Having nothing visible to draw counts as success: these three calls return 1, not the 0
    // given for a missing image or context.
    EXPECT_EQ(image.Draw(t.dc, 4, 0, -1, -1), 1) << "outside the clip rectangle";
    EXPECT_EQ(image.Draw(t.dc, 0, 5, -1, -1), 1) << "below the bitmap";
    EXPECT_EQ(image.Draw(t.dc, 0, 0, 0, 0), 1) << "an empty rectangle";
    EXPECT_EQ(t.Row(0), (std::vector<uint32_t>(8, kBack)));
    // Inside it, drawing is cut to it.
    EXPECT_EQ(image.Draw(t.dc, 1, 0, -1, -1), 1);
    EXPECT_EQ(t.Row(0), (std::vector<uint32_t>{kBack, 0xFF0000, kBack, kBack, kBack, kBack, kBack, kBack}));
}

TEST_F(Drawing, TilesCoverTheRectangleAndTheLastOnesReachPastIt) {
    TestImage image(64, 64, 24);
    // Red holds x, green holds y and blue is 1, so each pixel has a colour of its own and none is
    // 0. A 0 on the target therefore means that nothing was drawn there.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) image.SetColorAt(x, y, uint32_t(0x010000 * x + 0x000100 * y + 1));
    image.m_transIndex = 0;
    image.m_transColor = 0x000000;   // a colour the picture does not hold
    Target t(400, 400, 0);
    // Tiles start at 100, 164, 228 and 292. The next start, 356, lies past the edge at 300, and
    // the last tile runs on to 355.
    const RECT area{100, 100, 300, 300};
    EXPECT_EQ(image.DrawTiled(t.dc, &area), 1);
    // The picture's top row is its row 63: (x, 63) at the top of each tile.
    const uint32_t topLeft = 0x000000 + 0x3F00 + 1, bottomRight = 0x3F0000 + 1;
    for (int ty : {100, 164, 228, 292}) {
        for (int tx : {100, 164, 228, 292}) {
            SCOPED_TRACE(testing::Message() << "tile at " << tx << ", " << ty);
            // The corner shows image pixel (0, 63), colour 0x003F01, and the opposite one (63, 0),
            // colour 0x3F0001. Checking both proves that each tile is complete and the right way
            // up.
            EXPECT_EQ(t.At(tx, ty), topLeft);
            EXPECT_EQ(t.At(tx + 63, ty + 63), bottomRight);
        }
    }
    EXPECT_EQ(t.At(355, 355), bottomRight) << "the last tiles are whole";
    EXPECT_EQ(t.At(356, 200), 0u);
    EXPECT_EQ(t.At(200, 356), 0u);
    EXPECT_EQ(t.At(99, 99), 0u);

    // An image of width 0 is valid, but a step of 0 would never reach the right edge of the area.
    TestImage empty(0, 4, 24);
    EXPECT_EQ(empty.DrawTiled(t.dc, &area), 1) << "nothing to step by: nothing drawn";
    EXPECT_EQ(image.DrawTiled(t.dc, nullptr), 0);
}

TEST_F(Drawing, MissingImageContextOrHandleGivesThePartsResults) {
    // Calls without a picture or without a context report it through their result, 0 or a null
    // handle, and must not touch the target; the last line checks that.
    TestImage none;
    Target t(2, 2);
    const RECT area{0, 0, 2, 2};
    EXPECT_EQ(none.Draw(t.dc, 0, 0, -1, -1), 0);
    EXPECT_EQ(none.DrawStretched(t.dc, 0, 0, 2, 2), 0);
    EXPECT_EQ(none.DrawTiled(t.dc, &area), 0);
    EXPECT_EQ(none.CopyToGlobalHandle(), nullptr);
    EXPECT_EQ(none.CreateDdb(t.dc), nullptr);
    none.FillBits(7);   // nothing to fill
    TestImage image;
    ThreePixels(image, 24);
    EXPECT_EQ(image.Draw(nullptr, 0, 0, -1, -1), 0);
    EXPECT_EQ(image.DrawStretched(nullptr, 0, 0, 2, 2), 0);
    EXPECT_EQ(image.DrawTiled(nullptr, &area), 0);
    EXPECT_EQ(image.CreateDdb(nullptr), nullptr);
    EXPECT_EQ(t.Row(0), (std::vector<uint32_t>(2, kBack)));
}

// ---------------------------------------------------------------- global blocks

HGLOBAL BlockOf(const std::vector<uint8_t>& bytes) {
    // The caller owns the block and has to free it. A moveable block has an address only while it
    // is locked, hence the lock around the copy.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (void* p = GlobalLock(block)) {
        memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    return block;
}

// Reads the block through the constructor and moves the result into the TestImage. The block is
// freed before the caller looks at the image, so the image must hold its own copy of the bytes.
void FromBlock(TestImage& image, const std::vector<uint8_t>& bytes) {
    HGLOBAL block = BlockOf(bytes);
    CDibImage read(block);
    image.TakeOver(&read);
    GlobalFree(block);
}

// Appends a BITMAPINFOHEADER with one plane and, for a size above 40, zeros up to that size. The
// size must be at least 40, because the difference is unsigned. The image size field stays 0, so a
// reader has to work out the length of the rows from the other fields.
Bytes& Header(Bytes& b, int32_t w, int32_t h, unsigned bpp, unsigned compression,
              uint32_t colours = 0, uint32_t size = 40) {
    b.u32(size).u32(uint32_t(w)).u32(uint32_t(h)).u16(1).u16(bpp).u32(compression);
    b.u32(0).u32(0).u32(0).u32(colours).u32(0);
    return b.fill(size - 40, 0);
}

TEST_F(Drawing, GlobalBlocksHoldThePackedDibBothWays) {
    for (uint16_t bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(bpp);
        TestImage image(10, 10, bpp);
        // Gives each byte of the rows, padding included, a known value before whole rows are
        // compared.
        image.FillBits(0);
        if (bpp < 24) image.FillGrayPalette();
        for (int i = 0; i < 10; ++i) image.SetColorAt(i, i, 0xFFFFFF);
        HGLOBAL block = image.CopyToGlobalHandle();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalSize(block), image.GetDibSize());
        if (bpp == 8) {
            // A 40-byte header, 256 entries of 4 bytes, and 10 rows of 10 pixels padded to 12
            // bytes.
            EXPECT_EQ(GlobalSize(block), 40u + 1024u + 120u);
        }
        const void* bytes = GlobalLock(block);
        EXPECT_NE(bytes, block) << "a moveable block's handle is no address";
        EXPECT_EQ(memcmp(bytes, image.m_pDib, image.GetDibSize()), 0);
        GlobalUnlock(block);

        // Reading leaves the block with the test: GlobalFree below returns null, its sign of
        // success, only if the handle is still good.
        CDibImage back(block);
        ASSERT_TRUE(back.IsValid());
        EXPECT_EQ(back.GetBpp(), bpp);
        EXPECT_EQ(memcmp(back.GetBits(), image.GetBits(), image.GetHeader().biSizeImage), 0);
        if (bpp < 24) {
            EXPECT_EQ(memcmp(back.GetPalette(), image.GetPalette(), image.GetPaletteByteCount()), 0);
        }
        EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

TEST_F(Drawing, BitFieldDibsBecome24Bits) {
    struct Case {
        const char* probe;
        unsigned bpp, compression;
        std::vector<uint32_t> masks;     // empty: none in the block
        std::vector<unsigned> pixel;     // the bytes of the one pixel, padding added
        uint32_t colour;                 // RGBQUAD order
        uint32_t headerSize;
    };
    // Traced: the bytes E0 07 are 0x07E0, which fills the six green bits of 5-6-5; 63 shifted up
    // by two is 0xFC. In the 32-bit rows 10, 20, 30 are blue, green, red, so the colour is
    // 0x1E140A, and the 40 is ignored.
    const Case cases[] = {
        {"5-5-5 white", 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, {0xFF, 0x7F}, 0xF8F8F8, 40},
        {"5-5-5 red", 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, {0x00, 0x7C}, 0xF80000, 40},
        {"5-6-5 green", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07}, 0x00FC00, 40},
        {"32 bits", 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, {10, 20, 30, 40}, 0x1E140A, 40},
        {"plain 16 bits are 5-5-5", 16, BI_RGB, {}, {0x00, 0x7C}, 0xF80000, 40},
        {"plain 32 bits", 32, BI_RGB, {}, {10, 20, 30, 40}, 0x1E140A, 40},
        {"masks inside a V4 header", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07}, 0x00FC00, 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        Bytes b;
        // The 20 zero bytes are the five fields after the compression, which brings the block to
        // offset 40.
        b.u32(c.headerSize).u32(1).u32(1).u16(1).u16(c.bpp).u32(c.compression).fill(20, 0);
        // The masks start at offset 40 in both layouts: behind a 40-byte header, but inside a
        // 108-byte one.
        for (uint32_t m : c.masks) b.u32(m);
        // With a 40-byte header and three masks this is 40 - 52 + 12 = 0; the unsigned subtraction
        // wraps and the addition brings it back. With the 108-byte header it is 108 - 52 = 56
        // bytes up to the end of the header.
        b.fill(c.headerSize - b.v.size() + (c.headerSize == 40 ? c.masks.size() * 4 : 0), 0);
        for (unsigned v : c.pixel) b.u8(v);
        // Rows are padded to four bytes: two more after a 16-bit pixel, none after a 32-bit one.
        b.fill(4 - c.pixel.size(), 0);
        TestImage image;
        FromBlock(image, b.v);
        ASSERT_TRUE(image.IsValid());
        EXPECT_EQ(image.GetBpp(), 24);
        EXPECT_EQ(image.GetColorAt(0, 0), c.colour);
    }
}

// Blocks the image cannot take leave it empty; each is exactly as long as its
// bytes, so the sanitizer sees any read past them.
TEST_F(Drawing, BlocksThatCannotBeReadLeaveTheImageEmpty) {
    // Builds a 2 x 2 picture at 8 bits whose two rows take 4 bytes each. A colour count of 0 means
    // the full 256 entries, so the exact block is 40 + 1024 + 8 = 1072 bytes. The cut then removes
    // bytes from the end, so one missing byte is a row that is too short.
    auto plain8 = [](uint32_t colours, size_t cut) {
        Bytes b;
        Header(b, 2, 2, 8, BI_RGB, colours);
        b.fill(4 * (colours ? colours : 256) + 8, 1);
        b.v.resize(b.v.size() - cut);
        return b.v;
    };
    // The 4096 zero bytes are far more than a 2 x 2 picture needs, so those blocks are refused for
    // the header field under test and not for their length.
    auto header = [](int32_t w, int32_t h, unsigned bpp, unsigned compression, uint32_t size) {
        Bytes b;
        Header(b, w, h, bpp, compression, 0, size);
        return b.fill(4096, 0).v;
    };
    struct Case {
        const char* probe;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    const Case cases[] = {
        {"exact size", plain8(0, 0), true},
        {"one byte short of the rows", plain8(0, 1), false},
        {"a short colour table", plain8(2, 0), true},
        {"more colours than the depth has", plain8(300, 0), false},
        {"shorter than a header", std::vector<uint8_t>(39, 0), false},
        {"a core header", Bytes().u32(12).u16(2).u16(2).u16(1).u16(8).fill(4096, 0).v, false},
        {"a header of no known size", header(2, 2, 8, BI_RGB, 44), false},
        {"negative width", header(-2, 2, 24, BI_RGB, 40), false},
        {"top-down rows", header(2, -2, 24, BI_RGB, 40), false},
        {"2 bits", header(2, 2, 2, BI_RGB, 40), false},
        {"0 bits", header(2, 2, 0, BI_RGB, 40), false},
        {"run-length encoded", header(2, 2, 8, BI_RLE8, 40), false},
        {"bit fields at 24 bits", header(2, 2, 24, BI_BITFIELDS, 40), false},
        {"huge size", header(1 << 20, 1 << 20, 24, BI_RGB, 40), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        TestImage image;
        FromBlock(image, c.bytes);
        EXPECT_EQ(image.IsValid(), c.taken);
    }
    Bytes shortTable;
    // The table takes bytes 40 to 47 and the only row starts at 48. Its pixel has index 1, so a
    // reader that expected 256 entries would look for the row far too late.
    Header(shortTable, 1, 1, 8, BI_RGB, 2).u32(0x00112233).u32(0x00445566).raw({1, 0, 0, 0});
    TestImage image;
        FromBlock(image, shortTable.v);
    EXPECT_EQ(image.GetColorAt(0, 0), 0x445566u) << "rows right after the two entries";
    EXPECT_EQ(image.GetPaletteEntry(2), 0u) << "the entries not given are black";

    // The cast selects the constructor for global blocks, as null alone would fit several.
    EXPECT_FALSE(CDibImage(HGLOBAL(nullptr)).IsValid());
    HGLOBAL nothing = GlobalAlloc(GMEM_MOVEABLE, 0);
    EXPECT_FALSE(CDibImage(nothing).IsValid()) << "a block without memory cannot be locked";
    GlobalFree(nothing);
}

// ------------------------------------------------------ device-dependent bitmaps

TEST_F(Drawing, DeviceBitmapsBecomeImages) {
    Target t(2, 1);
    const std::vector<uint32_t> row{0x102030, 0xFFFFFF};
    BITMAPINFO info = t.Info();
    SetDIBits(t.dc, t.bitmap, 0, 1, row.data(), &info, DIB_RGB_COLORS);
    SelectObject(t.dc, t.old);   // a bitmap is read while it is selected nowhere
    CDibImage image(t.bitmap);
    // Puts the bitmap back into the context, where it was before the read.
    SelectObject(t.dc, t.bitmap);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetBpp(), 24) << "32 bits become 24";
    EXPECT_EQ(image.GetColorAt(0, 0), 0x102030u);
    EXPECT_EQ(image.GetColorAt(1, 0), 0xFFFFFFu);

    // Without initial bits the pixels are undefined, so the checks below look at the depth and the
    // colour table alone.
    HBITMAP four = CreateBitmap(3, 2, 1, 4, nullptr);
    CDibImage vga(four);
    // The bitmap is deleted before the image is examined, so the image cannot depend on it.
    DeleteObject(four);
    ASSERT_TRUE(vga.IsValid());
    EXPECT_EQ(vga.GetBpp(), 4);
    EXPECT_EQ(vga.GetPaletteEntry(9), 0xFF0000u) << "the sixteen system colours";
    EXPECT_EQ(vga.GetPaletteEntry(15), 0xFFFFFFu);

    EXPECT_FALSE(CDibImage(HBITMAP(nullptr)).IsValid());
    HBITMAP gone = CreateBitmap(1, 1, 1, 1, nullptr);
    DeleteObject(gone);
    TestImage stale;
    CDibImage read(gone);
    stale.TakeOver(&read);
    EXPECT_FALSE(stale.IsValid());
    EXPECT_STREQ(stale.GetLastErrorText(), "") << "only a failing GetDIBits leaves a text";
}

TEST_F(Drawing, DeviceBitmapsMadeFromTheImage) {
    TestImage image;
    ThreePixels(image, 8);
    Target t(3, 1);
    // The caller owns the returned bitmap and deletes it. Its depth follows the bitmap selected in
    // the context, not the 8 bits of the image.
    HBITMAP ddb = image.CreateDdb(t.dc);
    ASSERT_NE(ddb, nullptr);
    BITMAP bm{};
    GetObject(ddb, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32) << "the format of the context's bitmap";
    // Reading the bitmap back shows that the colours behind the indices were carried over, not the
    // index values.
    CDibImage back(ddb);
    EXPECT_EQ(back.GetColorAt(0, 0), 0xFF0000u);
    EXPECT_EQ(back.GetColorAt(2, 0), 0x0000FFu);
    DeleteObject(ddb);

    // A new memory context holds a monochrome bitmap, so its DDBs are monochrome.
    HDC fresh = CreateCompatibleDC(nullptr);
    HBITMAP mono = image.CreateDdb(fresh);
    GetObject(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(mono);
    DeleteDC(fresh);
}

TEST_F(Drawing, FillBitsSetsEveryByteOfTheRows) {
    TestImage rgb(3, 2, 24);
    // The value goes into the bytes as it is: 255 makes white at 24 bits, but index 255 in an
    // 8-bit image.
    rgb.FillBits(255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(rgb.GetColorAt(x, y), 0xFFFFFFu);
    TestImage indexed(3, 2, 8);
    indexed.FillBits(255);
    // Three pixels are padded to four bytes, so two rows make the eight bytes expected.
    EXPECT_EQ(std::vector<uint8_t>(indexed.GetBits(), indexed.GetBits() + indexed.GetHeader().biSizeImage),
              std::vector<uint8_t>(8, 255)) << "row padding included";
}

}  // namespace
