// Page images: one page drawn into a memory bitmap and written as one BMP or
// PNG file, by way of a temporary BMP file that the raster library converts.
#pragma once

#include <cstdint>

#include <afx.h>

#include "dib_image.h"
#include "host_types.h"

enum PageImageKind : int32_t {
    PAGE_IMAGE_BMP = 0,   // "%s%04d.bmp"
    PAGE_IMAGE_PNG = 1,   // "%s%03d.png"
};

class CPdfBitmap : public CObject {
public:
    CPdfBitmap() = default;
    ~CPdfBitmap() override = default;

    // Draws page `pageIndex` (0-based) as the document window's page view shows
    // it and writes it beside the other output, named from `baseName`. Another
    // kind draws the page and writes no file.
    void ExportPage(AVDoc window, PDDoc doc, int32_t pageIndex, const char* baseName,
                    PageImageKind kind);
};

// Loads the BMP file `sourceName` and saves it as `targetName` of `type`.
// False, after an alert, when no image object could be made or the save failed
// (the host raised, or the file could not be written; then no part of it stays).
bool ConvertBitmapFile(CString sourceName, CString targetName, ImageFormat type);

class CBmpDC;

// A new CBmpDC, or null after the alert "Error" when there is no memory for one.
CBmpDC* NewBmpDC();

// The page's device box in the view (its render box there) and the view's
// page-to-device matrix.
void GetPageDevice(PDPage page, AVPageView view, AVRect* device, ASFixedMatrix* matrix);

// A bitmap of the device box's size with the page drawn into it through the
// matrix; null, after an alert, when no such bitmap can be made.
CBmpDC* DrawPageBitmap(PDPage page, const AVRect& device, ASFixedMatrix matrix);

// The alerts of the page and region images.
extern const char kBuildBitmapError[];   // "Build Bitmap Error!"
