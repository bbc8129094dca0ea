// The bounds device: reports the user-space area of what is painted to the
// recorder of the element being painted.
#include <cmath>

#include "content_recorder.h"

namespace orvane::host::content {
namespace {

// `super` has to stay the first member: MuPDF hands the callbacks a pointer to it, and Rec casts
// that pointer back to the whole struct.
struct BoundsDevice {
    fz_device super;
    Recorder* rec;
};

Recorder* Rec(fz_device* dev) { return reinterpret_cast<BoundsDevice*>(dev)->rec; }

void DevFillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm,
                 fz_colorspace*, const float*, float, fz_color_params) {
    // The null stroke state asks for the bounds of the bare outline, already transformed by `ctm`.
    Rec(dev)->Painted(fz_bound_path(ctx, path, nullptr, ctm));
}
// A stroke reaches half the line width beyond its path on every side, the pen
// being a circle in the space of `ctm`. MuPDF's own stroke bounds allow for the
// longest possible miter, which would make every stroked box far too large.
fz_rect StrokeBounds(fz_rect path, const fz_stroke_state* stroke, fz_matrix ctm) {
    // Without a stroke state, or when IsArea rejects the rectangle, the bounds go back unwidened.
    if (!IsArea(path) || !stroke) return path;
    double half = std::fabs(double(stroke->linewidth)) / 2;
    // The transform turns the pen's circle into an ellipse. Its reach in x is the radius times the
    // length of (a, c), and in y the radius times the length of (b, d). With a line width of 2 and
    // a scale of 3 by 1, `half` is 1, so the box grows by 3 on the left and right and by 1 at the
    // top and bottom.
    float dx = float(half * std::hypot(double(ctm.a), double(ctm.c)));
    float dy = float(half * std::hypot(double(ctm.b), double(ctm.d)));
    return fz_make_rect(path.x0 - dx, path.y0 - dy, path.x1 + dx, path.y1 + dy);
}

void DevStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                   const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace*, const float*,
                   float, fz_color_params) {
    Rec(dev)->Painted(StrokeBounds(fz_bound_path(ctx, path, nullptr, ctm), stroke, ctm));
}
// Each clip callback pushes exactly one entry, which the matching pop_clip takes off again; a path
// that skipped its push would leave the later pops removing the wrong clip.
void DevClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm,
                 fz_rect) {
    Rec(dev)->PushClip(fz_bound_path(ctx, path, nullptr, ctm));
}
void DevClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                       const fz_stroke_state* stroke, fz_matrix ctm, fz_rect) {
    Rec(dev)->PushClip(StrokeBounds(fz_bound_path(ctx, path, nullptr, ctm), stroke, ctm));
}
void DevFillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                 fz_colorspace*, const float*, float, fz_color_params) {
    // The text callbacks share this order: count the call, hand over the glyphs, then report the
    // area or push the clip.
    Rec(dev)->textCalls++;
    Rec(dev)->Glyphs(text, ctm, ctx);
    Rec(dev)->Painted(fz_bound_text(ctx, text, nullptr, ctm));
}
void DevStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                   const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace*, const float*,
                   float, fz_color_params) {
    Rec(dev)->textCalls++;
    Rec(dev)->Glyphs(text, ctm, ctx);
    // The text is measured with a null stroke too, so that only StrokeBounds widens the box and
    // the miter allowance stays out.
    Rec(dev)->Painted(StrokeBounds(fz_bound_text(ctx, text, nullptr, ctm), stroke, ctm));
}
void DevClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
    Rec(dev)->textCalls++;
    Rec(dev)->Glyphs(text, ctm, ctx);
    // Text used as a clip paints nothing itself, so its box goes on the clip stack instead of to
    // Painted.
    Rec(dev)->PushClip(fz_bound_text(ctx, text, nullptr, ctm));
}
void DevClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                       const fz_stroke_state* stroke, fz_matrix ctm, fz_rect) {
    Rec(dev)->textCalls++;
    Rec(dev)->Glyphs(text, ctm, ctx);
    Rec(dev)->PushClip(StrokeBounds(fz_bound_text(ctx, text, nullptr, ctm), stroke, ctm));
}
void DevIgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    Rec(dev)->textCalls++;
    // Invisible text paints nothing, but its glyphs are still where they are.
    Rec(dev)->Glyphs(text, ctm, ctx);
}
void DevFillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float,
                  fz_color_params) {
    Rec(dev)->Painted(fz_bound_shade(ctx, shade, ctm));
}
void DevFillImage(fz_context*, fz_device* dev, fz_image*, fz_matrix ctm, float, fz_color_params) {
    // MuPDF draws an image into the unit square, so the transformed square is its box. A matrix
    // that scales by 200 and 100 and moves by 50 and 20 gives (50, 20) to (250, 120).
    Rec(dev)->Painted(fz_transform_rect(fz_unit_rect, ctm));
}
void DevFillImageMask(fz_context*, fz_device* dev, fz_image*, fz_matrix ctm, fz_colorspace*,
                      const float*, float, fz_color_params) {
    Rec(dev)->Painted(fz_transform_rect(fz_unit_rect, ctm));
}
void DevClipImageMask(fz_context*, fz_device* dev, fz_image*, fz_matrix ctm, fz_rect) {
    Rec(dev)->PushClip(fz_transform_rect(fz_unit_rect, ctm));
}
void DevPopClip(fz_context*, fz_device* dev) { Rec(dev)->PopClip(); }
void DevBeginMask(fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*, const float*,
                  fz_color_params) {
    // Counts nested masks; what is drawn until the matching end_mask defines the mask and is not
    // page content of its own.
    Rec(dev)->maskDepth++;
}
void DevEndMask(fz_context*, fz_device* dev) {
    // The mask now acts as a clip until its pop_clip; its area is not tracked
    // more finely than the clip already in force.
    Recorder* rec = Rec(dev);
    // The check keeps an end without a begin from taking the depth below zero.
    if (rec->maskDepth > 0) rec->maskDepth--;
    // Repeating the top entry leaves the clip area as it was but gives the coming pop_clip
    // something of its own to remove. The stack must not be empty here, since back() needs an
    // entry.
    rec->PushClip(rec->clips.back());
}
int DevBeginTile(fz_context*, fz_device* dev, fz_rect area, fz_rect, float, float, fz_matrix, int) {
    Recorder* rec = Rec(dev);
    rec->Painted(area);
    // The depth stays raised while the tile's content runs, until DevEndTile lowers it.
    rec->tileDepth++;
    // Zero tells MuPDF that no cached tile exists, so it runs the tile's content through this
    // device.
    return 0;
}
void DevEndTile(fz_context*, fz_device* dev) {
    Recorder* rec = Rec(dev);
    if (rec->tileDepth > 0) rec->tileDepth--;
}

}  // namespace

