#pragma once

#include <cstdio>

#include "dib_image.h"

struct png_struct_def;
struct png_info_def;

// The PNG codec (libpng, stdio I/O, row by row).
// Objects of this class are temporaries of CDibImage::WriteTo (a view of the
// image being saved) and CDibImage::ReadFrom (holding the image taken over,
// which Decode replaces). Both return false on failure, with a text in
// m_szLastError where the format has one.
class CDibImagePng : public CDibImage {
public:
    CDibImagePng() : CDibImage(IMAGE_FORMAT_PNG) {}
    ~CDibImagePng() override = default;

    bool Encode(FILE* file);
    bool Decode(FILE* file);

    // An error callback in libpng's form: keeps the message as the last error
    // text and returns through the structure's jump buffer. Neither codec
    // installs it; they keep their own fixed texts.
    static void ErrorCallback(png_struct_def* png, const char* message);

private:
    // The parts that run under libpng's jump buffer; each answers the failure
    // text, or null.
    const char* DecodeRows(FILE* file, png_struct_def* png, png_info_def* info);
    const char* EncodeRows(FILE* file, png_struct_def* png, png_info_def* info, uint8_t** row,
                           uint8_t** palette);
};
