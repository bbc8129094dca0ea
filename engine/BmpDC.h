// The memory bitmap: a memory device context that owns one bitmap in the
// screen's format. The host draws a page into it, block copies cut regions out of
// it, and it saves itself as an uncompressed BMP file for the raster library.
#pragma once

#include <cstdint>
#include <cstdio>

#include <afxwin.h>

class CBmpDC : public CDC {
public:
    // No device context and no bitmap yet; the size is set by Create.
    CBmpDC();
    // Selects the old bitmap back, deletes the bitmap; CDC deletes the context.
    ~CBmpDC() override;

    // A memory context compatible with the screen and a width x height bitmap of
    // the screen's planes and depth selected into it. False when either cannot
    // be made (an empty size, or one beyond what the platform creates).
    BOOL Create(int32_t width, int32_t height);

    // Writes the bitmap as a BMP file of 1, 4, 8 or 24 bits (the screen's depth
    // rounded up to one of those; 24 for deeper screens). Needs a successful
    // Create. False, after a message, when no file was written completely.
    bool SaveBmpFile(const char* fileName);

    int32_t m_nWidth;
    int32_t m_nHeight;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap;

private:
    void ReleaseSave();

    // What a save holds while it runs. A host exception raised inside the save
    // (in the allocator or an alert) jumps past its end; the object then gives
    // these back when it is deleted.
    FILE* m_saveFile = nullptr;
    HGLOBAL m_saveBlock = nullptr;
    void* m_saveHostBlock = nullptr;
};

// The BMP depth for a screen of `bitsPerPixel`: 1, 4, 8 or 24.
int BmpFileDepth(int bitsPerPixel);
