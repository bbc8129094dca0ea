/*
 * Exercises saving and loading by path, wide path, open stream and resource, and checks what each
 * outcome leaves in the image. Picture supplies the usual test image, whose pixel (2, 1) of 200
 * tells whether the content survived. Three kinds of failure differ: a file that cannot be opened
 * leaves the image and its text alone, an unsupported type sets the text but keeps the pixels, and
 * a codec that fails to read clears the image.
 */
#include <sys/stat.h>

#include "raster_test_util.h"
#include "win32_resource_registry.h"

using rastertest::TestImage;

namespace {

bool Exists(const std::string& path, off_t* size = nullptr) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (size) *size = st.st_size;
    return true;
}

// A small 8-bit picture with a grey ramp and a recognisable pixel.
void Picture(TestImage& image) {
    image.Create(5, 3, 8);
    // The JPEG writer takes 8-bit images only with a grey ramp, so this palette lets the same
    // picture go through all four formats; it also makes index 200 the colour 0xC8C8C8.
    image.FillGrayPalette();
    for (uint32_t i = 0; i < image.GetHeader().biSizeImage; ++i) image.m_pBits[i] = 0;
    image.SetIndexAt(2, 1, 200);
}

}  // namespace

TEST(ImageFile, SaveAndLoadByName) {
    const std::string dir = rastertest::TempDir("names");
    TestImage image;
    Picture(image);
    for (ImageFormat type : {IMAGE_FORMAT_BMP, IMAGE_FORMAT_JPEG, IMAGE_FORMAT_PNG, IMAGE_FORMAT_ICO}) {
        SCOPED_TRACE(type);
        // The extension is just the type's number, so the format is told by the type argument and
        // not by the name.
        const std::string path = dir + "/picture." + std::to_string(type);
        ASSERT_TRUE(image.SaveFile(path.c_str(), type)) << image.m_szLastError;
        TestImage back(IMAGE_FORMAT_PNG);
        back.m_jpegQuality = 33;
        back.SetLastErrorText("earlier");
        ASSERT_TRUE(back.LoadFile(path.c_str(), type));
        EXPECT_EQ(back.GetWidth(), 5);
        EXPECT_NEAR(back.GetIndexAt(2, 1), 200, type == IMAGE_FORMAT_JPEG ? 40 : 0);
        // What the reader does not set travels through unchanged.
        EXPECT_EQ(back.m_type, IMAGE_FORMAT_PNG);
        EXPECT_EQ(back.m_jpegQuality, 33);
        EXPECT_STREQ(back.m_szLastError, "earlier");

        CDibImage constructed(path.c_str(), type);
        EXPECT_TRUE(constructed.IsValid());
        FILE* f = fopen(path.c_str(), "rb");
        // The constructor leaves the stream open, and the test closes it.
        CDibImage fromStream(f, type);
        fclose(f);
        EXPECT_TRUE(fromStream.IsValid());
    }
}

TEST(ImageFile, FilesThatCannotBeOpenedChangeNothing) {
    TestImage image;
    Picture(image);
    image.SetLastErrorText("untouched");
    EXPECT_FALSE(image.SaveFile("/nonexistent-folder/x.bmp", IMAGE_FORMAT_BMP));
    EXPECT_FALSE(image.LoadFile("/nonexistent-folder/x.bmp", IMAGE_FORMAT_BMP));
    EXPECT_STREQ(image.m_szLastError, "untouched");
    EXPECT_EQ(image.GetIndexAt(2, 1), 200);
    CDibImage missing("/nonexistent-folder/x.bmp", IMAGE_FORMAT_BMP);
    EXPECT_FALSE(missing.IsValid());
    // An image whose file could not be opened keeps its bare 40-byte header, whereas a failed read
    // leaves a DIB size of 0.
    EXPECT_EQ(missing.GetDibSize(), 40u);
}

TEST(ImageFile, UnsupportedTypes) {
    const std::string path = rastertest::TempDir("types") + "/seven";
    TestImage image;
    Picture(image);
    EXPECT_FALSE(image.SaveFile(path.c_str(), 7));
    EXPECT_STREQ(image.m_szLastError, "Unsupported operation for this format");
    off_t size = -1;
    // The file is opened before the type is refused, so the failed save still leaves an empty
    // file, which the load below can then open.
    ASSERT_TRUE(Exists(path, &size));
    EXPECT_EQ(size, 0);

    image.SetLastErrorText("");
    EXPECT_FALSE(image.LoadFile(path.c_str(), -1));
    EXPECT_STREQ(image.m_szLastError, "Unsupported operation for this format");
    EXPECT_EQ(image.GetIndexAt(2, 1), 200);   // unchanged
}

