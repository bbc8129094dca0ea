// State shared by the host's own files. Not for the plug-in, not for tests.
#pragma once

#include <string>
#include <vector>

#include "host.h"
#include "host_document.h"
#include "host_modules.h"
#include "host_procs.h"

struct _t_ASExtension {
    std::string label;
};

struct _t_AVMenuItem {
    std::string title;
    std::string name;
    ASExtension owner = nullptr;
    AVMenu menu = nullptr;           // the menu it stands in, or null
    ASCallback execute = nullptr;
    void* executeData = nullptr;
    ASCallback computeEnabled = nullptr;
    void* computeEnabledData = nullptr;
    bool released = false;           // its creator let it go
};

struct _t_AVMenu {
    std::string name;
    std::vector<AVMenuItem> items;
    int acquired = 0;
};

struct _t_AVMenubar {
    std::vector<AVMenu> menus;
};

struct _t_AVPageView {
    AVDoc doc = nullptr;
    int page = 0;                    // 0-based index of the displayed page
    fz_matrix userToPage{};          // user space of the displayed page to its top-left, in points
    float pageWidth = 612;           // displayed page (after /Rotate), in points
    float pageHeight = 792;
    double viewWidth = 0;            // pixels
    double viewHeight = 0;
    AVZoomType zoomType = AVZoomFitWidth;
    double zoom = 1;                 // pixels per point
    int repaints = 0;
};

struct _t_AVDoc {
    PDDoc pdDoc = nullptr;
    _t_AVPageView view;
    PDPageMode viewMode = PDUseNone;
};

namespace orvane::host {

// Raises `error` to the top exception frame; without a frame the host cannot go
// on and stops with a message.
[[noreturn]] void RaiseError(ASInt32 error);

// Fills `procs` for each part of the host; called by the table builder.
void RegisterCoreProcs();
void RegisterMemoryProcs();
void RegisterFileProcs();
void RegisterAppProcs();
void RegisterViewProcs();
void RegisterDocumentProcs();

// The text of an atom ("" for none).
std::string AtomName(ASAtom atom);

// The table of the core, handed to plug-ins in the set-up record.
HFT CoreTable();
HFT FindTable(const std::string& name, ASUns32 version);
void BuildTables(const std::vector<std::string>& withheld);
void ClearTables();

const HostConfig& Config();

// Parts of StartHost/StopHost.
void ResetCore();
void ResetMemory();
void ResetFiles();
void ResetApp(const HostConfig& config);
void ClearApp();
void CloseAllDocuments();

// Documents (host_document.cpp).
PDDoc OpenPdf(const std::string& path, const std::string& password, std::string* error);
void ClosePdf(PDDoc doc);
// Whether a handle is one the host handed out and still holds; these read
// nothing through the handle, so a stale one is safe to ask about.
bool IsLiveDocument(PDDoc doc);
bool IsLivePage(PDPage page);   // acquired and not yet released
// The displayed-page geometry of a page view: the transform from the page's user
// space to the displayed page (points, origin top-left, y down) and its size.
bool PageGeometry(PDDoc doc, int index, fz_matrix* userToPage, fz_rect* userBox,
                  float* width, float* height);
// Loads page `index` (0-based) as found when the document was opened; null,
// with a warning the first time and the page counted as unreadable, when it
// cannot be read. The caller drops the page.
pdf_page* LoadPdfPage(PDDoc doc, int index);
// Whether page `index` of `doc`, in the page view of the document's window,
// reaches beyond the 16-bit device range, so its device positions are clamped.
bool DeviceBoxClamped(PDDoc doc, int index);
// The view mode the document asks to open in (its /PageMode).
PDPageMode InitialPageMode(PDDoc doc);
ASFile FileOf(PDDoc doc);
void ForgetFile(PDDoc doc);
// Drops the outline read for a document that is closing (host_bookmarks.cpp).
void ForgetBookmarks(PDDoc doc);

bool IsLiveMenuItem(AVMenuItem item);
// Takes every item `owner` made out of its menu (its code is about to go away).
void RemoveMenuItemsOf(ASExtension owner);

ASFixed ToFixed(double value);
double FromFixed(ASFixed value);
ASInt16 ClampToInt16(double value);

// Copies `text` into `buffer` within `bufferSize` bytes, NUL included, without
// cutting a double-byte character in two; the bytes copied (word_finder.cpp).
ASInt32 CopyCut(const std::string& text, char* buffer, ASInt32 bufferSize);

}  // namespace orvane::host