// The device borrows `rec`, which must outlive it, while the caller owns the returned device and
// drops it. MuPDF allocates the struct zeroed and skips callbacks left null, so operations not
// assigned below, such as groups, pass without effect. Allocation failure is raised as a MuPDF
// exception, so the call belongs inside fz_try.
fz_device* NewBoundsDevice(fz_context* ctx, Recorder* rec) {
    BoundsDevice* dev = fz_new_derived_device(ctx, BoundsDevice);
    dev->rec = rec;
    dev->super.fill_path = DevFillPath;
    dev->super.stroke_path = DevStrokePath;
    dev->super.clip_path = DevClipPath;
    dev->super.clip_stroke_path = DevClipStrokePath;
    dev->super.fill_text = DevFillText;
    dev->super.stroke_text = DevStrokeText;
    dev->super.clip_text = DevClipText;
    dev->super.clip_stroke_text = DevClipStrokeText;
    dev->super.ignore_text = DevIgnoreText;
    dev->super.fill_shade = DevFillShade;
    dev->super.fill_image = DevFillImage;
    dev->super.fill_image_mask = DevFillImageMask;
    dev->super.clip_image_mask = DevClipImageMask;
    dev->super.pop_clip = DevPopClip;
    dev->super.begin_mask = DevBeginMask;
    dev->super.end_mask = DevEndMask;
    dev->super.begin_tile = DevBeginTile;
    dev->super.end_tile = DevEndTile;
    return &dev->super;
}

}  // namespace orvane::host::content
