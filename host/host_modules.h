// Each part of the host fills its procedures into the host function tables when
// the tables are built, before any plug-in loads.
#pragma once

namespace orvane::host {

// Puts `proc` at `selector` of the table named `table` (a name of host_selectors.h,
// or "Core").
void SetHostProc(const char* table, unsigned selector, void* proc);

void RegisterWordFinderProcs();    // PDModel: word finder, words, styles, fonts
void RegisterPageContentProcs();   // PagePDEContent and PDFEditRead

}  // namespace orvane::host
