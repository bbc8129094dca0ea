// The run processor wrapped for the recorder: each operator the reader cares
// about tells the recorder first, then runs the run processor's own callback.
#include "content_recorder.h"

namespace orvane::host::content {

// A read never nests on one thread, so the wrapped callbacks find their
// recorder here rather than inside MuPDF's processor structure.
thread_local Recorder* t_recorder = nullptr;

namespace {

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

}  // namespace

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

}  // namespace orvane::host::content
