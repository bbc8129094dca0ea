/*
 * Checks how images are written to and read from the ICO format, both in memory and from sample
 * files. The round-trip test checks the written bytes field by field before reading them back,
 * while Directory builds files by hand, including ones the reader must refuse. Entry selection
 * goes through m_iconIndex, which has to be set before the read. Sample files are checked for
 * entry count, depth and size, and one of them also pixel by pixel against a PNG that ReadRgba
 * decodes.
 */
#include "raster_test_util.h"

using rastertest::Bytes;
using rastertest::TestImage;

namespace {

struct Rgba {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> px;   // RGBA, top row first
};

bool ReadRgba(const std::string& path, Rgba* out) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out->width = image.width;
    out->height = image.height;
    // PNG_IMAGE_SIZE works from image.format, so the format must be set first; the row stride of 0
    // in the finishing call then means tightly packed rows.
    out->px.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out->px.data(), 0, nullptr) != 0;
}

// All entries describe the same 2 x 2 picture and share one offset, the first byte after the
// directory: 6 + 16 * 1 = 22 for one entry. The 56 zero bytes there cover a 40-byte header, two
// palette entries and two 4-byte rows.
std::vector<uint8_t> Directory(unsigned reserved, unsigned type, unsigned count) {
    Bytes b;
    b.u16(reserved).u16(type).u16(count);
    for (unsigned i = 0; i < count; ++i) b.raw({2, 2, 2, 0}).u16(0).u16(1).u32(0).u32(6 + 16 * count);
    b.fill(40 + 8 + 8, 0);
    return b.v;
}

}  // namespace

