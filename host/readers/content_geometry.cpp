// The reader's geometry: the helpers of content_geometry.h, and what
// content_reader.h gives of an element's geometry (its bounding box, its path
// data in the host's format, its glyphs against a rectangle, fixed-point boxes).
#include "content_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::host {
namespace content {

// Edges count as part of both rectangles: boxes that share only an edge, such as x 0..5 and 5..9,
// yield a zero-width result and true.
bool Intersect(fz_rect a, fz_rect b, fz_rect* out) {
    fz_rect r = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                 std::min(a.y1, b.y1)};
    if (!(r.x0 <= r.x1 && r.y0 <= r.y1)) return false;
    *out = r;
    return true;
}

// Zero width or height passes, so hairlines count, while an inverted rectangle such as the (1, 1,
// 0, 0) that PushClip stores for an empty clip fails, as does one with a NaN coordinate.
bool IsArea(fz_rect r) { return r.x0 <= r.x1 && r.y0 <= r.y1; }

// The absolute value keeps mirrored matrices, whose determinant is negative, out of the square
// root. Uneven scaling gives one mean factor: a = 2, d = 8 yields 4.
double Expansion(fz_matrix m) { return std::sqrt(std::fabs(double(m.a) * m.d - double(m.b) * m.c)); }

std::vector<ContentPathOp> ToUserSpace(const std::vector<ContentPathOp>& ops, fz_matrix ctm) {
    std::vector<ContentPathOp> out;
    out.reserve(ops.size());
    // A quarter turn has nonzero b and c, so it also takes the four-corner route below.
    const bool axisAligned = ctm.b == 0 && ctm.c == 0;
    for (const ContentPathOp& op : ops) {
        if (op.code == kPDERect && !axisAligned) {
            // A rotated or skewed rectangle is no longer one: the same outline as
            // its four corners in the order the rectangle operator visits them.
            float x = op.pts[0].x, y = op.pts[0].y, w = op.pts[1].x, h = op.pts[1].y;
            const fz_point corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            for (int i = 0; i < 4; ++i) {
                ContentPathOp o;
                o.code = i == 0 ? kPDEMoveTo : kPDELineTo;
                o.count = 1;
                o.pts[0] = fz_transform_point(corners[i], ctm);
                out.push_back(o);
            }
            ContentPathOp close;
            close.code = kPDEClosePath;
            out.push_back(close);
            continue;
        }
        ContentPathOp o = op;
        if (op.code == kPDERect) {
            o.pts[0] = fz_transform_point(op.pts[0], ctm);
            // Width and height are lengths, so they take the scale but not the translation. They
            // can turn negative: height 10 under d = -1 becomes -10, which BoundingBox allows for.
            o.pts[1] = {op.pts[1].x * ctm.a, op.pts[1].y * ctm.d};
        } else {
            for (int i = 0; i < op.count; ++i) o.pts[i] = fz_transform_point(op.pts[i], ctm);
        }
        out.push_back(o);
    }
    return out;
}

float Advance(fz_context* ctx, fz_font* font, int gid, int wmode) {
    float adv = 0;
    // Keeps the value reliable after the longjmp by which MuPDF reports errors. The error ends
    // here, so the caller's glyph loop carries on.
    fz_var(adv);
    fz_try(ctx) adv = fz_advance_glyph(ctx, font, gid, wmode);
    fz_catch(ctx) adv = 0;
    return adv;
}

}  // namespace content

void ContentBounds::Add(fz_rect r) {
    if (!content::IsArea(r)) return;
    // The first area replaces the default rectangle; a union with it would stretch the bounds to
    // the origin.
    if (!valid) {
        rect = r;
        valid = true;
        return;
    }
    rect = fz_union_rect(rect, r);
}

fz_rect ContentElement::BoundingBox() const {
    if (bbox.valid) return bbox.rect;
    if (unclipped.valid) return unclipped.rect;
    ContentBounds own;
    for (const fz_quad& q : glyphs) own.Add(fz_rect_from_quad(q));
    for (const ContentPathOp& op : path) {
        if (op.code == kPDERect) {
            fz_point a = op.pts[0], b = {a.x + op.pts[1].x, a.y + op.pts[1].y};
            // Sorted because a negative width or height would make an inverted rectangle, which
            // Add ignores. Corner (10, 20) with size (30, -5) gives 10, 15, 40, 20.
            own.Add(fz_make_rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                 std::max(a.y, b.y)));
            continue;
        }
        // Curve control points count too, so the box can be larger than the curve itself.
        for (int i = 0; i < op.count; ++i)
            own.Add(fz_make_rect(op.pts[i].x, op.pts[i].y, op.pts[i].x, op.pts[i].y));
    }
    if (!own.valid) return fz_make_rect(0, 0, 0, 0);
    // Half the stroke lies on either side of the outline: a horizontal line of width 4 gets a box
    // 4 high.
    return type == kPDEPath ? fz_expand_rect(own.rect, std::fabs(lineWidth) / 2) : own.rect;
}

