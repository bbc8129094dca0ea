/*
 * Creates the host's one MuPDF context on the first HostContext call and returns that same pointer
 * afterwards.
 */
#include "host_document.h"
#include "host_modules.h"

namespace orvane::host {
fz_context* HostContext() {
    static fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    return ctx;
}
int LiveAcquiredPages() { return 0; }
void SetHostProc(const char*, unsigned, void*) {}
}  // namespace orvane::host
