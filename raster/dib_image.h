// CDibImage: an in-memory device-independent bitmap held as one packed block
// (BITMAPINFOHEADER, colour table, pixel rows bottom row first, rows padded to
// 4 bytes), with a last-error text and the settings the codecs read.
//
// Ownership: the packed block comes from malloc and belongs to the image whose
// m_pSharedWith is null; a view (ShareFrom) uses another image's block and never
// frees, replaces or resizes it, and must not outlive that image.
//
// Failures: nothing throws. Operations report by a false, null or 0 result; the
// file operations and codecs also leave a text of at most 255 characters in
// m_szLastError (see GetLastErrorText).
#pragma once

#include <cstdint>
#include <cstdio>

#include "win32_resource.h"
#include "win32_types.h"

struct RECT;

// The largest picture the library makes, in pixels (805 MB at 24 bits). The
// fuzz targets build with a smaller one, to keep their search fast.
#ifndef ORVANE_RASTER_MAX_PIXELS
#define ORVANE_RASTER_MAX_PIXELS (uint64_t(1) << 28)
#endif

typedef int32_t ImageFormat;
constexpr ImageFormat IMAGE_FORMAT_BMP = 0;
constexpr ImageFormat IMAGE_FORMAT_JPEG = 1;
constexpr ImageFormat IMAGE_FORMAT_PNG = 2;
constexpr ImageFormat IMAGE_FORMAT_ICO = 3;

