#pragma once

#include <cstdio>

#include "dib_image.h"

// The BMP codec (Windows bitmaps: info and core headers, RLE8, RLE4, bit fields).
// Objects of this class are temporaries of CDibImage::WriteTo (a view of the
// image being saved) and CDibImage::ReadFrom (holding the image taken over,
// which Decode replaces). Both return false on failure, with a text in
// m_szLastError where the format has one.
class CDibImageBmp : public CDibImage {
public:
    CDibImageBmp() : CDibImage(IMAGE_FORMAT_BMP) {}
    ~CDibImageBmp() override = default;

    bool Encode(FILE* file);
    bool Decode(FILE* file);

    // Reads a 40-byte info header (or a 12-byte core header, widened to 40 bytes
    // with the stream put back right behind it) and fills biSizeImage and
    // biClrUsed when the file leaves them 0. False for a null argument or fewer
    // than 40 bytes.
    static bool ReadInfoHeader(FILE* file, BITMAPINFOHEADER* header);

private:
    // Where the parts of the file stand, and what its header says.
    struct Layout {
        BITMAPINFOHEADER info{};   // as the file gives it (m_header becomes the image's)
        long long start = 0;       // the file header, or the bare DIB's info header
        bool core = false;         // a 12-byte core header with 3-byte colour entries
        bool topDown = false;
        long long height = 0;      // rows, whatever the direction
        long long maskPos = 0, tablePos = 0, pixelPos = 0;
        uint32_t entrySize = 4;
    };
    // Decode's steps; each raises its error text.
    Layout ReadLayout(FILE* file);
    void ReadColourTable(FILE* file, const Layout& layout);
    // The 16- and 32-bit masks: the file's bit fields, or the depth's own layout.
    static void ReadMasks(FILE* file, const Layout& layout, uint32_t masks[3]);
    void ReadPixels(FILE* file, const Layout& layout, const uint32_t masks[3]);
    void ReadMaskedPixels(FILE* file, const Layout& layout, const uint32_t masks[3]);

    // Raises "Image data too short for its size" when the bytes from
    // `pixelPos` to the end of the stream cannot give the declared pixels:
    // uncompressed data must hold every row, run-length data cannot reach
    // further than its runs and deltas go.
    static void RefuseSizesTheDataCannotHold(FILE* file, long long pixelPos, uint32_t width, uint64_t height,
                                             uint16_t fileBits, uint32_t compression);

    // Row 0 of the run-length data is the bottom row of the picture, or the
    // top one in a top-down file.
    bool DecodeRle8(FILE* file, bool topDown);
    bool DecodeRle4(FILE* file, bool topDown);
};
