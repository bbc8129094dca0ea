/*
 * Checks the JPEG reader and writer of the image class against libjpeg used directly. WriteJpeg
 * makes input files, among them four- and two-component ones, and ReadJpegSamples gives decoded
 * samples to compare with; both turn libjpeg errors into an empty vector through ErrorJump. Sample
 * rows run from the top while GetColorAt and GetIndexAt count y from the bottom, so comparisons
 * flip the row. The cstdio header has to come before jpeglib.h, which uses FILE without declaring
 * it.
 */
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "raster_test_util.h"

using rastertest::TestImage;

namespace {

// pub must stay the first member: libjpeg keeps a pointer to it in cinfo->err, and JumpBack casts
// that pointer back to the whole struct.
struct ErrorJump {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// An error_exit handler must not return to libjpeg, and the default one ends the process. The jump
// makes setjmp return a second time, now with 1, in the function that made the call.
void JumpBack(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}

// A JPEG of `components` samples per pixel in the given colour space, written by
// libjpeg itself (rows top first).
std::vector<uint8_t> WriteJpeg(int width, int height, int components, J_COLOR_SPACE space,
                               const std::vector<uint8_t>& samples) {
    FILE* f = tmpfile();
    jpeg_compress_struct cinfo;
    ErrorJump jerr;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // an error; error_exit is replaced after jpeg_std_error because that call fills in the
    // handlers.
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = JumpBack;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        fclose(f);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // Picks the file's colour space from in_color_space, so it comes after that field is set and
    // before the quality, which it would otherwise reset to its own default.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&samples[size_t(cinfo.next_scanline) * width * components]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes = rastertest::StreamBytes(f);
    fclose(f);
    return bytes;
}

// Number of components in the first SOF marker.
int SofComponents(const std::vector<uint8_t>& jpeg) {
    // Searches byte by byte from behind the two SOI bytes. After the marker come length (2),
    // precision (1), height (2) and width (2), so the component count is at offset 9. The
    // progressive marker 0xC2 is not looked for.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1)) return jpeg[i + 9];
    return -1;
}

// Blocks of flat colour, so the JPEG loss stays small.
void FillBlocks(TestImage& image) {
    static const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808040};
    // Blocks of 16 match the 16 x 16 unit that libjpeg codes when colour is halved both ways, its
    // default. Pixel (20, 35) gets index (1 + 2 * 2) % 6 = 5, so 0x808040.
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        for (int32_t x = 0; x < image.GetWidth(); ++x)
            image.SetColorAt(x, y, colours[((x / 16) + 2 * (y / 16)) % 6]);
}

}  // namespace

TEST(JpegCodec, RgbRoundTripKeepsColourOrder) {
    TestImage image(64, 48, 24);
    FillBlocks(image);
    image.m_jpegQuality = 95;
    bool ok = false;
    const std::vector<uint8_t> file = rastertest::WriteImage(image, IMAGE_FORMAT_JPEG, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(SofComponents(file), 3);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);

    TestImage back;
    ASSERT_TRUE(rastertest::ReadImage(back, file, IMAGE_FORMAT_JPEG));
    EXPECT_EQ(back.GetBpp(), 24);
    ASSERT_EQ(back.GetWidth(), 64);
    ASSERT_EQ(back.GetHeight(), 48);
    int worst = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            // Away from the block edges, where the loss concentrates.
            if (x % 16 < 3 || x % 16 > 12 || y % 16 < 3 || y % 16 > 12) continue;
            const uint32_t a = image.GetColorAt(x, y), b = back.GetColorAt(x, y);
            for (int s = 0; s < 24; s += 8)
                worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
        }
    // Red and blue swapped would give a difference of 255 in the pure red blocks, so 12 leaves
    // room for loss but not for a wrong order.
    EXPECT_LE(worst, 12);
}

