// One run of a page's content stream feeding the host's readers through a tee
// device. Inside the MuPDF callbacks and fz_try frames no object with a
// destructor lives: those frames may be left by a longjmp.
#include "page_pass.h"

#include <cstring>
#include <new>

extern "C" {
#include <mupdf/pdf.h>
}

namespace orvane::host {
namespace {

// The readers a tee feeds, in the order each call reaches them.
enum Reader { kWords, kContent, kList, kReaders };

// Passes every call on to each reader that is still attached. A reader whose
// call throws is detached, so it gets nothing more, as if its own run had
// stopped there, and the others go on.
struct TeeDevice {
    fz_device super;
    fz_device* to[kReaders];
    bool broke[kReaders];
};

TeeDevice* Tee(fz_device* dev) { return reinterpret_cast<TeeDevice*>(dev); }

// False when the call threw.
template <typename Call>
bool Pass(fz_context* ctx, fz_device* to, const Call& call) {
    fz_try(ctx) call(to);
    fz_catch(ctx) return false;
    return true;
}

template <typename Call>
void Each(fz_context* ctx, fz_device* dev, const Call& call) {
    TeeDevice* tee = Tee(dev);
    for (int i = 0; i < kReaders; ++i) {
        if (!tee->to[i] || Pass(ctx, tee->to[i], call)) continue;
        tee->to[i] = nullptr;
        tee->broke[i] = true;
    }
}

void TeeClose(fz_context* ctx, fz_device* dev) {
    Each(ctx, dev, [&](fz_device* to) { fz_close_device(ctx, to); });
}
void TeeFillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                 fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    Each(ctx, dev, [&](fz_device* to) {
        fz_fill_path(ctx, to, path, evenOdd, ctm, cs, color, alpha, params);
    });
}
void TeeStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                   const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
    Each(ctx, dev, [&](fz_device* to) {
        fz_stroke_path(ctx, to, path, stroke, ctm, cs, color, alpha, params);
    });
}
void TeeClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                 fz_rect scissor) {
    Each(ctx, dev, [&](fz_device* to) { fz_clip_path(ctx, to, path, evenOdd, ctm, scissor); });
}
void TeeClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                       const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    Each(ctx, dev,
         [&](fz_device* to) { fz_clip_stroke_path(ctx, to, path, stroke, ctm, scissor); });
}
void TeeFillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                 fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    Each(ctx, dev,
         [&](fz_device* to) { fz_fill_text(ctx, to, text, ctm, cs, color, alpha, params); });
}
void TeeStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                   const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
    Each(ctx, dev, [&](fz_device* to) {
        fz_stroke_text(ctx, to, text, stroke, ctm, cs, color, alpha, params);
    });
}
void TeeClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                 fz_rect scissor) {
    Each(ctx, dev, [&](fz_device* to) { fz_clip_text(ctx, to, text, ctm, scissor); });
}
void TeeClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text,
                       const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
    Each(ctx, dev,
         [&](fz_device* to) { fz_clip_stroke_text(ctx, to, text, stroke, ctm, scissor); });
}
void TeeIgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    Each(ctx, dev, [&](fz_device* to) { fz_ignore_text(ctx, to, text, ctm); });
}
void TeeFillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                  fz_color_params params) {
    Each(ctx, dev, [&](fz_device* to) { fz_fill_shade(ctx, to, shade, ctm, alpha, params); });
}
void TeeFillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                  fz_color_params params) {
    Each(ctx, dev, [&](fz_device* to) { fz_fill_image(ctx, to, image, ctm, alpha, params); });
}
void TeeFillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                      fz_colorspace* cs, const float* color, float alpha,
                      fz_color_params params) {
    Each(ctx, dev, [&](fz_device* to) {
        fz_fill_image_mask(ctx, to, image, ctm, cs, color, alpha, params);
    });
}
void TeeClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                      fz_rect scissor) {
    Each(ctx, dev, [&](fz_device* to) { fz_clip_image_mask(ctx, to, image, ctm, scissor); });
}
void TeePopClip(fz_context* ctx, fz_device* dev) {
    Each(ctx, dev, [&](fz_device* to) { fz_pop_clip(ctx, to); });
}
void TeeBeginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity,
                  fz_colorspace* cs, const float* backdrop, fz_color_params params) {
    Each(ctx, dev,
         [&](fz_device* to) { fz_begin_mask(ctx, to, area, luminosity, cs, backdrop, params); });
}
void TeeEndMask(fz_context* ctx, fz_device* dev) {
    Each(ctx, dev, [&](fz_device* to) { fz_end_mask(ctx, to); });
}
void TeeBeginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated,
                   int knockout, int blendmode, float alpha) {
    Each(ctx, dev, [&](fz_device* to) {
        fz_begin_group(ctx, to, area, cs, isolated, knockout, blendmode, alpha);
    });
}
void TeeEndGroup(fz_context* ctx, fz_device* dev) {
    Each(ctx, dev, [&](fz_device* to) { fz_end_group(ctx, to); });
}
// No reader answers that it has a tile already: every reader needs the tile's
// contents, so the tee never asks for them to be skipped.
int TeeBeginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep,
                 float ystep, fz_matrix ctm, int id) {
    Each(ctx, dev, [&](fz_device* to) {
        (void)fz_begin_tile_id(ctx, to, area, view, xstep, ystep, ctm, id);
    });
    return 0;
}
void TeeEndTile(fz_context* ctx, fz_device* dev) {
    Each(ctx, dev, [&](fz_device* to) { fz_end_tile(ctx, to); });
}
void TeeRenderFlags(fz_context* ctx, fz_device* dev, int set, int clear) {
    Each(ctx, dev, [&](fz_device* to) { fz_render_flags(ctx, to, set, clear); });
}
void TeeSetDefaultColorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* cs) {
    Each(ctx, dev, [&](fz_device* to) { fz_set_default_colorspaces(ctx, to, cs); });
}
void TeeBeginLayer(fz_context* ctx, fz_device* dev, const char* name) {
    Each(ctx, dev, [&](fz_device* to) { fz_begin_layer(ctx, to, name); });
}
void TeeEndLayer(fz_context* ctx, fz_device* dev) {
    Each(ctx, dev, [&](fz_device* to) { fz_end_layer(ctx, to); });
}

