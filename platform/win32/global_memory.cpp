// Global memory blocks. Only fixed blocks exist here: the handle is the block's
// address, so GlobalLock would have nothing to do.
#include <cstdlib>

#include "win32_kernel.h"

extern "C" {

// Movable and discardable blocks are not offered: null, as for no memory.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    if (flags & ~static_cast<UINT>(GMEM_ZEROINIT)) return nullptr;
    const size_t size = bytes ? bytes : 1;
    return (flags & GMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
}

// Null when the block is freed, as Windows answers.
HGLOBAL GlobalFree(HGLOBAL block) {
    std::free(block);
    return nullptr;
}

}  // extern "C"
