// The host allocator. It counts the blocks it handed out, so a test can check
// that an export leaves none behind, and can be told to fail one allocation.
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"

namespace orvane::host {
namespace {

// The blocks handed out, as a flat open-addressing set: the page model makes a
// few allocations per word, and a node-based set would double them. Linear
// probing, deletion by shifting back, so no tombstones; a block is looked up by
// its address alone, never read through.
class BlockSet {
public:
    size_t size() const { return m_count; }
    bool count(void* block) const { return m_slots.empty() ? false : m_slots[Find(block)] == block; }
    void insert(void* block) {
        // At most half full: probe runs stay short, and deletion scans only them.
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        size_t at = Find(block);
        if (m_slots[at] == block) return;
        m_slots[at] = block;
        ++m_count;
    }
    bool erase(void* block) {
        if (m_slots.empty()) return false;
        size_t hole = Find(block);
        if (m_slots[hole] != block) return false;
        m_slots[hole] = nullptr;
        --m_count;
        // Moves later members of the probe run back over the hole.
        const size_t mask = m_slots.size() - 1;
        for (size_t at = (hole + 1) & mask; m_slots[at]; at = (at + 1) & mask) {
            size_t home = Home(m_slots[at]);
            if (((at - home) & mask) >= ((at - hole) & mask)) {
                m_slots[hole] = m_slots[at];
                m_slots[at] = nullptr;
                hole = at;
            }
        }
        return true;
    }
    template <typename F>
    void ForEach(F f) const {
        for (void* block : m_slots)
            if (block) f(block);
    }
    void clear() {
        m_slots.clear();
        m_count = 0;
        m_shift = 64;
    }

private:
    // Fibonacci hashing: the top bits of the product are the well-mixed ones.
    size_t Home(void* block) const {
        uint64_t h = reinterpret_cast<uintptr_t>(block) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> m_shift);
    }
    // The slot that holds `block`, or the empty slot where it would go.
    size_t Find(void* block) const {
        const size_t mask = m_slots.size() - 1;
        size_t at = Home(block);
        while (m_slots[at] && m_slots[at] != block) at = (at + 1) & mask;
        return at;
    }
    void Grow() {
        std::vector<void*> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 1024 : old.size() * 2, nullptr);
        m_shift = 64;
        for (size_t n = m_slots.size(); n > 1; n >>= 1) --m_shift;
        m_count = 0;
        for (void* block : old)
            if (block) insert(block);
    }

    std::vector<void*> m_slots;   // a power of two in size, or empty
    size_t m_count = 0;
    unsigned m_shift = 64;        // 64 - log2 of the slot count
};

// Freed small blocks kept for the next requests of their size. The page model
// allocates and frees a few blocks of the same sizes per word, page after page,
// and the C heap's own small caches hold only a handful per size, so without
// this every word pays for the heap's slower bins. The blocks stay C heap
// blocks (malloc_usable_size and realloc work on them); a kept block is not
// live. Bin n holds blocks whose usable size u has u / 16 == n, so any of them
// serves a request of up to 16 * n bytes. The addresses are kept beside the
// blocks, not in them: a kept block is not touched until it is handed out
// again. Under the address sanitizer nothing is kept, so a use after ASfree is
// still caught.
class BlockCache {
public:
    void* Take(size_t want) {
#ifndef __SANITIZE_ADDRESS__
        const size_t bin = (want + kStep - 1) / kStep;
        if (bin < kBins && m_bins[bin].count > 0)
            return m_bins[bin].slots[--m_bins[bin].count];
#else
        (void)want;
#endif
        return nullptr;
    }
    // False when the block is not kept: the caller frees it.
    bool Keep(void* block) {
#ifndef __SANITIZE_ADDRESS__
        const size_t bin = malloc_usable_size(block) / kStep;
        if (bin == 0 || bin >= kBins) return false;
        Bin& b = m_bins[bin];
        if (!b.slots) {
            b.slots = static_cast<void**>(std::malloc(kPerBin * sizeof(void*)));
            if (!b.slots) return false;
        }
        if (b.count >= kPerBin) return false;
        b.slots[b.count++] = block;
        return true;
#else
        (void)block;
        return false;
#endif
    }
    void Clear() {
        for (Bin& b : m_bins) {
            for (size_t i = 0; i < b.count; ++i) std::free(b.slots[i]);
            std::free(b.slots);
            b = Bin{};
        }
    }

private:
    struct Bin {
        void** slots = nullptr;   // kPerBin addresses, allocated at first use
        size_t count = 0;
    };
    static constexpr size_t kStep = 16;
    static constexpr size_t kBins = 1024 / kStep + 1;   // blocks of up to 1 KiB
    // A dense page and the copies its layout makes need a few thousand of one
    // size; the cap bounds what a burst of frees can hold back from the heap.
    static constexpr size_t kPerBin = 4096;
    Bin m_bins[kBins];
};

struct MemoryState {
    BlockSet live;
    BlockCache kept;
    long allocations = 0;
    long failAt = 0;        // the allocation number that fails; 0: none
};

MemoryState& S() {
    static MemoryState state;
    return state;
}

bool NextAllocationFails() {
    MemoryState& s = S();
    ++s.allocations;
    if (s.failAt != 0 && s.allocations == s.failAt) {
        s.failAt = 0;
        return true;
    }
    return false;
}

void* Malloc(os_size_t size) {
    if (NextAllocationFails()) return nullptr;
    // A zero-byte request still gets a block of its own, so it can be freed.
    void* block = S().kept.Take(size ? size : 1);
    if (!block) block = std::malloc(size ? size : 1);
    if (block) S().live.insert(block);
    return block;
}

void* Realloc(void* block, os_size_t size) {
    if (block && !S().live.count(block)) {
        Warn("ASrealloc of a block the host allocator did not hand out");
        return nullptr;
    }
    if (NextAllocationFails()) return nullptr;   // the old block stays valid
    size_t want = size ? size : 1;
    if (block) {
        // Lists grow one slot at a time; a block with room stays where it is,
        // and one without grows by half again, so growing is not quadratic.
        size_t usable = malloc_usable_size(block);
        if (want <= usable) return block;
        want = std::max(want, usable + usable / 2);
    }
    // Out of the set while realloc owns it: the old address means nothing after.
    if (block) S().live.erase(block);
    void* grown = std::realloc(block, want);
    if (!grown) {
        if (block) S().live.insert(block);
        return nullptr;
    }
    S().live.insert(grown);
    return grown;
}

void Free(void* block) {
    if (!block) return;
    if (!S().live.erase(block)) {
        Warn("ASfree of a block the host allocator did not hand out");
        return;
    }
    if (!S().kept.Keep(block)) std::free(block);
}

}  // namespace

void RegisterMemoryProcs() {
    Implement<op::ASmalloc>(&Malloc);
    Implement<op::ASrealloc>(&Realloc);
    Implement<op::ASfree>(&Free);
}

void ResetMemory() {
    // Blocks a plug-in leaked in an earlier host are freed with it; the count
    // starts again at zero.
    S().live.ForEach([](void* block) { std::free(block); });
    S().live.clear();
    S().kept.Clear();
    S().allocations = 0;
    S().failAt = 0;
}

void FailAllocation(long nth) { S().failAt = nth > 0 ? S().allocations + nth : 0; }
long LiveBlocks() { return static_cast<long>(S().live.size()); }
long AllocationCount() { return S().allocations; }

}  // namespace orvane::host