TeeDevice* NewTeeDevice(fz_context* ctx) {
    TeeDevice* tee = fz_new_derived_device(ctx, TeeDevice);
    for (int i = 0; i < kReaders; ++i) {
        tee->to[i] = nullptr;
        tee->broke[i] = false;
    }
    fz_device& d = tee->super;
    d.close_device = TeeClose;
    d.fill_path = TeeFillPath;
    d.stroke_path = TeeStrokePath;
    d.clip_path = TeeClipPath;
    d.clip_stroke_path = TeeClipStrokePath;
    d.fill_text = TeeFillText;
    d.stroke_text = TeeStrokeText;
    d.clip_text = TeeClipText;
    d.clip_stroke_text = TeeClipStrokeText;
    d.ignore_text = TeeIgnoreText;
    d.fill_shade = TeeFillShade;
    d.fill_image = TeeFillImage;
    d.fill_image_mask = TeeFillImageMask;
    d.clip_image_mask = TeeClipImageMask;
    d.pop_clip = TeePopClip;
    d.begin_mask = TeeBeginMask;
    d.end_mask = TeeEndMask;
    d.begin_group = TeeBeginGroup;
    d.end_group = TeeEndGroup;
    d.begin_tile = TeeBeginTile;
    d.end_tile = TeeEndTile;
    d.render_flags = TeeRenderFlags;
    d.set_default_colorspaces = TeeSetDefaultColorspaces;
    d.begin_layer = TeeBeginLayer;
    d.end_layer = TeeEndLayer;
    return tee;
}

