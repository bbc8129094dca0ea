// The host as its front end (the orvane command) and the tests drive it: start
// and stop, documents and their windows, plug-in loading, menus, alerts, and the
// hooks that tests use to make the host fail on purpose.
//
// Everything runs on one thread. StartHost builds the host function tables and
// the application (menu bar, menus); StopHost unloads the plug-ins, closes the
// documents and frees what the host handed out, so one process can start a host
// many times (each test does).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host_types.h"

namespace orvane::host {

struct HostConfig {
    // Tables ASExtensionMgrGetHFT will not supply (e.g. "Cos").
    std::vector<std::string> withheldTables;
    bool withMenubar = true;
    std::vector<std::string> menus{"File", "Extensions", "AboutExtensions"};
    // The hand-shake version the host offers PlugInMain.
    ASUns32 offeredHandshakeVersion = HANDSHAKE_VERSION;
    // Width of every page view in pixels; 0 gives the width at which fit-width
    // zoom of the displayed page is 65536/51000.
    int viewWidth = 0;
    // Threads that read pages, the host's own included: with more than one,
    // workers prepare the pages ahead of the one the plug-in holds.
    int jobs = 1;
};
// The jobs a machine gets by default: its cores, at most 8.
int DefaultPageJobs();

void StartHost(const HostConfig& config = {});
void StopHost();
bool HostRunning();

// The table of that name ("Core" included) at the host's version, withheld or
// not; null when the host has no such table.
HFT HostTable(const std::string& name);

// ---- Messages ------------------------------------------------------------
enum class AlertKind { Alert, Note };
struct AlertRecord {
    AlertKind kind;
    ASInt32 icon;           // AVAlert's icon type; 0 for a note
    std::string message;
};
using AlertSink = std::function<void(const AlertRecord&)>;
// Where alerts and notes go; an empty sink prints them on stderr.
void SetAlertSink(AlertSink sink);
// Every alert and note since StartHost, in order.
const std::vector<AlertRecord>& AlertsShown();

// Warnings of the host itself (a plug-in that failed to load, a page that cannot
// be read, a handle the host does not know); an empty sink prints on stderr.
using WarningSink = std::function<void(const std::string&)>;
void SetWarningSink(WarningSink sink);
void Warn(const std::string& message);

// `text` with its control bytes (line ends, escape sequences) written as \xNN,
// so a message that quotes a file name or an argument stays one plain line.
std::string OneLine(const std::string& text);

// ---- Documents -----------------------------------------------------------
struct OpenResult {
    AVDoc doc = nullptr;   // null when the document cannot be opened
    std::string error;     // one line, no trailing newline: why it cannot be opened
};
// Opens `path` in a new document window that becomes the active one, showing the
// page `currentPage` (0-based) at fit-width zoom.
OpenResult OpenDocument(const std::string& path, const std::string& password = "",
                        int currentPage = 0);
void CloseDocument(AVDoc doc);
// Makes `doc` (or no window, with null) the active document window.
void SetActiveDocument(AVDoc doc);
AVDoc ActiveDocument();
int OpenDocumentCount();
PDDoc DocumentOf(AVDoc doc);
AVPageView PageViewOf(AVDoc doc);
// Page-view state that the plug-in sets through the tables.
PDPageMode ViewModeOf(AVDoc doc);
AVZoomType ZoomTypeOf(AVPageView view);
double ZoomOf(AVPageView view);      // pixels per point
double ViewWidthOf(AVPageView view);   // pixels
int RepaintsOf(AVPageView view);
int PageCountOf(PDDoc doc);
// Told of every page the plug-in acquires (its 0-based index), before the page
// is read: the front end shows which page's work starts. Empty: nobody.
using PageAcquireObserver = std::function<void(int pageIndex)>;
void SetPageAcquireObserver(PageAcquireObserver observer);
// The pages (0-based) the plug-in asked for that could not be read, ascending.
std::vector<int> UnreadablePages(PDDoc doc);

// ---- Plug-ins ------------------------------------------------------------
struct PlugInInfo {
    std::string label;           // the file, or the label given in-process
    ASExtension extension = nullptr;
    std::string extensionName;   // the name the hand-shake gave, "" before it
};
// Loads every *.API of `dir` in name order. A plug-in that refuses is unloaded
// and named in a warning; the others go on. Returns the number now loaded.
int LoadPlugInFolder(const std::string& dir);
// Runs the same protocol on an entry linked into this process. On failure the
// reason goes to `error` (and a warning) and false is returned.
bool LoadPlugInEntry(PlugInMainProc entry, const std::string& label,
                     std::string* error = nullptr);
const std::vector<PlugInInfo>& LoadedPlugIns();
// Calls every loaded plug-in's unload procedure and closes its module.
void UnloadPlugIns();

// ---- Menus ---------------------------------------------------------------
struct MenuItemInfo {
    std::string menu;      // the menu it stands in
    std::string name;      // its language-independent name
    std::string title;
    ASExtension owner = nullptr;
};
// Items that stand in a menu, menu by menu, in menu order.
std::vector<MenuItemInfo> MenuItems();
enum class ChooseResult { Ran, Missing, Disabled };
// Does what a click on the item does: asks its compute-enabled procedure and,
// when enabled, calls its execute procedure.
ChooseResult ChooseMenuItem(const std::string& name);
bool MenuItemEnabled(const std::string& name);

// ---- Test hooks ----------------------------------------------------------
// Makes the n-th allocation from now (1 = the next) fail; 0 turns it off.
void FailAllocation(long nth);
long LiveBlocks();
long AllocationCount();
// Path objects handed out and not yet released.
int LivePathObjects();
// The n-th call (1 = the next) of host operation `op` (its name, e.g.
// "ASmalloc") raises `error` to the top exception frame instead of running.
void RaiseInOperation(const std::string& op, ASInt32 error, int nth = 1);
// Calls of host operations since StartHost (all of them, or of one by name).
long OperationCalls();
long OperationCalls(const std::string& op);
int ExceptionFrameDepth();
// What the host handed out and the plug-in has not given back yet (each returns
// to 0 when a plug-in cleans up): acquired pages and page contents, word finders
// and their acquired word lists, over all documents.
int LiveAcquiredPages();
int LiveAcquiredContents();
int LiveWordFinders();
int LiveWordLists();

}  // namespace orvane::host