TEST(IcoCodec, RoundTripsPaletteImages) {
    struct Case {
        uint16_t bpp;
        uint8_t colourCount;
        uint32_t tableBytes;
    };
    // The colour count is a single byte, so 256 is stored as 0; the table takes four bytes a
    // colour, 16 * 4 = 64 at 4 bits.
    static const Case cases[] = {{1, 2, 8}, {4, 16, 64}, {8, 0, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits");
        TestImage image(20, 9, c.bpp);
        for (uint32_t i = 0; i < image.GetHeader().biClrUsed; ++i)
            image.SetPaletteEntry(uint8_t(i), uint8_t(i), uint8_t(i * 2), uint8_t(255 - i));
        for (uint32_t i = 0; i < image.GetHeader().biSizeImage; ++i) image.m_pBits[i] = uint8_t(i * 31 + 1);
        bool ok = false;
        const std::vector<uint8_t> file = rastertest::WriteImage(image, IMAGE_FORMAT_ICO, &ok);
        ASSERT_TRUE(ok);
        const uint32_t colourBits = uint32_t(image.GetStride()) * 9;
        const uint32_t mask = 4 * 9;   // one bit a pixel, rows padded to 4 bytes
        // The directory header of 6 bytes and one entry of 16 make 22. At 4 bits a row of 20
        // pixels takes 10 bytes, padded to 12, so the file has 22 + 40 + 64 + 108 + 36 = 270
        // bytes.
        ASSERT_EQ(file.size(), 22 + 40 + c.tableBytes + colourBits + mask);
        EXPECT_EQ(file[2], 1);   // icon
        EXPECT_EQ(file[4], 1);   // one image
        EXPECT_EQ(file[6], 20);
        EXPECT_EQ(file[7], 9);
        EXPECT_EQ(file[8], c.colourCount);
        uint32_t bytesInRes, offset;
        memcpy(&bytesInRes, &file[14], 4);
        memcpy(&offset, &file[18], 4);
        EXPECT_EQ(bytesInRes, 40 + c.tableBytes + colourBits + mask);
        EXPECT_EQ(offset, 22u);
        BITMAPINFOHEADER h;
        memcpy(&h, &file[22], 40);
        // The stored height counts colour rows and mask rows together, 9 + 9, while biSizeImage
        // covers the colour rows alone.
        EXPECT_EQ(+h.biHeight, 18);
        EXPECT_EQ(+h.biSizeImage, colourBits);
        EXPECT_EQ(+h.biClrUsed, 0u);
        EXPECT_EQ(file.back(), 0);

        TestImage back;
        ASSERT_TRUE(rastertest::ReadImage(back, file, IMAGE_FORMAT_ICO));
        EXPECT_EQ(back.GetBpp(), c.bpp);
        EXPECT_EQ(back.m_transIndex, -1);
        EXPECT_EQ(back.m_iconCount, 1);
        ASSERT_EQ(back.GetDibSize(), image.GetDibSize());
        EXPECT_EQ(memcmp(back.m_pDib, image.m_pDib, image.GetDibSize()), 0);
    }
}

TEST(IcoCodec, WriterLimits) {
    TestImage largest(255, 255, 8);
    largest.FillGrayPalette();
    bool ok = false;
    rastertest::WriteImage(largest, IMAGE_FORMAT_ICO, &ok);
    EXPECT_TRUE(ok);

    TestImage wide(256, 4, 4), high(4, 256, 4), rgb(4, 4, 24);
    for (TestImage* image : {&wide, &high, &rgb}) {
        const std::vector<uint8_t> file = rastertest::WriteImage(*image, IMAGE_FORMAT_ICO, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(file.empty());
        EXPECT_STREQ(image->m_szLastError, "Can't save this image as icon");
    }
    // A failed read leaves the image without a DIB, and the writer turns that down too.
    TestImage cleared;
    EXPECT_FALSE(rastertest::ReadImage(cleared, {}, IMAGE_FORMAT_BMP));
    cleared.SetLastErrorText("");
    EXPECT_TRUE(rastertest::WriteImage(cleared, IMAGE_FORMAT_ICO, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_STREQ(cleared.m_szLastError, "");
}

TEST(IcoCodec, RefusesOtherDirectoriesWithoutText) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int index;
    };
    const Case cases[] = {
        {"cursor", Directory(0, 2, 1), 0},
        {"reserved 1", Directory(1, 1, 1), 0},
        {"no entries", Directory(0, 1, 0), 0},
        {"index past the entries", Directory(0, 1, 1), 1},
        {"negative index", Directory(0, 1, 1), -1},
        {"short directory", {0, 0, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a valid image, so IsValid turning false shows that the refused read cleared
        // it.
        TestImage image(2, 2, 8);
        image.m_iconIndex = c.index;
        image.SetLastErrorText("kept");
        EXPECT_FALSE(rastertest::ReadImage(image, c.file, IMAGE_FORMAT_ICO));
        EXPECT_STREQ(image.m_szLastError, "kept");
        EXPECT_FALSE(image.IsValid());
    }
    TestImage good;
    // The picture's own header is all zeros here, so the width of 2 must come from the directory
    // entry.
    ASSERT_TRUE(rastertest::ReadImage(good, Directory(0, 1, 1), IMAGE_FORMAT_ICO));
    EXPECT_EQ(good.GetBpp(), 1);
    EXPECT_EQ(good.GetWidth(), 2);
}

TEST(IcoSuite, EntriesReadAsTheirColourCountSays) {
    REQUIRE_TESTDATA();
    struct Case {
        const char* file;
        int index;
        int count;
        uint16_t bpp;
        int side;
        const char* reference;   // RGBA, compared where opaque
    };
    static const Case cases[] = {
        {"smile.ico", 0, 2, 4, 32, "ref/smile.ico.png"},
        {"smile.ico", 1, 2, 4, 16, nullptr},
        {"black_and_white.ico", 0, 1, 1, 16, nullptr},
        {"hopper.ico", 0, 1, 8, 16, nullptr},
        {"multiple_entries_with_different_bit_depth.ico", 2, 9, 8, 48, nullptr},
        {"bmp-24bpp-mask.ico", 0, 1, 8, 32, nullptr},
        {"bmp-32bpp-alpha.ico", 0, 1, 8, 32, nullptr},
        {"png-32bpp-alpha.ico", 0, 1, 8, 32, nullptr},
        {"Bad_smile-incorrect-image-length.ico", 0, 1, 4, 32, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " #" << c.index);
        TestImage image;
        image.m_iconIndex = c.index;
        ASSERT_TRUE(image.LoadFile(rastertest::DataPath(std::string("ico/") + c.file).c_str(), IMAGE_FORMAT_ICO));
        EXPECT_EQ(image.m_iconCount, c.count);
        EXPECT_EQ(image.GetBpp(), c.bpp);
        EXPECT_EQ(image.GetWidth(), c.side);
        EXPECT_EQ(image.GetHeight(), c.side);
        if (!c.reference) continue;
        Rgba ref;
        ASSERT_TRUE(ReadRgba(rastertest::DataPath(std::string("ico/") + c.reference), &ref));
        ASSERT_EQ(ref.width, uint32_t(c.side));
        int compared = 0;
        for (uint32_t r = 0; r < ref.height; ++r)
            for (uint32_t x = 0; x < ref.width; ++x) {
                const uint8_t* p = &ref.px[(r * ref.width + x) * 4];
                // A palette image has no alpha to compare, so only fully opaque reference pixels
                // count.
                if (p[3] != 255) continue;
                ++compared;
                // GetColorAt packs red in bits 16 to 23 and blue lowest, and counts y from the
                // bottom: reference row 0 of a 32-pixel icon is y = 31.
                const uint32_t want = uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
                ASSERT_EQ(image.GetColorAt(int32_t(x), c.side - 1 - int32_t(r)), want) << x << "," << r;
            }
        // Keeps a mostly transparent reference from passing with hardly any pixel compared.
        EXPECT_GT(compared, 100);
    }
}
