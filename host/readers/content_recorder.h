// The recorder of the page-content reader: the element structure seen at the top
// level of a page's content stream. The wrapped run processor
// (content_processor.cpp) tells it the operators; the bounds device
// (content_bounds_device.cpp) tells it what each paints.
#pragma once

#include <initializer_list>
#include <vector>

#include "content_geometry.h"
#include "content_reader.h"

namespace orvane::host::content {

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

// The reason a read that reached the content limits gives.
inline constexpr char kContentLimitMessage[] = "more content than the host reads of one page";

// The recorder of the pass in progress on this thread (null: none).
extern thread_local Recorder* t_recorder;

// Points the processor's callbacks at the recorder's wrappers, keeping its own
// to call on.
void WrapProcessor(pdf_processor* proc, Recorder* rec);
// A device that reports the user-space area of each paint to `rec`.
fz_device* NewBoundsDevice(fz_context* ctx, Recorder* rec);

}  // namespace orvane::host::content
