// Memory device contexts and the screen's: their capabilities (the screen's),
// the selection of bitmaps, their colours and stretch modes. Window device
// contexts belong to painting (paint.cpp), which hands out the screen's here.
#include <memory>
#include <unordered_map>

#include "gdi_private.h"
#include "win32_paint.h"
#include "win32_user.h"
#include "win32_screen.h"
#include "win32_test_hooks.h"

namespace win32 {
namespace gdi {
namespace {

std::unordered_map<HDC, std::unique_ptr<DeviceContext>>& Contexts() {
    static std::unordered_map<HDC, std::unique_ptr<DeviceContext>> contexts;
    return contexts;
}

HDC NewContext(bool screen) {
    auto dc = std::make_unique<DeviceContext>();
    dc->screen = screen;
    if (!screen) dc->bitmap = StockBitmap();
    HDC handle = reinterpret_cast<HDC>(dc.get());
    Contexts()[handle] = std::move(dc);
    return handle;
}

DeviceContext* FindMemoryDC(HDC handle) {
    DeviceContext* dc = FindDC(handle);
    return dc && !dc->screen ? dc : nullptr;
}

}  // namespace

DeviceContext* FindDC(HDC dc) {
    if (!dc) return nullptr;
    auto it = Contexts().find(dc);
    return it == Contexts().end() ? nullptr : it->second.get();
}

HDC NewScreenDC() { return NewContext(true); }

bool ReleaseScreenDC(HDC handle) {
    DeviceContext* dc = FindDC(handle);
    if (!dc || !dc->screen) return false;
    Contexts().erase(handle);
    return true;
}

COLORREF* TextColorOf(HDC handle) {
    DeviceContext* dc = FindDC(handle);
    return dc ? &dc->textColor : nullptr;
}

COLORREF* BkColorOf(HDC handle) {
    DeviceContext* dc = FindDC(handle);
    return dc ? &dc->bkColor : nullptr;
}

int CompatibleDepth(HDC handle) {
    DeviceContext* dc = FindDC(handle);
    if (!dc) return 0;
    return dc->screen ? ScreenDepth() : dc->bitmap->bitsPerPixel;
}

int ScreenDepth() { return ScreenBitsPerPixel(); }

}  // namespace gdi

int LiveDeviceContexts() { return static_cast<int>(gdi::Contexts().size()); }

}  // namespace win32

using namespace win32::gdi;

extern "C" {

// Every context here is compatible with the screen: there is one display, and
// a memory context made from another memory context is the same kind of thing.
HDC CreateCompatibleDC(HDC reference) {
    if (reference && !FindDC(reference)) return nullptr;
    return NewContext(false);
}

// The selected bitmap goes back to being unselected; it is not deleted. The
// screen's context is given back with ReleaseDC instead.
BOOL DeleteDC(HDC handle) {
    DeviceContext* dc = FindMemoryDC(handle);
    if (!dc) return FALSE;
    if (dc->bitmap && dc->bitmap->selectedInto == handle) dc->bitmap->selectedInto = nullptr;
    Contexts().erase(handle);
    return TRUE;
}

// Every context reports the screen's capabilities, whatever bitmap it holds.
int GetDeviceCaps(HDC handle, int index) {
    if (!FindDC(handle)) return 0;
    switch (index) {
        case BITSPIXEL: return ScreenDepth();
        case PLANES: return 1;
        default: return 0;
    }
}

// Only bitmaps are selected, and only into memory contexts: a monochrome one,
// or one of the screen's depth that no other context holds. The answer is the
// bitmap selected before.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    DeviceContext* dc = FindMemoryDC(handle);
    Bitmap* bitmap = FindBitmap(object);
    if (!dc || !bitmap) return nullptr;
    if (bitmap == dc->bitmap) return bitmap;
    if (bitmap->bitsPerPixel != 1 && bitmap->bitsPerPixel != ScreenDepth()) return nullptr;
    if (bitmap->selectedInto && !bitmap->stock) return nullptr;
    Bitmap* old = dc->bitmap;
    if (old && !old->stock) old->selectedInto = nullptr;
    dc->bitmap = bitmap;
    if (!bitmap->stock) bitmap->selectedInto = handle;
    return old;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT kind) {
    DeviceContext* dc = FindDC(handle);
    if (!dc || kind != OBJ_BITMAP) return nullptr;
    return dc->bitmap;
}

int SetStretchBltMode(HDC handle, int mode) {
    DeviceContext* dc = FindDC(handle);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    const int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

int GetStretchBltMode(HDC handle) {
    DeviceContext* dc = FindDC(handle);
    return dc ? dc->stretchMode : 0;
}

}  // extern "C"