TEST(ImageFile, AFailedReadClearsTheImage) {
    const std::string dir = rastertest::TempDir("failed");
    const std::string bad = dir + "/bad.bmp", good = dir + "/good.bmp";
    FILE* f = fopen(bad.c_str(), "wb");
    // Only the two signature bytes are there, so the file opens but the read fails, and that
    // clears the image.
    fputs("BM", f);
    fclose(f);
    TestImage image;
    Picture(image);
    ASSERT_TRUE(image.SaveFile(good.c_str(), IMAGE_FORMAT_BMP));
    image.m_transIndex = 4;

    EXPECT_FALSE(image.LoadFile(bad.c_str(), IMAGE_FORMAT_BMP));
    EXPECT_STREQ(image.m_szLastError, "Not a BMP");
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetDibSize(), 0u);
    // Clearing zeroes the state fields instead of restoring defaults; a new image would have
    // quality 75.
    EXPECT_EQ(image.m_jpegQuality, 0);
    EXPECT_EQ(image.m_transIndex, 0);
    EXPECT_EQ(image.m_type, 0);

    // A later load works and keeps the zero state fields of the failed one.
    ASSERT_TRUE(image.LoadFile(good.c_str(), IMAGE_FORMAT_BMP));
    EXPECT_EQ(image.GetIndexAt(2, 1), 200);
    EXPECT_EQ(image.m_jpegQuality, 0);
    EXPECT_STREQ(image.m_szLastError, "Not a BMP");

    // A reader that sets no text leaves the previous one.
    EXPECT_FALSE(image.LoadFile(good.c_str(), IMAGE_FORMAT_ICO));
    EXPECT_STREQ(image.m_szLastError, "Not a BMP");

    // The engine's road: the save after an ignored failed load.
    CDibImage* engine = new CDibImage(IMAGE_FORMAT_BMP);
    engine->LoadFile(bad.c_str(), IMAGE_FORMAT_BMP);
    // The BMP writer reports success even for a cleared image, while the PNG and JPEG writers
    // refuse it.
    EXPECT_TRUE(engine->SaveFile((dir + "/out.bmp").c_str(), IMAGE_FORMAT_BMP));
    EXPECT_FALSE(engine->SaveFile((dir + "/out.png").c_str(), IMAGE_FORMAT_PNG));
    EXPECT_STREQ(engine->GetLastErrorText(), "Error saving PNG file");
    EXPECT_FALSE(engine->SaveFile((dir + "/out.jpg").c_str(), IMAGE_FORMAT_JPEG));
    delete engine;
}

TEST(ImageFile, PngSaveMovesTheTransparentEntryInTheImage) {
    const std::string path = rastertest::TempDir("trans") + "/t.png";
    TestImage image;
    Picture(image);
    // Entry 200 is used by one pixel and entry 0 by the rest, so the swap shows both ways: the
    // save exchanges the two palette entries and the pixels' indices. Indices a caller noted
    // before the save no longer fit after it.
    image.m_transIndex = 200;
    ASSERT_TRUE(image.SaveFile(path.c_str(), IMAGE_FORMAT_PNG));
    EXPECT_EQ(image.m_transIndex, 0);
    EXPECT_EQ(image.GetIndexAt(2, 1), 0);
    EXPECT_EQ(image.GetIndexAt(0, 0), 200);
    EXPECT_EQ(image.GetPaletteEntry(0), 0xC8C8C8u);
}

