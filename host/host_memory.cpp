// The host allocator. It counts the blocks it handed out, so a test can check
// that an export leaves none behind, and can be told to fail one allocation.
#include <cstdlib>
#include <unordered_set>

#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"

namespace orvane::host {
namespace {

struct MemoryState {
    std::unordered_set<void*> live;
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
    EnterOperation("ASmalloc");
    if (NextAllocationFails()) return nullptr;
    // A zero-byte request still gets a block of its own, so it can be freed.
    void* block = std::malloc(size ? size : 1);
    if (block) S().live.insert(block);
    return block;
}

void* Realloc(void* block, os_size_t size) {
    EnterOperation("ASrealloc");
    if (block && !S().live.count(block)) {
        Warn("ASrealloc of a block the host allocator did not hand out");
        return nullptr;
    }
    if (NextAllocationFails()) return nullptr;   // the old block stays valid
    void* grown = std::realloc(block, size ? size : 1);
    if (!grown) return nullptr;
    if (block) S().live.erase(block);
    S().live.insert(grown);
    return grown;
}

void Free(void* block) {
    EnterOperation("ASfree");
    if (!block) return;
    if (!S().live.erase(block)) {
        Warn("ASfree of a block the host allocator did not hand out");
        return;
    }
    std::free(block);
}

}  // namespace

void RegisterMemoryProcs() {
    SetHostProc(HFT_NAME_ACROSUPPORT, ASmallocSEL, reinterpret_cast<void*>(&Malloc));
    SetHostProc(HFT_NAME_ACROSUPPORT, ASreallocSEL, reinterpret_cast<void*>(&Realloc));
    SetHostProc(HFT_NAME_ACROSUPPORT, ASfreeSEL, reinterpret_cast<void*>(&Free));
}

void ResetMemory() {
    // Blocks a plug-in leaked in an earlier host are freed with it; the count
    // starts again at zero.
    for (void* block : S().live) std::free(block);
    S().live.clear();
    S().allocations = 0;
    S().failAt = 0;
}

void FailAllocation(long nth) { S().failAt = nth > 0 ? S().allocations + nth : 0; }
long LiveBlocks() { return static_cast<long>(S().live.size()); }
long AllocationCount() { return S().allocations; }

}  // namespace orvane::host
