// Plug-in side calls of the host operations: each goes through the table the
// plug-in imported at set-up, by selector, with a check of the slot. Include
// only from plug-in code; the tables are the plug-in's module state.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "host_procs.h"
#include "host_selectors.h"

// The plug-in's imported tables, each under its table name (defined by the plug-in).
extern HFT Core;
extern HFT AcroSupport;
extern HFT Cos;
extern HFT PDModel;
extern HFT PDFEditWrite;
extern HFT PDFEditRead;
extern HFT PDSysFont;
extern HFT PagePDEContent;
extern HFT AcroView;
extern HFT PDSWrite;
extern HFT PDSRead;
extern HFT Win;

[[noreturn]] inline void HostSelectorTrap(HFT table, unsigned selector) {
    std::fprintf(stderr, "host trap: table %s has no procedure at selector %u\n",
                 table && table->name ? table->name : "(none)", selector);
    std::abort();
}

template <typename Proc>
inline Proc HostProc(HFT table, unsigned selector) {
    if (!table || selector >= table->count || !table->procs[selector])
        HostSelectorTrap(table, selector);
    return reinterpret_cast<Proc>(table->procs[selector]);
}

inline void ASRaise(ASInt32 error) {
    HostProc<ASRaisePROTO>(Core, ASRaiseSEL)(error);
}
inline void ASPushExceptionFrame(void* frame, ACRestoreProc restore) {
    HostProc<ASPushExceptionFramePROTO>(Core, ASPushExceptionFrameSEL)(frame, restore);
}
inline void ASPopExceptionFrame() {
    HostProc<ASPopExceptionFramePROTO>(Core, ASPopExceptionFrameSEL)();
}
inline ASInt32 ASGetErrorCode() {
    return HostProc<ASGetErrorCodePROTO>(Core, ASGetErrorCodeSEL)();
}
inline ASAtom ASAtomFromString(const char* text) {
    return HostProc<ASAtomFromStringPROTO>(Core, ASAtomFromStringSEL)(text);
}
inline ASBool ASAtomExistsForString(const char* text) {
    return HostProc<ASAtomExistsForStringPROTO>(Core, ASAtomExistsForStringSEL)(text);
}
inline const char* ASAtomGetString(ASAtom atom) {
    return HostProc<ASAtomGetStringPROTO>(Core, ASAtomGetStringSEL)(atom);
}
inline ASCallback ASCallbackCreate(ASExtension owner, void* proc) {
    return HostProc<ASCallbackCreatePROTO>(Core, ASCallbackCreateSEL)(owner, proc);
}
inline void ASCallbackDestroy(ASCallback callback) {
    HostProc<ASCallbackDestroyPROTO>(Core, ASCallbackDestroySEL)(callback);
}
inline HFT ASExtensionMgrGetHFT(ASAtom name, ASUns32 version) {
    return HostProc<ASExtensionMgrGetHFTPROTO>(Core, ASExtensionMgrGetHFTSEL)(name, version);
}
inline void* ASmalloc(os_size_t size) {
    return HostProc<ASmallocPROTO>(AcroSupport, ASmallocSEL)(size);
}
inline void* ASrealloc(void* block, os_size_t size) {
    return HostProc<ASreallocPROTO>(AcroSupport, ASreallocSEL)(block, size);
}
inline void ASfree(void* block) {
    HostProc<ASfreePROTO>(AcroSupport, ASfreeSEL)(block);
}
inline ASFileSys ASGetDefaultFileSys() {
    return HostProc<ASGetDefaultFileSysPROTO>(AcroSupport, ASGetDefaultFileSysSEL)();
}
inline char* ASFileSysDIPathFromPath(ASFileSys fileSys, ASPathName path, ASPathName relativeTo) {
    return HostProc<ASFileSysDIPathFromPathPROTO>(AcroSupport, ASFileSysDIPathFromPathSEL)(fileSys, path, relativeTo);
}
inline void ASFileSysReleasePath(ASFileSys fileSys, ASPathName path) {
    HostProc<ASFileSysReleasePathPROTO>(AcroSupport, ASFileSysReleasePathSEL)(fileSys, path);
}
inline ASPathName ASFileAcquirePathName(ASFile file) {
    return HostProc<ASFileAcquirePathNamePROTO>(AcroSupport, ASFileAcquirePathNameSEL)(file);
}
inline ASInt32 AVAlert(ASInt32 iconType, const char* message, const char* button1, const char* button2, const char* button3, ASBool beep) {
    return HostProc<AVAlertPROTO>(AcroView, AVAlertSEL)(iconType, message, button1, button2, button3, beep);
}
inline void AVAlertNote(const char* message) {
    HostProc<AVAlertNotePROTO>(AcroView, AVAlertNoteSEL)(message);
}
inline AVDoc AVAppGetActiveDoc() {
    return HostProc<AVAppGetActiveDocPROTO>(AcroView, AVAppGetActiveDocSEL)();
}
inline ASInt32 AVAppGetNumDocs() {
    return HostProc<AVAppGetNumDocsPROTO>(AcroView, AVAppGetNumDocsSEL)();
}
inline AVMenubar AVAppGetMenubar() {
    return HostProc<AVAppGetMenubarPROTO>(AcroView, AVAppGetMenubarSEL)();
}
inline PDDoc AVDocGetPDDoc(AVDoc doc) {
    return HostProc<AVDocGetPDDocPROTO>(AcroView, AVDocGetPDDocSEL)(doc);
}
inline AVPageView AVDocGetPageView(AVDoc doc) {
    return HostProc<AVDocGetPageViewPROTO>(AcroView, AVDocGetPageViewSEL)(doc);
}
inline void AVDocSetViewMode(AVDoc doc, PDPageMode mode) {
    HostProc<AVDocSetViewModePROTO>(AcroView, AVDocSetViewModeSEL)(doc, mode);
}
inline AVMenu AVMenubarAcquireMenuByName(AVMenubar menubar, const char* name) {
    return HostProc<AVMenubarAcquireMenuByNamePROTO>(AcroView, AVMenubarAcquireMenuByNameSEL)(menubar, name);
}
inline void AVMenuRelease(AVMenu menu) {
    HostProc<AVMenuReleasePROTO>(AcroView, AVMenuReleaseSEL)(menu);
}
inline void AVMenuAddMenuItem(AVMenu menu, AVMenuItem item, ASInt32 index) {
    HostProc<AVMenuAddMenuItemPROTO>(AcroView, AVMenuAddMenuItemSEL)(menu, item, index);
}
inline AVMenuItem AVMenuItemNew(const char* title, const char* name, AVMenu submenu, ASBool longMenusOnly, char shortcut, ASInt32 flags, AVIcon icon, ASExtension owner) {
    return HostProc<AVMenuItemNewPROTO>(AcroView, AVMenuItemNewSEL)(title, name, submenu, longMenusOnly, shortcut, flags, icon, owner);
}
inline void AVMenuItemRelease(AVMenuItem item) {
    HostProc<AVMenuItemReleasePROTO>(AcroView, AVMenuItemReleaseSEL)(item);
}
inline void AVMenuItemRemove(AVMenuItem item) {
    HostProc<AVMenuItemRemovePROTO>(AcroView, AVMenuItemRemoveSEL)(item);
}
inline void AVMenuItemSetExecuteProc(AVMenuItem item, ASCallback proc, void* data) {
    HostProc<AVMenuItemSetExecuteProcPROTO>(AcroView, AVMenuItemSetExecuteProcSEL)(item, proc, data);
}
inline void AVMenuItemSetComputeEnabledProc(AVMenuItem item, ASCallback proc, void* data) {
    HostProc<AVMenuItemSetComputeEnabledProcPROTO>(AcroView, AVMenuItemSetComputeEnabledProcSEL)(item, proc, data);
}
inline ASInt32 AVPageViewGetPageNum(AVPageView view) {
    return HostProc<AVPageViewGetPageNumPROTO>(AcroView, AVPageViewGetPageNumSEL)(view);
}
inline void AVPageViewZoomTo(AVPageView view, AVZoomType type, ASFixed scale) {
    HostProc<AVPageViewZoomToPROTO>(AcroView, AVPageViewZoomToSEL)(view, type, scale);
}
inline void AVPageViewDrawNow(AVPageView view) {
    HostProc<AVPageViewDrawNowPROTO>(AcroView, AVPageViewDrawNowSEL)(view);
}
inline void AVPageViewGetPageToDevMatrix(AVPageView view, ASFixedMatrix* matrix) {
    HostProc<AVPageViewGetPageToDevMatrixPROTO>(AcroView, AVPageViewGetPageToDevMatrixSEL)(view, matrix);
}
inline void AVPageViewPointToDevice(AVPageView view, const ASFixedPoint* point, AVDevCoord* x, AVDevCoord* y) {
    HostProc<AVPageViewPointToDevicePROTO>(AcroView, AVPageViewPointToDeviceSEL)(view, point, x, y);
}
inline void AVPageViewRectToDevice(AVPageView view, const ASFixedRect* rect, AVRect* deviceRect) {
    HostProc<AVPageViewRectToDevicePROTO>(AcroView, AVPageViewRectToDeviceSEL)(view, rect, deviceRect);
}
inline ASFile PDDocGetFile(PDDoc doc) {
    return HostProc<PDDocGetFilePROTO>(PDModel, PDDocGetFileSEL)(doc);
}
inline ASInt32 PDDocGetNumPages(PDDoc doc) {
    return HostProc<PDDocGetNumPagesPROTO>(PDModel, PDDocGetNumPagesSEL)(doc);
}
inline PDPage PDDocAcquirePage(PDDoc doc, ASInt32 pageIndex) {
    return HostProc<PDDocAcquirePagePROTO>(PDModel, PDDocAcquirePageSEL)(doc, pageIndex);
}
inline PDWordFinder PDDocCreateWordFinder(PDDoc doc, void* outEncInfo, void* outEncVec, void* ligatureTable, ASInt16 algorithmVersion, ASUns16 flags, void* clientData) {
    return HostProc<PDDocCreateWordFinderPROTO>(PDModel, PDDocCreateWordFinderSEL)(doc, outEncInfo, outEncVec, ligatureTable, algorithmVersion, flags, clientData);
}
inline PDWord PDWordFinderGetNthWord(PDWordFinder finder, ASInt32 index) {
    return HostProc<PDWordFinderGetNthWordPROTO>(PDModel, PDWordFinderGetNthWordSEL)(finder, index);
}
inline ASUns32 PDDocGetPermissions(PDDoc doc) {
    return HostProc<PDDocGetPermissionsPROTO>(PDModel, PDDocGetPermissionsSEL)(doc);
}
inline ASInt32 PDFontGetName(PDFont font, char* buffer, ASInt32 bufferSize) {
    return HostProc<PDFontGetNamePROTO>(PDModel, PDFontGetNameSEL)(font, buffer, bufferSize);
}
inline void PDFontGetWidths(PDFont font, ASInt16* widths) {
    HostProc<PDFontGetWidthsPROTO>(PDModel, PDFontGetWidthsSEL)(font, widths);
}
inline void PDPageRelease(PDPage page) {
    HostProc<PDPageReleasePROTO>(PDModel, PDPageReleaseSEL)(page);
}
inline void PDPageGetLayoutBox(PDPage page, ASFixedRect* box) {
    HostProc<PDPageGetLayoutBoxPROTO>(PDModel, PDPageGetLayoutBoxSEL)(page, box);
}
inline void PDPageGetRenderBox(PDPage page, ASFixedRect* box) {
    HostProc<PDPageGetRenderBoxPROTO>(PDModel, PDPageGetRenderBoxSEL)(page, box);
}
inline void PDPageDrawContentsToWindow(PDPage page, HWND window, HDC displayContext, ASBool isDPS, ASFixedMatrix* matrix, ASFixedRect* updateRect, CancelProc cancel, void* cancelClientData) {
    HostProc<PDPageDrawContentsToWindowPROTO>(PDModel, PDPageDrawContentsToWindowSEL)(page, window, displayContext, isDPS, matrix, updateRect, cancel, cancelClientData);
}
inline ASInt32 PDWordFinderAcquireWordList(PDWordFinder finder, ASInt32 pageNum, PDWord* wordList, PDWord* xySortTable, ASBool inReadingOrder, ASInt32* numWords) {
    return HostProc<PDWordFinderAcquireWordListPROTO>(PDModel, PDWordFinderAcquireWordListSEL)(finder, pageNum, wordList, xySortTable, inReadingOrder, numWords);
}
inline ASInt32 PDWordFinderReleaseWordList(PDWordFinder finder, ASInt32 pageNum) {
    return HostProc<PDWordFinderReleaseWordListPROTO>(PDModel, PDWordFinderReleaseWordListSEL)(finder, pageNum);
}
inline void PDWordFinderDestroy(PDWordFinder finder) {
    HostProc<PDWordFinderDestroyPROTO>(PDModel, PDWordFinderDestroySEL)(finder);
}
inline void PDWordGetString(PDWord word, char* buffer, ASInt32 bufferSize) {
    HostProc<PDWordGetStringPROTO>(PDModel, PDWordGetStringSEL)(word, buffer, bufferSize);
}
inline PDStyle PDWordGetNthCharStyle(PDWordFinder finder, PDWord word, ASInt32 index) {
    return HostProc<PDWordGetNthCharStylePROTO>(PDModel, PDWordGetNthCharStyleSEL)(finder, word, index);
}
inline ASInt16 PDWordGetNumQuads(PDWord word) {
    return HostProc<PDWordGetNumQuadsPROTO>(PDModel, PDWordGetNumQuadsSEL)(word);
}
inline ASBool PDWordGetNthQuad(PDWord word, ASInt16 index, Quad* quad) {
    return HostProc<PDWordGetNthQuadPROTO>(PDModel, PDWordGetNthQuadSEL)(word, index, quad);
}
inline PDFont PDStyleGetFont(PDStyle style) {
    return HostProc<PDStyleGetFontPROTO>(PDModel, PDStyleGetFontSEL)(style);
}
inline ASFixed PDStyleGetFontSize(PDStyle style) {
    return HostProc<PDStyleGetFontSizePROTO>(PDModel, PDStyleGetFontSizeSEL)(style);
}
inline void PDStyleGetColor(PDStyle style, PDColorValue color) {
    HostProc<PDStyleGetColorPROTO>(PDModel, PDStyleGetColorSEL)(style, color);
}
inline PDBookmark PDDocGetBookmarkRoot(PDDoc doc) {
    return HostProc<PDDocGetBookmarkRootPROTO>(PDModel, PDDocGetBookmarkRootSEL)(doc);
}
inline ASBool PDBookmarkIsValid(PDBookmark bookmark) {
    return HostProc<PDBookmarkIsValidPROTO>(PDModel, PDBookmarkIsValidSEL)(bookmark);
}
inline ASInt32 PDBookmarkGetTitle(PDBookmark bookmark, char* buffer, ASInt32 bufferSize) {
    return HostProc<PDBookmarkGetTitlePROTO>(PDModel, PDBookmarkGetTitleSEL)(bookmark, buffer, bufferSize);
}
inline ASBool PDBookmarkHasChildren(PDBookmark bookmark) {
    return HostProc<PDBookmarkHasChildrenPROTO>(PDModel, PDBookmarkHasChildrenSEL)(bookmark);
}
inline PDBookmark PDBookmarkGetFirstChild(PDBookmark bookmark) {
    return HostProc<PDBookmarkGetFirstChildPROTO>(PDModel, PDBookmarkGetFirstChildSEL)(bookmark);
}
inline PDBookmark PDBookmarkGetNext(PDBookmark bookmark) {
    return HostProc<PDBookmarkGetNextPROTO>(PDModel, PDBookmarkGetNextSEL)(bookmark);
}
inline ASInt32 PDEContentGetNumElems(PDEContent content) {
    return HostProc<PDEContentGetNumElemsPROTO>(PDFEditRead, PDEContentGetNumElemsSEL)(content);
}
inline PDEElement PDEContentGetElem(PDEContent content, ASInt32 index) {
    return HostProc<PDEContentGetElemPROTO>(PDFEditRead, PDEContentGetElemSEL)(content, index);
}
inline void PDEElementGetBBox(PDEElement element, ASFixedRect* box) {
    HostProc<PDEElementGetBBoxPROTO>(PDFEditRead, PDEElementGetBBoxSEL)(element, box);
}
inline void PDEElementGetGState(PDEElement element, PDEGraphicState* state, ASUns32 stateSize) {
    HostProc<PDEElementGetGStatePROTO>(PDFEditRead, PDEElementGetGStateSEL)(element, state, stateSize);
}
inline ASUns32 PDEPathGetData(PDEPath path, ASInt32* data, ASUns32 size) {
    return HostProc<PDEPathGetDataPROTO>(PDFEditRead, PDEPathGetDataSEL)(path, data, size);
}
inline ASInt32 PDEObjectGetType(PDEObject object) {
    return HostProc<PDEObjectGetTypePROTO>(PDFEditRead, PDEObjectGetTypeSEL)(object);
}
inline ASBool PDETextRunTestRect(PDEText text, ASUns32 flags, ASInt32 runIndex, ASFixedRect rect) {
    return HostProc<PDETextRunTestRectPROTO>(PDFEditRead, PDETextRunTestRectSEL)(text, flags, runIndex, rect);
}
inline PDEContent PDPageAcquirePDEContent(PDPage page, ASExtension owner) {
    return HostProc<PDPageAcquirePDEContentPROTO>(PagePDEContent, PDPageAcquirePDEContentSEL)(page, owner);
}
inline ASInt32 PDPageReleasePDEContent(PDPage page, ASExtension owner) {
    return HostProc<PDPageReleasePDEContentPROTO>(PagePDEContent, PDPageReleasePDEContentSEL)(page, owner);
}
