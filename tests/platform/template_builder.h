// Classic dialog templates in memory for the tests, written by the stand-in's
// one template writer.
#pragma once

#include <vector>

#include "win32_dialog_template.h"
#include "windows.h"

namespace test_template {

// The extended style comes last and has a default, so a brace list may end after the four
// coordinates.
struct Control {
    const char* className;
    const char* text;
    int id;
    DWORD style;
    short x, y, cx, cy;
    DWORD exStyle = 0;
};

class Builder {
public:
    Builder(const char* caption, short cx, short cy, DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
            WORD points = 8) {
        // The font flag is taken out of the style and kept as hasFont, next to the point size and
        // face name. A null caption becomes an empty title.
        t_.style = style & ~static_cast<DWORD>(DS_SETFONT);
        t_.cx = cx;
        t_.cy = cy;
        t_.title = caption ? caption : "";
        t_.hasFont = (style & DS_SETFONT) != 0;
        t_.pointSize = points;
        t_.faceName = "MS Sans Serif";
    }
    // Returns the builder itself, so calls can be chained. Controls keep the order in which they
    // were added.
    Builder& Add(const Control& c) {
        t_.items.push_back(win32::ChildItem(c.className, c.text, c.id, c.style, c.x, c.y, c.cx, c.cy, c.exStyle));
        return *this;
    }
    std::vector<BYTE> Bytes() const { return win32::WriteDialogTemplate(t_); }

private:
    win32::DialogTemplate t_;
};

}  // namespace test_template
