/*
 * Jumps back to the setjmp point held in the given frame, which sees 1.
 */
#include "plugin_entry.h"

#include "host_calls.h"

void RestoreFrame(void* frame) { std::longjmp(*static_cast<HostExceptionFrame*>(frame), 1); }
