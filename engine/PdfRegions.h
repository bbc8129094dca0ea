// Picture regions of an HTML page: device boxes (AVRect*, each made by new)
// kept in a CPtrArray. The array owns its boxes; these functions free the boxes
// they replace.
#pragma once

#include "engine_base.h"
#include "host_types.h"

// Sorts the boxes by top, largest first (the lowest box on the page first).
// The result of an exchange sort: the boxes exchange their values and the
// pointers stay where they are. It is not stable; boxes of equal top end in the
// order the exchange sort gives them, which the merge depends on.
void SortRegionsByTop(CPtrArray* regions);

// Sorts the boxes, then joins in one pass each box whose vertical span
// strictly overlaps the running box's into it. Boxes that only touch, and
// boxes with the same top and bottom, stay apart. The array then holds the
// merged boxes; the old ones are freed.
void MergeRegions(CPtrArray* regions);

// True when some region lies strictly inside `box` (every side of the region
// within the box's sides, none touching); false for an empty array.
bool RegionHitTest(CPtrArray* regions, AVRect box);
