// Table names and selectors of the host function tables. A selector is an index
// into its table's procedure array.
#pragma once

#define HFT_NAME_ACROSUPPORT "AcroSupport"
#define HFT_NAME_COS "Cos"
#define HFT_NAME_PDMODEL "PDModel"
#define HFT_NAME_PDFEDITWRITE "PDFEditWrite"
#define HFT_NAME_PDFEDITREAD "PDFEditRead"
#define HFT_NAME_PDSYSFONT "PDSysFont"
#define HFT_NAME_PAGEPDECONTENT "PagePDEContent"
#define HFT_NAME_ACROVIEW "AcroView"
#define HFT_NAME_PDSWRITE "PDSWrite"
#define HFT_NAME_PDSREAD "PDSRead"
#define HFT_NAME_WIN "Win"

#include "host_operations.h"

// One constant per operation, <name>SEL, the index of its slot in its table.
enum HostSelector : unsigned {
#define ORVANE_SELECTOR(table, selector, name, result, params, args) name##SEL = selector,
    ORVANE_HOST_OPERATIONS(ORVANE_SELECTOR)
#undef ORVANE_SELECTOR
};

// The number of slots of each table: one past its highest selector.
enum : unsigned {
    CoreNUMSELECTORS = 11,
    AcroSupportNUMSELECTORS = 38,
    AcroViewNUMSELECTORS = 155,
    PDModelNUMSELECTORS = 252,
    PDFEditReadNUMSELECTORS = 78,
    PagePDEContentNUMSELECTORS = 3
};

// Tables the plug-in imports but never calls; the host gives them one slot.
enum { CosNUMSELECTORS = 1, PDFEditWriteNUMSELECTORS = 1, PDSysFontNUMSELECTORS = 1,
       PDSWriteNUMSELECTORS = 1, PDSReadNUMSELECTORS = 1, WinNUMSELECTORS = 1 };