TEST(ImageFile, WideNamesAreUtf8) {
    const std::string dir = rastertest::TempDir("wide");
    TestImage image;
    Picture(image);
    std::wstring wide(dir.begin(), dir.end());
    // The added characters take two, three and four bytes in UTF-8: C3 A4, E2 82 AC and F0 9F 98
    // 80.
    wide += L"/Bild-\u00e4\u20ac\U0001F600.bmp";
    ASSERT_TRUE(image.SaveFileW(wide.c_str(), IMAGE_FORMAT_BMP));
    EXPECT_TRUE(Exists(dir + "/Bild-\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80.bmp"));
    TestImage back;
    ASSERT_TRUE(back.LoadFileW(wide.c_str(), IMAGE_FORMAT_BMP));
    EXPECT_EQ(back.GetIndexAt(2, 1), 200);

    // A lone surrogate has no UTF-8 form, so the name is refused.
    const wchar_t surrogate[] = {L'a', wchar_t(0xD800), L'b', 0};
    EXPECT_FALSE(image.SaveFileW(surrogate, IMAGE_FORMAT_BMP));
    EXPECT_FALSE(image.LoadFileW(nullptr, IMAGE_FORMAT_BMP));
}

TEST(ImageFile, LoadFromResource) {
    TestImage picture;
    Picture(picture);
    bool ok = false;
    // Static, so that the registered bytes outlive the test even when an ASSERT returns before the
    // resources are unregistered.
    static std::vector<uint8_t> bmp;
    bmp = rastertest::WriteImage(picture, IMAGE_FORMAT_BMP, &ok);
    ASSERT_TRUE(ok);
    static const char junk[] = "not an image";
    win32::RegisterResource(nullptr, RT_BITMAP, "RASTER_TEST_PICTURE", bmp.data(), DWORD(bmp.size()));
    win32::RegisterResource(nullptr, RT_RCDATA, MAKEINTRESOURCE(4711), junk, sizeof junk);

    TestImage image(IMAGE_FORMAT_PNG);
    // Unlike LoadFile, this sets m_type to the type passed in, and the next case shows the same
    // after a failed read. The lower-case name finds the resource registered in capitals.
    ASSERT_TRUE(image.LoadFromResource(FindResource(nullptr, "raster_test_picture", RT_BITMAP), IMAGE_FORMAT_BMP));
    EXPECT_EQ(image.GetIndexAt(2, 1), 200);
    EXPECT_EQ(image.m_type, IMAGE_FORMAT_BMP);

    TestImage failing(IMAGE_FORMAT_BMP);
    EXPECT_FALSE(failing.LoadFromResource(FindResource(nullptr, MAKEINTRESOURCE(4711), RT_RCDATA), IMAGE_FORMAT_PNG));
    EXPECT_EQ(failing.m_type, IMAGE_FORMAT_PNG);
    EXPECT_STREQ(failing.m_szLastError, "Error reading PNG file");

    TestImage none;
    Picture(none);
    // Without a resource handle nothing is read, so the pixels stay although the text changes.
    EXPECT_FALSE(none.LoadFromResource(nullptr, IMAGE_FORMAT_BMP));
    EXPECT_STREQ(none.m_szLastError, "Unable to load resource!");
    EXPECT_EQ(none.GetIndexAt(2, 1), 200);
    win32::UnregisterModuleResources(nullptr);
}

TEST(ImageFile, WriteFailuresAreNotReportedAsSuccess) {
    if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A small image fits the stream's buffer: every write seems to succeed and
    // the failure shows when the file is closed, leaving the text as it was. A
    // large one of noise, which no codec shrinks below the buffer, fails while
    // it is written: the PNG writer then reports it itself; the BMP writer does
    // not look at its writes, and the JPEG writer's failures carry no text.
    struct Case {
        int32_t width, height;
        ImageFormat type;
        const char* text;
    } cases[] = {
        {8, 8, IMAGE_FORMAT_BMP, "kept"},
        {8, 8, IMAGE_FORMAT_PNG, "kept"},
        {8, 8, IMAGE_FORMAT_JPEG, "kept"},
        {300, 200, IMAGE_FORMAT_BMP, "kept"},
        {300, 200, IMAGE_FORMAT_PNG, "Error saving PNG file"},
        {300, 200, IMAGE_FORMAT_JPEG, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", type " << c.type);
        TestImage image(c.width, c.height, 24);
        // The fixed seed gives each case the same noise sequence, 192 bytes for a small image and
        // 180000 for a large one; the top byte is taken because the low bits of such a generator
        // repeat quickly.
        uint32_t seed = 1;
        for (uint32_t i = 0; i < image.GetHeader().biSizeImage; ++i)
            image.m_pBits[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
        image.SetLastErrorText("kept");
        EXPECT_FALSE(image.SaveFile("/dev/full", c.type));
        EXPECT_STREQ(image.m_szLastError, c.text);
    }
}
