#include "content_reader.h"

#include <algorithm>
#include <memory>
#include <new>

#include "content_recorder.h"

namespace orvane::host {

using content::IsArea;
using content::Recorder;
using content::t_recorder;

namespace {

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
    std::unique_ptr<ContentPass> pass;
    try {
        pass.reset(new ContentPass);
        pass->out = out;
        pass->rec.out = out;
        pass->rec.clips.push_back(PageArea(ctx, page));
    } catch (const std::bad_alloc&) {
        out->complete = false;
        out->error = "out of memory";
        return nullptr;
    }
    pass->outer = t_recorder;
    t_recorder = &pass->rec;
    return pass.release();
}

fz_device* ContentPassDevice(fz_context* ctx, ContentPass* pass) {
    if (!pass->dev) pass->dev = content::NewBoundsDevice(ctx, &pass->rec);
    return pass->dev;
}

void WrapContentProcessor(ContentPass* pass, pdf_processor* proc) { content::WrapProcessor(proc, &pass->rec); }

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
                             [](const ContentElement& el) { return el.type == content::kDropped; }),
              els.end());
    if (rec.failed) {
        content.complete = false;
        content.error = "out of memory";
    }
    content.cut = rec.full;
    delete pass;
}

PageContent ReadPageContent(fz_context* ctx, pdf_page* page) {
    PageContent content;
    ContentPass* pass = StartContentPass(ctx, page, &content);
    if (!pass) return content;
    Run(ctx, page, pass);
    FinishContentPass(ctx, pass);
    return content;
}

}  // namespace orvane::host
