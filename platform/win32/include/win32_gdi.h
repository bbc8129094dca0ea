// GDI of the Win32 stand-in: device contexts (the screen's and memory ones),
// device-dependent bitmaps in the screen's format, DIB conversions with the
// system palettes, and block copies.
//
// A memory device context starts with a 1 x 1 monochrome stock bitmap selected;
// a bitmap is selected into at most one device context at a time, and only into
// one whose depth it has (or when it is monochrome). Bitmaps keep their pixels
// in the DIB layout of their depth (1 and 4 bits most significant first, 16 bits
// 5-5-5, 24 bits blue-green-red, 32 bits blue-green-red-unused), rows top down.
//
// Copies between a monochrome and a colour bitmap follow Windows' rules: from
// colour to monochrome, a pixel of the source context's background colour (as
// the source stores that colour) becomes 1 and every other pixel 0; from
// monochrome to colour, 1 becomes the destination context's background colour
// and 0 its text colour. A new context draws black text on white. The raster
// operations combine the stored values of the destination's depth (palette
// indices below 16 bits).
//
// A stretch gives each destination pixel the source pixel under its centre; a
// negative width or height on one side only mirrors. That is COLORONCOLOR's
// deleting of surplus pixels; the other stretch modes combine the pixels they
// drop, which the stand-in does not do, so in those modes a stretch that would
// drop pixels fails (one that keeps or enlarges the size is the same in all).
#pragma once

#include "win32_font.h"
#include "win32_types.h"
#include "win32_user.h"

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;   // bytes per row, even
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;       // null: a device bitmap's pixels are not addressable
};

// GetDeviceCaps indices.
#define BITSPIXEL 12
#define PLANES 14

// GetCurrentObject kinds.
#define OBJ_BITMAP 7

#define DIB_RGB_COLORS 0

// CreateDIBitmap: initialise the bitmap from the given bits.
#define CBM_INIT 0x04

// Raster operations of BitBlt, StretchBlt and StretchDIBits.
#define SRCCOPY 0x00CC0020
#define SRCAND 0x008800C6
#define SRCPAINT 0x00EE0086

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// What IntersectClipRect answers.
#define NULLREGION 1
#define SIMPLEREGION 2

extern "C" {

// Memory device contexts (a window's device context is painting's, win32_paint.h).
WIN32_API HDC CreateCompatibleDC(HDC reference);
WIN32_API BOOL DeleteDC(HDC dc);
WIN32_API int GetDeviceCaps(HDC dc, int index);
WIN32_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
WIN32_API HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
// The text and background colours of monochrome conversions are set with
// painting's SetTextColor and SetBkColor (win32_paint.h), on any context.
// The previous mode (a new context has BLACKONWHITE); 0 for an unknown mode
// or a handle that is no memory or screen context.
WIN32_API int SetStretchBltMode(HDC dc, int mode);
WIN32_API int GetStretchBltMode(HDC dc);

// Clipping: the clip rectangle is cut to the given one (a context starts with
// none); drawing reaches only the part of the surface inside it. RectVisible
// tells whether any of a rectangle lies there (none of an empty one).
WIN32_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
WIN32_API BOOL RectVisible(HDC dc, const RECT* rect);

// GDI objects (DeleteObject, for every kind, is declared with the fonts).
WIN32_API int GetObjectA(HGDIOBJ object, int size, LPVOID out);
#define GetObject GetObjectA

// Bitmaps. Fails for a size below 1 x 1, a depth other than 1, 4, 8, 16, 24 or
// 32 bits (times the planes), or more pixel memory than the stand-in allows.
WIN32_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                               const void* bits);
// A bitmap in the format of the context (a new memory context holds a
// monochrome bitmap, so its compatible bitmaps are monochrome); a width or
// height of 0 gives a 1 x 1 monochrome bitmap, as on Windows.
WIN32_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// DIB conversions: scan lines `start` .. `start + lines - 1` of a DIB (counted in
// its storage order) against the bitmap's rows from the top. Colour tables of 1,
// 4 and 8-bit DIBs are the system palettes of those depths.
WIN32_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                        BITMAPINFO* info, UINT usage);
WIN32_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                        const BITMAPINFO* info, UINT usage);
// A bitmap compatible with the context of the header's size; with CBM_INIT its
// pixels are set from the DIB (null when they cannot be), else they are 0.
WIN32_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                 const void* bits, const BITMAPINFO* info, UINT usage);

// Block copies between the bitmaps selected into two device contexts, and
// stretches of a bitmap or a DIB (source rectangles of a bottom-up DIB count
// from its bottom row) into one. Pixels whose source lies outside the source
// are left as they are. StretchDIBits answers the source's scan lines, 0 when
// it fails; the screen's context takes drawing but gives no pixels.
WIN32_API BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                      DWORD rop);
WIN32_API BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX,
                          int srcY, int srcWidth, int srcHeight, DWORD rop);
WIN32_API int StretchDIBits(HDC dst, int x, int y, int width, int height, int srcX, int srcY,
                            int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                            UINT usage, DWORD rop);

}  // extern "C"
