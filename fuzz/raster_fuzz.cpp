// One reader of the raster library fed with arbitrary bytes through
// CDibImage::ReadFrom; FUZZ_FORMAT names the image type. What it reads is
// looked at pixel by pixel and written again, so a bad image shows too.
// Built with FUZZ_TRANSFORM instead, it reads all four formats, told apart by
// their first bytes, and puts every decoded image through the transforms.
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

// Reads the pixels of an even grid of these steps that takes in the last row
// and column.
void LookAt(const CDibImage& image, int32_t stepX, int32_t stepY) {
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    uint32_t sum = 0;
    for (int32_t y = 0; y < h; y = (y == h - 1) ? h : std::min(h - 1, y + stepY))
        for (int32_t x = 0; x < w; x = (x == w - 1) ? w : std::min(w - 1, x + stepX))
            sum += image.GetColorAt(x, y);
    if (sum == 0xFFFFFFFF) fputc(' ', stderr);   // keeps the loop from being optimised away
}

#ifdef FUZZ_TRANSFORM
// Transforms run on images of at most this many pixels, and make no larger ones
// than a few times that: what they do per pixel is the same at every size.
constexpr int64_t kMaxTransformedPixels = 1 << 12;
constexpr int32_t kMaxTurnedSide = 256;

ImageFormat InputFormat(const uint8_t* data, size_t size) {
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return IMAGE_FORMAT_BMP;
    if (size >= 2 && data[0] == 0x89 && data[1] == 'P') return IMAGE_FORMAT_PNG;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return IMAGE_FORMAT_JPEG;
    return IMAGE_FORMAT_ICO;
}

// A copy of the decoded image whose stop request can be set.
class Subject : public CDibImage {
public:
    explicit Subject(const CDibImage& source, bool cancel) : CDibImage(IMAGE_FORMAT_BMP) {
        CopyFrom(&source);
        m_cancel = cancel;
    }
    bool IsCancelSet() const { return m_cancel != 0; }
    // A transform that reports success leaves a whole image of the size asked for.
    void Check(bool ok, int32_t width, int32_t height, int32_t bpp) const {
        if (!ok) return;
        if (!IsValid() || GetWidth() != width || GetHeight() != height || (bpp && GetBpp() != bpp) ||
            GetDibSize() != 40 + GetPaletteByteCount() + uint32_t(GetStride()) * uint32_t(height))
            abort();
        LookAt(*this, 1, 1);
    }
};

// Every transform on its own copy; `choice`, a byte of the input, picks the
// angle, the new size and whether the turn is asked to stop at once.
void ApplyTransforms(const CDibImage& image, uint8_t choice) {
    const int32_t w = image.GetWidth(), h = image.GetHeight(), bpp = image.GetBpp();
    if (int64_t(w) * h > kMaxTransformedPixels) return;
    const bool cancel = choice & 1;
    {
        Subject s(image, false);
        s.Check(s.FlipVertical(), w, h, bpp);
        s.Check(s.MirrorHorizontal(), w, h, bpp);
        s.Check(s.Invert(), w, h, bpp);
    }
    {
        Subject s(image, false);
        s.Check(s.ConvertToGray(), w, h, 8);
    }
    // A turned long strip would be mostly empty corners.
    if (w + h <= kMaxTurnedSide) {
        Subject s(image, cancel);
        const bool ok = s.Rotate(float(choice) * 1.41f - 180.0f);
        if (ok && s.IsCancelSet()) abort();   // the new image replaced the old one
        s.Check(ok, s.GetWidth(), s.GetHeight(), bpp);
    }
    const int32_t newW = 1 + (w * (1 + choice % 3)) / 2, newH = 1 + (h * (1 + choice / 86)) / 2;
    for (bool fast : {true, false}) {
        Subject s(image, cancel);
        const bool ok = s.Resize(newW, newH, fast);
        if (ok && s.IsCancelSet()) abort();
        s.Check(ok, newW, newH, bpp);
    }
    for (int32_t depth : {1, 4, 8}) {
        Subject s(image, false);
        // A palette image's own table holds at least as many entries as asked for.
        s.Check(s.ReduceDepth(depth, depth < bpp && bpp < 24 ? image.GetPalette() : nullptr), w, h, depth);
    }
    for (int32_t depth : {4, 8, 24}) {
        Subject s(image, cancel);
        s.Check(s.RaiseDepth(depth), w, h, depth);
    }
}
#else
ImageFormat InputFormat(const uint8_t*, size_t) {
    return FUZZ_FORMAT;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!in) return 0;
    const ImageFormat format = InputFormat(data, size);
    CDibImage image(format);
    const bool ok = image.ReadFrom(in, format);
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
    LookAt(image, small ? 1 : std::max(1, w / 127), small ? 1 : std::max(1, h / 127));
    if (int64_t(w) * h <= kMaxEncodedPixels) {
        WriteBack(image, IMAGE_FORMAT_BMP);
        WriteBack(image, format);
    }
#ifdef FUZZ_TRANSFORM
    ApplyTransforms(image, data[size / 2]);
#endif
    return 0;
}
