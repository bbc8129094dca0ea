// The current process.
#include <unistd.h>

#include "win32_kernel.h"

extern "C" {

DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

}  // extern "C"
