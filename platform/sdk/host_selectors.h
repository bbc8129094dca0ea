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

enum CoreSelector {
    ASRaiseSEL = 1,
    ASPushExceptionFrameSEL = 2,
    ASPopExceptionFrameSEL = 3,
    ASGetErrorCodeSEL = 4,
    ASAtomFromStringSEL = 5,
    ASAtomExistsForStringSEL = 6,
    ASAtomGetStringSEL = 7,
    ASCallbackCreateSEL = 8,
    ASCallbackDestroySEL = 9,
    ASExtensionMgrGetHFTSEL = 10,
    CoreNUMSELECTORS = 11
};

enum AcroSupportSelector {
    ASmallocSEL = 1,
    ASreallocSEL = 2,
    ASfreeSEL = 3,
    ASGetDefaultFileSysSEL = 21,
    ASFileSysDIPathFromPathSEL = 22,
    ASFileSysReleasePathSEL = 25,
    ASFileAcquirePathNameSEL = 37,
    AcroSupportNUMSELECTORS = 38
};

enum AcroViewSelector {
    AVAlertSEL = 4,
    AVAlertNoteSEL = 5,
    AVAppGetActiveDocSEL = 12,
    AVAppGetNumDocsSEL = 13,
    AVAppGetMenubarSEL = 16,
    AVDocGetPDDocSEL = 48,
    AVDocGetPageViewSEL = 49,
    AVDocSetViewModeSEL = 52,
    AVMenubarAcquireMenuByNameSEL = 71,
    AVMenuReleaseSEL = 80,
    AVMenuAddMenuItemSEL = 89,
    AVMenuItemNewSEL = 90,
    AVMenuItemReleaseSEL = 92,
    AVMenuItemRemoveSEL = 93,
    AVMenuItemSetExecuteProcSEL = 99,
    AVMenuItemSetComputeEnabledProcSEL = 100,
    AVPageViewGetPageNumSEL = 112,
    AVPageViewZoomToSEL = 118,
    AVPageViewDrawNowSEL = 127,
    AVPageViewGetPageToDevMatrixSEL = 150,
    AVPageViewPointToDeviceSEL = 152,
    AVPageViewRectToDeviceSEL = 154,
    AcroViewNUMSELECTORS = 155
};

enum PDModelSelector {
    PDBookmarkGetTitleSEL = 6,
    PDBookmarkHasChildrenSEL = 9,
    PDBookmarkGetFirstChildSEL = 10,
    PDBookmarkGetNextSEL = 12,
    PDBookmarkIsValidSEL = 16,
    PDDocGetBookmarkRootSEL = 78,
    PDDocGetFileSEL = 79,
    PDDocGetNumPagesSEL = 83,
    PDDocAcquirePageSEL = 84,
    PDDocCreateWordFinderSEL = 100,
    PDWordFinderGetNthWordSEL = 101,
    PDDocGetPermissionsSEL = 114,
    PDFontGetNameSEL = 118,
    PDFontGetWidthsSEL = 126,
    PDPageReleaseSEL = 138,
    PDPageGetLayoutBoxSEL = 144,
    PDPageGetRenderBoxSEL = 146,
    PDPageDrawContentsToWindowSEL = 151,
    PDWordFinderAcquireWordListSEL = 231,
    PDWordFinderReleaseWordListSEL = 233,
    PDWordFinderDestroySEL = 234,
    PDWordGetStringSEL = 237,
    PDWordGetNthCharStyleSEL = 243,
    PDWordGetNumQuadsSEL = 244,
    PDWordGetNthQuadSEL = 245,
    PDStyleGetFontSEL = 249,
    PDStyleGetFontSizeSEL = 250,
    PDStyleGetColorSEL = 251,
    PDModelNUMSELECTORS = 252
};

enum PDFEditReadSelector {
    PDEContentGetNumElemsSEL = 4,
    PDEContentGetElemSEL = 5,
    PDEElementGetBBoxSEL = 6,
    PDEElementGetGStateSEL = 7,
    PDEPathGetDataSEL = 23,
    PDEObjectGetTypeSEL = 50,
    PDETextRunTestRectSEL = 77,
    PDFEditReadNUMSELECTORS = 78
};

enum PagePDEContentSelector {
    PDPageAcquirePDEContentSEL = 1,
    PDPageReleasePDEContentSEL = 2,
    PagePDEContentNUMSELECTORS = 3
};

// Tables the plug-in imports but never calls; the host gives them one slot.
enum { CosNUMSELECTORS = 1, PDFEditWriteNUMSELECTORS = 1, PDSysFontNUMSELECTORS = 1,
       PDSWriteNUMSELECTORS = 1, PDSReadNUMSELECTORS = 1, WinNUMSELECTORS = 1 };
