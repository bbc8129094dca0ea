#include "content_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace orvane::host {
namespace {

// ---------------------------------------------------------------------------
// Geometry helpers.

bool Intersect(fz_rect a, fz_rect b, fz_rect* out) {
    fz_rect r = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                 std::min(a.y1, b.y1)};
    if (!(r.x0 <= r.x1 && r.y0 <= r.y1)) return false;
    *out = r;
    return true;
}

bool IsArea(fz_rect r) { return r.x0 <= r.x1 && r.y0 <= r.y1; }

fz_point Apply(fz_point p, fz_matrix m) { return fz_transform_point(p, m); }

double Expansion(fz_matrix m) { return std::sqrt(std::fabs(double(m.a) * m.d - double(m.b) * m.c)); }

// Path operations as the operators gave them, in the coordinates current when
// they were given; turned into user space when the path is painted, since the
// painting operator's matrix is the one the renderer applies.
std::vector<ContentPathOp> ToUserSpace(const std::vector<ContentPathOp>& ops, fz_matrix ctm) {
    std::vector<ContentPathOp> out;
    out.reserve(ops.size());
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
                o.pts[0] = Apply(corners[i], ctm);
                out.push_back(o);
            }
            ContentPathOp close;
            close.code = kPDEClosePath;
            out.push_back(close);
            continue;
        }
        ContentPathOp o = op;
        if (op.code == kPDERect) {
            o.pts[0] = Apply(op.pts[0], ctm);
            o.pts[1] = {op.pts[1].x * ctm.a, op.pts[1].y * ctm.d};
        } else {
            for (int i = 0; i < op.count; ++i) o.pts[i] = Apply(op.pts[i], ctm);
        }
        out.push_back(o);
    }
    return out;
}

float Advance(fz_context* ctx, fz_font* font, int gid, int wmode) {
    float adv = 0;
    fz_var(adv);
    fz_try(ctx) adv = fz_advance_glyph(ctx, font, gid, wmode);
    fz_catch(ctx) adv = 0;
    return adv;
}

// ---------------------------------------------------------------------------
// The recorder: the element structure seen at the top level of the stream.

constexpr int kDropped = 0;   // an element type no element keeps


struct GraphicsLevel {
    fz_matrix ctm = fz_identity;
    float lineWidth = 1;
};

struct Recorder {
    pdf_processor original{};    // the run processor's callbacks before wrapping
    int depth = 0;               // > 0 while an original callback runs
    PageContent* out = nullptr;
    bool failed = false;         // out of memory: recording stopped
    bool full = false;           // the content's limits were reached: reading stops
    size_t pathOps = 0;

    GraphicsLevel gs;
    std::vector<GraphicsLevel> saved;
    std::vector<ContentPathOp> pending;   // the path under construction

    int current = -1;            // element that receives what the device reports
    int openText = -1;           // the text element of the open text object
    bool implicitText = false;   // text shown outside BT..ET

    // What the device sees.
    std::vector<fz_rect> clips;  // clip areas, the page area at the bottom
    int maskDepth = 0;           // soft-mask contents paint nothing visible
    int tileDepth = 0;           // a tile's contents are counted by its area

    // Text calls the device saw, and whether a flush of the recorder's own
    // (not the stream's ET) sent text: then the device calls differ from those
    // of a run without the recorder, which other readers of a shared pass need.
    long textCalls = 0;
    bool forcedText = false;

    ContentElement* Current() {
        if (failed || current < 0 || current >= int(out->elements.size())) return nullptr;
        return &out->elements[size_t(current)];
    }

    // The C++ work runs through here so no exception reaches MuPDF's C frames.
    template <typename Fn>
    void Guard(Fn fn) noexcept {
        if (failed) return;
        try {
            fn();
        } catch (...) {   // allocation failures, in practice
            failed = true;
        }
    }

    int NewElement(int type) noexcept {
        int index = -1;
        if (out->elements.size() >= kMaxContentElements) full = true;
        if (full) return index;
        Guard([&] {
            ContentElement el;
            el.type = type;
            el.lineWidth = float(gs.lineWidth * Expansion(gs.ctm));
            out->elements.push_back(std::move(el));
            index = int(out->elements.size()) - 1;
        });
        return index;
    }