TEST(JpegCodec, GreyRoundTrip) {
    TestImage image(40, 24, 8);
    image.FillGrayPalette();
    // The edge at x = 20 lies in the coded block from 16 to 23; the pixels checked, at x = 5 and x
    // = 35, lie in flat blocks away from it.
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 40; ++x) image.SetIndexAt(x, y, uint8_t(x < 20 ? 40 : 220));
    bool ok = false;
    const std::vector<uint8_t> file = rastertest::WriteImage(image, IMAGE_FORMAT_JPEG, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(SofComponents(file), 1);
    TestImage back;
    ASSERT_TRUE(rastertest::ReadImage(back, file, IMAGE_FORMAT_JPEG));
    EXPECT_EQ(back.GetBpp(), 8);
    EXPECT_TRUE(back.HasGrayRamp());
    EXPECT_NEAR(back.GetIndexAt(5, 5), 40, 4);
    EXPECT_NEAR(back.GetIndexAt(35, 20), 220, 4);
}

TEST(JpegCodec, RefusesPaletteImagesWithoutWriting) {
    TestImage colours(4, 4, 8);
    colours.FillGrayPalette();
    // One entry off the grey ramp is enough for a refusal; at 1 and 4 bits even a grey palette is
    // refused.
    colours.SetPaletteEntry(3, 1, 2, 3);
    TestImage one(4, 4, 1), four(4, 4, 4);
    one.FillGrayPalette();
    four.FillGrayPalette();
    for (TestImage* image : {&colours, &one, &four}) {
        bool ok = true;
        const std::vector<uint8_t> file = rastertest::WriteImage(*image, IMAGE_FORMAT_JPEG, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(file.empty());
        EXPECT_STREQ(image->m_szLastError, "JPEG can save only RGB or GreyScale images");
    }
}

TEST(JpegCodec, QualityComesFromTheImage) {
    TestImage image(64, 64, 24);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) image.SetColorAt(x, y, uint32_t(x * 4) | (uint32_t(y * 4) << 8) | ((x ^ y) << 18));
    auto save = [&](int quality) {
        image.m_jpegQuality = uint8_t(quality);
        bool ok = false;
        std::vector<uint8_t> f = rastertest::WriteImage(image, IMAGE_FORMAT_JPEG, &ok);
        EXPECT_TRUE(ok);
        return f;
    };
    const std::vector<uint8_t> q75 = save(75), q10 = save(10), q1 = save(1), q0 = save(0);
    EXPECT_GT(q75.size(), q10.size());
    // A failed read zeroes m_jpegQuality and a later load keeps that 0, so such an image is saved
    // at quality 1.
    EXPECT_EQ(q0, q1);   // below 1 counts as 1
    EXPECT_EQ(CDibImage(IMAGE_FORMAT_JPEG).GetDibSize(), 40u);
    TestImage fresh;
    EXPECT_EQ(fresh.m_jpegQuality, 75);
}

TEST(JpegCodec, FailuresLeaveNoText) {
    TestImage image(2, 2, 24);
    image.SetLastErrorText("earlier");
    // The bytes do not start with a JPEG marker, so libjpeg stops with an error; the image is
    // cleared, yet the old text stays.
    EXPECT_FALSE(rastertest::ReadImage(image, {'B', 'M', 0, 0, 0, 0}, IMAGE_FORMAT_JPEG));
    EXPECT_STREQ(image.m_szLastError, "earlier");
    EXPECT_FALSE(image.IsValid());

    TestImage empty;
    bool ok = true;
    const std::vector<uint8_t> file = rastertest::WriteImage(empty, IMAGE_FORMAT_JPEG, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(file.empty());
    EXPECT_STREQ(empty.m_szLastError, "");
}

TEST(JpegCodec, FourAndTwoComponentFiles) {
    // CMYK as libjpeg delivers it: 255 is no ink; the fourth sample scales all.
    const std::vector<uint8_t> cmyk = {255, 255, 255, 255, 255, 255, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255};
    TestImage image;
    ASSERT_TRUE(rastertest::ReadImage(image, WriteJpeg(4, 1, 4, JCS_CMYK, cmyk), IMAGE_FORMAT_JPEG));
    EXPECT_EQ(image.GetBpp(), 24);
    // The four pixels share one 8 x 8 block, so hard edges between them bleed, hence the wide
    // margin of 24 per channel.
    auto near = [](uint32_t a, uint32_t b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 24) return false;
        return true;
    };
    EXPECT_TRUE(near(image.GetColorAt(0, 0), 0xFFFFFF)) << std::hex << image.GetColorAt(0, 0);
    EXPECT_TRUE(near(image.GetColorAt(1, 0), 0x000000)) << std::hex << image.GetColorAt(1, 0);

    // No standard colour space: the first component shows as grey.
    const std::vector<uint8_t> two = {200, 10, 200, 10, 200, 10, 200, 10};
    TestImage grey;
    // With JCS_UNKNOWN libjpeg stores the samples unconverted, so the 10 of the second component
    // must not show up in the grey.
    const std::vector<uint8_t> file = WriteJpeg(4, 1, 2, JCS_UNKNOWN, two);
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(rastertest::ReadImage(grey, file, IMAGE_FORMAT_JPEG));
    EXPECT_EQ(grey.GetBpp(), 8);
    EXPECT_NEAR(grey.GetIndexAt(2, 0), 200, 4);
}

