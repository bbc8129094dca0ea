// Prototypes of the host operations, one per selector of host_selectors.h. The
// host fills its tables with procedures of exactly these types; a plug-in calls
// them through host_calls.h.
#pragma once

#include "host_types.h"

// Core
typedef void (*ASRaisePROTO)(ASInt32 error);
typedef void (*ASPushExceptionFramePROTO)(void* frame, ACRestoreProc restore);
typedef void (*ASPopExceptionFramePROTO)(void);
typedef ASInt32 (*ASGetErrorCodePROTO)(void);
typedef ASAtom (*ASAtomFromStringPROTO)(const char* text);
typedef ASBool (*ASAtomExistsForStringPROTO)(const char* text);
typedef const char* (*ASAtomGetStringPROTO)(ASAtom atom);
typedef ASCallback (*ASCallbackCreatePROTO)(ASExtension owner, void* proc);
typedef void (*ASCallbackDestroyPROTO)(ASCallback callback);
typedef HFT (*ASExtensionMgrGetHFTPROTO)(ASAtom name, ASUns32 version);

// AcroSupport
typedef void* (*ASmallocPROTO)(os_size_t size);
typedef void* (*ASreallocPROTO)(void* block, os_size_t size);
typedef void (*ASfreePROTO)(void* block);
typedef ASFileSys (*ASGetDefaultFileSysPROTO)(void);
// The text stays owned by the path object and lives until ASFileSysReleasePath.
typedef char* (*ASFileSysDIPathFromPathPROTO)(ASFileSys fileSys, ASPathName path,
                                              ASPathName relativeTo);
typedef void (*ASFileSysReleasePathPROTO)(ASFileSys fileSys, ASPathName path);
typedef ASPathName (*ASFileAcquirePathNamePROTO)(ASFile file);

// AcroView
typedef ASInt32 (*AVAlertPROTO)(ASInt32 iconType, const char* message, const char* button1,
                                const char* button2, const char* button3, ASBool beep);
typedef void (*AVAlertNotePROTO)(const char* message);
typedef AVDoc (*AVAppGetActiveDocPROTO)(void);
typedef ASInt32 (*AVAppGetNumDocsPROTO)(void);
typedef AVMenubar (*AVAppGetMenubarPROTO)(void);
typedef PDDoc (*AVDocGetPDDocPROTO)(AVDoc doc);
typedef AVPageView (*AVDocGetPageViewPROTO)(AVDoc doc);
typedef void (*AVDocSetViewModePROTO)(AVDoc doc, PDPageMode mode);
typedef AVMenu (*AVMenubarAcquireMenuByNamePROTO)(AVMenubar menubar, const char* name);
typedef void (*AVMenuReleasePROTO)(AVMenu menu);
typedef void (*AVMenuAddMenuItemPROTO)(AVMenu menu, AVMenuItem item, ASInt32 index);
typedef AVMenuItem (*AVMenuItemNewPROTO)(const char* title, const char* name, AVMenu submenu,
                                         ASBool longMenusOnly, char shortcut, ASInt32 flags,
                                         AVIcon icon, ASExtension owner);
typedef void (*AVMenuItemReleasePROTO)(AVMenuItem item);
typedef void (*AVMenuItemRemovePROTO)(AVMenuItem item);
typedef void (*AVMenuItemSetExecuteProcPROTO)(AVMenuItem item, ASCallback proc, void* data);
typedef void (*AVMenuItemSetComputeEnabledProcPROTO)(AVMenuItem item, ASCallback proc,
                                                     void* data);
typedef ASInt32 (*AVPageViewGetPageNumPROTO)(AVPageView view);
typedef void (*AVPageViewZoomToPROTO)(AVPageView view, AVZoomType type, ASFixed scale);
typedef void (*AVPageViewDrawNowPROTO)(AVPageView view);
typedef void (*AVPageViewGetPageToDevMatrixPROTO)(AVPageView view, ASFixedMatrix* matrix);
typedef void (*AVPageViewPointToDevicePROTO)(AVPageView view, const ASFixedPoint* point,
                                             AVDevCoord* x, AVDevCoord* y);
typedef void (*AVPageViewRectToDevicePROTO)(AVPageView view, const ASFixedRect* rect,
                                            AVRect* deviceRect);