class CDibImage {
public:
    explicit CDibImage(ImageFormat type);
    CDibImage(int32_t width, int32_t height, uint16_t bpp, ImageFormat type);
    explicit CDibImage(const CDibImage* source);
    CDibImage(const char* fileName, ImageFormat type);
    CDibImage(FILE* file, ImageFormat type);
    // From a packed DIB in a global block (bit-field pixels become 24 bits) and
    // from a device-dependent bitmap (16 and 32 bits become 24). The image is
    // empty when the block or bitmap cannot be read; a bitmap whose pixels
    // GDI does not give leaves "GetDIBits failed" and black pixels.
    explicit CDibImage(HGLOBAL block);
    explicit CDibImage(HBITMAP bitmap);
    virtual ~CDibImage();

    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage& other);

    void ResetFields(ImageFormat type);

    // Layout and queries. Create gives up the current block (an owner frees it, a
    // view drops it) and returns the new one, or null when it cannot be had: sizes
    // that are negative, above kMaxPixels, or whose block would not fit in 32 bits
    // are refused like a failed allocation.
    static constexpr uint64_t kMaxPixels = ORVANE_RASTER_MAX_PIXELS;
    uint8_t* Create(int32_t width, int32_t height, uint16_t bpp);
    uint8_t* GetBits() const;
    RGBQUAD* GetPalette() const;
    uint32_t GetPaletteByteCount() const;
    uint32_t GetDibSize() const;
    bool IsValid() const { return m_pDib != nullptr; }
    bool Contains(int32_t x, int32_t y) const;

    int32_t GetWidth() const { return m_header.biWidth; }
    int32_t GetHeight() const { return m_header.biHeight; }
    uint16_t GetBpp() const { return m_header.biBitCount; }
    int32_t GetStride() const { return m_stride; }
    const BITMAPINFOHEADER& GetHeader() const { return m_header; }
    const char* GetLastErrorText() const { return m_szLastError; }

    // Colour table.
    void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
    void SetPaletteEntryQuad(uint8_t index, uint32_t rgbQuad);
    void SetPaletteEntryColorRef(uint8_t index, COLORREF color);
    uint32_t GetPaletteEntry(uint8_t index) const;
    bool GetPaletteRgb(int32_t index, uint8_t* red, uint8_t* green, uint8_t* blue) const;
    void SetPaletteRgbArrays(uint32_t count, const uint8_t* red, const uint8_t* green,
                             const uint8_t* blue);
    void SetPaletteRgbTriples(const uint8_t* triples, uint32_t count);
    void SetPalette(const RGBQUAD* entries, uint32_t count);
    void FillGrayPalette();
    void TintPalette(COLORREF target, int32_t percent);
    bool HasGrayRamp() const;
    void ExchangeIndices(uint8_t a, uint8_t b);
    uint32_t GetTransparentColor() const;

    // Pixels; y = 0 is the bottom row of the picture.
    uint8_t GetIndexAt(int32_t x, int32_t y) const;
    void SetIndexAt(int32_t x, int32_t y, uint8_t index);
    uint32_t GetColorAt(int32_t x, int32_t y) const;
    void SetColorAt(int32_t x, int32_t y, uint32_t rgbQuad);
    void SetColorRefAt(int32_t x, int32_t y, COLORREF color);
    uint8_t FindNearestIndex(uint32_t rgbQuad) const;

    // Colour order.
    static uint32_t ColorRefToRgbQuad(COLORREF color);
    static uint32_t SwapRedBlue(uint32_t color);
    void SwapRedBlueInRow(uint8_t* row, int32_t length) const;

    // Writes this 24-bit image's rows from 16- or 32-bit source rows of the same
    // width and height; the source may be this image's own pixel buffer.
    void ExpandMaskedPixels(const uint8_t* source, uint32_t redMask, uint32_t greenMask,
                            uint32_t blueMask, uint8_t bitCount);

    // Colour models: HSL triples hold lightness in bits 0-7, saturation in 8-15 and
    // hue in 16-23, each on a scale of 0 to 240 (hue 0 red, 80 green, 160 blue);
    // a grey has hue 160. The COLORREF-ordered triple has hue and lightness swapped.
    static uint32_t RgbToHsl(uint32_t rgbQuad);
    uint32_t HslToRgb(uint32_t hsl) const;
    uint16_t HueToChannel(uint16_t m1, uint16_t m2, int16_t hue) const;
    uint32_t HslColorRefToRgb(COLORREF hsl) const;
    // The fixed 16-colour table for a 4-bit image, the 256-colour one for an 8-bit
    // image; null, and nothing changed, for any other image.
    RGBQUAD* FillStandardPalette();

    // Transforms of the whole image; false, and the image unchanged, for an image
    // without pixels, a refused size or depth, or a new image that cannot be had.
    // Rotate and Resize write m_progress before each row; they and the depth
    // changes end early when m_cancel is set, and still replace the image.
    bool FlipVertical();
    bool MirrorHorizontal();
    bool Invert();
    bool ConvertToGray();
    bool Rotate(float degrees);
    bool Resize(int32_t width, int32_t height, bool fast);
    bool ReduceDepth(int32_t bpp, const RGBQUAD* palette);
    bool RaiseDepth(int32_t bpp);

    // Drawing into a device context. Draw leaves out the pixels of the
    // transparent colour (through a monochrome mask) and takes a negative width
    // or height as the image's own; DrawStretched draws every pixel into the
    // rectangle as given; DrawTiled repeats Draw at the natural size from the
    // rectangle's top left, the last tiles whole. They answer 0 without pixels,
    // device context (or rectangle), else 1, whatever GDI did. BlitMasked
    // clears the destination through the mask (SRCAND) and paints the image DC
    // over it (SRCPAINT); true when both blits were done.
    BOOL Draw(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height);
    BOOL DrawStretched(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height);
    BOOL DrawTiled(HDC dc, const RECT* rect);
    bool BlitMasked(HDC dst, HBITMAP mask, int32_t x, int32_t y, int32_t width, int32_t height,
                    HDC image, int32_t srcWidth, int32_t srcHeight);
    // The packed DIB in a new moveable global block, and as a new bitmap
    // compatible with the context; the caller owns either. Null without pixels
    // (or context), or when GDI or the memory cannot give one.
    HGLOBAL CopyToGlobalHandle() const;
    HBITMAP CreateDdb(HDC dc) const;
    // Every byte of the pixel rows, row padding included.
    void FillBits(uint8_t value);

    // Moving images between objects.
    void CopyFrom(const CDibImage* source);
    void TakeOver(CDibImage* other);
    void ShareFrom(CDibImage* other);

    // Files and streams; the type chooses the codec.
    bool SaveFile(const char* fileName, ImageFormat type);
    bool SaveFileW(const wchar_t* fileName, ImageFormat type);
    bool LoadFile(const char* fileName, ImageFormat type);
    bool LoadFileW(const wchar_t* fileName, ImageFormat type);
    bool LoadFromResource(HRSRC resource, ImageFormat type);
    bool WriteTo(FILE* file, ImageFormat type);
    bool ReadFrom(FILE* file, ImageFormat type);

