// Cursors: the system arrow, the cursors of module resources, and the one
// cursor of the screen. A resource cursor is read once per resource: loading
// it again gives the same handle, as Windows shares the cursors it loads from
// resources; a resource that is gone (its module unloaded) loads as nothing.
#include <cstring>
#include <map>

#include "user_private.h"
#include "win32_resource.h"

namespace win32 {
namespace detail {
namespace {

struct Cursor {
    int width = 0;
    int height = 0;
    POINT hotSpot{0, 0};
    std::vector<std::string> rows;   // as the driver shows them
};

struct CursorTable {
    HandleTable<HCURSOR, Cursor> live{0x70010};
    // The resource bytes each was read from, with a copy: bytes registered anew
    // at the same address are another cursor.
    std::map<const void*, std::pair<std::vector<BYTE>, HCURSOR>> byImage;
    HCURSOR screen = nullptr;
};

CursorTable& Cursors() {
    static CursorTable table;
    return table;
}

HCURSOR Add(std::unique_ptr<Cursor> cursor) { return Cursors().live.Add(std::move(cursor)); }

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

bool Bit(const BYTE* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// The image of a cursor resource: a hot spot (two WORDs), then a monochrome
// DIB whose height covers the XOR mask and the AND mask, bottom row first.
std::unique_ptr<Cursor> ReadImage(const BYTE* data, DWORD size) {
    constexpr DWORD kHeader = 4 + sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);
    if (!data || size < kHeader) return nullptr;
    BITMAPINFOHEADER info;
    std::memcpy(&info, data + 4, sizeof info);
    if (info.biSize != sizeof info || info.biPlanes != 1 || info.biBitCount != 1 ||
        info.biCompression != BI_RGB || info.biWidth <= 0 || info.biWidth > 256 ||
        info.biHeight <= 0 || info.biHeight > 512 || info.biHeight % 2)
        return nullptr;
    int width = info.biWidth, height = info.biHeight / 2;
    DWORD stride = static_cast<DWORD>((width + 31) / 32 * 4);
    if (size - kHeader < 2 * stride * static_cast<DWORD>(height)) return nullptr;
    auto cursor = std::make_unique<Cursor>();
    cursor->width = width;
    cursor->height = height;
    cursor->hotSpot = POINT{Word(data), Word(data + 2)};
    if (cursor->hotSpot.x >= width || cursor->hotSpot.y >= height) return nullptr;
    const BYTE* xorMask = data + kHeader;
    const BYTE* andMask = xorMask + stride * static_cast<DWORD>(height);
    for (int y = 0; y < height; ++y) {
        const BYTE* x1 = xorMask + stride * static_cast<DWORD>(height - 1 - y);
        const BYTE* a1 = andMask + stride * static_cast<DWORD>(height - 1 - y);
        std::string row(static_cast<size_t>(width), ' ');
        for (int x = 0; x < width; ++x)
            row[static_cast<size_t>(x)] = Bit(a1, x) ? (Bit(x1, x) ? '~' : ' ') : (Bit(x1, x) ? '.' : '#');
        cursor->rows.push_back(row);
    }
    return cursor;
}

// A cursor group: reserved 0, type 2, the entry count, then 14-byte entries
// whose last WORD is the id of the RT_CURSOR image. The first entry is taken:
// the one screen here has no size to choose by.
HCURSOR LoadFromModule(HINSTANCE module, LPCSTR name) {
    HRSRC group = FindResourceA(module, name, RT_GROUP_CURSOR);
    const BYTE* dir = group ? static_cast<const BYTE*>(LockResource(LoadResource(module, group))) : nullptr;
    DWORD dirSize = group ? SizeofResource(module, group) : 0;
    if (!dir || dirSize < 6 + 14 || Word(dir) != 0 || Word(dir + 2) != 2 || Word(dir + 4) == 0) return nullptr;
    WORD imageId = Word(dir + 6 + 12);
    HRSRC image = FindResourceA(module, MAKEINTRESOURCE(imageId), RT_CURSOR);
    const BYTE* bytes = image ? static_cast<const BYTE*>(LockResource(LoadResource(module, image))) : nullptr;
    if (!bytes) return nullptr;
    DWORD size = SizeofResource(module, image);
    // Compared in place: a dialog loads its cursor on every mouse move.
    auto known = Cursors().byImage.find(bytes);
    if (known != Cursors().byImage.end() && known->second.first.size() == size &&
        std::memcmp(known->second.first.data(), bytes, size) == 0)
        return known->second.second;
    std::unique_ptr<Cursor> cursor = ReadImage(bytes, size);
    if (!cursor) return nullptr;
    HCURSOR handle = Add(std::move(cursor));
    Cursors().byImage[bytes] = {std::vector<BYTE>(bytes, bytes + size), handle};
    return handle;
}

}  // namespace

// The classic arrow, drawn here so the system cursor has a picture too.
HCURSOR ArrowCursor() {
    static HCURSOR arrow = [] {
        auto cursor = std::make_unique<Cursor>();
        cursor->width = cursor->height = 16;
        for (int y = 0; y < 16; ++y) {
            std::string row(16, ' ');
            int length = y < 11 ? y + 1 : 0;
            for (int x = 0; x < length; ++x) row[static_cast<size_t>(x)] = (x == 0 || x == length - 1) ? '#' : '.';
            if (y == 11) row.replace(0, 7, "#..####");
            cursor->rows.push_back(row);
        }
        return Add(std::move(cursor));
    }();
    return arrow;
}

}  // namespace detail

namespace driver {

HCURSOR CurrentCursor() { return detail::Cursors().screen; }

bool GetCursorPicture(HCURSOR cursor, CursorPicture* out) {
    const detail::Cursor* c = detail::Cursors().live.Find(cursor);
    if (!c) return false;
    if (out) {
        out->width = c->width;
        out->height = c->height;
        out->hotSpot = c->hotSpot;
        out->rows = c->rows;
    }
    return true;
}

}  // namespace driver
}  // namespace win32

extern "C" {

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (!instance) return name == IDC_ARROW ? win32::detail::ArrowCursor() : nullptr;
    return win32::detail::LoadFromModule(instance, name);
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = win32::detail::Cursors().screen;
    win32::detail::Cursors().screen = cursor;
    return previous;
}

HCURSOR GetCursor(void) { return win32::detail::Cursors().screen; }

}  // extern "C"
