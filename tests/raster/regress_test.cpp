// Inputs that once troubled a reader (most found by the fuzz targets), kept by
// name under regress/: each must read to a valid image or fail cleanly.
#include <dirent.h>

#include <algorithm>

#include "raster_test_util.h"

namespace {

std::string RegressDir() {
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/regress";
}

bool TypeOf(const std::string& name, ImageFormat* type) {
    const std::string ext = name.substr(name.find_last_of('.') + 1);
    if (ext == "bmp") *type = IMAGE_FORMAT_BMP;
    else if (ext == "png") *type = IMAGE_FORMAT_PNG;
    else if (ext == "jpg") *type = IMAGE_FORMAT_JPEG;
    else if (ext == "ico") *type = IMAGE_FORMAT_ICO;
    else return false;
    return true;
}

}  // namespace

TEST(RasterRegress, KeptInputsReadOrFailCleanly) {
    std::vector<std::string> names;
    if (DIR* d = opendir(RegressDir().c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ImageFormat type;
        ASSERT_TRUE(TypeOf(name, &type)) << "name the input after its format";
        rastertest::TestImage image;
        if (image.LoadFile((RegressDir() + "/" + name).c_str(), type)) {
            ASSERT_TRUE(image.IsValid());
            EXPECT_GT(image.GetWidth(), 0);
            EXPECT_GT(image.GetHeight(), 0);
            const int32_t w = image.GetWidth(), h = image.GetHeight();
            (void)image.GetColorAt(w - 1, h - 1);
            (void)image.GetColorAt(0, 0);
        } else {
            EXPECT_FALSE(image.IsValid());
        }
    }
}

TEST(RasterRegress, WideTopDownRleLandsFromTheTop) {
    const std::string path = RegressDir() + "/topdown-rle8-wide.bmp";
    // 80 bytes cannot reach 2,752,639 columns: refused before any allocation.
    rastertest::TestImage wide;
    EXPECT_FALSE(wide.LoadFile(path.c_str(), IMAGE_FORMAT_BMP));
    EXPECT_STREQ(wide.m_szLastError, "Image data too short for its size");

    // The same data 300 pixels wide lands from the top.
    std::vector<uint8_t> bytes = rastertest::ReadBytes(path);
    ASSERT_GE(bytes.size(), 26u);
    const uint32_t width = 300;
    std::memcpy(&bytes[18], &width, sizeof width);
    rastertest::TestImage image;
    ASSERT_TRUE(rastertest::ReadImage(image, bytes, IMAGE_FORMAT_BMP)) << image.m_szLastError;
    ASSERT_EQ(image.GetHeight(), 64);
    EXPECT_EQ(image.GetIndexAt(199, 63), 1);   // the first run, on the top row
    EXPECT_EQ(image.GetIndexAt(200, 63), 0);
    EXPECT_EQ(image.GetIndexAt(0, 62), 1);     // the literal on the next row
    EXPECT_EQ(image.GetIndexAt(1, 62), 0);
    EXPECT_EQ(image.GetIndexAt(13, 59), 1);    // after the delta (10 right, 3 down)
    EXPECT_EQ(image.GetIndexAt(0, 0), 0);
}