bool IsIdentity(fz_matrix m) {
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

// The page's content stream as MuPDF's own page run gives it to a device (its
// default colour spaces, its transparency group), but through a run processor
// that the content recorder wraps.
void RunContents(fz_context* ctx, pdf_page* page, fz_device* dev, fz_matrix ctm, ContentPass* pass) {
    fz_default_colorspaces* defaults = nullptr;
    fz_colorspace* groupSpace = nullptr;
    pdf_processor* proc = nullptr;
    fz_var(defaults);
    fz_var(groupSpace);
    fz_var(proc);
    fz_try(ctx) {
        defaults = pdf_load_default_colorspaces(ctx, page->doc, page);
        if (defaults) fz_set_default_colorspaces(ctx, dev, defaults);
        fz_rect mediabox;
        fz_matrix pageCtm;
        pdf_page_transform(ctx, page, &mediabox, &pageCtm);
        ctm = fz_concat(pageCtm, ctm);
        mediabox = fz_transform_rect(mediabox, ctm);
        pdf_obj* resources = pdf_page_resources(ctx, page);
        pdf_obj* contents = pdf_page_contents(ctx, page);
        if (page->transparency) {
            pdf_obj* group = pdf_page_group(ctx, page);
            if (group) {
                pdf_obj* cs = pdf_dict_get(ctx, group, PDF_NAME(CS));
                if (cs) {
                    fz_try(ctx) groupSpace = pdf_load_colorspace(ctx, cs);
                    fz_catch(ctx) groupSpace = nullptr;
                }
            } else {
                groupSpace = fz_keep_colorspace(ctx, fz_default_output_intent(ctx, defaults));
            }
            fz_begin_group(ctx, dev, mediabox, groupSpace, 1, 0, 0, 1);
        }
        proc = pdf_new_run_processor(ctx, dev, ctm, "View", nullptr, defaults, nullptr);
        WrapContentProcessor(pass, proc);
        pdf_process_contents(ctx, proc, page->doc, resources, contents, nullptr);
        pdf_close_processor(ctx, proc);
        if (page->transparency) fz_end_group(ctx, dev);
    }
    fz_always(ctx) {
        pdf_drop_processor(ctx, proc);
        fz_drop_colorspace(ctx, groupSpace);
        fz_drop_default_colorspaces(ctx, defaults);
    }
    fz_catch(ctx) fz_rethrow(ctx);
}

struct Shared {
    WordsPass* words = nullptr;
    ContentPass* content = nullptr;
    fz_display_list* list = nullptr;   // recorded when given
    fz_device* listDevice = nullptr;
    bool listBroke = false;
    fz_matrix toUser = fz_identity;
    bool wordsRan = false;
    bool wordsBroke = false;
};

// The words' run is the whole page run (contents, annotations, widgets); the
// content's is the content stream alone.
void RunShared(fz_context* ctx, pdf_page* page, Shared* run) {
    TeeDevice* tee = nullptr;
    fz_var(tee);
    fz_try(ctx) {
        tee = NewTeeDevice(ctx);
        tee->to[kWords] = WordsPassDevice(ctx, run->words);
        tee->to[kContent] = ContentPassDevice(ctx, run->content);
        if (run->list) tee->to[kList] = run->listDevice = fz_new_list_device(ctx, run->list);
        run->wordsRan = true;
        fz_try(ctx) RunContents(ctx, page, &tee->super, run->toUser, run->content);
        fz_catch(ctx) {
            ContentPassFailed(run->content, fz_caught_message(ctx));
            fz_rethrow(ctx);
        }
        // The content's own run ends with the stream: it closes its device.
        if (tee->to[kContent]) fz_close_device(ctx, tee->to[kContent]);
        tee->to[kContent] = nullptr;
        fz_run_page_annots(ctx, &page->super, &tee->super, run->toUser, nullptr);
        fz_run_page_widgets(ctx, &page->super, &tee->super, run->toUser, nullptr);
        fz_close_device(ctx, &tee->super);
    }
    fz_always(ctx) {
        if (tee && tee->broke[kWords]) run->wordsBroke = true;
        if (tee && tee->broke[kContent]) ContentPassFailed(run->content, "out of memory");
        if (tee && tee->broke[kList]) run->listBroke = true;
        fz_drop_device(ctx, run->listDevice);
        run->listDevice = nullptr;
        fz_drop_device(ctx, tee ? &tee->super : nullptr);
    }
    fz_catch(ctx) {
        run->wordsBroke = true;
        run->listBroke = true;
    }
}

// The words from a run of their own.
void ReadWords(fz_context* ctx, pdf_page* page, PageReading* out) {
    bool whole = false;
    out->wordsRan = ExtractPageWords(ctx, &page->super, &out->words, &whole);
    out->passes++;
    if (!whole) out->clean = false;
}

// Both readers from one run, when the words' run into user space meets the
// content's identity exactly; false (and nothing read) when it cannot. With
// `list`, the run is recorded as a display list too.
bool ReadShared(fz_context* ctx, pdf_page* page, bool list, PageReading* out) {
    Shared run;
    bool exact = false;
    fz_var(exact);
    fz_try(ctx) {
        run.toUser = PageToUser(ctx, &page->super);
        fz_rect mediabox;
        fz_matrix pageCtm;
        pdf_page_transform(ctx, page, &mediabox, &pageCtm);
        exact = IsIdentity(fz_concat(pageCtm, run.toUser));
    }
    fz_catch(ctx) exact = false;
    if (!exact) return false;
    run.words = StartWordsPass(&out->words);
    run.content = run.words ? StartContentPass(ctx, page, &out->content) : nullptr;
    if (!run.content) {
        FinishWordsPass(ctx, run.words);
        return false;
    }
    if (list) {
        fz_try(ctx) run.list = fz_new_display_list(ctx, fz_infinite_rect);
        fz_catch(ctx) run.list = nullptr;
    }
    RunShared(ctx, page, &run);
    const bool forced = ContentPassForcedText(run.content);
    FinishContentPass(ctx, run.content);
    const bool collected = FinishWordsPass(ctx, run.words);
    out->passes++;
    out->wordsRan = run.wordsRan;
    if (!out->content.complete) out->clean = false;
    // The list draws what a run of the page would only when nothing broke and
    // the text reached the devices as without the recorder.
    if (run.list && !forced && !run.wordsBroke && !run.listBroke && out->content.complete)
        out->list = std::shared_ptr<fz_display_list>(
            run.list, [ctx](fz_display_list* kept) { fz_drop_display_list(ctx, kept); });
    else
        fz_drop_display_list(ctx, run.list);
    if (forced || out->content.cut) {
        // The recorder changed how the text reached the collector, or stopped
        // the run at its limits: the words come from a run of their own.
        ReadWords(ctx, page, out);
    } else if (run.wordsBroke || !collected) {
        out->clean = false;
    }
    return true;
}

// MuPDF runs a page in its own space (the displayed page, top-left origin), so
// the user-space matrix is preceded by the way back from that space.
fz_matrix RunMatrix(fz_context* ctx, pdf_page* page, const ASFixedMatrix& m) {
    fz_rect box;
    fz_matrix userToPage;
    pdf_page_obj_transform(ctx, page->obj, &box, &userToPage);
    const fz_matrix toDevice =
        fz_make_matrix(float(FromFixed(m.a)), float(FromFixed(m.b)), float(FromFixed(m.c)),
                       float(FromFixed(m.d)), float(FromFixed(m.h)), float(FromFixed(m.v)));
    return fz_concat(fz_invert_matrix(userToPage), toDevice);
}

// Draws the page, or its display list when `list` is given: the same pixels.
void Draw(fz_context* ctx, pdf_page* page, fz_display_list* list, const ASFixedMatrix& matrix,
          int width, int height, int stride, unsigned char* rows) {
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    fz_var(pixmap);
    fz_var(device);
    fz_try(ctx) {
        fz_matrix ctm = RunMatrix(ctx, page, matrix);
        if (list) {
            // The list holds the page in user space; a run of the page would
            // begin with MuPDF's page transform before the drawing's matrix.
            fz_rect mediabox;
            fz_matrix pageCtm;
            pdf_page_transform(ctx, page, &mediabox, &pageCtm);
            ctm = fz_concat(pageCtm, ctm);
        }
        pixmap = fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), width, height, nullptr, 0,
                                         stride, rows);
        fz_clear_pixmap_with_value(ctx, pixmap, 0xFF);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        if (list)
            fz_run_display_list(ctx, list, device, ctm, fz_infinite_rect, nullptr);
        else
            fz_run_page(ctx, &page->super, device, ctm, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx) fz_rethrow(ctx);
}

