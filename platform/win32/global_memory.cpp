// Global memory blocks, fixed and moveable.
//
// A fixed block's handle is its address. A moveable block's handle is a small
// record of its own that GlobalLock turns into the address, so a caller that
// uses the handle as a pointer is caught, as on Windows. Every block is known
// by its handle here, so GlobalSize can answer and a handle that was never
// given out is refused instead of being freed.
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "win32_kernel.h"

namespace {

struct Block {
    void* data = nullptr;   // null: a moveable block of 0 bytes (discarded)
    size_t size = 0;
    bool moveable = false;
    int locks = 0;
};

std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<HGLOBAL, Block>& Blocks() {
    static std::unordered_map<HGLOBAL, Block> blocks;
    return blocks;
}

Block* Find(HGLOBAL handle) {
    auto it = Blocks().find(handle);
    return it == Blocks().end() ? nullptr : &it->second;
}

void* Allocate(size_t bytes, bool zero) {
    const size_t size = bytes ? bytes : 1;
    return zero ? std::calloc(1, size) : std::malloc(size);
}

}  // namespace

extern "C" {

// Discardable and the other historic flags are not offered: null, as for no memory.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    if (flags & ~static_cast<UINT>(GMEM_MOVEABLE | GMEM_ZEROINIT)) return nullptr;
    const bool zero = flags & GMEM_ZEROINIT;
    std::lock_guard<std::mutex> guard(Lock());
    if (!(flags & GMEM_MOVEABLE)) {
        void* data = Allocate(bytes, zero);
        if (data) Blocks()[data] = Block{data, bytes, false, 0};
        return data;
    }
    // A moveable block of 0 bytes is a handle without memory until reallocated.
    void* data = bytes ? Allocate(bytes, zero) : nullptr;
    if (bytes && !data) return nullptr;
    Block* record = static_cast<Block*>(std::malloc(sizeof(Block)));
    if (!record) {
        std::free(data);
        return nullptr;
    }
    Blocks()[record] = Block{data, bytes, true, 0};
    return record;
}

// The address of the block; a moveable block counts one lock more. Null for a
// handle that is no block and for a moveable block without memory.
LPVOID GlobalLock(HGLOBAL handle) {
    std::lock_guard<std::mutex> guard(Lock());
    Block* block = Find(handle);
    if (!block || !block->data) return nullptr;
    if (block->moveable) ++block->locks;
    return block->data;
}

// Nonzero while the block stays locked; FALSE once it is unlocked, and for a
// fixed block, which has no lock count.
BOOL GlobalUnlock(HGLOBAL handle) {
    std::lock_guard<std::mutex> guard(Lock());
    Block* block = Find(handle);
    if (!block || !block->moveable || block->locks == 0) return FALSE;
    return --block->locks > 0;
}

// The size asked for when the block was made; 0 for a handle that is no block.
size_t GlobalSize(HGLOBAL handle) {
    std::lock_guard<std::mutex> guard(Lock());
    Block* block = Find(handle);
    return block ? block->size : 0;
}

// Null when the block is freed (a locked one too, as Windows does); the handle
// itself when it is no block.
HGLOBAL GlobalFree(HGLOBAL handle) {
    if (!handle) return nullptr;
    std::lock_guard<std::mutex> guard(Lock());
    Block* block = Find(handle);
    if (!block) return handle;
    std::free(block->data);
    if (block->moveable) std::free(handle);
    Blocks().erase(handle);
    return nullptr;
}

}  // extern "C"
