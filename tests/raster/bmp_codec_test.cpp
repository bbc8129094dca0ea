/*
 * Tests reading and writing of BMP images, with files built in memory and with the BMP Suite on
 * disk. The in-memory tests describe a file in a BmpSpec, let MakeBmp turn it into bytes, and pass
 * these through ReadImage, often after cutting or patching them. They then check pixels, palette
 * and error text. The suite tests list folders with ListDir, and ReferenceMap gives the PNG
 * pictures that the good files are compared with. Rows are counted from the bottom, so row 0 is
 * the lowest one of the picture.
 */
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "raster_test_util.h"

using rastertest::Bytes;
using rastertest::TestImage;

namespace {

// The defaults describe an uncompressed 4 x 2 image at 8 bits, with palette and pixels still
// empty. A negative height means that the rows are stored top first.
struct BmpSpec {
    int32_t width = 4;
    int32_t height = 2;
    uint16_t bits = 8;
    uint32_t compression = BI_RGB;
    uint32_t clrUsed = 0;
    std::vector<uint32_t> palette;   // RGBQUAD order
    std::vector<uint32_t> masks;     // written behind the info header
    std::vector<uint8_t> pixels;
    bool fileHeader = true;
    bool zeroOffBits = false;
};

// Writes the parts in file order: file header, info header, masks, palette, pixels. Pixels go out
// as given, so the caller supplies the row padding. With 256 palette entries and 8 pixel bytes the
// table takes 1024 bytes, bfOffBits is 14 + 40 + 1024 = 1078 and bfSize 1086.
std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
    const uint32_t table = uint32_t(s.palette.size()) * 4 + uint32_t(s.masks.size()) * 4;
    Bytes b;
    if (s.fileHeader) {
        b.raw({'B', 'M'})
            .u32(14 + 40 + table + uint32_t(s.pixels.size()))   // bfSize
            .u16(0)
            .u16(0)
            .u32(s.zeroOffBits ? 0 : 14 + 40 + table);          // bfOffBits
    }
    // The casts keep the bit pattern of negative sizes: a height of -2 is written as 0xFFFFFFFE.
    b.u32(40).u32(uint32_t(s.width)).u32(uint32_t(s.height)).u16(1).u16(s.bits);
    b.u32(s.compression).u32(0).u32(2835).u32(2835).u32(s.clrUsed).u32(0);
    for (uint32_t m : s.masks) b.u32(m);
    for (uint32_t c : s.palette) b.u32(c);
    b.v.insert(b.v.end(), s.pixels.begin(), s.pixels.end());
    return b.v;
}

// Entry i holds i in all three channels, so a colour read back tells its index: entry 8 is
// 0x080808.
std::vector<uint32_t> GreyPalette(int n) {
    std::vector<uint32_t> p;
    for (int i = 0; i < n; ++i) p.push_back(uint32_t(i) * 0x010101);
    return p;
}

// A file of the given size, depth and compression; a grey colour table for
// palette depths.
BmpSpec SpecOf(int32_t w, int32_t h, uint16_t bits, uint32_t compression, std::vector<uint8_t> pixels) {
    BmpSpec s;
    s.width = w;
    s.height = h;
    s.bits = bits;
    s.compression = compression;
    // A palette depth gets its full table, 1 << bits entries, so 16 at 4 bits. Deeper images get
    // none.
    s.palette = bits <= 8 ? GreyPalette(1 << bits) : std::vector<uint32_t>{};
    s.pixels = std::move(pixels);
    return s;
}

}  // namespace

