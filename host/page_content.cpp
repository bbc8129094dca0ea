/*
 * Defines the page content registration step, which here registers nothing.
 */
#include "host_modules.h"

namespace orvane::host {
void RegisterPageContentProcs() {}
}  // namespace orvane::host
