// Helpers shared by the raster tests: a peer that exposes the image's state
// fields, in-memory streams, and reference decoders built on libpng itself.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dib_image.h"
#include "pdf_fixture.h"

namespace rastertest {

// Exposes the state fields so the tests can set and inspect them.
class TestImage : public CDibImage {
public:
    explicit TestImage(ImageFormat type = IMAGE_FORMAT_BMP) : CDibImage(type) {}
    TestImage(int32_t w, int32_t h, uint16_t bpp) : CDibImage(w, h, bpp, IMAGE_FORMAT_BMP) {}
    using CDibImage::m_cancel;
    using CDibImage::m_colorKind;
    using CDibImage::m_iconCount;
    using CDibImage::m_iconIndex;
    using CDibImage::m_jpegQuality;
    using CDibImage::m_pBits;
    using CDibImage::m_pDib;
    using CDibImage::m_pSharedWith;
    using CDibImage::m_progress;
    using CDibImage::m_szLastError;
    using CDibImage::m_transColor;
    using CDibImage::m_transIndex;
    using CDibImage::m_type;
    using CDibImage::SetLastErrorText;
};

// A plain file at that path does not count: it has to be a directory.
inline bool HaveTestData() {
    struct stat st;
    return stat(ORVANE_TESTDATA_DIR, &st) == 0 && S_ISDIR(st.st_mode);
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body; in a
// helper it would leave only the helper. The do-while makes it one statement, usable after an if.
#define REQUIRE_TESTDATA()                                                                   \
    do {                                                                                     \
        if (!rastertest::HaveTestData())                                                     \
            GTEST_SKIP() << "conformance suites not found at " ORVANE_TESTDATA_DIR;          \
    } while (0)

inline std::string DataPath(const std::string& relative) {
    return std::string(ORVANE_TESTDATA_DIR) + "/" + relative;
}

// A file that cannot be opened gives an empty vector, just like an empty file, so callers check
// the size before indexing.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        fclose(f);
    }
    return bytes;
}

// A temporary stream holding `bytes`, positioned at its start.
inline FILE* StreamOf(const std::vector<uint8_t>& bytes) {
    // tmpfile removes the file when it is closed, so the caller's fclose is the only cleanup
    // needed.
    FILE* f = tmpfile();
    if (!f) return nullptr;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    // Besides going to the start, this is the positioning call that C requires between writing to
    // a stream and reading from it.
    rewind(f);
    return f;
}

// Rewinds first, as a writer may leave the position anywhere, and leaves the stream open for its
// owner to close.
inline std::vector<uint8_t> StreamBytes(FILE* f) {
    std::vector<uint8_t> bytes;
    rewind(f);
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    return bytes;
}

// False can also mean that no temporary file could be made, in which case the image was never
// touched.
inline bool ReadImage(CDibImage& image, const std::vector<uint8_t>& bytes, ImageFormat type) {
    FILE* f = StreamOf(bytes);
    if (!f) return false;
    const bool ok = image.ReadFrom(f, type);
    fclose(f);
    return ok;
}

// The image is not const because writing can change it: the PNG writer moves the transparent entry
// to index 0. The bytes written so far are returned even when *ok is false.
inline std::vector<uint8_t> WriteImage(CDibImage& image, ImageFormat type, bool* ok) {
    FILE* f = tmpfile();
    *ok = image.WriteTo(f, type);
    std::vector<uint8_t> bytes = StreamBytes(f);
    fclose(f);
    return bytes;
}

// A fresh folder, removed when the test process exits.
inline std::string TempDir(const std::string& name) { return fixture::TempDir("raster_" + name); }

// RGB rows, top row first, 3 bytes per pixel.
struct RgbPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Gives red in bits 16 to 23 and blue in the lowest byte, to match GetColorAt. In a picture 4
    // wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27. The range is not checked.
    uint32_t At(uint32_t x, uint32_t yFromTop) const {   // RGBQUAD order
        const uint8_t* p = &rgb[(size_t(yFromTop) * width + x) * 3];
        return uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
    }
};

// libpng's own decoding: everything expanded to 8-bit RGB, alpha and tRNS
// composed onto the file's bKGD or, without one, onto grey 192.
inline bool DecodePngReference(const std::string& path, RgbPicture* out, bool* hadAlpha = nullptr) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Held through a pointer that is set before setjmp and not changed later. A local changed
    // between setjmp and longjmp has no dependable value afterwards, and the error branch has to
    // delete this.
    std::vector<png_bytep>* rows = new std::vector<png_bytep>;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete rows;
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    if (hadAlpha)
        *hadAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Turns palettes into RGB, small grey depths into 8 bits and tRNS into alpha, leaving one form
    // of transparency to compose. These requests only take effect through png_read_update_info, so
    // they all come before it.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_color_16p fileBackground = nullptr;
    if (png_get_bKGD(png, info, &fileBackground) && fileBackground) {
        // The file's own background is in the file's format, perhaps a palette index, so libpng is
        // told to expand it (the 1). The grey below is already in 8-bit form and passes 0.
        png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    } else {
        png_color_16 bg;
        memset(&bg, 0, sizeof bg);
        bg.red = bg.green = bg.blue = bg.gray = 192;
        png_set_background(png, &bg, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    // The row pointers below assume exactly 3 bytes per pixel. With any other layout libpng would
    // write past the rows, so this jumps to the cleanup block instead.
    if (png_get_rowbytes(png, info) != size_t(out->width) * 3) png_error(png, "unexpected layout");
    out->rgb.assign(size_t(out->width) * out->height * 3, 0);
    rows->resize(out->height);
    // The pointers lead into one block, so rgb must not be resized until the image has been read.
    for (uint32_t r = 0; r < out->height; ++r) (*rows)[r] = &out->rgb[size_t(r) * out->width * 3];
    png_read_image(png, rows->data());
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    delete rows;
    fclose(f);
    return true;
}

// The largest difference of one channel between the image and the picture,
// over the pixels where `where` (x, row from the top) holds.
template <class Pred>
int MaxChannelDifference(const CDibImage& image, const RgbPicture& ref, Pred where) {
    int worst = 0;
    const int32_t h = image.GetHeight();
    for (uint32_t r = 0; r < ref.height; ++r) {
        for (uint32_t x = 0; x < ref.width; ++x) {
            if (!where(x, r)) continue;
            // r counts from the top and GetColorAt from the bottom: with 32 rows, r = 0 reads y =
            // 31.
            const uint32_t a = image.GetColorAt(int32_t(x), h - 1 - int32_t(r)), b = ref.At(x, r);
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                if (d > worst) worst = d;
            }
        }
    }
    return worst;
}

inline int MaxChannelDifference(const CDibImage& image, const RgbPicture& ref) {
    return MaxChannelDifference(image, ref, [](uint32_t, uint32_t) { return true; });
}

// Little-endian byte builder for inline fixtures.
struct Bytes {
    std::vector<uint8_t> v;
    // Keeps only the low 8 bits, which lets u16 and u32 pass whole values down: u16(0x1234)
    // appends 0x34, then 0x12.
    Bytes& u8(unsigned x) { v.push_back(uint8_t(x)); return *this; }
    Bytes& u16(unsigned x) { u8(x); return u8(x >> 8); }
    Bytes& u32(uint32_t x) { u16(x & 0xFFFF); return u16(x >> 16); }
    Bytes& raw(std::initializer_list<unsigned> xs) { for (unsigned x : xs) u8(x); return *this; }
    Bytes& fill(size_t n, unsigned x) { v.insert(v.end(), n, uint8_t(x)); return *this; }
};

}  // namespace rastertest