TEST(JpegSuite, FilesReadAsLibjpegDecodesThem) {
    REQUIRE_TESTDATA();
    struct Case {
        const char* file;
        const char* reference;   // under jpeg/ref, or null
        bool reads;
        uint16_t bpp;
    };
    // The first three files share one reference, so they must decode to the same picture within
    // the margin. Without a reference only the outcome and the depth are checked.
    static const Case cases[] = {
        {"testorig.jpg", "testorig.png", true, 24},
        {"testprog.jpg", "testorig.png", true, 24},
        {"testrst.jpg", "testorig.png", true, 24},
        {"testgray.jpg", "testgray.png", true, 8},
        {"hopper_gray.jpg", "hopper_gray.png", true, 8},
        {"pil_sample_rgb.jpg", "pil_sample_rgb.png", true, 24},
        {"testimgari.jpg", "testimgari.png", true, 24},
        {"pil_sample_cmyk.jpg", nullptr, true, 24},
        {"cmyk-adobe-t0.jpg", nullptr, true, 24},
        {"truncated_jpeg.jpg", nullptr, true, 24},
        {"testorig-trunc-scan.jpg", nullptr, true, 24},
        {"testorig-trunc-header.jpg", nullptr, false, 0},
        {"monkey12.jpg", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestImage image;
        image.SetLastErrorText("before");
        const bool ok = image.LoadFile(rastertest::DataPath(std::string("jpeg/") + c.file).c_str(), IMAGE_FORMAT_JPEG);
        ASSERT_EQ(ok, c.reads);
        if (!ok) {
            EXPECT_FALSE(image.IsValid());
            EXPECT_STREQ(image.m_szLastError, "before");
            continue;
        }
        EXPECT_EQ(image.GetBpp(), c.bpp);
        if (!c.reference) continue;
        rastertest::RgbPicture ref;
        ASSERT_TRUE(rastertest::DecodePngReference(rastertest::DataPath(std::string("jpeg/ref/") + c.reference), &ref));
        ASSERT_EQ(uint32_t(image.GetWidth()), ref.width);
        ASSERT_EQ(uint32_t(image.GetHeight()), ref.height);
        EXPECT_LE(rastertest::MaxChannelDifference(image, ref), 4);
    }
}

namespace {

// libjpeg's own decoding: samples top row first, as delivered.
std::vector<uint8_t> ReadJpegSamples(const std::vector<uint8_t>& bytes, int* components) {
    FILE* f = rastertest::StreamOf(bytes);
    jpeg_decompress_struct cinfo;
    ErrorJump jerr;
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = JumpBack;
    std::vector<uint8_t> samples;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        fclose(f);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // The output size and component count are valid only after this call, so the buffer is sized
    // behind it.
    jpeg_start_decompress(&cinfo);
    *components = cinfo.output_components;
    const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
    samples.resize(rowBytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &samples[cinfo.output_scanline * rowBytes];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(f);
    return samples;
}

}  // namespace

TEST(JpegCodec, SameFileAndPixelsAsLibjpegOnRgbRows) {
    // At 37 pixels a row takes 111 bytes, padded to 112, and neither side is a multiple of 8, so
    // errors in padding or partial blocks show. The factors keep each channel within a byte: 252,
    // 220 and 168 at most.
    TestImage image(37, 21, 24);
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 0; x < 37; ++x) image.SetColorAt(x, y, uint32_t(x * 7) | (uint32_t(y * 11) << 8) | (uint32_t((x + y) * 3) << 16));
    image.m_jpegQuality = 100;
    std::vector<uint8_t> rgb;
    for (int32_t r = 0; r < 21; ++r)
        for (int32_t x = 0; x < 37; ++x) {
            const uint32_t c = image.GetColorAt(x, 20 - r);
            rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    bool ok = false;
    const std::vector<uint8_t> ours = rastertest::WriteImage(image, IMAGE_FORMAT_JPEG, &ok);
    ASSERT_TRUE(ok);
    // Byte equality requires the same sampling, tables and markers as libjpeg's defaults at
    // quality 100.
    EXPECT_EQ(ours, WriteJpeg(37, 21, 3, JCS_RGB, rgb));

    int components = 0;
    const std::vector<uint8_t> samples = ReadJpegSamples(ours, &components);
    ASSERT_EQ(components, 3);
    TestImage back;
    ASSERT_TRUE(rastertest::ReadImage(back, ours, IMAGE_FORMAT_JPEG));
    for (int32_t r = 0; r < 21; ++r)
        for (int32_t x = 0; x < 37; ++x) {
            const uint8_t* s = &samples[(size_t(r) * 37 + x) * 3];
            ASSERT_EQ(back.GetColorAt(x, 20 - r), uint32_t(s[2]) | (uint32_t(s[1]) << 8) | (uint32_t(s[0]) << 16))
                << x << "," << r;
        }
}

TEST(JpegCodec, PicturesTooLargeToHoldAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        uint8_t size[2];   // width = height, big-endian
        const char* text;
    } cases[] = {
        {"60000 x 60000: beyond the limit", {0xEA, 0x60}, "Can't allocate memory"},
        // 2.7e8 pixels from the few bytes of an 8 x 8 picture's data.
        {"16384 x 16384: more than its data can hold", {0x40, 0x00}, "Image data too short for its size"},
    };
    // At 16384 x 16384 there are 4194304 blocks. Each needs at least one Huffman code for its DC
    // value and one for the rest, so 2 bits or more, which makes 1048576 bytes that the file does
    // not have.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = WriteJpeg(8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 128));
        ASSERT_FALSE(file.empty());
        bool patched = false;
        for (size_t i = 2; i + 8 < file.size() && !patched; ++i)
            if (file[i] == 0xFF && file[i + 1] == 0xC0) {
                // Height is at offsets 5 and 6 from the marker and width at 7 and 8, high byte
                // first, so 0xEA 0x60 gives 60000.
                file[i + 5] = file[i + 7] = c.size[0];
                file[i + 6] = file[i + 8] = c.size[1];
                patched = true;
            }
        ASSERT_TRUE(patched);
        TestImage image(2, 2, 8);
        EXPECT_FALSE(rastertest::ReadImage(image, file, IMAGE_FORMAT_JPEG));
        EXPECT_STREQ(image.m_szLastError, c.text);
        EXPECT_FALSE(image.IsValid());
    }
}