TEST(BmpCodec, RoundTripsEveryDepth) {
    for (uint16_t bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        // A width of 13 leaves padding at each depth: the rows take 2, 7, 13 and 39 bytes and are
        // stored in 4, 8, 16 and 40.
        TestImage image(13, 5, bpp);
        if (bpp <= 8) image.FillGrayPalette();
        // The pattern covers the padding bytes as well, and the comparisons below take in the
        // whole bitmap, so padding must survive both writing and reading.
        for (uint32_t i = 0; i < image.GetHeader().biSizeImage; ++i) image.m_pBits[i] = uint8_t(i * 7 + 3);
        bool ok = false;
        const std::vector<uint8_t> file = rastertest::WriteImage(image, IMAGE_FORMAT_BMP, &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(file.size(), 14 + image.GetDibSize());
        BITMAPFILEHEADER fh;
        memcpy(&fh, file.data(), 14);
        // The casts copy the fields out of the 14-byte header, where the 32-bit ones do not lie on
        // 4-byte boundaries.
        EXPECT_EQ(uint32_t(fh.bfType), 0x4D42);
        EXPECT_EQ(uint32_t(fh.bfSize), file.size());
        EXPECT_EQ(uint32_t(fh.bfOffBits), 14 + 40 + image.GetPaletteByteCount());
        EXPECT_EQ(memcmp(file.data() + 14, image.m_pDib, image.GetDibSize()), 0);

        TestImage back;
        ASSERT_TRUE(rastertest::ReadImage(back, file, IMAGE_FORMAT_BMP));
        ASSERT_EQ(back.GetDibSize(), image.GetDibSize());
        EXPECT_EQ(memcmp(back.m_pDib, image.m_pDib, image.GetDibSize()), 0);
    }
}

TEST(BmpCodec, EmptyImagesGetTheFileHeaderAlone) {
    TestImage fresh;
    bool ok = false;
    std::vector<uint8_t> file = rastertest::WriteImage(fresh, IMAGE_FORMAT_BMP, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(file.size(), 14u);
    BITMAPFILEHEADER fh;
    memcpy(&fh, file.data(), 14);
    // A fresh image counts an info header that is not written: 14 + 40 = 54 in both fields,
    // although the file ends after 14 bytes. After a failed read, as below, only the 14 bytes are
    // counted.
    EXPECT_EQ(uint32_t(fh.bfSize), 54u);
    EXPECT_EQ(uint32_t(fh.bfOffBits), 54u);

    TestImage cleared;
    EXPECT_FALSE(rastertest::ReadImage(cleared, {1, 2, 3}, IMAGE_FORMAT_BMP));
    file = rastertest::WriteImage(cleared, IMAGE_FORMAT_BMP, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(file.size(), 14u);
    memcpy(&fh, file.data(), 14);
    EXPECT_EQ(uint32_t(fh.bfSize), 14u);
    EXPECT_EQ(uint32_t(fh.bfOffBits), 14u);
}

TEST(BmpCodec, ReadsLayoutVariants) {
    // 4 x 2, 8 bits: rows bottom first, each 4 bytes.
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        BmpSpec spec;
    };
    BmpSpec plain;
    plain.palette = GreyPalette(256);
    plain.pixels = pixels;
    // Without a file header nothing states where the pixels start, so the reader has to work it
    // out from the info header and the colour table. A bfOffBits of 0 asks for the same.
    BmpSpec bare = plain;
    bare.fileHeader = false;
    BmpSpec zeroOff = plain;
    zeroOff.zeroOffBits = true;
    BmpSpec topDown = plain;
    topDown.height = -2;
    BmpSpec shortTable = plain;   // biClrUsed 9: the pixels follow the ninth entry
    shortTable.clrUsed = 9;
    // Nine entries take 36 bytes, so the pixels start at 40 + 36 = 76. A reader that assumed 256
    // entries would look far behind the end of this file.
    shortTable.palette = GreyPalette(9);
    shortTable.fileHeader = false;
    const Case cases[] = {
        {"file header", plain},
        {"bare info header", bare},
        {"bfOffBits 0", zeroOff},
        {"top-down", topDown},
        {"short colour table, no file header", shortTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestImage image;
        ASSERT_TRUE(rastertest::ReadImage(image, MakeBmp(c.spec), IMAGE_FORMAT_BMP)) << image.m_szLastError;
        EXPECT_EQ(image.GetWidth(), 4);
        EXPECT_EQ(image.GetHeight(), 2);
        EXPECT_EQ(image.GetBpp(), 8);
        const bool flipped = c.spec.height < 0;
        // Here y counts rows in file order. The first stored row, 1 2 3 4, is image row 0 in a
        // bottom-up file and image row 1 in the top-down one, whose height is still reported as 2.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(image.GetIndexAt(x, flipped ? 1 - y : y), pixels[size_t(y) * 4 + x]);
        EXPECT_EQ(image.GetPaletteEntry(8), 0x080808u);
        // With the short table entry 9 must be 0. Pixel bytes follow the ninth entry directly and
        // must not be taken for a colour.
        EXPECT_EQ(image.GetPaletteEntry(9), c.spec.palette.size() > 9 ? 0x090909u : 0u);
        // MakeBmp writes 2835 as the resolution, but the image reports 0: the value is not carried
        // over from the file.
        EXPECT_EQ(image.GetHeader().biXPelsPerMeter, 0);
    }
}

TEST(BmpCodec, ReadsCoreHeaderFiles) {
    Bytes b;
    // The pixel offset is 14 for the file header, 12 for the core header and 6 for two colours of
    // three bytes, 32 in all.
    b.raw({'B', 'M'}).u32(0).u32(0).u32(14 + 12 + 6);
    b.u32(12).u16(3).u16(1).u16(1).u16(1);            // core header: 3 x 1, 1 bit
    b.raw({0x10, 0x20, 0x30, 0x40, 0x50, 0x60});      // two triples, blue first
    b.raw({0xA0, 0, 0, 0}).fill(40, 0);               // pixels 1,0,1 (and room for the 40-byte read)
    TestImage image;
    ASSERT_TRUE(rastertest::ReadImage(image, b.v, IMAGE_FORMAT_BMP)) << image.m_szLastError;
    // The image holds a 40-byte header whatever the file had. Each triple becomes one palette
    // value with blue lowest, so 10 20 30 reads as 0x302010.
    EXPECT_EQ(image.GetHeader().biSize, 40u);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetPaletteEntry(0), 0x302010u);
    EXPECT_EQ(image.GetPaletteEntry(1), 0x605040u);
    EXPECT_EQ(image.GetIndexAt(0, 0), 1);
    EXPECT_EQ(image.GetIndexAt(1, 0), 0);
    EXPECT_EQ(image.GetIndexAt(2, 0), 1);

    // Fewer than 40 bytes behind the file header.
    Bytes shortCore;
    // Core header and three more bytes make 15 behind the file header. That is less than the 40
    // the reader asks for, so the read fails although the core header itself is complete.
    shortCore.raw({'B', 'M'}).u32(0).u32(0).u32(0).u32(12).u16(1).u16(1).u16(1).u16(1).raw({0, 0, 0});
    TestImage refused;
    EXPECT_FALSE(rastertest::ReadImage(refused, shortCore.v, IMAGE_FORMAT_BMP));
    EXPECT_STREQ(refused.m_szLastError, "Error reading BMP info");
}

TEST(BmpCodec, Rle8StaysInsideTheImage) {
    BmpSpec s;
    s.width = 6;
    s.height = 3;   // stride 8
    s.compression = BI_RLE8;
    s.palette = GreyPalette(256);
    // Row 0 gets 7 7 7 and then 1 2 9, which fills its six pixels. Row 1 gets 1 2 3 4. The delta
    // then moves to row 6 of an image with three rows, so the last run must be dropped. The stream
    // has no end-of-bitmap mark, and the read still succeeds.
    s.pixels = {
        3, 7,                  // run of three 7s
        0, 3, 1, 2, 9, 0xEE,   // literal of 3 and its pad byte
        20, 5,                 // run beyond the row: the rest is dropped
        0, 0,                  // end of line
        0, 4, 1, 2, 3, 4,      // literal of 4: no pad
        0, 2, 1, 5,            // delta: 1 right, 5 up (leaves the image)
        9, 9,                  // lands nowhere
    };
    TestImage image;
    ASSERT_TRUE(rastertest::ReadImage(image, MakeBmp(s), IMAGE_FORMAT_BMP)) << image.m_szLastError;
    // Rows are listed bottom first, as GetIndexAt counts them. Pixels that no run reached are 0.
    const uint8_t expected[3][6] = {{7, 7, 7, 1, 2, 9}, {1, 2, 3, 4, 0, 0}, {0, 0, 0, 0, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(image.GetIndexAt(x, y), expected[y][x]) << x << "," << y;
    // The run past the row's end fills the padding at most.
    EXPECT_EQ(image.m_pBits[6], 5);
    EXPECT_EQ(image.m_pBits[7], 5);
}

TEST(BmpCodec, Rle4PacksNibbles) {
    BmpSpec s;
    s.width = 12;
    s.height = 2;   // stride 8
    s.bits = 4;
    s.compression = BI_RLE4;
    s.palette = GreyPalette(16);
    // A run alternates the two nibbles of its byte, so three pixels of 0x12 give 1 2 1. Literals
    // are padded to an even number of bytes: five pixels take 3 bytes and a pad, three take 2 and
    // none.
    s.pixels = {
        3, 0x12,                  // 1 2 1
        2, 0x34,                  // 3 4
        0, 5, 0x56, 0x78, 0x90, 0,   // literal 5 pixels, 3 bytes and a pad
        0, 0,                     // end of line
        0, 3, 0xAB, 0xC0,         // literal 3 pixels: exactly two bytes
        0, 1,                     // end of bitmap
        5, 0xFF,                  // never read
    };
    TestImage image;
    ASSERT_TRUE(rastertest::ReadImage(image, MakeBmp(s), IMAGE_FORMAT_BMP)) << image.m_szLastError;
    const uint8_t row0[] = {1, 2, 1, 3, 4, 5, 6, 7, 8, 9, 0, 0};
    for (int x = 0; x < 12; ++x) EXPECT_EQ(image.GetIndexAt(x, 0), row0[x]) << x;
    // The first run ends at an odd column, so the second starts in the middle of a byte: pixel 2
    // is 1, pixel 3 is 3, and together they make 0x13.
    EXPECT_EQ(image.m_pBits[1], 0x13);   // low nibble of the second byte from the second run
    EXPECT_EQ(image.GetIndexAt(0, 1), 0xA);
    EXPECT_EQ(image.GetIndexAt(2, 1), 0xC);
    // This is where the run behind the end-of-bitmap mark would land. A reader that went on would
    // leave 0xF here.
    EXPECT_EQ(image.GetIndexAt(3, 1), 0);
}

TEST(BmpCodec, RleStreamsThatEndEarlyKeepWhatTheyDecoded) {
    BmpSpec s;
    s.compression = BI_RLE8;
    s.palette = GreyPalette(256);
    // The escape byte has no second byte. The read still succeeds, with the two pixels of the run
    // set and the others 0.
    s.pixels = {2, 9, 0};   // a run, then a cut escape
    TestImage image;
    ASSERT_TRUE(rastertest::ReadImage(image, MakeBmp(s), IMAGE_FORMAT_BMP));
    EXPECT_EQ(image.GetIndexAt(1, 0), 9);
    EXPECT_EQ(image.GetIndexAt(2, 0), 0);
    EXPECT_EQ(image.GetIndexAt(0, 1), 0);
}

TEST(BmpCodec, HeadersThatDeclareMoreThanTheFileHoldsAreRefused) {
    const char* tooShort = "Image data too short for its size";
    struct Case {
        const char* what;
        BmpSpec spec;
        size_t pixelBytes;   // of the case's pixel data, the rest left out
        bool reads;
    };
    auto spec = SpecOf;
    const std::vector<uint8_t> rows24(2 * 12, 0x40);   // 3 x 2 at 24 bits: 12-byte rows
    // At 24 bits a row of 3 pixels has 9 bytes and 3 of padding. Only the last row may lack its
    // padding, so 12 + 9 = 21 bytes are enough and 20 are not. At 16 bits 4 x 3 needs 24 bytes, at
    // 32 bits 48, and each case is one short.
    const Case cases[] = {
        // 58 bytes declaring 16384 x 16384 at 24 bits (805 MB).
        {"huge picture, four bytes", spec(16384, 16384, 24, BI_RGB, {1, 2, 3, 4}), 4, false},
        {"complete", spec(3, 2, 24, BI_RGB, rows24), 24, true},
        {"last row without its padding", spec(3, 2, 24, BI_RGB, rows24), 21, true},
        {"one byte of pixels short", spec(3, 2, 24, BI_RGB, rows24), 20, false},
        {"top-down, one row short", spec(3, -2, 24, BI_RGB, rows24), 12, false},
        {"16 bits, short", spec(4, 3, 16, BI_RGB, std::vector<uint8_t>(23, 1)), 23, false},
        {"32 bits, short", spec(4, 3, 32, BI_BITFIELDS, std::vector<uint8_t>(47, 1)), 47, false},
        // Two bytes of runs cannot reach 16384 rows, nor 70,000 columns.
        {"RLE8, tall", spec(4, 16384, 8, BI_RLE8, {0, 1}), 2, false},
        {"RLE8, wide", spec(70000, 1, 8, BI_RLE8, {255, 1, 0, 1}), 4, false},
        // Ended early by end-of-bitmap, but within reach of its deltas.
        {"RLE8, blank but for a delta", spec(300, 60, 8, BI_RLE8, {0, 2, 0, 59, 3, 9, 0, 1}), 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = MakeBmp(c.spec);
        // MakeBmp writes the pixels last, so shortening the file cuts only them. The headers go on
        // declaring the full picture.
        file.resize(file.size() - c.spec.pixels.size() + c.pixelBytes);
        TestImage image;
        EXPECT_EQ(rastertest::ReadImage(image, file, IMAGE_FORMAT_BMP), c.reads);
        EXPECT_EQ(image.IsValid(), c.reads);
        EXPECT_STREQ(image.m_szLastError, c.reads ? "" : tooShort);
    }

    // The last row without its padding: every pixel is there.
    TestImage image;
    std::vector<uint8_t> file = MakeBmp(spec(3, 2, 24, BI_RGB, rows24));
    file.resize(file.size() - 3);
    ASSERT_TRUE(rastertest::ReadImage(image, file, IMAGE_FORMAT_BMP));
    // Pixel (2, 1) is the last one stored and ends exactly at byte 21 of the pixel data.
    EXPECT_EQ(image.GetColorAt(2, 1), 0x404040u);
    // The delta lands the run on the top row.
    TestImage blank;
    // The delta goes 0 right and 59 up, to the last of 60 rows, and the run sets columns 0 to 2
    // there. Column 3 and the bottom row stay 0.
    ASSERT_TRUE(rastertest::ReadImage(blank, MakeBmp(spec(300, 60, 8, BI_RLE8, {0, 2, 0, 59, 3, 9, 0, 1})),
                                      IMAGE_FORMAT_BMP));
    EXPECT_EQ(blank.GetIndexAt(2, 59), 9);
    EXPECT_EQ(blank.GetIndexAt(3, 59), 0);
    EXPECT_EQ(blank.GetIndexAt(0, 0), 0);
}

TEST(BmpCodec, BitFieldFiles) {
    struct Case {
        const char* what;
        uint16_t bits;
        uint32_t compression;
        std::vector<uint32_t> masks;
        std::vector<uint8_t> pixel;   // one pixel, padded row
        uint32_t expected;            // RGBQUAD order
    };
    // Fields of 5 bits or more move to the top of the byte, low bits 0: 31 becomes 0xF8, and 63 in
    // 6 bits becomes 0xFC. Narrower ones are stretched: 0x14 under 2-3-1 has red 1 of 3, green 2
    // of 7 and blue 0, which gives 0x55, 0x49 and 0. For the moved fields the pixel is 0x76543210,
    // and the masks pick 0x76, 0x21 and 0x54.
    const Case cases[] = {
        {"16-bit BI_RGB is 5-5-5", 16, BI_RGB, {}, {0xFF, 0x7F, 0, 0}, 0xF8F8F8},
        {"16-bit 5-6-5", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}, 0x00FC00},
        {"32-bit BI_RGB", 32, BI_RGB, {}, {0x11, 0x22, 0x33, 0x44}, 0x332211},
        {"32-bit default masks", 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, {0x11, 0x22, 0x33, 0x44}, 0x332211},
        {"32-bit moved fields", 32, BI_BITFIELDS, {0xFF000000, 0xFF0, 0xFF0000}, {0x10, 0x32, 0x54, 0x76}, 0x762154},
        // Fields narrower than 5 bits reach the full range: 2-3-1 with all set.
        {"16-bit 2-3-1", 16, BI_BITFIELDS, {0x30, 0x0E, 0x01}, {0x3F, 0, 0, 0}, 0xFFFFFF},
        {"16-bit 2-3-1, middle values", 16, BI_BITFIELDS, {0x30, 0x0E, 0x01}, {0x14, 0, 0, 0}, 0x554900},
        // Masks that are all zero would make every pixel black: the byte order
        // of the depth serves instead.
        {"32-bit zero masks", 32, BI_BITFIELDS, {0, 0, 0}, {0x11, 0x22, 0x33, 0x44}, 0x332211},
        {"16-bit zero masks", 16, BI_BITFIELDS, {0, 0, 0}, {0xFF, 0x7F, 0, 0}, 0xF8F8F8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpSpec s;
        s.width = 1;
        s.height = 1;
        s.bits = c.bits;
        s.compression = c.compression;
        s.masks = c.masks;
        s.pixels = c.pixel;
        TestImage image;
        ASSERT_TRUE(rastertest::ReadImage(image, MakeBmp(s), IMAGE_FORMAT_BMP)) << image.m_szLastError;
        // 16-bit and 32-bit files are converted while they are read, so the image has 24 bits, and
        // the fourth byte of a 32-bit pixel is gone.
        EXPECT_EQ(image.GetBpp(), 24);
        EXPECT_EQ(image.GetColorAt(0, 0), c.expected);
    }

    // Masks lost to the end of the stream: a file whose pixel lies inside its
    // header (bfOffBits 46, on biClrUsed) and that ends where the masks begin.
    BmpSpec lost;
    lost.width = 1;
    lost.height = 1;
    lost.bits = 32;
    lost.compression = BI_BITFIELDS;
    // biClrUsed lies 32 bytes into the info header, so at file offset 14 + 32 = 46. Its bytes are
    // 11 22 33 44 in the file, which read as a pixel give 0x332211.
    lost.clrUsed = 0x44332211;
    std::vector<uint8_t> file = MakeBmp(lost);
    ASSERT_EQ(file.size(), 54u);
    // Byte 10 is the lowest byte of bfOffBits. The offset was 54, so changing this one byte is
    // enough to make it 46.
    file[10] = 46;
    TestImage image;
    ASSERT_TRUE(rastertest::ReadImage(image, file, IMAGE_FORMAT_BMP)) << image.m_szLastError;
    EXPECT_EQ(image.GetColorAt(0, 0), 0x332211u);
}

TEST(BmpCodec, RefusalsCarryTheirTexts) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* text;
    };
    auto spec = [](int32_t w, int32_t h, uint16_t bits, uint32_t comp) {
        return MakeBmp(SpecOf(w, h, bits, comp, std::vector<uint8_t>(64, 0)));
    };
    std::vector<uint8_t> shortInfo = spec(4, 2, 8, 0);
    // One byte short of the 40-byte info header, with the file header complete.
    shortInfo.resize(14 + 39);
    const Case cases[] = {
        {"13 bytes", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Not a BMP"},
        {"short info header", shortInfo, "Error reading BMP info"},
        {"zero width", spec(0, 2, 8, 0), "Can't allocate memory"},
        {"negative width", spec(-4, 2, 8, 0), "Can't allocate memory"},
        {"zero height", spec(4, 0, 8, 0), "Can't allocate memory"},
        {"too many pixels", spec(3000000, 2000000, 24, 0), "Can't allocate memory"},
        {"palette image with bit fields", spec(4, 2, 8, BI_BITFIELDS), "compression type not supported"},
        {"24-bit RLE", spec(4, 2, 24, BI_RLE8), "unknown compression"},
        {"32-bit RLE", spec(4, 2, 32, BI_RLE4), "unknown compression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The image starts out valid, so the last check shows that a refused file also discards
        // the picture held before.
        TestImage image(2, 2, 8);
        EXPECT_FALSE(rastertest::ReadImage(image, c.file, IMAGE_FORMAT_BMP));
        EXPECT_STREQ(image.m_szLastError, c.text);
        EXPECT_FALSE(image.IsValid());
    }
}

// ---------------------------------------------------------------------------
// BMP Suite

namespace {

// Returns bare file names without the folder. They are sorted because readdir promises no order. A
// name that is only the suffix is left out, and a folder that can't be opened gives an empty list.
std::vector<std::string> ListDir(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// bmp -> reference images, from the suite's own map.
std::map<std::string, std::vector<std::string>> ReferenceMap() {
    // A line holds the file, a tab and its references separated by commas. Lines without a tab are
    // skipped, and "-" stands for no reference, so such a file is kept with an empty list. If a
    // file appears twice, the later line wins.
    std::map<std::string, std::vector<std::string>> map;
    std::ifstream in(rastertest::DataPath("bmpsuite/reference-map.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::vector<std::string> refs;
        std::stringstream list(line.substr(tab + 1));
        std::string ref;
        while (std::getline(list, ref, ','))
            if (ref != "-") refs.push_back(ref);
        map[line.substr(0, tab)] = refs;
    }
    return map;
}

}  // namespace

TEST(BmpSuite, EveryGoodFileMatchesItsReference) {
    REQUIRE_TESTDATA();
    const auto refs = ReferenceMap();
    const std::vector<std::string> files = ListDir(rastertest::DataPath("bmpsuite/g"), ".bmp");
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string key = "g/" + name;
        auto it = refs.find(key);
        ASSERT_TRUE(it != refs.end() && !it->second.empty());
        // Non-square pixels are compared as stored, not stretched.
        std::string refName = it->second.front();
        // The first reference serves unless one with "-e.png" in its name exists. Should there be
        // several of those, the last is taken.
        for (const std::string& r : it->second)
            if (r.find("-e.png") != std::string::npos) refName = r;
        rastertest::RgbPicture ref;
        ASSERT_TRUE(rastertest::DecodePngReference(rastertest::DataPath("bmpsuite/" + refName), &ref));

        CDibImage image(IMAGE_FORMAT_BMP);
        ASSERT_TRUE(image.LoadFile(rastertest::DataPath("bmpsuite/" + key).c_str(), IMAGE_FORMAT_BMP))
            << image.GetLastErrorText();
        // The sizes must agree before the pixels are compared, so a mismatch ends the test here.
        ASSERT_EQ(uint32_t(image.GetWidth()), ref.width);
        ASSERT_EQ(uint32_t(image.GetHeight()), ref.height);
        // 16-bit channels keep their 5 or 6 bits at the top of the byte, the low
        // bits 0, where the references scale them to the full range.
        const int tolerance = name.rfind("rgb16", 0) == 0 ? 7 : 0;
        // The largest 5-bit value is stored as 0xF8, which is 248, while the reference has 255.
        // The difference of 7 is the whole tolerance; files whose names do not begin with "rgb16"
        // must match exactly.
        EXPECT_LE(rastertest::MaxChannelDifference(image, ref), tolerance);
    }
}

TEST(BmpSuite, QuestionableAndBadFilesReadOrFailCleanly) {
    REQUIRE_TESTDATA();
    // Either outcome is accepted for these files, but not a mixture: a read must leave a valid
    // image with a positive size, a refusal an invalid one with an error text.
    for (const char* folder : {"q", "b", "x"}) {
        const std::string dir = rastertest::DataPath(std::string("bmpsuite/") + folder);
        for (const std::string& name : ListDir(dir, ".bmp")) {
            SCOPED_TRACE(std::string(folder) + "/" + name);
            TestImage image;
            const bool ok = image.LoadFile((dir + "/" + name).c_str(), IMAGE_FORMAT_BMP);
            if (ok) {
                // This check has to end the test when it fails, because the loop below reads
                // pixels.
                ASSERT_TRUE(image.IsValid());
                EXPECT_GT(image.GetWidth(), 0);
                EXPECT_GT(image.GetHeight(), 0);
                // Every pixel can be read.
                uint32_t sum = 0;
                for (int32_t y = 0; y < image.GetHeight(); ++y)
                    for (int32_t x = 0; x < image.GetWidth(); ++x) sum += image.GetColorAt(x, y);
                (void)sum;
            } else {
                EXPECT_FALSE(image.IsValid());
                EXPECT_STRNE(image.m_szLastError, "");
            }
        }
    }
}

TEST(BmpSuite, KnownOutcomes) {
    REQUIRE_TESTDATA();
    struct Case {
        const char* file;
        bool reads;
        const char* text;
    };
    // Pins the outcome where the test above accepts either. A file from the "b" folder may still
    // be read, as the top-down RLE one is, and a read leaves the error text empty.
    static const Case cases[] = {
        {"b/badwidth.bmp", false, "Can't allocate memory"},
        {"b/reallybig.bmp", false, "Can't allocate memory"},
        {"b/shortfile.bmp", false, "Image data too short for its size"},
        {"b/rletopdown.bmp", true, ""},
        {"q/rgb24rle24.bmp", false, "unknown compression"},
        {"q/rgba32abf.bmp", false, "unknown compression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestImage image;
        EXPECT_EQ(image.LoadFile(rastertest::DataPath(std::string("bmpsuite/") + c.file).c_str(), IMAGE_FORMAT_BMP),
                  c.reads);
        EXPECT_STREQ(image.m_szLastError, c.text);
    }
}
