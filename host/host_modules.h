// Each part of the host fills its procedures into the host function tables when
// the tables are built, before any plug-in loads.
#pragma once

namespace orvane::host {

// Puts `proc` at `selector` of the table named `table` (a name of host_selectors.h,
// or "Core").
void SetHostProc(const char* table, unsigned selector, void* proc);

// Every host operation starts with this, its own name as the argument: it
// counts the call and, when a test asked for it, raises to the top exception
// frame instead of returning (so call it before taking any resource).
void EnterOperation(const char* name);

void RegisterWordFinderProcs();    // PDModel: word finder, words, styles, fonts
void RegisterPageContentProcs();   // PagePDEContent and PDFEditRead
void RegisterDrawProcs();          // PDModel: drawing a page into a device context
void RegisterBookmarkProcs();      // PDModel: the document outline

}  // namespace orvane::host
