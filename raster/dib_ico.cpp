/*
 * Writes a palette image as a stream holding one icon, and reads one chosen icon back into the
 * object. Encode puts directory, entry, bitmap header, colour table, colour rows and an all-zero
 * AND mask one after another, so the sizes stored up front must match what is written later.
 * Decode takes size and depth from the directory entry that m_iconIndex selects, has CreateCleared
 * build the block, then fills table and pixels; bytes the stream lacks become 0.
 */
#include "dib_ico.h"

#include <cstdlib>
#include <cstring>

namespace {

#pragma pack(push, 1)
// Both structs go to and from the file as raw bytes, so their packing and field order are the file
// layout.
struct IconDirectory {
    WORD idReserved;
    WORD idType;
    WORD idCount;
};
struct IconDirectoryEntry {
    BYTE bWidth;
    BYTE bHeight;
    BYTE bColorCount;
    BYTE bReserved;
    WORD wPlanes;
    WORD wBitCount;
    DWORD dwBytesInRes;
    DWORD dwImageOffset;
};
#pragma pack(pop)
static_assert(sizeof(IconDirectory) == 6, "IconDirectory");
static_assert(sizeof(IconDirectoryEntry) == 16, "IconDirectoryEntry");

constexpr WORD kIconType = 1;
constexpr int32_t kMaxIconSide = 255;   // the one-byte size fields

// One bit per pixel, rows padded to 4 bytes, as the icon format's AND mask.
size_t MaskBytes(int32_t width, int32_t height) {
    // Rounds each row up to whole 32-bit words: width 33 takes 2 words, so 8 bytes a row and 16
    // bytes for two rows.
    return size_t((width + 31) / 32) * 4 * size_t(height);
}

size_t ReadOrClear(FILE* file, void* dest, size_t size) {
    const size_t got = size ? fread(dest, 1, size, file) : 0;
    if (got < size) memset(static_cast<uint8_t*>(dest) + got, 0, size - got);
    return got;
}

}  // namespace

bool CDibImageIco::Encode(FILE* file) {
    if (!file) return false;
    if (m_header.biBitCount > 8 || m_header.biWidth > kMaxIconSide || m_header.biHeight > kMaxIconSide) {
        SetLastErrorText("Can't save this image as icon");
        return false;
    }
    const RGBQUAD* palette = GetPalette();
    if (!palette) return false;

    const int32_t w = m_header.biWidth, h = m_header.biHeight;
    const size_t mask = MaskBytes(w, h);
    const uint32_t tableBytes = GetPaletteByteCount();
    const uint32_t colourBits = uint32_t(m_stride) * uint32_t(h);

    IconDirectory dir = {0, kIconType, 1};
    IconDirectoryEntry entry;
    entry.bWidth = BYTE(w);
    entry.bHeight = BYTE(h);
    // A count of 256 wraps to 0 in this byte, and Decode maps that 0 back to 8 bits.
    entry.bColorCount = BYTE(m_header.biClrUsed);
    entry.bReserved = 0;
    entry.wPlanes = 0;
    entry.wBitCount = m_header.biBitCount;
    // A 16 by 16 icon at 4 bits gives 40 + 64 + 128 + 64 = 296 bytes.
    entry.dwBytesInRes = DWORD(sizeof(BITMAPINFOHEADER) + tableBytes + colourBits + mask);
    entry.dwImageOffset = sizeof dir + sizeof entry;

    BITMAPINFOHEADER header;
    memset(&header, 0, sizeof header);
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = 2 * h;   // colour bits and mask together
    header.biPlanes = 1;
    header.biBitCount = m_header.biBitCount;
    header.biCompression = BI_RGB;
    header.biSizeImage = colourBits;

    fwrite(&dir, sizeof dir, 1, file);
    fwrite(&entry, sizeof entry, 1, file);
    fwrite(&header, sizeof header, 1, file);
    fwrite(palette, 1, tableBytes, file);
    fwrite(m_pBits, 1, colourBits, file);
    uint8_t* zeros = static_cast<uint8_t*>(calloc(mask ? mask : 1, 1));
    if (!zeros) return false;
    fwrite(zeros, 1, mask, file);
    free(zeros);
    return true;
}

bool CDibImageIco::Decode(FILE* file) {
    if (!file) return false;
    IconDirectory dir;
    if (fread(&dir, 1, sizeof dir, file) != sizeof dir) return false;
    if (dir.idReserved != 0 || dir.idType != kIconType) return false;
    // Stored before the index is checked, so the count is known even when m_iconIndex is refused.
    m_iconCount = dir.idCount;

    // The extra byte keeps the request above zero for an empty directory, where malloc may return
    // null.
    IconDirectoryEntry* entries =
        static_cast<IconDirectoryEntry*>(malloc(size_t(dir.idCount) * sizeof(IconDirectoryEntry) + 1));
    if (!entries) return false;
    ReadOrClear(file, entries, size_t(dir.idCount) * sizeof(IconDirectoryEntry));
    if (m_iconIndex < 0 || m_iconIndex >= int32_t(dir.idCount)) {
        free(entries);
        return false;
    }
    const IconDirectoryEntry entry = entries[m_iconIndex];
    free(entries);

    const uint16_t bits = entry.bColorCount == 2 ? 1 : (entry.bColorCount == 16 ? 4 : 8);
    m_colorKind = 1;
    m_transIndex = -1;
    if (!CreateCleared(entry.bWidth, entry.bHeight, bits)) return false;

    // Skips the icon's own bitmap header, because the shape already came from the directory entry.
    fseek(file, long(entry.dwImageOffset) + long(sizeof(BITMAPINFOHEADER)), SEEK_SET);
    RGBQUAD table[256];
    ReadOrClear(file, table, GetPaletteByteCount());
    SetPalette(table, m_header.biClrUsed);
    ReadOrClear(file, m_pBits, size_t(m_stride) * size_t(m_header.biHeight));
    return true;
}