// Draw, with MuPDF's message in `error` (when given) if the drawing broke off.
bool TryDraw(fz_context* ctx, pdf_page* page, fz_display_list* list, const ASFixedMatrix& matrix,
             int width, int height, int stride, unsigned char* rows, std::string* error) {
    char message[256] = "";
    bool drawn = false;
    fz_var(drawn);
    fz_try(ctx) {
        Draw(ctx, page, list, matrix, width, height, stride, rows);
        drawn = true;
    }
    fz_catch(ctx) fz_strlcpy(message, fz_caught_message(ctx), sizeof message);
    if (!drawn && error) *error = message;
    return drawn;
}

void ReadDrawing(fz_context* ctx, pdf_page* page, PageReading* out) {
    PageDrawing& d = out->drawing;
    const int stride = DrawingStride(d.asked.width);
    try {
        d.rows.assign(size_t(stride) * size_t(d.asked.height), 0);
    } catch (const std::bad_alloc&) {
        d.rows.clear();
        d.error = "out of memory";
        out->clean = false;
        return;
    }
    if (!DrawPage(ctx, page, d.asked.matrix, d.asked.width, d.asked.height, stride, d.rows.data(),
                  &d.error))
        out->clean = false;
    out->passes++;
}

}  // namespace

bool DrawingAsked::operator==(const DrawingAsked& o) const {
    return std::memcmp(&matrix, &o.matrix, sizeof matrix) == 0 && width == o.width &&
           height == o.height;
}

