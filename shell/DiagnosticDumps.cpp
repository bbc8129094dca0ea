// The bookmark dump and the line appender.
#include "DiagnosticDumps.h"

#include <cstdio>

#include "host_calls.h"
#include "PlugInMain.h"
#include "windows.h"

namespace {

constexpr ASInt32 kTitleSize = 255;
constexpr int kLevelStep = 4;
const char kDumpFile[] = "PDEObjectDump.txt";
const char kBoxCaption[] = "OK";

// "level->title" of at most 255 characters, from a title of at most 255 bytes
// that the host ends within the buffer (its last byte is set all the same).
void ShowBookmark(char* title, PDBookmark bookmark, ASInt32 level) {
    title[0] = '\0';
    PDBookmarkGetTitle(bookmark, title, kTitleSize);
    title[kTitleSize - 1] = '\0';
    char text[256];
    std::snprintf(text, sizeof text, "%d->%s", static_cast<int>(level), title);
    MessageBoxA(nullptr, text, kBoxCaption, MB_OK);
}

}  // namespace

void DumpDocumentBookmarks(PDDoc doc) { DumpBookmarkTree(PDDocGetBookmarkRoot(doc), 0); }

// Each call guards its own subtree. Between the push and the pop nothing lives
// whose destructor must run; the bookmark handles are plain values. The title
// buffer is held in a volatile so that a raise while it is out still frees it.
void DumpBookmarkTree(PDBookmark bookmark, ASInt32 level) {
    HostExceptionFrame frame;
    char* volatile title = nullptr;
    ASPushExceptionFrame(&frame, &RestoreFrame);
    if (setjmp(frame) != 0) {
        ASPopExceptionFrame();
        if (title) ASfree(title);
        return;
    }
    if (!PDBookmarkIsValid(bookmark)) {
        ASPopExceptionFrame();
        return;
    }
    title = static_cast<char*>(ASmalloc(kTitleSize));
    if (title) {
        ShowBookmark(title, bookmark, level);
        char* shown = title;
        title = nullptr;
        ASfree(shown);
    }
    if (PDBookmarkHasChildren(bookmark)) {
        for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); PDBookmarkIsValid(child);
             child = PDBookmarkGetNext(child))
            DumpBookmarkTree(child, level + kLevelStep);
    }
    ASPopExceptionFrame();
}

// Text mode would turn the new line into CR LF; a binary stream writes both bytes
// itself, so the file reads the same on every system.
void AppendDumpLine(void* /*ignored*/, const char* text) {
    FILE* file = std::fopen(kDumpFile, "ab");
    if (!file) return;
    std::fprintf(file, "%s\r\n", text ? text : "");
    std::fclose(file);
}