    void Painted(fz_rect area) noexcept {
        ContentElement* el = Current();
        if (!el || maskDepth > 0 || tileDepth > 0 || !IsArea(area)) return;
        el->unclipped.Add(area);
        fz_rect visible;
        if (Intersect(area, clips.back(), &visible)) el->bbox.Add(visible);
    }

    void PushClip(fz_rect area) noexcept {
        // A clip that leaves nothing is kept as an inverted rectangle, so every
        // later paint inside it intersects to nothing.
        Guard([&] {
            fz_rect r;
            if (!Intersect(area, clips.back(), &r)) r = fz_make_rect(1, 1, 0, 0);
            clips.push_back(r);
        });
    }

    void PopClip() noexcept {
        if (clips.size() > 1) clips.pop_back();
    }

    void Glyphs(const fz_text* text, fz_matrix ctm, fz_context* ctx) noexcept {
        ContentElement* el = Current();
        if (!el || el->type != kPDEText || maskDepth > 0 || tileDepth > 0 || !text) return;
        Guard([&] {
            for (const fz_text_span* span = text->head; span; span = span->next) {
                float asc = fz_font_ascender(ctx, span->font);
                float desc = fz_font_descender(ctx, span->font);
                for (int i = 0; i < span->len; ++i) {
                    const fz_text_item& item = span->items[i];
                    if (item.gid < 0) continue;
                    fz_matrix trm = span->trm;
                    trm.e = item.x;
                    trm.f = item.y;
                    float adv = Advance(ctx, span->font, item.gid, int(span->wmode));
                    fz_rect box = span->wmode ? fz_make_rect(-0.5f, -adv, 0.5f, 0)
                                              : fz_make_rect(0, desc, adv, asc);
                    el->glyphs.push_back(fz_transform_quad(fz_quad_from_rect(box),
                                                           fz_concat(trm, ctm)));
                }
            }
        });
    }

    // A text object that showed nothing is no element; it is taken out when
    // reading ends, as elements made inside it may follow it.
    void DropIfEmpty(int text) noexcept {
        if (text < 0 || text >= int(out->elements.size())) return;
        ContentElement& el = out->elements[size_t(text)];
        if (el.type == kPDEText && el.glyphs.empty() && !el.unclipped.valid) el.type = kDropped;
    }

    // --- operators -----------------------------------------------------------

    void Save() noexcept { Guard([&] { saved.push_back(gs); }); }
    void Restore() noexcept {
        if (saved.empty()) return;   // an unbalanced Q restores nothing
        gs = saved.back();
        saved.pop_back();
    }

    void AddOp(int code, std::initializer_list<fz_point> pts) noexcept {
        if (++pathOps > kMaxContentPathOps) full = true;
        if (full) return;
        Guard([&] {
            ContentPathOp op;
            op.code = code;
            for (fz_point p : pts) op.pts[op.count++] = p;
            pending.push_back(op);
        });
    }

    // A painting operator: the pending path becomes an element unless it is empty.
    int BeginPath(bool close) noexcept {
        if (close) AddOp(kPDEClosePath, {});
        int index = -1;
        if (!pending.empty()) {
            index = NewElement(kPDEPath);
            ContentElement* el = index >= 0 ? &out->elements[size_t(index)] : nullptr;
            if (el) Guard([&] { el->path = ToUserSpace(pending, gs.ctm); });
        }
        pending.clear();
        return index;
    }
};

const char kContentLimitMessage[] = "more content than the host reads of one page";

// The host is single-threaded and a read never nests, so the wrapped callbacks
// find their recorder here rather than inside MuPDF's processor structure.
thread_local Recorder* t_recorder = nullptr;