TEST(JpegCodec, ACutSingleScanFileEndsWithTheDataBand) {
    std::vector<uint8_t> noise(64 * 256);
    uint32_t seed = 7;
    // Setting bit 6 keeps each value at 64 or more, so a zero in the decoded image marks data that
    // did not arrive.
    for (uint8_t& v : noise) v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24) | 0x40;
    std::vector<uint8_t> file = WriteJpeg(64, 256, 1, JCS_GRAYSCALE, noise);
    // Makes sure the cut to two fifths falls in the scan data and not in the headers; 2000 bytes
    // would leave 800.
    ASSERT_GT(file.size(), 2000u);
    file.resize(file.size() * 2 / 5);
    TestImage image;
    ASSERT_TRUE(rastertest::ReadImage(image, file, IMAGE_FORMAT_JPEG));
    ASSERT_EQ(image.GetHeight(), 256);
    int topNonZero = 0, bottomNonZero = 0;
    // y = 255 is the top row, decoded from the part that was kept; y = 0 is the bottom one, beyond
    // the cut.
    for (int32_t x = 0; x < 64; ++x) {
        topNonZero += image.GetIndexAt(x, 255) != 0;
        bottomNonZero += image.GetIndexAt(x, 0) != 0;
    }
    EXPECT_GT(topNonZero, 32);      // the data that came
    EXPECT_EQ(bottomNonZero, 0);    // cleared, not made up
}
