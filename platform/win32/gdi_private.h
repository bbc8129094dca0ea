// GDI state shared by the GDI files of the stand-in: objects, bitmaps, device
// contexts and the pixel formats of the depths.
#pragma once

#include <cstdint>
#include <vector>

#include "win32_gdi.h"
#include "win32_user.h"

namespace win32 {
namespace gdi {

// The base of every GDI object; the handle is the object's address.
struct Object {
    explicit Object(DWORD t) : type(t) {}
    virtual ~Object() = default;
    DWORD type;          // OBJ_BITMAP, ...
    bool stock = false;  // never deleted
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;               // bytes per row, even
    std::vector<uint8_t> bits;    // rows top down, in the DIB layout of the depth
    HDC selectedInto = nullptr;
    uint8_t* Row(int y) { return bits.data() + static_cast<size_t>(y) * stride; }
};

// A memory device context, or the screen's (which has no bitmap: what is drawn
// on it reaches no screen, and it has no pixels to read).
struct DeviceContext {
    Bitmap* bitmap = nullptr;     // the selected bitmap; null for the screen
    bool screen = false;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int stretchMode = BLACKONWHITE;
    bool clipped = false;         // whether `clip` holds; else nothing is cut
    RECT clip{};
};

// Registration: a handle is valid while its object is registered.
void Register(Object* object);
void Unregister(Object* object);
Object* Find(HGDIOBJ handle);
Bitmap* FindBitmap(HGDIOBJ handle);
// DeleteObject for a bitmap: false for anything else, the stock bitmap, or a
// bitmap still selected into a device context.
bool DeleteBitmap(HGDIOBJ handle);
DeviceContext* FindDC(HDC dc);
// The screen's device context, as GetDC(NULL) gives it; ReleaseScreenDC is
// false for any other handle.
HDC NewScreenDC();
bool ReleaseScreenDC(HDC dc);
// The colour slots of a memory or screen context; null for any other handle.
COLORREF* TextColorOf(HDC dc);
COLORREF* BkColorOf(HDC dc);
// The depth of a bitmap compatible with the context: that of the selected
// bitmap for a memory context (so monochrome for a new one), the screen's for
// the screen; 0 for a handle that is no context.
int CompatibleDepth(HDC dc);
// The part of the context's surface that drawing reaches: its bitmap (or the
// screen) cut to its clip rectangle. False when nothing is visible.
bool VisibleBox(const DeviceContext& dc, RECT* box);

// The 1 x 1 monochrome bitmap every memory context starts with.
Bitmap* StockBitmap();

// The bits per pixel of the screen, as GetDeviceCaps reports them.
int ScreenDepth();

bool IsValidDepth(int bitsPerPixel);
// Bytes per row of a device bitmap (even) and of a DIB (a multiple of 4).
int BitmapStride(int width, int bitsPerPixel);
int DibStride(int width, int bitsPerPixel);

// The system palette of a depth of 8 bits or less: 2, 16 or 256 entries.
const std::vector<RGBQUAD>& SystemPalette(int bitsPerPixel);

// A row of pixels as 0x00RRGGBB values, and back. The colours of the low depths
// go to the nearest entry of the system palette of that depth (no dithering: a
// page drawn twice gives the same pixels, and text edges stay sharp).
void DecodeRow(const uint8_t* row, int bitsPerPixel, const RGBQUAD* table, int tableSize,
               int x, int count, uint32_t* out);
void EncodeRow(const uint32_t* rgb, int count, int bitsPerPixel, uint8_t* row, int x);
// One pixel's stored value (a palette index, a 5-5-5 word, or 0x00RRGGBB at 24
// and 32 bits), and back.
uint32_t ValueAt(const uint8_t* row, int bitsPerPixel, int x);
void SetValueAt(uint8_t* row, int bitsPerPixel, int x, uint32_t value);
// The stored value of a 0x00RRGGBB colour at a depth, and the colour of a value.
uint32_t ValueOf(uint32_t rgb, int bitsPerPixel);
uint32_t ColorOf(uint32_t value, int bitsPerPixel, const RGBQUAD* table, int tableSize);
// A DIB header the stand-in converts: uncompressed, of a depth it knows; its
// colour table (after the header) and the number of entries that table holds.
bool IsPlainDib(const BITMAPINFOHEADER& h);
const RGBQUAD* DibTable(const BITMAPINFO* info);
int DibTableSize(const BITMAPINFOHEADER& h);
// Copies `count` pixels of one depth between rows, bit offsets included.
void CopyPixels(const uint8_t* src, int srcX, uint8_t* dst, int dstX, int count, int bitsPerPixel);
// The index of the system palette entry nearest to a 0x00RRGGBB colour.
int NearestIndex(uint32_t rgb, int bitsPerPixel);

}  // namespace gdi
}  // namespace win32
