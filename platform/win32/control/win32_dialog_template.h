// Dialog templates as a plain structure, and the one writer of their binary
// layouts: classic (DLGTEMPLATE) and extended (DLGTEMPLATEEX). What a resource
// compiler would write into a module is written here: the plug-in's resource
// tables, the stand-in's own message box and file dialogs, and the tests' forms.
#pragma once

#include <string>
#include <vector>

#include "win32_user.h"

namespace win32 {

struct DialogItem {
    DWORD style = 0;         // written as given: add WS_CHILD | WS_VISIBLE yourself
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;              // -1 for a control nobody addresses
    std::string className;   // the predefined classes go as their atoms
    std::string text;
    bool textIsOrdinal = false;
    WORD textOrdinal = 0;
};

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string className;   // empty: the dialog class
    std::string title;
    bool hasFont = false;    // writes DS_SETFONT and the font fields
    int pointSize = 0;
    int weight = 0;          // extended only, as are italic and charset
    bool italic = false;
    int charset = 0;
    std::string faceName;
    std::vector<DialogItem> items;
};

// A control as resource compilers write one: a visible child window.
inline DialogItem ChildItem(const char* className, const char* text, int id, DWORD style, short x,
                            short y, short cx, short cy, DWORD exStyle = 0) {
    DialogItem item;
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.exStyle = exStyle;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    item.className = className ? className : "";
    item.text = text ? text : "";
    return item;
}

// The template in its binary layout, classic or extended as `tmpl.extended`
// says; texts are written as UTF-16 of their single bytes, no creation data.
WIN32_API std::vector<BYTE> WriteDialogTemplate(const DialogTemplate& tmpl);

}  // namespace win32
