// GDI objects: the handle registry, the deletion of bitmaps (DeleteObject, in
// font.cpp, asks here) and GetObject.
#include <cstring>
#include <unordered_map>

#include "gdi_private.h"
#include "win32_test_hooks.h"

namespace win32 {
namespace gdi {
namespace {

std::unordered_map<HGDIOBJ, Object*>& Objects() {
    static std::unordered_map<HGDIOBJ, Object*> objects;
    return objects;
}

}  // namespace

void Register(Object* object) { Objects()[object] = object; }
void Unregister(Object* object) { Objects().erase(object); }

Object* Find(HGDIOBJ handle) {
    if (!handle) return nullptr;
    auto it = Objects().find(handle);
    return it == Objects().end() ? nullptr : it->second;
}

Bitmap* FindBitmap(HGDIOBJ handle) {
    Object* object = Find(handle);
    return object && object->type == OBJ_BITMAP ? static_cast<Bitmap*>(object) : nullptr;
}

Bitmap* StockBitmap() {
    static Bitmap* stock = [] {
        Bitmap* b = new Bitmap;
        b->width = b->height = 1;
        b->bitsPerPixel = 1;
        b->stride = BitmapStride(1, 1);
        b->bits.assign(b->stride, 0);
        b->stock = true;
        Register(b);
        return b;
    }();
    return stock;
}

}  // namespace gdi

int LiveGdiObjects() {
    int live = 0;
    for (auto& entry : gdi::Objects()) live += entry.second->stock ? 0 : 1;
    return live;
}

}  // namespace win32

using namespace win32::gdi;

// A stock bitmap or one still selected into a device context is not deleted.
bool win32::gdi::DeleteBitmap(HGDIOBJ handle) {
    Bitmap* bitmap = FindBitmap(handle);
    if (!bitmap || bitmap->stock || bitmap->selectedInto) return false;
    Unregister(bitmap);
    delete bitmap;
    return true;
}

extern "C" {

// For a bitmap: fills a BITMAP (as much of it as `size` holds) and answers the
// bytes written; with no buffer, the size a full answer needs.
int GetObjectA(HGDIOBJ handle, int size, LPVOID out) {
    Bitmap* bitmap = FindBitmap(handle);
    if (!bitmap || size < 0) return 0;
    if (!out) return sizeof(BITMAP);
    BITMAP info{0, bitmap->width, bitmap->height, bitmap->stride, 1,
                static_cast<WORD>(bitmap->bitsPerPixel), nullptr};
    int n = size < static_cast<int>(sizeof info) ? size : static_cast<int>(sizeof info);
    std::memcpy(out, &info, n);
    return n;
}

}  // extern "C"
