// The plug-in's host tables for benches that run the page model in-process:
// the host's own word finder, a plain allocator and a fit-width page view of a
// 792-point page (the host core's tables are not needed).
#pragma once

#include <string>

#include "host_document.h"

namespace bench {

// Points the plug-in's AcroSupport, PDModel and AcroView globals at the tables.
void InstallWordFinderTables();

// Opens the document as the host holds it; false (with a message) when it cannot.
bool OpenDocument(const std::string& path, _t_PDDoc* doc);
void CloseDocument(_t_PDDoc* doc);

}  // namespace bench