// Calls the run processor's own callback with the recorder marked busy, so what
// it runs in turn (forms, patterns, soft masks) is not taken for top level.
template <typename Fn, typename... Args>
void CallOriginal(fz_context* ctx, Recorder* rec, Fn fn, pdf_processor* proc, Args... args) {
    if (rec->full) fz_throw(ctx, FZ_ERROR_ABORT, "%s", kContentLimitMessage);
    if (!fn) return;
    rec->depth++;
    fz_try(ctx) fn(ctx, proc, args...);
    fz_always(ctx) rec->depth--;
    fz_catch(ctx) fz_rethrow(ctx);
}

// Text painted so far belongs to the open text element: have the renderer flush
// it while that element receives the device's reports.
void FlushText(fz_context* ctx, Recorder* rec, pdf_processor* proc, bool forced = true) {
    if (rec->openText < 0) return;
    rec->current = rec->openText;
    const long before = rec->textCalls;
    CallOriginal(ctx, rec, rec->original.op_ET, proc);
    if (forced && rec->textCalls != before) rec->forcedText = true;
}

void CloseText(fz_context* ctx, Recorder* rec, pdf_processor* proc, bool forced = true) {
    if (rec->openText < 0) return;
    int text = rec->openText;
    fz_try(ctx) FlushText(ctx, rec, proc, forced);
    fz_always(ctx) {
        rec->openText = -1;
        rec->implicitText = false;
        rec->current = -1;
        rec->DropIfEmpty(text);
    }
    fz_catch(ctx) fz_rethrow(ctx);
}

// Runs `fn` (the original painting callback) with a new element of `type` as
// the receiver of the device's reports. A path inside a text object is its own
// element; the text before it is flushed first, so each gets its own paint.
template <typename Fn, typename... Args>
void PaintElement(fz_context* ctx, pdf_processor* proc, int index, Fn fn, Args... args) {
    Recorder* rec = t_recorder;
    if (rec->implicitText) CloseText(ctx, rec, proc);
    else FlushText(ctx, rec, proc);
    rec->current = index;
    fz_try(ctx) CallOriginal(ctx, rec, fn, proc, args...);
    fz_always(ctx) rec->current = rec->openText;
    fz_catch(ctx) fz_rethrow(ctx);
}

Recorder* Top() {
    Recorder* rec = t_recorder;
    return rec && rec->depth == 0 ? rec : nullptr;
}

#define ORIGINAL(op, ...) CallOriginal(ctx, t_recorder, t_recorder->original.op, proc, __VA_ARGS__)
#define ORIGINAL0(op) CallOriginal(ctx, t_recorder, t_recorder->original.op, proc)

void Op_q(fz_context* ctx, pdf_processor* proc) {
    if (Recorder* rec = Top()) rec->Save();
    ORIGINAL0(op_q);
}
void Op_Q(fz_context* ctx, pdf_processor* proc) {
    if (Recorder* rec = Top()) rec->Restore();
    ORIGINAL0(op_Q);
}
void Op_cm(fz_context* ctx, pdf_processor* proc, float a, float b, float c, float d, float e,
           float f) {
    if (Recorder* rec = Top()) rec->gs.ctm = fz_concat(fz_make_matrix(a, b, c, d, e, f), rec->gs.ctm);
    ORIGINAL(op_cm, a, b, c, d, e, f);
}
void Op_w(fz_context* ctx, pdf_processor* proc, float width) {
    if (Recorder* rec = Top()) rec->gs.lineWidth = width;
    ORIGINAL(op_w, width);
}

