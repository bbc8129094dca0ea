// Basic types, handles and bitmap structures of the Win32 stand-in. Sizes follow
// the Windows ABI where a file format or a caller depends on them (DWORD and LONG
// are 32 bits, the bitmap structures are packed as on disk).
#pragma once

#include <cstddef>
#include <cstdint>

// Supplies the integer, pointer and handle types, the packed bitmap layouts and the export macro
// that the other Win32 headers build on. WPARAM, LPARAM and LRESULT are pointer-wide, so a message
// can carry an address. DWORD, LONG and COLORREF stay at 32 bits and would cut an address short on
// a 64-bit build.
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef wchar_t WCHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are distinct pointer types (identical redeclarations of these are fine).
struct HWND__;
typedef HWND__* HWND;
struct HDC__;
typedef HDC__* HDC;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HRSRC__;
typedef HRSRC__* HRSRC;
// As a plain void*, this mixes with HANDLE and HGDIOBJ without a compiler error, unlike the
// handles with their own struct.
typedef void* HGLOBAL;
typedef void* HANDLE;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HFONT__;
typedef HFONT__* HFONT;
struct HCURSOR__;
typedef HCURSOR__* HCURSOR;
struct HMENU__;
typedef HMENU__* HMENU;
typedef void* HGDIOBJ;

// Puts the id in the pointer's value, so it must not be dereferenced. The WORD cast keeps 16 bits:
// 240 gives 0xF0, but 65537 gives 1.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// Test this before reading a name as a string. Null passes too, as id 0.
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

#pragma pack(push, 1)
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
// Unpacked, two padding bytes would follow bfType and shift bfSize from offset 2 to 4.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declares one entry of a table that may be longer: 256 colours need 40 + 256 * 4 = 1064
    // bytes, not sizeof(BITMAPINFO).
    RGBQUAD bmiColors[1];
};
#pragma pack(pop)
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD");
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER");
static_assert(sizeof(BITMAPCOREHEADER) == 12, "BITMAPCOREHEADER");

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

#define WIN32_API __attribute__((visibility("default")))
