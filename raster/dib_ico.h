#pragma once

#include <cstdio>

#include "dib_image.h"

// The Windows icon codec (palette images, one directory entry).
// Objects of this class are temporaries of CDibImage::WriteTo (a view of the
// image being saved) and CDibImage::ReadFrom (holding the image taken over,
// which Decode replaces). Both return false on failure, with a text in
// m_szLastError where the format has one.
class CDibImageIco : public CDibImage {
public:
    CDibImageIco() : CDibImage(IMAGE_FORMAT_ICO) {}
    ~CDibImageIco() override = default;

    bool Encode(FILE* file);
    bool Decode(FILE* file);
};
