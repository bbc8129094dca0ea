// Megapixels per second of CDibImage::LoadFile and CDibImage::SaveFile for BMP,
// PNG and JPEG against the bare libraries on the same files, and the ratio of
// the two times (1.00 = as fast as the bare library, higher = slower).
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "dib_image.h"

namespace {

constexpr int kWidth = 786, kHeight = 1018;   // a page image at the default view width

// A page: white paper, lines of dark "words", a photo-like colour block.
void PaintPage(CDibImage& image) {
    // A fixed seed gives the same picture, and so the same coding work, in every run.
    uint32_t seed = 12345;
    // The comma expression steps the seed, wrapping modulo 2^32, and returns its upper 16 bits, 0
    // to 65535.
    auto rnd = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) image.SetColorAt(x, y, 0xFFFFFF);
    for (int line = 60; line < kHeight - 60; line += 18) {
        int x = 60;
        while (x < kWidth - 100) {
            // Words are 20 to 79 pixels wide and start at 685 at the latest, so the last pixel is
            // at 763 and stays inside the width of 786 without a check.
            const int word = 20 + int(rnd() % 60);
            // `line` counts from the top while SetColorAt counts rows from the bottom, hence the
            // flip. About two pixels in three are set, and adding 0 to 31 changes only the low
            // byte, 0x20 to 0x3F.
            for (int y = line; y < line + 10; ++y)
                for (int i = 0; i < word; ++i)
                    if (rnd() % 3) image.SetColorAt(x + i, kHeight - 1 - y, 0x202020 + (rnd() % 32));
            x += word + 8;
        }
    }
    // Painted last, over the words. Two channels are slow ramps (x = 200 gives 64) and the third
    // is a fine pattern of 100 to 163, so no channel carries into the next.
    for (int y = 300; y < 600; ++y)
        for (int x = 200; x < 600; ++x)
            image.SetColorAt(x, y, uint32_t((x * 255) / kWidth) | (uint32_t((y * 255) / kHeight) << 8) |
                                       (uint32_t(((x ^ y) & 0x3F) + 100) << 16));
}

// Best time of each of two runs taken in turns, so that both see the same
// state of caches and file system; the best time is the steadiest figure for
// steps this short.
std::pair<double, double> BestSeconds(const std::function<void()>& a, const std::function<void()>& b,
                                      int iterations) {
    // Starts above any real time, so the first round replaces it; `iterations` must be at least 1,
    // which main ensures.
    double bestA = 1e30, bestB = 1e30;
    auto time = [](const std::function<void()>& run) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < iterations; ++i) {
        bestA = std::min(bestA, time(a));
        bestB = std::min(bestB, time(b));
    }
    return {bestA, bestB};
}

// --- the bare loops -------------------------------------------------------

void BareBmpRead(const std::string& path) {
    // Reads a 24-bit file with a positive height, as BareBmpWrite makes it: the depth is assumed
    // here, not taken from the header.
    FILE* f = fopen(path.c_str(), "rb");
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    if (fread(&fh, sizeof fh, 1, f) != 1 || fread(&ih, sizeof ih, 1, f) != 1) abort();
    // Rows are padded to a multiple of four bytes: 786 pixels take 2358 bytes, (24 * 786 + 31) /
    // 32 is 590 words, so the stride is 2360.
    const size_t stride = ((24 * size_t(ih.biWidth) + 31) / 32) * 4;
    const size_t size = stride * size_t(ih.biHeight);
    uint8_t* pixels = static_cast<uint8_t*>(malloc(size));
    fseek(f, long(fh.bfOffBits), SEEK_SET);
    if (fread(pixels, 1, size, f) != size) abort();
    fclose(f);
    free(pixels);
}

// Writes `pixels` untouched, so they must already be in file form: bottom row first, blue first,
// each row padded.
void BareBmpWrite(const std::string& path, const std::vector<uint8_t>& pixels) {
    FILE* f = fopen(path.c_str(), "wb");
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    BITMAPFILEHEADER fh = {0x4D42, DWORD(54 + pixels.size()), 0, 0, 54};
    BITMAPINFOHEADER ih = {40, kWidth, kHeight, 1, 24, 0, DWORD(pixels.size()), 0, 0, 0, 0};
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    fwrite(pixels.data(), 1, pixels.size(), f);
    fclose(f);
}

void BarePngRead(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Without handlers of our own, libpng reports an error by jumping back here. The jump target
    // must be set before the first call that can fail.
    if (setjmp(png_jmpbuf(png))) abort();
    png_init_io(png, f);
    png_read_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    uint8_t* pixels = static_cast<uint8_t*>(malloc(rowBytes * h));
    // One pass over the rows is enough because BarePngWrite stores the image without interlacing.
    for (png_uint_32 r = 0; r < h; ++r) png_read_row(png, pixels + r * rowBytes, nullptr);
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    free(pixels);
}

