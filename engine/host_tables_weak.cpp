// The plug-in's imported host function tables are defined by the plug-in entry.
// These weak definitions only let the engine link (and its tests set the tables)
// while the entry does not define them yet; the entry's definitions take their
// place. Remove this file once the entry defines all twelve.
#include "host_calls.h"

__attribute__((weak)) HFT Core = nullptr;
__attribute__((weak)) HFT AcroSupport = nullptr;
__attribute__((weak)) HFT Cos = nullptr;
__attribute__((weak)) HFT PDModel = nullptr;
__attribute__((weak)) HFT PDFEditWrite = nullptr;
__attribute__((weak)) HFT PDFEditRead = nullptr;
__attribute__((weak)) HFT PDSysFont = nullptr;
__attribute__((weak)) HFT PagePDEContent = nullptr;
__attribute__((weak)) HFT AcroView = nullptr;
__attribute__((weak)) HFT PDSWrite = nullptr;
__attribute__((weak)) HFT PDSRead = nullptr;
__attribute__((weak)) HFT Win = nullptr;