void Op_m(fz_context* ctx, pdf_processor* proc, float x, float y) {
    if (Recorder* rec = Top()) rec->AddOp(kPDEMoveTo, {{x, y}});
    ORIGINAL(op_m, x, y);
}
void Op_l(fz_context* ctx, pdf_processor* proc, float x, float y) {
    if (Recorder* rec = Top()) rec->AddOp(kPDELineTo, {{x, y}});
    ORIGINAL(op_l, x, y);
}
void Op_c(fz_context* ctx, pdf_processor* proc, float x1, float y1, float x2, float y2, float x3,
          float y3) {
    if (Recorder* rec = Top()) rec->AddOp(kPDECurveTo, {{x1, y1}, {x2, y2}, {x3, y3}});
    ORIGINAL(op_c, x1, y1, x2, y2, x3, y3);
}
void Op_v(fz_context* ctx, pdf_processor* proc, float x2, float y2, float x3, float y3) {
    if (Recorder* rec = Top()) rec->AddOp(kPDECurveToV, {{x2, y2}, {x3, y3}});
    ORIGINAL(op_v, x2, y2, x3, y3);
}
void Op_y(fz_context* ctx, pdf_processor* proc, float x1, float y1, float x3, float y3) {
    if (Recorder* rec = Top()) rec->AddOp(kPDECurveToY, {{x1, y1}, {x3, y3}});
    ORIGINAL(op_y, x1, y1, x3, y3);
}
void Op_h(fz_context* ctx, pdf_processor* proc) {
    if (Recorder* rec = Top()) rec->AddOp(kPDEClosePath, {});
    ORIGINAL0(op_h);
}
void Op_re(fz_context* ctx, pdf_processor* proc, float x, float y, float w, float h) {
    if (Recorder* rec = Top()) rec->AddOp(kPDERect, {{x, y}, {w, h}});
    ORIGINAL(op_re, x, y, w, h);
}

// Painting operators; the closing forms add the close to the path's data.
using PaintOp = void (*)(fz_context*, pdf_processor*);

template <bool Close, PaintOp pdf_processor::*Member>
void Op_paint(fz_context* ctx, pdf_processor* proc) {
    Recorder* rec = Top();
    auto fn = t_recorder->original.*Member;
    if (!rec) {
        CallOriginal(ctx, t_recorder, fn, proc);
        return;
    }
    // Content of a layer that is switched off is not shown, so it is no element.
    int index = proc->hidden ? -1 : rec->BeginPath(Close);
    if (index < 0) {
        rec->pending.clear();
        CallOriginal(ctx, rec, fn, proc);
        return;
    }
    PaintElement(ctx, proc, index, fn);
}

// End of a path that paints nothing: a clip-only path or a discarded one.
void Op_n(fz_context* ctx, pdf_processor* proc) {
    if (Recorder* rec = Top()) rec->pending.clear();
    ORIGINAL0(op_n);
}

void Op_BT(fz_context* ctx, pdf_processor* proc) {
    if (Recorder* rec = Top()) {
        CloseText(ctx, rec, proc);   // a text object left open, or implicit text
        rec->openText = rec->NewElement(kPDEText);
        rec->current = rec->openText;
    }
    ORIGINAL0(op_BT);
}
void Op_ET(fz_context* ctx, pdf_processor* proc) {
    Recorder* rec = Top();
    if (rec && rec->openText >= 0) {
        CloseText(ctx, rec, proc, false);   // flushes through the original ET
        return;
    }
    ORIGINAL0(op_ET);
}

// Text shown outside BT..ET is a text object of its own until the next element.
void OpenImplicitText(Recorder* rec) {
    if (!rec || rec->openText >= 0) return;
    rec->openText = rec->NewElement(kPDEText);
    rec->implicitText = rec->openText >= 0;
    rec->current = rec->openText;
}
void Op_TJ(fz_context* ctx, pdf_processor* proc, pdf_obj* array) {
    OpenImplicitText(Top());
    ORIGINAL(op_TJ, array);
}
void Op_Tj(fz_context* ctx, pdf_processor* proc, char* str, size_t len) {
    OpenImplicitText(Top());
    ORIGINAL(op_Tj, str, len);
}
void Op_squote(fz_context* ctx, pdf_processor* proc, char* str, size_t len) {
    OpenImplicitText(Top());
    ORIGINAL(op_squote, str, len);
}
void Op_dquote(fz_context* ctx, pdf_processor* proc, float aw, float ac, char* str, size_t len) {
    OpenImplicitText(Top());
    ORIGINAL(op_dquote, aw, ac, str, len);
}

