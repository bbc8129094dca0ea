#include "dib_nearest.h"

namespace {

// Larger than any distance within the RGB cube (3 x 255 x 255), so that entry
// 0 is always the first candidate.
constexpr int32_t kNoDistance = 200000;
constexpr uint32_t kNoColor = UINT32_MAX;   // colours have a zero top byte

int32_t Square(int32_t v) {
    return v * v;
}

// The nearest and the farthest an entry's channel value lies from [lo, hi].
int32_t NearOffset(int32_t c, int32_t lo, int32_t hi) {
    return c < lo ? lo - c : (c > hi ? c - hi : 0);
}
int32_t FarOffset(int32_t c, int32_t lo, int32_t hi) {
    return c - lo > hi - c ? c - lo : hi - c;
}

}  // namespace

NearestPaletteIndex::NearestPaletteIndex(const RGBQUAD* palette, uint32_t count)
    : m_cellFirst(kCellsPerAxis * kCellsPerAxis * kCellsPerAxis, kNoList),
      m_cellCount(m_cellFirst.size(), 0),
      m_cacheColor(kCacheSize, kNoColor),
      m_cacheIndex(kCacheSize, 0) {
    if (!palette) count = 0;
    if (count > 256) count = 256;
    m_entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        m_entries.push_back({palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue});
}

// An entry can be the nearest to some colour of the cell only when its least
// distance to the cell is no larger than the greatest distance of the entry
// that is farthest at worst; ties are kept, so the first of them still wins.
void NearestPaletteIndex::MakeCell(uint32_t cell) {
    const int32_t side = 1 << kCellBits;
    const int32_t rLo = int32_t(cell >> (2 * (8 - kCellBits))) * side;
    const int32_t gLo = int32_t((cell >> (8 - kCellBits)) % kCellsPerAxis) * side;
    const int32_t bLo = int32_t(cell % kCellsPerAxis) * side;
    const int32_t rHi = rLo + side - 1, gHi = gLo + side - 1, bHi = bLo + side - 1;
    int32_t bound = kNoDistance;
    for (const Entry& e : m_entries) {
        const int32_t far = Square(FarOffset(e.red, rLo, rHi)) + Square(FarOffset(e.green, gLo, gHi)) +
                            Square(FarOffset(e.blue, bLo, bHi));
        if (far < bound) bound = far;
    }
    m_cellFirst[cell] = uint32_t(m_candidates.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        const int32_t near = Square(NearOffset(e.red, rLo, rHi)) + Square(NearOffset(e.green, gLo, gHi)) +
                             Square(NearOffset(e.blue, bLo, bHi));
        if (near <= bound) m_candidates.push_back(uint8_t(i));
    }
    m_cellCount[cell] = uint16_t(m_candidates.size() - m_cellFirst[cell]);
}

uint8_t NearestPaletteIndex::Find(uint32_t rgbQuad) {
    if (m_entries.empty()) return 0;
    const uint32_t color = rgbQuad & 0xFFFFFF;
    const uint32_t slot = (color ^ (color >> 12) ^ (color >> 7)) % kCacheSize;
    if (m_cacheColor[slot] == color) return m_cacheIndex[slot];

    const int32_t b = color & 0xFF, g = (color >> 8) & 0xFF, r = color >> 16;
    const uint32_t cell = (uint32_t(r >> kCellBits) * kCellsPerAxis + uint32_t(g >> kCellBits)) * kCellsPerAxis +
                          uint32_t(b >> kCellBits);
    if (m_cellFirst[cell] == kNoList) MakeCell(cell);
    const uint8_t* list = &m_candidates[m_cellFirst[cell]];
    int32_t best = kNoDistance;
    uint8_t candidate = 0;
    for (uint16_t k = 0; k < m_cellCount[cell]; ++k) {
        const Entry& e = m_entries[list[k]];
        const int32_t d = Square(e.red - r) + Square(e.green - g) + Square(e.blue - b);
        if (d < best) {
            best = d;
            candidate = list[k];
            if (d == 0) break;
        }
    }
    m_cacheColor[slot] = color;
    m_cacheIndex[slot] = candidate;
    return candidate;
}