// PDModel
typedef ASFile (*PDDocGetFilePROTO)(PDDoc doc);
typedef ASInt32 (*PDDocGetNumPagesPROTO)(PDDoc doc);
typedef PDPage (*PDDocAcquirePagePROTO)(PDDoc doc, ASInt32 pageIndex);
typedef PDWordFinder (*PDDocCreateWordFinderPROTO)(PDDoc doc, void* outEncInfo,
                                                   void* outEncVec, void* ligatureTable,
                                                   ASInt16 algorithmVersion, ASUns16 flags,
                                                   void* clientData);
typedef PDWord (*PDWordFinderGetNthWordPROTO)(PDWordFinder finder, ASInt32 index);
typedef ASUns32 (*PDDocGetPermissionsPROTO)(PDDoc doc);
typedef ASInt32 (*PDFontGetNamePROTO)(PDFont font, char* buffer, ASInt32 bufferSize);
typedef void (*PDFontGetWidthsPROTO)(PDFont font, ASInt16* widths);
typedef void (*PDPageReleasePROTO)(PDPage page);
typedef void (*PDPageGetLayoutBoxPROTO)(PDPage page, ASFixedRect* box);
typedef void (*PDPageGetRenderBoxPROTO)(PDPage page, ASFixedRect* box);
typedef void (*PDPageDrawContentsToWindowPROTO)(PDPage page, HWND window, HDC displayContext,
                                                ASBool isDPS, ASFixedMatrix* matrix,
                                                ASFixedRect* updateRect, CancelProc cancel,
                                                void* cancelClientData);
typedef ASInt32 (*PDWordFinderAcquireWordListPROTO)(PDWordFinder finder, ASInt32 pageNum,
                                                    PDWord* wordList, PDWord* xySortTable,
                                                    ASBool inReadingOrder, ASInt32* numWords);
typedef ASInt32 (*PDWordFinderReleaseWordListPROTO)(PDWordFinder finder, ASInt32 pageNum);
typedef void (*PDWordFinderDestroyPROTO)(PDWordFinder finder);
typedef void (*PDWordGetStringPROTO)(PDWord word, char* buffer, ASInt32 bufferSize);
typedef PDStyle (*PDWordGetNthCharStylePROTO)(PDWordFinder finder, PDWord word, ASInt32 index);
typedef ASInt16 (*PDWordGetNumQuadsPROTO)(PDWord word);
typedef ASBool (*PDWordGetNthQuadPROTO)(PDWord word, ASInt16 index, Quad* quad);
typedef PDFont (*PDStyleGetFontPROTO)(PDStyle style);
typedef ASFixed (*PDStyleGetFontSizePROTO)(PDStyle style);
typedef void (*PDStyleGetColorPROTO)(PDStyle style, PDColorValue color);

typedef PDBookmark (*PDDocGetBookmarkRootPROTO)(PDDoc doc);
typedef ASBool (*PDBookmarkIsValidPROTO)(PDBookmark bookmark);
// Fills at most bufferSize bytes, always ending the text with a NUL; returns the
// length of the text in the buffer.
typedef ASInt32 (*PDBookmarkGetTitlePROTO)(PDBookmark bookmark, char* buffer, ASInt32 bufferSize);
typedef ASBool (*PDBookmarkHasChildrenPROTO)(PDBookmark bookmark);
typedef PDBookmark (*PDBookmarkGetFirstChildPROTO)(PDBookmark bookmark);
typedef PDBookmark (*PDBookmarkGetNextPROTO)(PDBookmark bookmark);

// PDFEditRead
typedef ASInt32 (*PDEContentGetNumElemsPROTO)(PDEContent content);
typedef PDEElement (*PDEContentGetElemPROTO)(PDEContent content, ASInt32 index);
typedef void (*PDEElementGetBBoxPROTO)(PDEElement element, ASFixedRect* box);
typedef void (*PDEElementGetGStatePROTO)(PDEElement element, PDEGraphicState* state,
                                         ASUns32 stateSize);
// With a null buffer: the size of the data in bytes. Otherwise fills at most size bytes.
typedef ASUns32 (*PDEPathGetDataPROTO)(PDEPath path, ASInt32* data, ASUns32 size);
typedef ASInt32 (*PDEObjectGetTypePROTO)(PDEObject object);
typedef ASBool (*PDETextRunTestRectPROTO)(PDEText text, ASUns32 flags, ASInt32 runIndex,
                                          ASFixedRect rect);

// PagePDEContent
typedef PDEContent (*PDPageAcquirePDEContentPROTO)(PDPage page, ASExtension owner);
typedef ASInt32 (*PDPageReleasePDEContentPROTO)(PDPage page, ASExtension owner);
