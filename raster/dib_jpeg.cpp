#include "dib_jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

// libjpeg reports fatal errors through error_exit, which here jumps back into
// Decode or Encode; the structures are then destroyed there as on the normal
// path. Nothing with a destructor lives between the setjmp and the jump.

namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    void (*libjpegEmitMessage)(j_common_ptr, int);
    bool dataEnded;   // the stream ended before the image data did
};

void JpegErrorExit(j_common_ptr cinfo) {
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    longjmp(manager->jump, 1);
}

// Notes libjpeg's warning that the data ended early, then lets libjpeg report
// its warnings as it does.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) manager->dataEnded = true;
    manager->libjpegEmitMessage(cinfo, level);
}

// A progressive file may hold any number of scans, each of which costs a pass
// over the whole coefficient buffer; a few hundred is already far beyond what
// encoders write, so more means a hostile file.
constexpr int kMaxScans = 1000;
// What libjpeg may take for its own buffers (the coefficients of a progressive
// file, up to 6 bytes a pixel); beyond it decoding fails instead of exhausting
// memory. 1 GB for the largest pictures the library makes.
constexpr long kMaxJpegMemory = long(CDibImage::kMaxPixels * 4);

void LimitScans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        (*cinfo->err->error_exit)(cinfo);
}

const char kPaletteRefused[] = "JPEG can save only RGB or GreyScale images";
const char kNoMemory[] = "Can't allocate memory";
// The most pixels one byte of Huffman-coded data can give: one bit per block
// of a single component, sampled four times less densely than another in
// each direction, so that the block stands for 32 x 32 pixels.
constexpr uint64_t kHuffmanMaxPixelsPerByte = 8 * 32 * 32;

}  // namespace

