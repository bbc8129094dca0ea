// The memory bitmap and its BMP file.
#include "BmpDC.h"

#include <cstring>

#include "host_calls.h"

// Keeps a memory device context with one bitmap selected into it and writes that bitmap out as a
// BMP file. After a successful Create, SaveBmpFile has GDI convert the pixels into a block laid
// out like the file behind its 14-byte header, then writes them by way of a second block from the
// host. The file and both blocks are held in members, so ReleaseSave can give them back from an
// early return, the next save or the destructor.
CBmpDC::CBmpDC() : m_pOldBitmap(nullptr) {}

CBmpDC::~CBmpDC() {
    ReleaseSave();
    // Set only once Create has selected the bitmap. GDI does not delete a bitmap that is still
    // selected, so the old one goes back first.
    if (m_pOldBitmap) {
        SelectObject(m_pOldBitmap);
        m_bitmap.DeleteObject();
    }
}

BOOL CBmpDC::Create(int32_t width, int32_t height) {
    m_nWidth = width;
    m_nHeight = height;
    if (!CreateCompatibleDC(nullptr)) return FALSE;
    if (!m_bitmap.CreateBitmap(width, height, GetDeviceCaps(PLANES), GetDeviceCaps(BITSPIXEL),
                               nullptr))
        return FALSE;
    m_pOldBitmap = SelectObject(&m_bitmap);
    // A bitmap that cannot be selected is of no use; it goes at once.
    if (!m_pOldBitmap) {
        m_bitmap.DeleteObject();
        return FALSE;
    }
    return TRUE;
}

int BmpFileDepth(int bitsPerPixel) {
    if (bitsPerPixel <= 1) return 1;
    if (bitsPerPixel <= 4) return 4;
    if (bitsPerPixel <= 8) return 8;
    return 24;
}

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void CannotCreate(const char* fileName) {
    char message[300];
    std::snprintf(message, sizeof message, "Can't create file %s!", fileName);
    AVAlertNote(message);
}

}  // namespace

void CBmpDC::ReleaseSave() {
    if (m_saveFile) std::fclose(m_saveFile);
    if (m_saveBlock) GlobalFree(m_saveBlock);
    // The members are cleared before the host is called, so a jump out of ASfree cannot lead to a
    // second release.
    void* hostBlock = m_saveHostBlock;
    m_saveFile = nullptr;
    m_saveBlock = nullptr;
    m_saveHostBlock = nullptr;
    if (hostBlock) ASfree(hostBlock);
}

bool CBmpDC::SaveBmpFile(const char* fileName) {
    ReleaseSave();
    if (!m_hDC || !m_bitmap.m_hObject || !fileName) return false;
    const int depth = BmpFileDepth(::GetDeviceCaps(m_hAttribDC, BITSPIXEL));
    // Four bytes for each palette colour: 8 bits give 1024 bytes, 1 bit gives 8, and 24 bits have
    // no table.
    const uint32_t tableBytes = depth <= 8 ? 4u << depth : 0;
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    // BMP rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so 16 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(depth) * bm.bmWidth + 31) / 32 * 4;
    const uint64_t imageBytes = rowBytes * static_cast<uint64_t>(bm.bmHeight > 0 ? bm.bmHeight : 0);
    const uint64_t blockBytes = 40 + tableBytes + imageBytes;

    // The file header stores the total, its own 14 bytes included, in 32 bits; a larger image is
    // refused here.
    m_saveBlock = blockBytes <= UINT32_MAX - 14 ? GlobalAlloc(GMEM_FIXED, blockBytes) : nullptr;
    if (!m_saveBlock) {
        MessageBoxA(nullptr, "Alloc Memory Error!", "OK", MB_OK);
        return false;
    }
    uint8_t* block = static_cast<uint8_t*>(m_saveBlock);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(depth);
    header.biCompression = BI_RGB;
    std::memcpy(block, &header, sizeof header);
    GetDIBits(m_hDC, m_bitmap, 0, static_cast<UINT>(bm.bmHeight), block + 40 + tableBytes,
              reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS);
    // The conversion filled in the image size; the file keeps the 0 it was given.
    Put32(block + 20, 0);

    m_saveFile = std::fopen(fileName, "wb");
    if (!m_saveFile) {
        CannotCreate(fileName);
        ReleaseSave();
        return false;
    }
    uint8_t fileHeader[14];
    Put16(fileHeader, 0x4D42);
    Put32(fileHeader + 2, static_cast<uint32_t>(14 + blockBytes));
    Put16(fileHeader + 6, 0);
    Put16(fileHeader + 8, 0);
    // Offset of the pixels: 14 + 40 header bytes plus the table, so 1078 at 8 bits.
    Put32(fileHeader + 10, 54 + tableBytes);
    bool written = std::fwrite(fileHeader, 1, sizeof fileHeader, m_saveFile) == sizeof fileHeader;

    m_saveHostBlock = ASmalloc(static_cast<os_size_t>(blockBytes));
    if (!m_saveHostBlock) {
        // The half-written file is closed; the caller removes it.
        AVAlertNote("Memory Alloc Error!");
        ReleaseSave();
        return false;
    }
    std::memcpy(m_saveHostBlock, block, blockBytes);
    written = written && std::fwrite(m_saveHostBlock, 1, blockBytes, m_saveFile) == blockBytes;
    ASfree(m_saveHostBlock);
    m_saveHostBlock = nullptr;

    // A full disk shows at the latest when the file is closed.
    FILE* file = m_saveFile;
    m_saveFile = nullptr;
    // fclose stands first so that it runs even after a failed write.
    written = std::fclose(file) == 0 && written;
    GlobalFree(m_saveBlock);
    m_saveBlock = nullptr;
    if (!written) CannotCreate(fileName);
    return written;
}
