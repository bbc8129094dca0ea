/*
 * Supplies the word-finder registration step for BuildTables, which registers nothing.
 */
#include "host_modules.h"

namespace orvane::host {
void RegisterWordFinderProcs() {}
}  // namespace orvane::host
