#include "PdfRegions.h"

#include <vector>

namespace {

AVRect* Box(CPtrArray* regions, int index) { return static_cast<AVRect*>(regions->GetAt(index)); }

// Strict overlap of the vertical spans, in either direction.
bool SpansOverlap(const AVRect& b, const AVRect& r) {
    return (b.top < r.top && r.top < b.bottom) || (r.top < b.top && b.top < r.bottom) ||
           (b.top < r.bottom && r.bottom < b.bottom) || (r.top < b.bottom && b.bottom < r.bottom);
}

}  // namespace

void SortRegionsByTop(CPtrArray* regions) {
    // The exchange sort is not stable, and the merge depends on the order it
    // leaves boxes of equal top in, so it is kept as it is.
    const int n = regions->GetSize();
    for (int i = 0; i + 1 < n; ++i) {
        AVRect* at = Box(regions, i);
        for (int j = i; j < n; ++j) {
            AVRect* other = Box(regions, j);
            if (at->top < other->top) {
                const AVRect keep = *at;
                *at = *other;
                *other = keep;
            }
        }
    }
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