template <typename Fn, typename... Args>
void Other(fz_context* ctx, pdf_processor* proc, int type, Fn fn, Args... args) {
    Recorder* rec = Top();
    if (!rec || proc->hidden) {
        CallOriginal(ctx, t_recorder, fn, proc, args...);
        return;
    }
    int index = rec->NewElement(type);
    PaintElement(ctx, proc, index, fn, args...);
}
void Op_BI(fz_context* ctx, pdf_processor* proc, fz_image* image, const char* cs) {
    Other(ctx, proc, kPDEImage, t_recorder->original.op_BI, image, cs);
}
void Op_sh(fz_context* ctx, pdf_processor* proc, const char* name, fz_shade* shade) {
    Other(ctx, proc, kPDEShading, t_recorder->original.op_sh, name, shade);
}
void Op_Do_image(fz_context* ctx, pdf_processor* proc, const char* name, fz_image* image) {
    Other(ctx, proc, kPDEImage, t_recorder->original.op_Do_image, name, image);
}
void Op_Do_form(fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form,
                pdf_obj* res) {
    Other(ctx, proc, kPDEForm, t_recorder->original.op_Do_form, name, form, res);
}

void Op_END(fz_context* ctx, pdf_processor* proc) {
    if (Recorder* rec = Top()) CloseText(ctx, rec, proc);
    ORIGINAL0(op_END);
}

#undef ORIGINAL
#undef ORIGINAL0

void WrapProcessor(pdf_processor* proc, Recorder* rec) {
    rec->original = *proc;
    proc->op_q = Op_q;
    proc->op_Q = Op_Q;
    proc->op_cm = Op_cm;
    proc->op_w = Op_w;
    proc->op_m = Op_m;
    proc->op_l = Op_l;
    proc->op_c = Op_c;
    proc->op_v = Op_v;
    proc->op_y = Op_y;
    proc->op_h = Op_h;
    proc->op_re = Op_re;
    proc->op_S = Op_paint<false, &pdf_processor::op_S>;
    proc->op_s = Op_paint<true, &pdf_processor::op_s>;
    proc->op_F = Op_paint<false, &pdf_processor::op_F>;
    proc->op_f = Op_paint<false, &pdf_processor::op_f>;
    proc->op_fstar = Op_paint<false, &pdf_processor::op_fstar>;
    proc->op_B = Op_paint<false, &pdf_processor::op_B>;
    proc->op_Bstar = Op_paint<false, &pdf_processor::op_Bstar>;
    proc->op_b = Op_paint<true, &pdf_processor::op_b>;
    proc->op_bstar = Op_paint<true, &pdf_processor::op_bstar>;
    proc->op_n = Op_n;
    proc->op_BT = Op_BT;
    proc->op_ET = Op_ET;
    proc->op_TJ = Op_TJ;
    proc->op_Tj = Op_Tj;
    proc->op_squote = Op_squote;
    proc->op_dquote = Op_dquote;
    proc->op_BI = Op_BI;
    proc->op_sh = Op_sh;
    proc->op_Do_image = Op_Do_image;
    proc->op_Do_form = Op_Do_form;
    proc->op_END = Op_END;
}

// ---------------------------------------------------------------------------
// The bounds device: reports the user-space area of what is painted.

struct BoundsDevice {
    fz_device super;
    Recorder* rec;
};

Recorder* Rec(fz_device* dev) { return reinterpret_cast<BoundsDevice*>(dev)->rec; }

void DevFillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm,
                 fz_colorspace*, const float*, float, fz_color_params) {
    Rec(dev)->Painted(fz_bound_path(ctx, path, nullptr, ctm));
}
// A stroke reaches half the line width beyond its path on every side, the pen
// being a circle in the space of `ctm`. MuPDF's own stroke bounds allow for the
// longest possible miter, which would make every stroked box far too large.
fz_rect StrokeBounds(fz_rect path, const fz_stroke_state* stroke, fz_matrix ctm) {
    if (!IsArea(path) || !stroke) return path;
    double half = std::fabs(double(stroke->linewidth)) / 2;
    float dx = float(half * std::hypot(double(ctm.a), double(ctm.c)));
    float dy = float(half * std::hypot(double(ctm.b), double(ctm.d)));
    return fz_make_rect(path.x0 - dx, path.y0 - dy, path.x1 + dx, path.y1 + dy);
}

void DevStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                   const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace*, const float*,
                   float, fz_color_params) {
    Rec(dev)->Painted(StrokeBounds(fz_bound_path(ctx, path, nullptr, ctm), stroke, ctm));
}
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
    Rec(dev)->textCalls++;
    Rec(dev)->Glyphs(text, ctm, ctx);
    Rec(dev)->Painted(fz_bound_text(ctx, text, nullptr, ctm));
}
void DevStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                   const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace*, const float*,
                   float, fz_color_params) {
    Rec(dev)->textCalls++;
    Rec(dev)->Glyphs(text, ctm, ctx);
    Rec(dev)->Painted(StrokeBounds(fz_bound_text(ctx, text, nullptr, ctm), stroke, ctm));
}
void DevClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
    Rec(dev)->textCalls++;
    Rec(dev)->Glyphs(text, ctm, ctx);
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
    Rec(dev)->maskDepth++;
}
void DevEndMask(fz_context*, fz_device* dev) {
    // The mask now acts as a clip until its pop_clip; its area is not tracked
    // more finely than the clip already in force.
    Recorder* rec = Rec(dev);
    if (rec->maskDepth > 0) rec->maskDepth--;
    rec->PushClip(rec->clips.back());
}
int DevBeginTile(fz_context*, fz_device* dev, fz_rect area, fz_rect, float, float, fz_matrix, int) {
    Recorder* rec = Rec(dev);
    rec->Painted(area);
    rec->tileDepth++;
    return 0;
}
void DevEndTile(fz_context*, fz_device* dev) {
    Recorder* rec = Rec(dev);
    if (rec->tileDepth > 0) rec->tileDepth--;
}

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

// The visible page area in user space, the bottom of the clip stack.
fz_rect PageArea(fz_context* ctx, pdf_page* page) {
    fz_rect area = fz_infinite_rect;
    fz_matrix ignored;
    fz_try(ctx) pdf_page_obj_transform(ctx, page->obj, &area, &ignored);
    fz_catch(ctx) area = fz_infinite_rect;
    if (!IsArea(area) || fz_is_empty_rect(area)) area = fz_infinite_rect;
    return area;
}

// Separate from ReadPageContent so that no object with a destructor lives in
// the frame that holds the fz_try.
void Run(fz_context* ctx, pdf_page* page, ContentPass* pass) {
    pdf_processor* proc = nullptr;
    fz_var(proc);
    fz_try(ctx) {
        fz_device* dev = ContentPassDevice(ctx, pass);
        proc = pdf_new_run_processor(ctx, dev, fz_identity, "View", nullptr, nullptr, nullptr);
        WrapContentProcessor(pass, proc);
        pdf_obj* resources = pdf_page_resources(ctx, page);
        pdf_obj* contents = pdf_page_contents(ctx, page);
        pdf_process_contents(ctx, proc, page->doc, resources, contents, nullptr);
        pdf_close_processor(ctx, proc);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) pdf_drop_processor(ctx, proc);
    fz_catch(ctx) ContentPassFailed(pass, fz_caught_message(ctx));
}

}  // namespace

struct ContentPass {
    PageContent* out = nullptr;
    Recorder rec;
    Recorder* outer = nullptr;   // the recorder of the thread before this pass
    fz_device* dev = nullptr;
};

ContentPass* StartContentPass(fz_context* ctx, pdf_page* page, PageContent* out) {
    *out = PageContent();
    if (!ctx || !page) {
        out->complete = false;
        out->error = "no page";
        return nullptr;
    }
    ContentPass* pass = nullptr;
    try {
        pass = new ContentPass;
        pass->out = out;
        pass->rec.out = out;
        pass->rec.clips.push_back(PageArea(ctx, page));
    } catch (const std::bad_alloc&) {
        delete pass;
        out->complete = false;
        out->error = "out of memory";
        return nullptr;
    }
    pass->outer = t_recorder;
    t_recorder = &pass->rec;
    return pass;
}