bool CDibImageJpeg::Decode(FILE* file) {
    if (!file) return false;
    jpeg_decompress_struct cinfo;
    JpegErrorManager jerr;
    jpeg_progress_mgr progress;
    memset(&cinfo, 0, sizeof cinfo);
    memset(&progress, 0, sizeof progress);
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = JpegErrorExit;
    jerr.libjpegEmitMessage = jerr.pub.emit_message;
    jerr.pub.emit_message = JpegEmitMessage;
    jerr.dataEnded = false;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = LimitScans;
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    jpeg_stdio_src(&cinfo, file);
    const bool ok = DecodeScanlines(&cinfo, file);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

bool CDibImageJpeg::DecodeScanlines(jpeg_decompress_struct* cinfo, FILE* file) {
    jpeg_read_header(cinfo, TRUE);
    const uint64_t pixels = uint64_t(cinfo->image_width) * cinfo->image_height;
    if (pixels > kMaxPixels) {
        SetLastErrorText(kNoMemory);
        return false;
    }
    // What follows the header is the coded data, what libjpeg holds of it
    // already included. Arithmetic coding has no such bound: it can code a
    // block in far less than a bit, and only the picture limit holds it.
    const uint64_t bytesLeft = BytesLeft(file);
    const uint64_t coded = bytesLeft == UINT64_MAX ? bytesLeft : bytesLeft + cinfo->src->bytes_in_buffer;
    if (!cinfo->arith_code && !CanComeFrom(pixels, coded, kHuffmanMaxPixelsPerByte)) {
        SetLastErrorText(kDataTooShort);
        return false;
    }
#ifdef JCS_EXTENSIONS
    // libjpeg-turbo can deliver blue, green, red itself, which spares the
    // exchange of red and blue in every pixel.
    const bool bgr = cinfo->out_color_space == JCS_RGB;
    if (bgr) cinfo->out_color_space = JCS_EXT_BGR;
#else
    const bool bgr = false;
#endif
    jpeg_start_decompress(cinfo);

    const int components = cinfo->output_components;
    const uint32_t width = cinfo->output_width, height = cinfo->output_height;
    // Files without a standard colour space (2 or more than 4 components) show
    // their first component as grey.
    const bool colour = components == 3 || components == 4;
    // Cleared: the rows a cut file does not reach stay black.
    if (!CreateCleared(int32_t(width), int32_t(height), colour ? 24 : 8)) {
        SetLastErrorText(kNoMemory);
        return false;
    }
    if (!colour) FillGrayPalette();

    // Grey and RGB scanlines fit the image rows and are read straight into
    // them; other layouts pass through one sample row.
    const bool direct = components == 1 || components == 3;
    JSAMPARRAY sample = direct ? nullptr
                               : (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                             JPOOL_IMAGE, width * components, 1);
    const size_t stride = size_t(m_stride);
    // When a single-scan file ends early, libjpeg makes up the rest of the
    // picture from no data, which for a large picture from a small file is
    // most of the work; the decode ends with the band of rows the data ended
    // in, and the rows after it are cleared. (The scans of a progressive file
    // are all in before the first row, and every row has its share of them.)
    const JpegErrorManager* jerr = reinterpret_cast<const JpegErrorManager*>(cinfo->err);
    const bool singleScan = !jpeg_has_multiple_scans(cinfo);
    const JDIMENSION band = JDIMENSION(cinfo->max_v_samp_factor) * DCTSIZE;
    JDIMENSION stopAt = height;
    while (cinfo->output_scanline < stopAt) {
        uint8_t* dest = m_pBits + size_t(height - 1 - cinfo->output_scanline) * stride;
        JSAMPROW target = direct ? dest : sample[0];
        if (jpeg_read_scanlines(cinfo, &target, 1) != 1) break;
        if (singleScan && jerr->dataEnded && stopAt == height) {
            const JDIMENSION row = cinfo->output_scanline - 1;
            stopAt = std::min<JDIMENSION>(height, (row / band + 1) * band);
        }
        if (components == 3) {
            if (!bgr) {
                for (uint32_t x = 0; x < width; ++x) {
                    const uint8_t t = dest[3 * x];
                    dest[3 * x] = dest[3 * x + 2];
                    dest[3 * x + 2] = t;
                }
            }
        } else if (components == 4) {
            // Inverted ink as libjpeg delivers Adobe CMYK: 255 means no ink.
            const JSAMPLE* s = sample[0];
            for (uint32_t x = 0; x < width; ++x, s += 4) {
                dest[3 * x] = uint8_t(s[2] * s[3] / 255);
                dest[3 * x + 1] = uint8_t(s[1] * s[3] / 255);
                dest[3 * x + 2] = uint8_t(s[0] * s[3] / 255);
            }
        } else if (components != 1) {
            const JSAMPLE* s = sample[0];
            for (uint32_t x = 0; x < width; ++x) dest[x] = s[size_t(x) * components];
        }
    }
    // Rows not read are left cleared; the decompressor is then destroyed
    // unfinished.
    if (cinfo->output_scanline < height) return true;
    jpeg_finish_decompress(cinfo);
    return true;
}

bool CDibImageJpeg::Encode(FILE* file) {
    const bool grey = GetPalette() != nullptr;
    if (grey && (m_header.biBitCount != 8 || !HasGrayRamp())) {
        SetLastErrorText(kPaletteRefused);
        return false;
    }
    if (!file) return false;
    jpeg_compress_struct cinfo;
    JpegErrorManager jerr;
    memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = JpegErrorExit;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    const bool ok = EncodeScanlines(&cinfo, grey);
    jpeg_destroy_compress(&cinfo);
    return ok;
}

bool CDibImageJpeg::EncodeScanlines(jpeg_compress_struct* cinfo, bool grey) {
    cinfo->image_width = JDIMENSION(m_header.biWidth > 0 ? m_header.biWidth : 0);
    cinfo->image_height = JDIMENSION(m_header.biHeight > 0 ? m_header.biHeight : 0);
    // Without pixels the size is 0, which libjpeg refuses before it writes.
    if (!m_pBits) cinfo->image_width = cinfo->image_height = 0;
    cinfo->input_components = grey ? 1 : 3;
#ifdef JCS_EXTENSIONS
    // libjpeg-turbo takes the image's blue, green, red rows as they are; the
    // file is the same as from red, green, blue rows.
    const bool bgr = !grey;
    cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
#else
    const bool bgr = false;
    cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
#endif
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, m_jpegQuality, TRUE);
    jpeg_start_compress(cinfo, TRUE);

    const size_t stride = size_t(m_stride);
    const bool direct = grey || bgr;
    JSAMPARRAY sample = direct ? nullptr
                               : (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                             JPOOL_IMAGE, JDIMENSION(stride + 8), 1);
    while (cinfo->next_scanline < cinfo->image_height) {
        uint8_t* src = m_pBits + size_t(cinfo->image_height - 1 - cinfo->next_scanline) * stride;
        JSAMPROW row = src;
        if (!direct) {
            memcpy(sample[0], src, stride);
            SwapRedBlueInRow(sample[0], int32_t(stride));
            row = sample[0];
        }
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}
