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
    const size_t n = static_cast<size_t>(regions->GetSize());
    if (n < 2)
        return;
    // "Exchange when top[i] < top[j]" is the ascending exchange sort of the
    // bitwise complements, which reverse the order of any two 16-bit values;
    // the shared sort gives that order, equal tops included, without the
    // quadratic cost. The boxes then take their values in that order.
    std::vector<void*> order(n);
    std::vector<int16_t> keys(n);
    std::vector<AVRect> values(n);
    for (size_t i = 0; i < n; ++i) {
        values[i] = *Box(regions, static_cast<int>(i));
        order[i] = &values[i];
        keys[i] = static_cast<int16_t>(~values[i].top);
    }
    ExchangeSortByKey(order, keys);
    for (size_t i = 0; i < n; ++i)
        *Box(regions, static_cast<int>(i)) = *static_cast<AVRect*>(order[i]);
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
