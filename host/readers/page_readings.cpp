#include "page_readings.h"

#include <map>
#include <utility>

#include "host_internal.h"
#include "page_workers.h"

namespace orvane::host {
namespace {

struct Kept {
    PDPage page = nullptr;
    std::shared_ptr<PageReading> reading;   // null until a part is asked for
};

struct Asked {
    unsigned parts = 0;       // asked for so far
    DrawingAsked drawing;     // the last drawing asked for
};

struct Readings {
    std::map<std::pair<PDDoc, int>, Kept> kept;   // by document and page index
    std::map<PDDoc, Asked> asked;                 // by document
};

Readings& S() {
    static Readings readings;
    return readings;
}

DrawingsServed g_served;

// A page that is not acquired: loaded, read for `part` alone, dropped.
std::shared_ptr<const PageReading> ReadUnheld(PDDoc doc, int index, PagePart part) {
    pdf_page* pdf = LoadPdfPage(doc, index);
    if (!pdf) return nullptr;
    return ReadAndDropPage(HostContext(), pdf, part);
}

}  // namespace

std::shared_ptr<const PageReading> ReadingOfPage(PDDoc doc, int index, PagePart part) {
    if (!doc || !doc->doc || index < 0 || index >= doc->pageCount) return nullptr;
    try {
        Readings& s = S();
        unsigned& asked = s.asked[doc].parts;
        // Where pages were drawn as well as read, the pass records the page
        // for its drawing too.
        const unsigned before = (asked & ~kPartDrawing) | ((asked & kPartDrawing) ? unsigned(kPartDisplayList) : 0u);
        asked |= part;
        auto found = s.kept.find({doc, index});
        if (found == s.kept.end() || !found->second.page->pdfPage)
            return ReadUnheld(doc, index, part);
        Kept& kept = found->second;
        if (!kept.reading) kept.reading = std::make_shared<PageReading>();
        if (!(kept.reading->parts & part)) {
            std::unique_ptr<PageReading> prepared = TakePrepared(doc, index, part);
            if (prepared && !kept.reading->parts)
                kept.reading = std::move(prepared);
            else
                ReadPage(HostContext(), kept.page->pdfPage, part | before, kept.reading.get());
        }
        return kept.reading;
    } catch (...) {   // out of memory
        return nullptr;
    }
}

bool TakePageContent(PDDoc doc, int index, PageContent* out) {
    std::shared_ptr<const PageReading> reading = ReadingOfPage(doc, index, kPartContent);
    if (!reading) return false;
    auto found = S().kept.find({doc, index});
    if (found != S().kept.end() && found->second.reading == reading) {
        PageReading& kept = *found->second.reading;
        *out = std::move(kept.content);
        kept.content = PageContent();
        kept.parts &= ~kPartContent;
        return true;
    }
    try {
        *out = reading->content;
    } catch (...) {
        return false;
    }
    return true;
}

bool TakeDrawing(PDPage page, const DrawingAsked& asked, std::vector<unsigned char>* rows) {
    try {
        Readings& s = S();
        Asked& seen = s.asked[page->doc];
        const bool first = !(seen.parts & kPartDrawing) || !(seen.drawing == asked);
        seen.parts |= kPartDrawing;
        seen.drawing = asked;
        // The pages ahead were asked for before this drawing was seen.
        if (first) PrepareAfter(page->doc, page->index, seen.parts, seen.drawing);
        auto found = s.kept.find({page->doc, page->index});
        PageReading* kept = found != s.kept.end() && found->second.page == page
                                ? found->second.reading.get()
                                : nullptr;
        // A worker's reading, taken over for the words, has the drawing with it.
        if (kept && (kept->parts & kPartDrawing) && kept->drawing.asked == asked &&
            !kept->drawing.rows.empty()) {
            rows->swap(kept->drawing.rows);
            kept->drawing.rows.clear();
            g_served.prepared++;
            return true;
        }
        if (kept && kept->list && page->pdfPage) {
            rows->assign(size_t(DrawingStride(asked.width)) * size_t(asked.height), 0);
            if (DrawPageList(HostContext(), page->pdfPage, kept->list.get(),
                             asked.matrix, asked.width, asked.height, DrawingStride(asked.width),
                             rows->data())) {
                g_served.fromList++;
                return true;
            }
        }
        std::unique_ptr<PageReading> prepared = TakePrepared(page->doc, page->index, kPartDrawing);
        if (!prepared || !(prepared->drawing.asked == asked)) return false;
        rows->swap(prepared->drawing.rows);
        g_served.prepared++;
        return true;
    } catch (...) {   // out of memory: drawn now
        return false;
    }
}

void PageRecordMade(PDPage page) {
    Readings& s = S();
    // What other pages of the document kept goes: a plug-in that keeps pages
    // acquired must not make the host keep every page's reading.
    for (auto& entry : s.kept)
        if (entry.first.first == page->doc) entry.second.reading = nullptr;
    try {
        s.kept[{page->doc, page->index}] = Kept{page, nullptr};
    } catch (...) {
        // Not kept: its parts are read each time they are asked for.
    }
    // The workers prepare what the plug-in asked for so far. Where it reads the
    // pages and draws only some of them (the HTML export's pictures), which a
    // worker cannot tell, every page ahead is drawn, and drawings not asked for
    // go with their page: else each picture would cost the host's thread a run.
    auto asked = s.asked.find(page->doc);
    if (asked != s.asked.end())
        PrepareAfter(page->doc, page->index, asked->second.parts, asked->second.drawing);
}

void PageRecordDropped(PDPage page) {
    auto found = S().kept.find({page->doc, page->index});
    if (found != S().kept.end() && found->second.page == page) S().kept.erase(found);
}

void DocumentClosed(PDDoc doc) {
    StopPageWorkers(doc);
    Readings& s = S();
    for (auto it = s.kept.begin(); it != s.kept.end();)
        it = it->first.first == doc ? s.kept.erase(it) : std::next(it);
    s.asked.erase(doc);
}

DrawingsServed DrawingsServedSoFar() { return g_served; }

int KeptPageReadings() {
    int n = 0;
    for (auto& entry : S().kept)
        if (entry.second.reading) ++n;
    return n;
}

}  // namespace orvane::host
