#include "plugin_entry.h"

void RestoreFrame(void* frame) { std::longjmp(*static_cast<HostExceptionFrame*>(frame), 1); }
