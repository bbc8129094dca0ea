// GDI of the Win32 stand-in: device contexts (the screen's and memory ones),
// device-dependent bitmaps in the screen's format, DIB conversions with the
// system palettes, and block copies.
//
// A memory device context starts with a 1 x 1 monochrome stock bitmap selected;
// a bitmap is selected into at most one device context at a time, and only into
// one whose depth it has (or when it is monochrome). Bitmaps keep their pixels
// in the DIB layout of their depth (1 and 4 bits most significant first, 16 bits
// 5-5-5, 24 bits blue-green-red, 32 bits blue-green-red-unused), rows top down.
#pragma once

#include "win32_font.h"
#include "win32_types.h"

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

// Raster operations of BitBlt.
#define SRCCOPY 0x00CC0020

extern "C" {

// Memory device contexts (a window's device context is painting's, win32_paint.h).
WIN32_API HDC CreateCompatibleDC(HDC reference);
WIN32_API BOOL DeleteDC(HDC dc);
WIN32_API int GetDeviceCaps(HDC dc, int index);
WIN32_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
WIN32_API HGDIOBJ GetCurrentObject(HDC dc, UINT kind);

// GDI objects (DeleteObject, for every kind, is declared with the fonts).
WIN32_API int GetObjectA(HGDIOBJ object, int size, LPVOID out);
#define GetObject GetObjectA

// Bitmaps. Fails for a size below 1 x 1, a depth other than 1, 4, 8, 16, 24 or
// 32 bits (times the planes), or more pixel memory than the stand-in allows.
WIN32_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                               const void* bits);

// DIB conversions: scan lines `start` .. `start + lines - 1` of a DIB (counted in
// its storage order) against the bitmap's rows from the top. Colour tables of 1,
// 4 and 8-bit DIBs are the system palettes of those depths.
WIN32_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                        BITMAPINFO* info, UINT usage);
WIN32_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                        const BITMAPINFO* info, UINT usage);

// Block copies between the bitmaps selected into two device contexts.
WIN32_API BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                      DWORD rop);

}  // extern "C"

namespace win32 {

// GDI objects and device contexts alive now (tests check that a user deletes
// what it made; the stock bitmap is not counted).
WIN32_API int LiveGdiObjects();
WIN32_API int LiveDeviceContexts();

}  // namespace win32
