#pragma once

#include <cstdio>

#include "dib_image.h"

struct jpeg_compress_struct;
struct jpeg_decompress_struct;

// The JPEG codec (libjpeg, stdio source and destination, scanline by scanline).
// Objects of this class are temporaries of CDibImage::WriteTo (a view of the
// image being saved) and CDibImage::ReadFrom (holding the image taken over,
// which Decode replaces). Both return false on failure, with a text in
// m_szLastError where the format has one.
class CDibImageJpeg : public CDibImage {
public:
    CDibImageJpeg() : CDibImage(IMAGE_FORMAT_JPEG) {}
    ~CDibImageJpeg() override = default;

    bool Encode(FILE* file);
    bool Decode(FILE* file);

private:
    // The parts that run under the error manager's jump buffer.
    bool DecodeScanlines(jpeg_decompress_struct* cinfo, FILE* file);
    bool EncodeScanlines(jpeg_compress_struct* cinfo, bool grey);
};
