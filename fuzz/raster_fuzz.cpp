// One reader of the raster library fed with arbitrary bytes through
// CDibImage::ReadFrom; FUZZ_FORMAT names the image type. What it reads is
// looked at pixel by pixel and written again, so a bad image shows too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dib_image.h"

namespace {

// Scanning or encoding large pictures whole would only slow the search down.
constexpr int64_t kMaxScannedPixels = 1 << 14;
constexpr int64_t kMaxEncodedPixels = 1 << 16;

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
    // Every pixel of a small image; of a large one an even grid of at most
    // 128 x 128 pixels that takes in the last row and column.
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    const bool small = int64_t(w) * h <= kMaxScannedPixels;
    const int32_t stepX = small ? 1 : std::max(1, w / 127), stepY = small ? 1 : std::max(1, h / 127);
    uint32_t sum = 0;
    for (int32_t y = 0; y < h; y = (y == h - 1) ? h : std::min(h - 1, y + stepY))
        for (int32_t x = 0; x < w; x = (x == w - 1) ? w : std::min(w - 1, x + stepX))
            sum += image.GetColorAt(x, y);
    if (sum == 0xFFFFFFFF) fputc(' ', stderr);   // keeps the loop from being optimised away
    if (int64_t(w) * h <= kMaxEncodedPixels) {
        WriteBack(image, IMAGE_FORMAT_BMP);
        WriteBack(image, FUZZ_FORMAT);
    }
    return 0;
}
