#include "PdfRegions.h"

#include <cstdint>
#include <vector>

#include "PdfWordSort.h"

namespace {

AVRect* Box(CPtrArray* regions, int index) { return static_cast<AVRect*>(regions->GetAt(index)); }

// Strict overlap of the vertical spans, in either direction.
bool SpansOverlap(const AVRect& b, const AVRect& r) {
    return (b.top < r.top && r.top < b.bottom) || (r.top < b.top && b.top < r.bottom) ||
           (b.top < r.bottom && r.bottom < b.bottom) || (r.top < b.bottom && b.bottom < r.bottom);
}

}  // namespace

void SortRegionsByTop(CPtrArray* regions) {
    const int n = regions->GetSize();
    if (n < 2)
        return;
    // The exchange sort "if top[i] < top[j] exchange" is the ascending exchange
    // sort of the bitwise complements, which reverses the order of every pair
    // of 16-bit values; the shared sort reproduces its exact order without its
    // quadratic cost.
    std::vector<void*> items(static_cast<size_t>(n));
    std::vector<int16_t> keys(static_cast<size_t>(n));
    std::vector<AVRect> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        items[static_cast<size_t>(i)] = reinterpret_cast<void*>(static_cast<intptr_t>(i));
        values[static_cast<size_t>(i)] = *Box(regions, i);
        keys[static_cast<size_t>(i)] = static_cast<int16_t>(~values[static_cast<size_t>(i)].top);
    }
    ExchangeSortByKey(items, keys);
    for (int i = 0; i < n; ++i)
        *Box(regions, i) = values[static_cast<size_t>(reinterpret_cast<intptr_t>(items[static_cast<size_t>(i)]))];
}

void MergeRegions(CPtrArray* regions) {
    const int n = regions->GetSize();
    if (n == 0)
        return;
    SortRegionsByTop(regions);

    std::vector<AVRect> merged;
    AVRect running = *Box(regions, 0);
    for (int i = 1; i < n; ++i) {
        const AVRect b = *Box(regions, i);
        if (SpansOverlap(b, running)) {
            if (b.left < running.left) running.left = b.left;
            if (b.right > running.right) running.right = b.right;
            if (b.top < running.top) running.top = b.top;
            if (b.bottom > running.bottom) running.bottom = b.bottom;
        } else {
            merged.push_back(running);
            running = b;
        }
    }
    merged.push_back(running);

    for (int i = 0; i < n; ++i)
        delete Box(regions, i);
    regions->RemoveAll();
    for (const AVRect& box : merged)
        regions->Add(new AVRect(box));
}

bool RegionHitTest(CPtrArray* regions, AVRect box) {
    for (int i = 0; i < regions->GetSize(); ++i) {
        const AVRect* r = Box(regions, i);
        if (r->left > box.left && r->top > box.top && r->right < box.right && r->bottom < box.bottom)
            return true;
    }
    return false;
}
