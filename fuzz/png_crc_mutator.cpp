// A mutator for the PNG reader's fuzz target. libFuzzer's own mutations break
// the CRC of the chunk they touch, and libpng stops at the first bad CRC, so
// the search would never get past the signature. Here every chunk's CRC is
// rewritten after a mutation; and half of the time the mutation goes into the
// inflated image data instead, deflated again, so that the row filters,
// interlacing and pixel transforms see changed rows rather than only broken
// compressed streams.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kMaxInflated = 1 << 20;

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

struct Chunk {
    size_t start;    // of its length field
    uint32_t length;
};

// The whole chunks after the signature, in order; a cut last chunk is left out.
std::vector<Chunk> Chunks(const uint8_t* data, size_t size) {
    std::vector<Chunk> chunks;
    for (size_t pos = sizeof kSignature; pos + 12 <= size;) {
        const uint32_t length = Be32(data + pos);
        if (length > size - pos - 12) break;
        chunks.push_back({pos, length});
        pos += 12 + size_t(length);
    }
    return chunks;
}

void FixCrcs(uint8_t* data, size_t size) {
    for (const Chunk& c : Chunks(data, size)) {
        const uint32_t crc = uint32_t(crc32(0, data + c.start + 4, uInt(c.length + 4)));
        PutBe32(data + c.start + 8 + c.length, crc);
    }
}

bool IsIdat(const uint8_t* data, const Chunk& c) { return std::memcmp(data + c.start + 4, "IDAT", 4) == 0; }

// Inflates the image data of all IDAT chunks, mutates it, and writes the file
// again with one IDAT chunk in the place of the first. 0 when it cannot.
size_t MutateImageData(uint8_t* data, size_t size, size_t maxSize) {
    const std::vector<Chunk> chunks = Chunks(data, size);
    std::vector<uint8_t> deflated;
    size_t first = 0;
    bool seen = false;
    for (const Chunk& c : chunks) {
        if (!IsIdat(data, c)) continue;
        if (!seen) first = c.start;
        seen = true;
        deflated.insert(deflated.end(), data + c.start + 8, data + c.start + 8 + c.length);
    }
    if (!seen) return 0;
    std::vector<uint8_t> raw(kMaxInflated);
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, deflated.data(), uLong(deflated.size())) != Z_OK) return 0;
    raw.resize(std::max<size_t>(rawSize, 1) * 2);
    rawSize = uLongf(LLVMFuzzerMutate(raw.data(), rawSize, raw.size()));

    std::vector<uint8_t> packed(compressBound(rawSize));
    uLongf packedSize = uLongf(packed.size());
    if (compress(packed.data(), &packedSize, raw.data(), rawSize) != Z_OK) return 0;

    std::vector<uint8_t> out(data, data + first);
    out.resize(out.size() + 8 + packedSize + 4);
    uint8_t* idat = out.data() + first;
    PutBe32(idat, uint32_t(packedSize));
    std::memcpy(idat + 4, "IDAT", 4);
    std::memcpy(idat + 8, packed.data(), packedSize);
    for (const Chunk& c : chunks)
        if (c.start > first && !IsIdat(data, c))
            out.insert(out.end(), data + c.start, data + c.start + 12 + c.length);
    if (out.size() > maxSize) return 0;
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    size_t mutated = (seed & 1) ? MutateImageData(data, size, maxSize) : 0;
    if (mutated == 0) mutated = LLVMFuzzerMutate(data, size, maxSize);
    FixCrcs(data, mutated);
    return mutated;
}
