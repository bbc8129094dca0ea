#include "dib_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

// libpng returns from its errors by longjmp into the setjmp of DecodeRows and
// EncodeRows. Those keep nothing with a destructor and hand every buffer they
// take back through their out-pointers, so Decode and Encode release the same
// things on the jump-back path as on the normal one.

namespace {

constexpr uint8_t kDefaultBackground = 192;

const char kCreateFailed[] = "Failed to create PNG structure";
const char kInfoFailed[] = "Failed to initialize PNG info structure";
const char kReadFailed[] = "Error reading PNG file";
const char kWriteFailed[] = "Error saving PNG file";
const char kNoMemory[] = "Can't allocate memory";
// Deflate's best: a 258-byte match coded in two bits.
constexpr uint64_t kDeflateMaxRatio = 1032;

// Asks libpng for rows that fit the image depth they will be stored in: palette
// images of 1, 4 or 8 bits, grey images of 1, 4 or 8 bits, or 8-bit RGB. Alpha
// and tRNS are composed onto the background, so they never reach the rows.
void SetReadTransforms(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    png_color_16p fileBackground = nullptr;
    if (png_get_bKGD(png, info, &fileBackground) && fileBackground) {
        png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    } else {
        // The same light grey for colour and grey pictures, so a picture looks
        // alike whichever colour type it was stored with.
        png_color_16 background;
        memset(&background, 0, sizeof background);
        background.index = 0;
        background.red = background.green = background.blue = kDefaultBackground;
        background.gray = kDefaultBackground;
        png_set_background(png, &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    if (bitDepth == 16) png_set_strip_16(png);

    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        if (bitDepth == 2) png_set_packing(png);   // 2-bit indices into an 8-bit image
    } else if (colorType == PNG_COLOR_TYPE_GRAY) {
        // Composition of a transparent grey works on 8-bit samples; 2-bit grey
        // has no image depth of its own.
        if (hasTrns || bitDepth == 2) png_set_expand(png);
    } else if (colorType == PNG_COLOR_TYPE_RGB) {
        if (hasTrns) png_set_expand(png);
    }
}

}  // namespace

void CDibImagePng::ErrorCallback(png_structp png, png_const_charp message) {
    if (CDibImagePng* self = static_cast<CDibImagePng*>(png_get_error_ptr(png)))
        self->SetLastErrorText(message);
    png_longjmp(png, 1);
}

bool CDibImagePng::Decode(FILE* file) {
    if (!file) return false;
    try {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (!png) throw kCreateFailed;
        png_infop info = png_create_info_struct(png);
        if (!info) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            throw kInfoFailed;
        }
        const char* failure = DecodeRows(file, png, info);
        png_destroy_read_struct(&png, &info, nullptr);
        if (failure) throw failure;
        return true;
    } catch (const char* message) {
        SetLastErrorText(message);
        return false;
    }
}

const char* CDibImagePng::DecodeRows(FILE* file, png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return kReadFailed;
    png_init_io(png, file);
    png_read_info(png, info);

    // The image data that follows is the file's rows, compressed: at least
    // one byte of it for every 1032 bytes of pixels.
    const uint64_t fileBits = uint64_t(png_get_bit_depth(png, info)) * png_get_channels(png, info);
    const uint64_t pixels = uint64_t(png_get_image_width(png, info)) * png_get_image_height(png, info);
    const uint64_t pixelBytes = (pixels * fileBits + 7) / 8;
    if (pixels <= kMaxPixels && !CanComeFrom(pixelBytes, BytesLeft(file), kDeflateMaxRatio)) return kDataTooShort;

    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    SetReadTransforms(png, info);
    const int passes =
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info) * png_get_channels(png, info);
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return kReadFailed;
    if (width > INT32_MAX || height > INT32_MAX) return kNoMemory;
    // Cleared: each pass of an interlaced file adds its pixels to those the
    // earlier passes left.
    if (!CreateCleared(int32_t(width), int32_t(height), uint16_t(depth))) return kNoMemory;
    const bool rgb = depth == 24;

    if (hasTrns) m_transIndex = 0;
    if (GetPalette()) {
        png_colorp plte = nullptr;
        int entries = 0;
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
            png_get_PLTE(png, info, &plte, &entries) && entries > 0) {
            // Entries the file does not have stay black.
            SetPaletteRgbTriples(reinterpret_cast<const uint8_t*>(plte), uint32_t(entries));
        } else {
            FillGrayPalette();
        }
    }

    // The rows chosen above always fit the image rows, so libpng writes
    // straight into them; for an interlaced file each pass adds its pixels to
    // those the earlier passes left in the row.
    const size_t rowBytes = png_get_rowbytes(png, info);
    const size_t stride = size_t(m_stride);
    if (rowBytes > stride) return kReadFailed;
    const int32_t h = m_header.biHeight;
    for (int pass = 0; pass < passes; ++pass) {
        const bool last = pass == passes - 1;
        for (int32_t r = 0; r < h; ++r) {
            uint8_t* dest = m_pBits + size_t(h - 1 - r) * stride;
            png_read_row(png, dest, nullptr);
            if (last && rgb) SwapRedBlueInRow(dest, int32_t(rowBytes));
        }
    }
    png_read_end(png, info);
    return nullptr;
}

