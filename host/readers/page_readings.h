// The readings of the pages the plug-in holds: one interpretation of a page
// (page_pass.h) serves the word finder and the page content of that page.
//
// A page the plug-in has acquired keeps its reading until its last release, or
// until another page of its document is acquired, so what is kept does not grow
// with the page count. The parts read are the one asked for plus those the
// plug-in asked for on the pages before, so a plug-in that reads words and
// content of every page has both from one pass, the first page excepted.
// With page workers (page_workers.h) a reading may come ready from a worker.
#pragma once

#include <memory>

#include "host_document.h"
#include "page_pass.h"

namespace orvane::host {

// The reading of page `index` of `doc` with `part` in it. A page that is not
// acquired is loaded for this reading alone. Null when the page cannot be
// loaded or memory ran out.
std::shared_ptr<const PageReading> ReadingOfPage(PDDoc doc, int index, PagePart part);

// The content of page `index` of `doc` as ReadingOfPage reads it, moved out of
// the page's reading (which reads it again if it is asked for again); false
// when the page cannot be loaded or memory ran out.
bool TakePageContent(PDDoc doc, int index, PageContent* out);

// The drawing of acquired page `page` as `asked`, when a worker has it ready:
// its rows move to `rows`. False when the page is to be drawn now. Either way
// the pages after it are prepared with drawings asked for alike.
bool TakeDrawing(PDPage page, const DrawingAsked& asked, std::vector<unsigned char>* rows);

// For the owner of the page records (host_document.cpp).
void PageRecordMade(PDPage page);      // its first acquire
void PageRecordDropped(PDPage page);   // its last release, or its document closed
void DocumentClosed(PDDoc doc);

// Readings kept for acquired pages, over all documents (tests look), and the
// drawings TakeDrawing served since the process began.
int KeptPageReadings();
struct DrawingsServed {
    long fromList = 0;    // replayed from the page's display list
    long prepared = 0;    // drawn by a worker
};
DrawingsServed DrawingsServedSoFar();

}  // namespace orvane::host
