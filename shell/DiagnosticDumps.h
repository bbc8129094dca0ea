// Diagnostic routines kept in the module for its developers; nothing calls them
// in an export.
#pragma once

#include "host_types.h"

// Shows the document's bookmark tree, one message box per bookmark.
void DumpDocumentBookmarks(PDDoc doc);
// Shows `bookmark` as "level->title" and then its descendants depth-first, each
// level 4 deeper. A raise of the host inside a subtree ends that subtree
// without a message; the walk goes on with the next sibling.
void DumpBookmarkTree(PDBookmark bookmark, ASInt32 level);
// Appends `text` and a line end (CR LF) to "PDEObjectDump.txt" in the current
// directory; nothing when the file cannot be opened.
void AppendDumpLine(void* ignored, const char* text);
