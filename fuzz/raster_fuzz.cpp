// One reader of the raster library fed with arbitrary bytes through
// CDibImage::ReadFrom; FUZZ_FORMAT names the image type. What it reads is
// looked at pixel by pixel and written again, so a bad image shows too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dib_image.h"

namespace {

// Encoding or scanning large pictures whole would only slow the search down.
constexpr int64_t kMaxEncodedPixels = 1 << 18;

void WriteBack(CDibImage& image, ImageFormat type) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    if (!out) return;
    image.WriteTo(out, type);
    fclose(out);
    free(buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!in) return 0;
    CDibImage image(FUZZ_FORMAT);
    const bool ok = image.ReadFrom(in, FUZZ_FORMAT);
    fclose(in);
    if (!ok) {
        if (image.IsValid()) abort();   // a failed read leaves no pixels
        return 0;
    }
    if (!image.IsValid() || image.GetWidth() < 0 || image.GetHeight() < 0) abort();
    // Every pixel of a small image; the border rows and columns of a large one.
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    const bool small = int64_t(w) * h <= kMaxEncodedPixels;
    uint32_t sum = 0;
    for (int32_t y = 0; y < h; ++y) {
        const bool border = y == 0 || y == h - 1;
        for (int32_t x = 0; x < w; x += (small || border || x == w - 1) ? 1 : w - 1 - x)
            sum += image.GetColorAt(x, y);
    }
    if (sum == 0xFFFFFFFF) fputc(' ', stderr);   // keeps the loop from being optimised away
    if (small) {
        WriteBack(image, IMAGE_FORMAT_BMP);
        WriteBack(image, FUZZ_FORMAT);
    }
    return 0;
}
