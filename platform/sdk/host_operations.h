// Every host operation, once: its table, its selector (the index into the
// table's procedure array), its name, its result type, its parameters and the
// arguments that pass them on. The selectors (host_selectors.h), the prototypes
// (host_procs.h), the plug-in's calls (host_calls.h) and the host's typed
// registrations and entry (host/host_modules.h) are all made from this list, so
// an operation cannot be declared in one place and forgotten in another.
//
// X(table, selector, name, result, (parameters), (arguments))
#pragma once

// Expands X once per operation; a user defines a six-parameter macro, passes it and undefines it.
// ORVANE_HOST_CALL turns the first entry into ASRaise(ASInt32 error), which calls slot 1 of Core
// with (error). The parentheses make each list one macro argument despite its commas, and both
// lists must keep the same order. Selectors are written out and may leave gaps, so entries can
// move freely, but a changed number calls a different slot. Notes inside need block comments: the
// backslashes join the lines first, so a line comment would swallow the rest of the list.
#define ORVANE_HOST_OPERATIONS(X) \
    /* Core */ \
    X(Core, 1, ASRaise, void, (ASInt32 error), (error)) \
    X(Core, 2, ASPushExceptionFrame, void, (void* frame, ACRestoreProc restore), (frame, restore)) \
    X(Core, 3, ASPopExceptionFrame, void, (), ()) \
    X(Core, 4, ASGetErrorCode, ASInt32, (), ()) \
    X(Core, 5, ASAtomFromString, ASAtom, (const char* text), (text)) \
    X(Core, 6, ASAtomExistsForString, ASBool, (const char* text), (text)) \
    X(Core, 7, ASAtomGetString, const char*, (ASAtom atom), (atom)) \
    X(Core, 8, ASCallbackCreate, ASCallback, (ASExtension owner, void* proc), (owner, proc)) \
    X(Core, 9, ASCallbackDestroy, void, (ASCallback callback), (callback)) \
    X(Core, 10, ASExtensionMgrGetHFT, HFT, (ASAtom name, ASUns32 version), (name, version)) \
    /* AcroSupport */ \
    X(AcroSupport, 1, ASmalloc, void*, (os_size_t size), (size)) \
    X(AcroSupport, 2, ASrealloc, void*, (void* block, os_size_t size), (block, size)) \
    X(AcroSupport, 3, ASfree, void, (void* block), (block)) \
    X(AcroSupport, 21, ASGetDefaultFileSys, ASFileSys, (), ()) \
    /* The text stays owned by the path object and lives until ASFileSysReleasePath. */ \
    X(AcroSupport, 22, ASFileSysDIPathFromPath, char*, \
      (ASFileSys fileSys, ASPathName path, ASPathName relativeTo), \
      (fileSys, path, relativeTo)) \
    X(AcroSupport, 25, ASFileSysReleasePath, void, \
      (ASFileSys fileSys, ASPathName path), \
      (fileSys, path)) \
    X(AcroSupport, 37, ASFileAcquirePathName, ASPathName, (ASFile file), (file)) \
    /* AcroView */ \
    X(AcroView, 4, AVAlert, ASInt32, \
      (ASInt32 iconType, const char* message, const char* button1, const char* button2, \
       const char* button3, ASBool beep), \
      (iconType, message, button1, button2, button3, beep)) \
    X(AcroView, 5, AVAlertNote, void, (const char* message), (message)) \
    X(AcroView, 12, AVAppGetActiveDoc, AVDoc, (), ()) \
    X(AcroView, 13, AVAppGetNumDocs, ASInt32, (), ()) \
    X(AcroView, 16, AVAppGetMenubar, AVMenubar, (), ()) \
    X(AcroView, 48, AVDocGetPDDoc, PDDoc, (AVDoc doc), (doc)) \
    X(AcroView, 49, AVDocGetPageView, AVPageView, (AVDoc doc), (doc)) \
    X(AcroView, 52, AVDocSetViewMode, void, (AVDoc doc, PDPageMode mode), (doc, mode)) \
    X(AcroView, 71, AVMenubarAcquireMenuByName, AVMenu, \
      (AVMenubar menubar, const char* name), \
      (menubar, name)) \
    X(AcroView, 80, AVMenuRelease, void, (AVMenu menu), (menu)) \
    X(AcroView, 89, AVMenuAddMenuItem, void, \
      (AVMenu menu, AVMenuItem item, ASInt32 index), \
      (menu, item, index)) \
    X(AcroView, 90, AVMenuItemNew, AVMenuItem, \
      (const char* title, const char* name, AVMenu submenu, ASBool longMenusOnly, char shortcut, \
       ASInt32 flags, AVIcon icon, ASExtension owner), \
      (title, name, submenu, longMenusOnly, shortcut, flags, icon, owner)) \
    X(AcroView, 92, AVMenuItemRelease, void, (AVMenuItem item), (item)) \
    X(AcroView, 93, AVMenuItemRemove, void, (AVMenuItem item), (item)) \
    X(AcroView, 99, AVMenuItemSetExecuteProc, void, \
      (AVMenuItem item, ASCallback proc, void* data), \
      (item, proc, data)) \
    X(AcroView, 100, AVMenuItemSetComputeEnabledProc, void, \
      (AVMenuItem item, ASCallback proc, void* data), \
      (item, proc, data)) \
    X(AcroView, 112, AVPageViewGetPageNum, ASInt32, (AVPageView view), (view)) \
    X(AcroView, 118, AVPageViewZoomTo, void, \
      (AVPageView view, AVZoomType type, ASFixed scale), \
      (view, type, scale)) \
    X(AcroView, 127, AVPageViewDrawNow, void, (AVPageView view), (view)) \
    X(AcroView, 150, AVPageViewGetPageToDevMatrix, void, \
      (AVPageView view, ASFixedMatrix* matrix), \
      (view, matrix)) \
    X(AcroView, 152, AVPageViewPointToDevice, void, \
      (AVPageView view, const ASFixedPoint* point, AVDevCoord* x, AVDevCoord* y), \
      (view, point, x, y)) \
    X(AcroView, 154, AVPageViewRectToDevice, void, \
      (AVPageView view, const ASFixedRect* rect, AVRect* deviceRect), \
      (view, rect, deviceRect)) \
    /* PDModel */ \
    /* Fills at most bufferSize bytes, always ending the text with a NUL; returns the \
       length of the text in the buffer. */ \
    X(PDModel, 6, PDBookmarkGetTitle, ASInt32, \
      (PDBookmark bookmark, char* buffer, ASInt32 bufferSize), \
      (bookmark, buffer, bufferSize)) \
    X(PDModel, 9, PDBookmarkHasChildren, ASBool, (PDBookmark bookmark), (bookmark)) \
    X(PDModel, 10, PDBookmarkGetFirstChild, PDBookmark, (PDBookmark bookmark), (bookmark)) \
    X(PDModel, 12, PDBookmarkGetNext, PDBookmark, (PDBookmark bookmark), (bookmark)) \
    X(PDModel, 16, PDBookmarkIsValid, ASBool, (PDBookmark bookmark), (bookmark)) \
    X(PDModel, 78, PDDocGetBookmarkRoot, PDBookmark, (PDDoc doc), (doc)) \
    X(PDModel, 79, PDDocGetFile, ASFile, (PDDoc doc), (doc)) \
    X(PDModel, 83, PDDocGetNumPages, ASInt32, (PDDoc doc), (doc)) \
    X(PDModel, 84, PDDocAcquirePage, PDPage, (PDDoc doc, ASInt32 pageIndex), (doc, pageIndex)) \
    X(PDModel, 100, PDDocCreateWordFinder, PDWordFinder, \
      (PDDoc doc, void* outEncInfo, void* outEncVec, void* ligatureTable, \
       ASInt16 algorithmVersion, ASUns16 flags, void* clientData), \
      (doc, outEncInfo, outEncVec, ligatureTable, algorithmVersion, flags, clientData)) \
    X(PDModel, 101, PDWordFinderGetNthWord, PDWord, \
      (PDWordFinder finder, ASInt32 index), \
      (finder, index)) \
    X(PDModel, 114, PDDocGetPermissions, ASUns32, (PDDoc doc), (doc)) \
    X(PDModel, 118, PDFontGetName, ASInt32, \
      (PDFont font, char* buffer, ASInt32 bufferSize), \
      (font, buffer, bufferSize)) \
    X(PDModel, 126, PDFontGetWidths, void, (PDFont font, ASInt16* widths), (font, widths)) \
    X(PDModel, 138, PDPageRelease, void, (PDPage page), (page)) \
    X(PDModel, 144, PDPageGetLayoutBox, void, (PDPage page, ASFixedRect* box), (page, box)) \
    X(PDModel, 146, PDPageGetRenderBox, void, (PDPage page, ASFixedRect* box), (page, box)) \
    X(PDModel, 151, PDPageDrawContentsToWindow, void, \
      (PDPage page, HWND window, HDC displayContext, ASBool isDPS, ASFixedMatrix* matrix, \
       ASFixedRect* updateRect, CancelProc cancel, void* cancelClientData), \
      (page, window, displayContext, isDPS, matrix, updateRect, cancel, cancelClientData)) \
    X(PDModel, 231, PDWordFinderAcquireWordList, ASInt32, \
      (PDWordFinder finder, ASInt32 pageNum, PDWord* wordList, PDWord* xySortTable, \
       ASBool inReadingOrder, ASInt32* numWords), \
      (finder, pageNum, wordList, xySortTable, inReadingOrder, numWords)) \
    X(PDModel, 233, PDWordFinderReleaseWordList, ASInt32, \
      (PDWordFinder finder, ASInt32 pageNum), \
      (finder, pageNum)) \
    X(PDModel, 234, PDWordFinderDestroy, void, (PDWordFinder finder), (finder)) \
    X(PDModel, 237, PDWordGetString, void, \
      (PDWord word, char* buffer, ASInt32 bufferSize), \
      (word, buffer, bufferSize)) \
    X(PDModel, 243, PDWordGetNthCharStyle, PDStyle, \
      (PDWordFinder finder, PDWord word, ASInt32 index), \
      (finder, word, index)) \
    X(PDModel, 244, PDWordGetNumQuads, ASInt16, (PDWord word), (word)) \
    X(PDModel, 245, PDWordGetNthQuad, ASBool, \
      (PDWord word, ASInt16 index, Quad* quad), \
      (word, index, quad)) \
    X(PDModel, 249, PDStyleGetFont, PDFont, (PDStyle style), (style)) \
    X(PDModel, 250, PDStyleGetFontSize, ASFixed, (PDStyle style), (style)) \
    X(PDModel, 251, PDStyleGetColor, void, (PDStyle style, PDColorValue color), (style, color)) \
    /* PDFEditRead */ \
    X(PDFEditRead, 4, PDEContentGetNumElems, ASInt32, (PDEContent content), (content)) \
    X(PDFEditRead, 5, PDEContentGetElem, PDEElement, \
      (PDEContent content, ASInt32 index), \
      (content, index)) \
    X(PDFEditRead, 6, PDEElementGetBBox, void, \
      (PDEElement element, ASFixedRect* box), \
      (element, box)) \
    X(PDFEditRead, 7, PDEElementGetGState, void, \
      (PDEElement element, PDEGraphicState* state, ASUns32 stateSize), \
      (element, state, stateSize)) \
    /* With a null buffer: the size of the data in bytes. Otherwise fills at most size \
       bytes. */ \
    X(PDFEditRead, 23, PDEPathGetData, ASUns32, \
      (PDEPath path, ASInt32* data, ASUns32 size), \
      (path, data, size)) \
    X(PDFEditRead, 50, PDEObjectGetType, ASInt32, (PDEObject object), (object)) \
    X(PDFEditRead, 77, PDETextRunTestRect, ASBool, \
      (PDEText text, ASUns32 flags, ASInt32 runIndex, ASFixedRect rect), \
      (text, flags, runIndex, rect)) \
    /* PagePDEContent */ \
    X(PagePDEContent, 1, PDPageAcquirePDEContent, PDEContent, \
      (PDPage page, ASExtension owner), \
      (page, owner)) \
    X(PagePDEContent, 2, PDPageReleasePDEContent, ASInt32, \
      (PDPage page, ASExtension owner), \
      (page, owner))
