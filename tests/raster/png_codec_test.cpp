/*
 * Checks the PNG reader and writer of the image class against libpng itself. A written file is
 * opened again with ReadFacts, which keeps what the file stores, and is then read back through the
 * class, so writer and reader are judged separately. Suite files are compared pixel by pixel with
 * a reference decoding, and those tests skip when the data folder is absent. Handmade files cover
 * the refusal of sizes that cannot be held. Image rows count from the bottom and PNG rows from the
 * top, so comparisons between the two flip the row number.
 */
#include <dirent.h>

#include <zlib.h>

#include <algorithm>

#include "raster_test_util.h"

using rastertest::Bytes;
using rastertest::TestImage;

namespace {

// What a written PNG holds, as libpng reads it back without transformations.
struct PngFacts {
    // Turns true only after png_read_end has returned, so the other fields can be relied on only
    // when this is true.
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    std::vector<png_color> palette;
    // Alpha bytes for the palette entries from index 0 upwards; empty when the file lists none.
    std::vector<png_byte> trns;
    std::vector<std::vector<png_byte>> rows;   // top first, as stored
};

// Asks libpng for no expansion, so rows stay packed and palette pixels stay indices. A damaged
// file gives ok == false instead of ending the test process.
PngFacts ReadFacts(const std::vector<uint8_t>& bytes) {
    PngFacts facts;
    FILE* f = rastertest::StreamOf(bytes);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error callback was given above, so libpng reports an error by jumping back to this point.
    // Both structs and the stream have to be released here, because the code further down is then
    // never reached.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        facts.ok = false;
        return facts;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    int interlace;
    png_get_IHDR(png, info, &facts.width, &facts.height, &facts.bitDepth, &facts.colorType, &interlace,
                 nullptr, nullptr);
    png_colorp plte;
    int n;
    if (png_get_PLTE(png, info, &plte, &n)) facts.palette.assign(plte, plte + n);
    png_bytep alpha;
    int nt;
    png_color_16p tc;
    // For colour types without a palette libpng hands the transparent colour out through tc and
    // sets alpha to null. The extra test keeps such files from reading through a null pointer.
    if (png_get_tRNS(png, info, &alpha, &nt, &tc) && alpha) facts.trns.assign(alpha, alpha + nt);
    // The packed row length: 11 pixels take 2 bytes at 1 bit, 6 at 4 bits and 33 at 24 bits. Each
    // row is read once, in a single pass, which yields whole rows for files that are not
    // interlaced.
    facts.rows.assign(facts.height, std::vector<png_byte>(png_get_rowbytes(png, info)));
    for (auto& row : facts.rows) png_read_row(png, row.data(), nullptr);
    // Reads on to the end chunk, so a file cut off after its pixels also lands in the error
    // branch.
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    facts.ok = true;
    return facts;
}

// A folder that cannot be opened gives an empty list, which the caller's count check catches.
// readdir promises no order, so the names are sorted to keep runs comparable.
std::vector<std::string> SuiteFiles() {
    std::vector<std::string> names;
    if (DIR* d = opendir(rastertest::DataPath("pngsuite").c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // The length test comes first because size() - 4 would wrap around for shorter names;
            // it also passes over a file called just ".png".
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Fills the whole pixel block, padding included, with 5, 18, 31 and so on modulo 256. As 13 is
// odd, a byte value returns only after 256 bytes, so shifted rows do not match by chance.
void Pattern(TestImage& image) {
    for (uint32_t i = 0; i < image.GetHeader().biSizeImage; ++i) image.m_pBits[i] = uint8_t(i * 13 + 5);
}

}  // namespace

TEST(PngCodec, RoundTripsEveryDepth) {
    for (uint16_t bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        // 11 pixels are 11 bits or 44 bits at the two lowest depths, so the last byte of a row is
        // only partly used there.
        TestImage image(11, 7, bpp);
        Pattern(image);
        // The three channels follow different formulas, for example 3, 254 and 7 for entry 1, so
        // swapped channels would show.
        for (uint32_t i = 0; i < image.GetHeader().biClrUsed; ++i)
            image.SetPaletteEntry(uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7));
        bool ok = false;
        const std::vector<uint8_t> file = rastertest::WriteImage(image, IMAGE_FORMAT_PNG, &ok);
        ASSERT_TRUE(ok) << image.m_szLastError;

        const PngFacts facts = ReadFacts(file);
        ASSERT_TRUE(facts.ok);
        EXPECT_EQ(facts.width, 11u);
        EXPECT_EQ(facts.height, 7u);
        // PNG counts bits per channel, so a 24-bit image is stored as depth 8 with three channels.
        EXPECT_EQ(facts.bitDepth, bpp == 24 ? 8 : bpp);
        EXPECT_EQ(facts.colorType, bpp == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(facts.palette.size(), image.GetHeader().biClrUsed);
        EXPECT_TRUE(facts.trns.empty());
        if (bpp == 24) {
            // Top row first, red first.
            const uint8_t* top = image.m_pBits + 6 * image.GetStride();
            // The image keeps blue, green, red in memory and PNG red, green, blue, hence byte 2
            // against byte 0.
            EXPECT_EQ(facts.rows[0][0], top[2]);
            EXPECT_EQ(facts.rows[0][2], top[0]);
            EXPECT_EQ(facts.rows[0].size(), 33u);
        }

        TestImage back;
        ASSERT_TRUE(rastertest::ReadImage(back, file, IMAGE_FORMAT_PNG)) << back.m_szLastError;
        EXPECT_EQ(back.GetBpp(), bpp);
        EXPECT_EQ(back.m_transIndex, -1);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 11; ++x) {
                ASSERT_EQ(back.GetColorAt(x, y), image.GetColorAt(x, y)) << x << "," << y;
                // Equal colours alone would also pass if the palette had been reordered, so the
                // indices must survive as well.
                if (bpp <= 8) {
                    ASSERT_EQ(back.GetIndexAt(x, y), image.GetIndexAt(x, y));
                }
            }
    }
}

// tRNS lists alpha values from index 0, so a transparent colour at index 0 needs a single byte.
// The writer gets there by exchanging entries 0 and 5 and renumbering the pixels: row {0, 5, 7, 5}
// becomes {5, 0, 7, 0}, while 7 and 9 stay.
TEST(PngCodec, PaletteTransparencyMovesToIndexZero) {
    TestImage image(4, 2, 8);
    for (int i = 0; i < 256; ++i) image.SetPaletteEntry(uint8_t(i), uint8_t(i), 0, uint8_t(255 - i));
    const uint8_t pixels[2][4] = {{0, 5, 7, 5}, {5, 0, 0, 9}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) image.SetIndexAt(x, y, pixels[y][x]);
    image.m_transIndex = 5;
    // Taken before the write, because writing changes the image itself.
    const uint32_t entry0 = image.GetPaletteEntry(0), entry5 = image.GetPaletteEntry(5);

    bool ok = false;
    const std::vector<uint8_t> file = rastertest::WriteImage(image, IMAGE_FORMAT_PNG, &ok);
    ASSERT_TRUE(ok);
    // The caller's image took part: entries, pixels and its transparent index.
    EXPECT_EQ(image.m_transIndex, 0);
    EXPECT_EQ(image.GetPaletteEntry(0), entry5);
    EXPECT_EQ(image.GetPaletteEntry(5), entry0);
    EXPECT_EQ(image.GetIndexAt(0, 0), 5);
    EXPECT_EQ(image.GetIndexAt(1, 0), 0);
    EXPECT_EQ(image.GetIndexAt(2, 0), 7);

    const PngFacts facts = ReadFacts(file);
    ASSERT_TRUE(facts.ok);
    ASSERT_EQ(facts.trns.size(), 1u);
    EXPECT_EQ(facts.trns[0], 0);
    // Red equals the original index in this palette, so red 5 at entry 0 proves the exchange.
    EXPECT_EQ(facts.palette[0].red, 5);
    EXPECT_EQ(facts.palette[5].red, 0);
    EXPECT_EQ(facts.rows[1][0], 5);   // top row is image row 0
    EXPECT_EQ(facts.rows[1][1], 0);

    // Reading it back: index 0 is transparent and shows the background.
    TestImage back;
    ASSERT_TRUE(rastertest::ReadImage(back, file, IMAGE_FORMAT_PNG));
    EXPECT_EQ(back.m_transIndex, 0);
    // The file holds the old entry 5 here; the reader puts grey 192 in its place.
    EXPECT_EQ(back.GetPaletteEntry(0), 0xC0C0C0u);
    EXPECT_EQ(back.GetPaletteEntry(7), image.GetPaletteEntry(7));
    EXPECT_EQ(back.GetIndexAt(1, 0), 0);
    EXPECT_EQ(back.GetIndexAt(0, 0), 5);

    // Index 0 already transparent: nothing moves, the tRNS is still written.
    TestImage zero(2, 1, 4);
    zero.FillGrayPalette();
    zero.m_transIndex = 0;
    const std::vector<uint8_t> file0 = rastertest::WriteImage(zero, IMAGE_FORMAT_PNG, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadFacts(file0).trns.size(), 1u);
    EXPECT_EQ(zero.GetPaletteEntry(0), 0u);

    TestImage rgb(2, 1, 24);
    Pattern(rgb);
    rgb.m_transIndex = 3;
    EXPECT_TRUE(ReadFacts(rastertest::WriteImage(rgb, IMAGE_FORMAT_PNG, &ok)).trns.empty());
}

TEST(PngCodec, FailuresCarryTheirTexts) {
    TestImage empty;
    bool ok = true;
    rastertest::WriteImage(empty, IMAGE_FORMAT_PNG, &ok);
    EXPECT_FALSE(ok);
    EXPECT_STREQ(empty.m_szLastError, "Error saving PNG file");

    // Starts with a valid image, so the last check shows that a failed read leaves no old pixels
    // behind.
    TestImage image(2, 2, 8);
    EXPECT_FALSE(rastertest::ReadImage(image, {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, IMAGE_FORMAT_PNG));
    EXPECT_STREQ(image.m_szLastError, "Error reading PNG file");
    EXPECT_FALSE(image.IsValid());
}

TEST(PngSuite, EveryFileMatchesLibpngComposedOnTheBackground) {
    REQUIRE_TESTDATA();
    const std::vector<std::string> files = SuiteFiles();
    // Without this a nearly empty folder would pass with hardly anything compared.
    ASSERT_GT(files.size(), 150u);
    int read = 0, refused = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string path = rastertest::DataPath("pngsuite/" + name);
        TestImage image;
        const bool ok = image.LoadFile(path.c_str(), IMAGE_FORMAT_PNG);
        // Names starting with x must be refused; they are counted apart so that the totals below
        // can be checked.
        if (name[0] == 'x') {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(image.IsValid());
            EXPECT_STREQ(image.m_szLastError, "Error reading PNG file");
            refused += !ok;
            continue;
        }
        ASSERT_TRUE(ok) << image.m_szLastError;
        ++read;
        rastertest::RgbPicture ref;
        ASSERT_TRUE(rastertest::DecodePngReference(path, &ref));
        // The sizes must agree first, as the comparison walks the reference's size in both
        // pictures.
        ASSERT_EQ(uint32_t(image.GetWidth()), ref.width);
        ASSERT_EQ(uint32_t(image.GetHeight()), ref.height);
        EXPECT_LE(rastertest::MaxChannelDifference(image, ref), 0);
    }
    EXPECT_EQ(refused, 14);
    EXPECT_GT(read, 150);
}

TEST(PngSuite, DepthsChosenForTheRows) {
    REQUIRE_TESTDATA();
    struct Case {
        const char* file;
        uint16_t bpp;
        // False makes no demand on the palette; it does not say that the ramp is missing.
        bool greyRamp;
    };
    // The 2-bit files come out at 8 bits, samples of 16 bits are narrowed to 8, and colour with
    // alpha becomes 24 bits because the alpha is already composed in.
    static const Case cases[] = {
        {"basn0g01.png", 1, false}, {"basn0g02.png", 8, true}, {"basn0g04.png", 4, false},
        {"basn0g08.png", 8, true},  {"basn0g16.png", 8, true}, {"basn4a08.png", 8, true},
        {"basn4a16.png", 8, true},  {"basn3p01.png", 1, false}, {"basn3p02.png", 8, false},
        {"basn3p04.png", 4, false}, {"basn3p08.png", 8, false}, {"basn2c08.png", 24, false},
        {"basn2c16.png", 24, false}, {"basn6a08.png", 24, false}, {"basn6a16.png", 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestImage image;
        ASSERT_TRUE(image.LoadFile(rastertest::DataPath(std::string("pngsuite/") + c.file).c_str(), IMAGE_FORMAT_PNG));
        EXPECT_EQ(image.GetBpp(), c.bpp);
        if (c.greyRamp) {
            EXPECT_TRUE(image.HasGrayRamp());
        }
    }
}

TEST(PngSuite, TransparencyAndInterlace) {
    REQUIRE_TESTDATA();
    TestImage trns;
    ASSERT_TRUE(trns.LoadFile(rastertest::DataPath("pngsuite/tbbn3p08.png").c_str(), IMAGE_FORMAT_PNG));
    EXPECT_EQ(trns.m_transIndex, 0);
    TestImage plain;
    ASSERT_TRUE(plain.LoadFile(rastertest::DataPath("pngsuite/basn3p08.png").c_str(), IMAGE_FORMAT_PNG));
    EXPECT_EQ(plain.m_transIndex, -1);

    // Each basn file has a basi twin showing the same picture interlaced, so both must decode to
    // equal pixels.
    for (const char* pair : {"0g01", "0g04", "2c08", "3p02", "3p04", "4a16", "6a08"}) {
        SCOPED_TRACE(pair);
        TestImage a, b;
        ASSERT_TRUE(a.LoadFile(rastertest::DataPath(std::string("pngsuite/basn") + pair + ".png").c_str(), IMAGE_FORMAT_PNG));
        ASSERT_TRUE(b.LoadFile(rastertest::DataPath(std::string("pngsuite/basi") + pair + ".png").c_str(), IMAGE_FORMAT_PNG));
        ASSERT_EQ(a.GetDibSize(), b.GetDibSize());
        for (int32_t y = 0; y < a.GetHeight(); ++y)
            for (int32_t x = 0; x < a.GetWidth(); ++x) ASSERT_EQ(a.GetColorAt(x, y), b.GetColorAt(x, y));
    }
}

TEST(PngCodec, PicturesTooLargeToHoldAreRefused) {
    struct Case {
        const char* what;
        // Chunk type and data only; the length and the checksum are added by the lambda below.
        std::vector<uint8_t> ihdr;
        const char* text;
    } cases[] = {
        // 20000 x 20000 RGB (4e8 pixels, beyond the limit, though libpng itself
        // accepts the size).
        {"beyond the limit", {'I', 'H', 'D', 'R', 0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 8, 2, 0, 0, 0},
         "Can't allocate memory"},
        // 16384 x 16384 RGB, interlaced, in 57 bytes: 805 MB of pixels cannot
        // come from a few bytes of deflated data.
        {"more than its data can hold", {'I', 'H', 'D', 'R', 0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 2, 0, 0, 1},
         "Image data too short for its size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes png;
        png.raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
        // A PNG chunk is a big-endian length, the type, the data and a CRC over type and data. The
        // length leaves the type out: 17 bytes of IHDR give 13. One length byte is enough for
        // these short chunks. Correct checksums matter, since otherwise the file could fail for
        // its CRC and not for its size.
        auto chunk = [&](std::vector<uint8_t> typeAndData) {
            png.u8(0).u8(0).u8(0).u8(unsigned(typeAndData.size() - 4));
            png.v.insert(png.v.end(), typeAndData.begin(), typeAndData.end());
            const uint32_t crc = uint32_t(crc32(0, typeAndData.data(), uInt(typeAndData.size())));
            // Written highest byte first by hand, because Bytes::u32 writes the lowest byte first.
            png.raw({crc >> 24, (crc >> 16) & 0xFF, (crc >> 8) & 0xFF, crc & 0xFF});
        };
        chunk(c.ihdr);
        chunk({'I', 'D', 'A', 'T', 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        chunk({'I', 'E', 'N', 'D'});
        TestImage image(2, 2, 8);
        EXPECT_FALSE(rastertest::ReadImage(image, png.v, IMAGE_FORMAT_PNG));
        EXPECT_STREQ(image.m_szLastError, c.text);
        EXPECT_FALSE(image.IsValid());
    }
}