bool CDibImagePng::Encode(FILE* file) {
    if (!file) return false;
    try {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (!png) throw kCreateFailed;
        png_infop info = png_create_info_struct(png);
        if (!info) {
            png_destroy_write_struct(&png, nullptr);
            throw kInfoFailed;
        }
        uint8_t* row = nullptr;
        uint8_t* palette = nullptr;
        const char* failure = EncodeRows(file, png, info, &row, &palette);
        free(row);
        free(palette);
        png_destroy_write_struct(&png, &info);
        if (failure) throw failure;
        return true;
    } catch (const char* message) {
        SetLastErrorText(message);
        return false;
    }
}

const char* CDibImagePng::EncodeRows(FILE* file, png_structp png, png_infop info, uint8_t** row,
                                     uint8_t** palette) {
    if (setjmp(png_jmpbuf(png))) return kWriteFailed;
    png_init_io(png, file);

    const png_uint_32 width = png_uint_32(m_header.biWidth > 0 ? m_header.biWidth : 0);
    const png_uint_32 height = png_uint_32(m_header.biHeight > 0 ? m_header.biHeight : 0);
    const int bits = m_header.biBitCount;
    bool rgb = false;
    if (m_pBits && m_colorKind == 2 && bits == 24) {
        rgb = true;
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    } else if (m_pBits && m_colorKind == 1 && GetPalette()) {
        // PNG transparency here is "index 0 fully transparent": the transparent
        // entry moves to index 0, in the caller's image too.
        if (m_transIndex != -1 && m_transIndex != 0) {
            ExchangeIndices(0, uint8_t(m_transIndex));
            m_transIndex = 0;
            if (m_pSharedWith) m_pSharedWith->m_transIndex = 0;
        }
        png_set_IHDR(png, info, width, height, bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        const uint32_t entries = m_header.biClrUsed;
        *palette = static_cast<uint8_t*>(malloc(size_t(entries) * 3));
        if (!*palette) return kNoMemory;
        for (uint32_t i = 0; i < entries; ++i)
            GetPaletteRgb(int32_t(i), *palette + 3 * i, *palette + 3 * i + 1, *palette + 3 * i + 2);
        png_set_PLTE(png, info, reinterpret_cast<png_colorp>(*palette), int(entries));
        if (m_transIndex != -1) {
            png_byte alpha = 0;
            png_set_tRNS(png, info, &alpha, 1, nullptr);
        }
    } else {
        // No pixels: bit depth 0, which libpng refuses.
        png_set_IHDR(png, info, width, height, bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        return kWriteFailed;
    }
    png_write_info(png, info);

    const size_t rowBytes = size_t(width) * size_t((bits + 7) / 8);
    const size_t stride = size_t(m_stride);
    const size_t copy = rowBytes < stride ? rowBytes : stride;
    *row = static_cast<uint8_t*>(calloc(rowBytes ? rowBytes : 1, 1));
    if (!*row) return kNoMemory;
    for (int32_t y = m_header.biHeight - 1; y >= 0; --y) {
        memcpy(*row, m_pBits + size_t(y) * stride, copy);
        if (rgb) SwapRedBlueInRow(*row, int32_t(rowBytes));
        png_write_row(png, *row);
    }
    png_write_end(png, info);
    return nullptr;
}
