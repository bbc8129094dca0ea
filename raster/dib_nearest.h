// NearestPaletteIndex: CDibImage::FindNearestIndex for one colour table, asked
// for many colours in a row (a transform's every pixel). It gives the same index
// for every colour, the first of equally close entries, but compares a colour
// only with the entries that can be nearest anywhere in its cell of a
// 16 x 16 x 16 grid; a cell's list is made when a colour first falls into it.
//
// The table is copied, so the image it came from may change afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "win32_types.h"

class NearestPaletteIndex {
public:
    NearestPaletteIndex(const RGBQUAD* palette, uint32_t count);
    uint8_t Find(uint32_t rgbQuad);

private:
    static constexpr int kCellBits = 4;
    static constexpr int kCellsPerAxis = 1 << (8 - kCellBits);
    static constexpr uint32_t kNoList = UINT32_MAX;
    static constexpr int kCacheSize = 4096;

    struct Entry {
        int32_t red, green, blue;
    };
    void MakeCell(uint32_t cell);

    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_cellFirst;    // into m_candidates, or kNoList
    std::vector<uint16_t> m_cellCount;
    std::vector<uint8_t> m_candidates;    // entry indices, ascending within a cell
    // Pictures repeat colours; the last answer for a colour is kept by its hash.
    std::vector<uint32_t> m_cacheColor;
    std::vector<uint8_t> m_cacheIndex;
};