std::vector<ASInt32> EncodePathData(const ContentElement& element) {
    std::vector<ASInt32> data;
    for (const ContentPathOp& op : element.path) {
        data.push_back(op.code);
        // A rectangle takes five words, code included, a three-point curve seven and a close just
        // one.
        int points = op.code == kPDERect ? 2 : op.count;
        for (int i = 0; i < points; ++i) {
            data.push_back(ToFixed(op.pts[i].x));
            data.push_back(ToFixed(op.pts[i].y));
        }
    }
    return data;
}

namespace {

// Separating-axis test of a convex quad against an axis-aligned rectangle.
// Both are closed sets, so shapes that only touch at an edge do intersect.
bool QuadHitsRect(const fz_quad& q, fz_rect r) {
    const fz_point p[4] = {q.ll, q.lr, q.ur, q.ul};
    fz_rect qb = fz_rect_from_quad(q);
    // This settles the rectangle's own two axes; the loop adds the quad's.
    if (qb.x1 < r.x0 || qb.x0 > r.x1 || qb.y1 < r.y0 || qb.y0 > r.y1) return false;
    const fz_point corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    for (int e = 0; e < 2; ++e) {
        // The quad's edge normals (a parallelogram has two directions).
        double nx = -(double(p[e + 1].y) - p[e].y), ny = double(p[e + 1].x) - p[e].x;
        // A collapsed edge, as with a zero advance, has no normal and can separate nothing.
        if (nx == 0 && ny == 0) continue;
        double qmin = std::numeric_limits<double>::max(), qmax = -qmin;
        for (const fz_point& v : p) {
            double d = nx * v.x + ny * v.y;
            qmin = std::min(qmin, d);
            qmax = std::max(qmax, d);
        }
        double rmin = std::numeric_limits<double>::max(), rmax = -rmin;
        for (const fz_point& v : corners) {
            double d = nx * v.x + ny * v.y;
            rmin = std::min(rmin, d);
            rmax = std::max(rmax, d);
        }
        // Strict comparisons let touching shapes count as a hit.
        if (qmax < rmin || rmax < qmin) return false;
    }
    return true;
}

}  // namespace

bool GlyphsHitRect(const ContentElement& element, fz_rect rect, size_t glyphFirst,
                   size_t glyphCount) {
    if (!content::IsArea(rect)) return false;
    const size_t n = element.glyphs.size();
    if (glyphFirst >= n) return false;
    // Comparing with the remainder avoids overflow in the sum: of 10 glyphs, first 4 with a huge
    // count ends at 10. The check above keeps the subtraction from wrapping.
    size_t end = glyphCount > n - glyphFirst ? n : glyphFirst + glyphCount;
    for (size_t i = glyphFirst; i < end; ++i)
        if (QuadHitsRect(element.glyphs[i], rect)) return true;
    return false;
}

// ToFixed and FromFixed are the host's own (host_tables.cpp).

ASFixedRect ToFixedRect(fz_rect rect) {
    ASFixedRect out;
    out.left = ToFixed(std::min(rect.x0, rect.x1));
    out.right = ToFixed(std::max(rect.x0, rect.x1));
    // With y pointing up, the smaller y is the bottom.
    out.bottom = ToFixed(std::min(rect.y0, rect.y1));
    out.top = ToFixed(std::max(rect.y0, rect.y1));
    return out;
}

fz_rect FromFixedRect(const ASFixedRect& rect) {
    double l = FromFixed(rect.left), r = FromFixed(rect.right);
    double t = FromFixed(rect.top), b = FromFixed(rect.bottom);
    // Sorting accepts edges in either order, so the result passes IsArea, which GlyphsHitRect
    // demands.
    return fz_make_rect(float(std::min(l, r)), float(std::min(t, b)), float(std::max(l, r)),
                        float(std::max(t, b)));
}

}  // namespace orvane::host