protected:
    friend class CDibImageBmp;
    friend class CDibImageJpeg;
    friend class CDibImagePng;
    friend class CDibImageIco;

    // Create with every byte of the block 0: the readers start from it, so
    // what a file does not provide is never uninitialised memory, and large
    // cleared blocks cost no writing.
    uint8_t* CreateCleared(int32_t width, int32_t height, uint16_t bpp);
    // The bytes from the stream's position to its end; UINT64_MAX when the
    // stream cannot tell (it cannot seek). The position is left as it was.
    static uint64_t BytesLeft(FILE* file);
    // Whether `bytes` of a file can give `amount` (pixels, or bytes of pixel
    // data) when each byte gives at most `perByte`, the format's best
    // compression: a header that declares more than its file can hold is
    // refused before its block is allocated, so a small hostile file cannot
    // take the memory of a huge picture. A stream of unknown length is not
    // refused.
    static bool CanComeFrom(uint64_t amount, uint64_t bytes, uint64_t perByte);
    // The error text of such a refusal, the same for every format.
    static constexpr char kDataTooShort[] = "Image data too short for its size";
    uint8_t* Allocate(int32_t width, int32_t height, uint16_t bpp, bool cleared);
    void GiveUpDib();
    void CopyStateFrom(const CDibImage& other);
    void ClearAll();
    void SetLastErrorText(const char* text);
    // One 16- or 32-bit source row into 24-bit row y of this image; the source may
    // lie at or before the destination within the same buffer.
    void ExpandMaskedRow(const uint8_t* source, int32_t y, uint32_t redMask, uint32_t greenMask,
                         uint32_t blueMask, uint8_t bitCount);
    // Windows' fixed layouts of 16- and 32-bit pixels without bit fields: 5-5-5
    // and 8-8-8 (red, green, blue).
    static void DefaultMasks(uint16_t bitCount, uint32_t masks[3]);

    // The transforms' shared steps: row y of the pixels; a new cleared image of
    // the given shape, with this image's colour table and transparency when
    // keepLook is set; the colour of pixel (x, y) of a 24-bit row already found
    // (null: through GetColorAt); every pixel repainted into a target of another
    // depth, until m_cancel is set.
    uint8_t* RowAt(int32_t y) const;
    // The constructor from a global block, on its locked bytes.
    void ReadPackedDib(const uint8_t* block, size_t size);
    bool MakeBlank(CDibImage& target, int32_t width, int32_t height, uint16_t bpp, bool keepLook) const;
    uint32_t ColorInRow(const uint8_t* row, int32_t x, int32_t y) const;
    void RepaintInto(CDibImage& target) const;

    uint8_t* m_pDib;
    BITMAPINFOHEADER m_header;
    // State fields: reset, copied and cleared together.
    int32_t m_stride;
    uint8_t* m_pBits;
    CDibImage* m_pSharedWith;
    ImageFormat m_type;
    uint8_t m_colorKind;
    char m_szLastError[256];
    int32_t m_progress;
    int32_t m_cancel;
    int32_t m_transIndex;
    uint32_t m_transColor;
    uint8_t m_jpegQuality;
    int32_t m_iconIndex;
    int32_t m_iconCount;
};
