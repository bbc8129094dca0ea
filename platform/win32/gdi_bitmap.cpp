// Device-dependent bitmaps: creation in a given depth or in a context's.
#include <cstring>
#include <new>

#include "gdi_private.h"

namespace win32 {
namespace gdi {
namespace {

// The most pixel memory one bitmap may take. A page drawn at a huge zoom fails
// to get a bitmap instead of exhausting the machine.
constexpr size_t kMaxBitmapBytes = size_t(256) << 20;

}  // namespace

bool IsValidDepth(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1: case 4: case 8: case 16: case 24: case 32: return true;
        default: return false;
    }
}

int BitmapStride(int width, int bitsPerPixel) {
    return static_cast<int>((static_cast<long long>(width) * bitsPerPixel + 15) / 16 * 2);
}

int DibStride(int width, int bitsPerPixel) {
    return static_cast<int>((static_cast<long long>(width) * bitsPerPixel + 31) / 32 * 4);
}

}  // namespace gdi
}  // namespace win32

using namespace win32::gdi;

extern "C" {

// `bits`, when given, holds the rows top down, each of an even number of bytes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 1 || height < 1 || planes < 1 || planes > 32 || bitsPerPixel > 32) return nullptr;
    const int depth = static_cast<int>(planes * bitsPerPixel);
    if (!IsValidDepth(depth)) return nullptr;
    const size_t stride = static_cast<size_t>(BitmapStride(width, depth));
    if (stride > kMaxBitmapBytes / static_cast<size_t>(height)) return nullptr;
    Bitmap* bitmap = new (std::nothrow) Bitmap;
    if (!bitmap) return nullptr;
    try {
        bitmap->bits.resize(stride * height);
    } catch (const std::bad_alloc&) {
        delete bitmap;
        return nullptr;
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = depth;
    bitmap->stride = static_cast<int>(stride);
    if (bits) std::memcpy(bitmap->bits.data(), bits, bitmap->bits.size());
    Register(bitmap);
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    const int depth = CompatibleDepth(dc);
    if (!depth || width < 0 || height < 0) return nullptr;
    if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
    return CreateBitmap(width, height, 1, static_cast<UINT>(depth), nullptr);
}

}  // extern "C"
