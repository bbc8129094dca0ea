// Geometry of the page-content reader: rectangles, matrices and path operations
// in user space, shared by the recorder, the bounds device and the reader.
#pragma once

#include <vector>

#include "content_reader.h"

namespace orvane::host::content {

// The intersection of `a` and `b`; false (and `out` untouched) when it is empty.
bool Intersect(fz_rect a, fz_rect b, fz_rect* out);
// Whether `r` is an area (a degenerate one included) rather than nothing.
bool IsArea(fz_rect r);
// How much `m` scales lengths: the square root of its determinant.
double Expansion(fz_matrix m);
// Path operations as the operators gave them, in the coordinates current when
// they were given; turned into user space when the path is painted, since the
// painting operator's matrix is the one the renderer applies.
std::vector<ContentPathOp> ToUserSpace(const std::vector<ContentPathOp>& ops, fz_matrix ctm);
// A glyph's advance; 0 when the font cannot say.
float Advance(fz_context* ctx, fz_font* font, int gid, int wmode);

}  // namespace orvane::host::content