fz_device* ContentPassDevice(fz_context* ctx, ContentPass* pass) {
    if (!pass->dev) pass->dev = NewBoundsDevice(ctx, &pass->rec);
    return pass->dev;
}

void WrapContentProcessor(ContentPass* pass, pdf_processor* proc) { WrapProcessor(proc, &pass->rec); }

bool ContentPassForcedText(const ContentPass* pass) { return pass && pass->rec.forcedText; }

void ContentPassFailed(ContentPass* pass, const char* error) {
    pass->out->complete = false;
    pass->out->error = error;
}

void FinishContentPass(fz_context* ctx, ContentPass* pass) {
    if (!pass) return;
    fz_try(ctx) fz_drop_device(ctx, pass->dev);
    fz_catch(ctx) {}
    t_recorder = pass->outer;
    Recorder& rec = pass->rec;
    PageContent& content = *pass->out;
    // A path cut off by the limits keeps what was read of it, so its drawing
    // shows as far as it goes.
    if (rec.full && !rec.pending.empty()) {
        rec.full = false;
        rec.BeginPath(false);
        rec.full = true;
    }
    rec.DropIfEmpty(rec.openText);   // a stream that broke off inside a text object
    auto& els = content.elements;
    els.erase(std::remove_if(els.begin(), els.end(),
                             [](const ContentElement& el) { return el.type == kDropped; }),
              els.end());
    if (rec.failed) {
        content.complete = false;
        content.error = "out of memory";
    }
    content.cut = rec.full;
    delete pass;
}

// ---------------------------------------------------------------------------

void ContentBounds::Add(fz_rect r) {
    if (!IsArea(r)) return;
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
            own.Add(fz_make_rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                 std::max(a.y, b.y)));
            continue;
        }
        for (int i = 0; i < op.count; ++i)
            own.Add(fz_make_rect(op.pts[i].x, op.pts[i].y, op.pts[i].x, op.pts[i].y));
    }
    if (!own.valid) return fz_make_rect(0, 0, 0, 0);
    return type == kPDEPath ? fz_expand_rect(own.rect, std::fabs(lineWidth) / 2) : own.rect;
}

PageContent ReadPageContent(fz_context* ctx, pdf_page* page) {
    PageContent content;
    ContentPass* pass = StartContentPass(ctx, page, &content);
    if (!pass) return content;
    Run(ctx, page, pass);
    FinishContentPass(ctx, pass);
    return content;
}

std::vector<ASInt32> EncodePathData(const ContentElement& element) {
    std::vector<ASInt32> data;
    for (const ContentPathOp& op : element.path) {
        data.push_back(op.code);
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
    if (qb.x1 < r.x0 || qb.x0 > r.x1 || qb.y1 < r.y0 || qb.y0 > r.y1) return false;
    const fz_point corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    for (int e = 0; e < 2; ++e) {
        // The quad's edge normals (a parallelogram has two directions).
        double nx = -(double(p[e + 1].y) - p[e].y), ny = double(p[e + 1].x) - p[e].x;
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
        if (qmax < rmin || rmax < qmin) return false;
    }
    return true;
}

}  // namespace

bool GlyphsHitRect(const ContentElement& element, fz_rect rect, size_t glyphFirst,
                   size_t glyphCount) {
    if (!IsArea(rect)) return false;
    const size_t n = element.glyphs.size();
    if (glyphFirst >= n) return false;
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
    out.bottom = ToFixed(std::min(rect.y0, rect.y1));
    out.top = ToFixed(std::max(rect.y0, rect.y1));
    return out;
}

fz_rect FromFixedRect(const ASFixedRect& rect) {
    double l = FromFixed(rect.left), r = FromFixed(rect.right);
    double t = FromFixed(rect.top), b = FromFixed(rect.bottom);
    return fz_make_rect(float(std::min(l, r)), float(std::min(t, b)), float(std::max(l, r)),
                        float(std::max(t, b)));
}

}  // namespace orvane::host
