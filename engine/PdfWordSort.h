// The exchange sorts of the text layout, computed without their quadratic cost.
#pragma once

#include <cstdint>
#include <vector>

#include "PdfList.h"

// Reorders `items` exactly as this exchange sort does:
//   for i in 0 .. n-2: for j in i .. n-1: if key[i] > key[j]: exchange i, j
// The sort is not stable: its order of equal keys is part of its result.
// `keys` are the items' keys in the same order; both are permuted together.
void ExchangeSortByKey(std::vector<void*>& items, std::vector<int16_t>& keys);

// The literal exchange sort, for comparison in tests.
void ExchangeSortByKeyLiteral(std::vector<void*>& items, std::vector<int16_t>& keys);

// Sorts the words of `list` (pdfwordstr*) by top or by left of their boxes.
void SortWordListByTop(CPdfList* list);
void SortWordListByLeft(CPdfList* list);