// Takes rows without padding, top row first and red first; row r starts at byte r * 786 * 3.
void BarePngWrite(const std::string& path, const std::vector<uint8_t>& rgb) {
    FILE* f = fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) abort();
    png_init_io(png, f);
    // The header fields must be set before png_write_info writes them. The compression level stays
    // at the library's default.
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int r = 0; r < kHeight; ++r) png_write_row(png, &rgb[size_t(r) * kWidth * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

void BareJpegRead(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager has to be in place before jpeg_create_decompress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output size is settled by jpeg_start_decompress, so the buffer can only be sized after
    // it.
    const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
    uint8_t* pixels = static_cast<uint8_t*>(malloc(rowBytes * cinfo.output_height));
    // The library advances output_scanline itself with each row it delivers, which is what ends
    // the loop.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + cinfo.output_scanline * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(f);
    free(pixels);
}

void BareJpegWrite(const std::string& path, const std::vector<uint8_t>& rgb) {
    FILE* f = fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Depends on in_color_space being set, and resets the quality, so it must stand between that
    // assignment and jpeg_set_quality.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The cast is needed only because libjpeg's row type is not const; the compressor reads
        // the row.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * kWidth * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(1, atoi(argv[1])) : 25;
    // mkdtemp replaces the X's in place, so this must be a writable array, and `dir` points into
    // it.
    char dirTemplate[] = "/tmp/raster_bench_XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) return 1;
    const std::string base = std::string(dir) + "/page";

    CDibImage page(kWidth, kHeight, 24, IMAGE_FORMAT_BMP);
    PaintPage(page);
    // The same picture as the bare writers take it: top row first, red first.
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3), bgrRows;
    for (int r = 0; r < kHeight; ++r)
        for (int x = 0; x < kWidth; ++x) {
            // GetColorAt counts rows from the bottom, so output row 0 comes from row kHeight - 1.
            // The colour holds red in bits 16 to 23 and blue in the lowest byte.
            const uint32_t c = page.GetColorAt(x, kHeight - 1 - r);
            uint8_t* p = &rgb[(size_t(r) * kWidth + x) * 3];
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
        }
    // BMP keeps the image's own memory layout, row padding included, so its bits are copied as
    // they are.
    bgrRows.assign(page.GetBits(), page.GetBits() + page.GetHeader().biSizeImage);

    // `name` is also the file extension. The writers are lambdas that hold the pixel buffers by
    // reference, so the table must not outlive them.
    struct Format {
        const char* name;
        ImageFormat type;
        std::function<void(const std::string&)> bareRead;
        std::function<void(const std::string&)> bareWrite;
    };
    const Format formats[] = {
        {"BMP", IMAGE_FORMAT_BMP, BareBmpRead, [&](const std::string& p) { BareBmpWrite(p, bgrRows); }},
        {"PNG", IMAGE_FORMAT_PNG, BarePngRead, [&](const std::string& p) { BarePngWrite(p, rgb); }},
        {"JPEG", IMAGE_FORMAT_JPEG, BareJpegRead, [&](const std::string& p) { BareJpegWrite(p, rgb); }},
    };
    // 786 * 1018 pixels are about 0.80 megapixels, so a step of 0.010 s shows as 80.0 MP/s.
    const double megapixels = double(kWidth) * kHeight / 1e6;
    printf("page image %d x %d, 24 bits; best of %d runs each; ratio = ours / bare time\n", kWidth, kHeight,
           iterations);
    printf("%-6s %-7s %12s %12s %7s\n", "format", "step", "ours MP/s", "bare MP/s", "ratio");
    for (const Format& f : formats) {
        const std::string ours = base + "-ours." + f.name, bare = base + "-bare." + f.name;
        // Encoding must come first, since it leaves the `bare` file that both decoders read; the
        // same input for both keeps differences between the encoders out of the decode ratio.
        const auto enc = BestSeconds([&] { page.SaveFile(ours.c_str(), f.type); }, [&] { f.bareWrite(bare); },
                                     iterations);
        // Like a load into a new image, each bare read fills a new buffer.
        const auto dec = BestSeconds(
            [&] {
                CDibImage image(IMAGE_FORMAT_BMP);
                if (!image.LoadFile(bare.c_str(), f.type)) abort();
            },
            [&] { f.bareRead(bare); }, iterations);
        const double encOurs = enc.first, encBare = enc.second, decOurs = dec.first, decBare = dec.second;
        // The speeds and the ratio run opposite ways: 0.020 s against 0.010 s halves the MP/s and
        // gives a ratio of 2.00.
        printf("%-6s %-7s %12.1f %12.1f %7.2f\n", f.name, "encode", megapixels / encOurs, megapixels / encBare,
               encOurs / encBare);
        printf("%-6s %-7s %12.1f %12.1f %7.2f\n", f.name, "decode", megapixels / decOurs, megapixels / decBare,
               decOurs / decBare);
        // Both files must go before the rmdir at the end, which removes only an empty folder.
        unlink(ours.c_str());
        unlink(bare.c_str());
    }
    rmdir(dir);
    return 0;
}