int DrawingStride(int width) { return (width * 3 + 3) / 4 * 4; }

bool DrawPageList(fz_context* ctx, pdf_page* page, fz_display_list* list,
                  const ASFixedMatrix& matrix, int width, int height, int stride,
                  unsigned char* rows) {
    return TryDraw(ctx, page, list, matrix, width, height, stride, rows, nullptr);
}

bool DrawPage(fz_context* ctx, pdf_page* page, const ASFixedMatrix& matrix, int width,
              int height, int stride, unsigned char* rows, std::string* error) {
    return TryDraw(ctx, page, nullptr, matrix, width, height, stride, rows, error);
}

void ReadPage(fz_context* ctx, pdf_page* page, unsigned parts, PageReading* out) {
    parts &= ~out->parts;
    if (!parts) return;
    if (!ctx || !page) {
        out->clean = false;
        return;
    }
    if (parts & kPartDrawing) {
        if (out->drawing.asked.width > 0 && out->drawing.asked.height > 0) ReadDrawing(ctx, page, out);
        out->parts |= kPartDrawing;
        parts &= ~kPartDrawing;
    }
    // The display list is only ever read with both others.
    const bool list = parts & kPartDisplayList;
    parts &= ~kPartDisplayList;
    if ((parts & kPartWords) && (parts & kPartContent)) {
        const bool shared = ReadShared(ctx, page, list, out);
        if (out->list) out->parts |= kPartDisplayList;
        if (shared) {
            out->parts |= kPartWords | kPartContent;
            return;
        }
    }
    if (parts & kPartWords) {
        ReadWords(ctx, page, out);
        out->parts |= kPartWords;
    }
    if (parts & kPartContent) {
        out->content = ReadPageContent(ctx, page);
        out->passes++;
        if (!out->content.complete) out->clean = false;
        out->parts |= kPartContent;
    }
}

std::unique_ptr<PageReading> ReadAndDropPage(fz_context* ctx, pdf_page* page, unsigned parts,
                                             const DrawingAsked& drawing) {
    std::unique_ptr<PageReading> reading;
    try {
        reading = std::make_unique<PageReading>();
        reading->drawing.asked = drawing;
        ReadPage(ctx, page, parts, reading.get());
    } catch (...) {
        reading = nullptr;
    }
    fz_try(ctx) fz_drop_page(ctx, &page->super);
    fz_catch(ctx) {}
    return reading;
}

}  // namespace orvane::host
