// The pages ahead, prepared on worker threads while the plug-in works on the
// page it holds. Each worker has a MuPDF context of its own and opens the
// document again for itself (a MuPDF document is not to be shared between
// threads); what it prepares is a reading (page_pass.h), plain values that the
// host's thread takes over. The plug-in's calls are answered on the host's
// thread as ever, in the same order, with the same results: a page whose
// preparation met any error, or that was not ready and not yet begun, is read
// on demand as without workers. Preparations nobody asks for are dropped.
//
// Everything here but the workers' own loop runs on the host's thread.
#pragma once

#include <memory>

#include "host_document.h"
#include "page_pass.h"

namespace orvane::host {

// Threads that read pages, the host's own included (HostConfig::jobs): 1
// means no workers. (DefaultPageJobs is in host.h.)
int PageJobs();

// The plug-in acquired page `index` of `doc`, and reads `parts` of its pages:
// the workers prepare the pages after it, drawings as `drawing` says.
void PrepareAfter(PDDoc doc, int index, unsigned parts, const DrawingAsked& drawing);

// The reading of page `index` prepared with at least `parts`, waiting for a
// worker that is at it; null when there is none to use.
std::unique_ptr<PageReading> TakePrepared(PDDoc doc, int index, unsigned parts);

// Stops the workers of `doc` and drops what they prepared.
void StopPageWorkers(PDDoc doc);

// Tests: readings prepared and not yet taken or dropped, over all documents;
// and the next preparation of page `index` (0-based) fails as if the page
// were damaged for the worker only.
int PreparedReadings();
void FailPreparationOf(int index);
// Tests: waits until every page queued so far has been prepared (or the
// workers stopped), so that what a test counts does not depend on how busy
// the machine is.
void SettlePreparations();
// Since the process began: prepared readings the host used, and preparations
// it found failed and read again itself.
long PreparedReadingsUsed();
long PreparationsFailed();

}  // namespace orvane::host
