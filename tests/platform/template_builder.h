// Builds classic dialog templates in memory for the tests.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace test_template {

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
            WORD points = 8)
        : caption_(caption), cx_(cx), cy_(cy), style_(style), points_(points) {}
    Builder& Add(const Control& c) {
        controls_.push_back(c);
        return *this;
    }
    std::vector<BYTE> Bytes() const {
        std::vector<BYTE> b;
        auto word = [&b](WORD v) {
            b.push_back(static_cast<BYTE>(v & 0xFF));
            b.push_back(static_cast<BYTE>(v >> 8));
        };
        auto dword = [&](DWORD v) {
            word(static_cast<WORD>(v));
            word(static_cast<WORD>(v >> 16));
        };
        auto text = [&](const char* s) {
            for (const char* p = s; p && *p; ++p) word(static_cast<unsigned char>(*p));
            word(0);
        };
        dword(style_);
        dword(0);
        word(static_cast<WORD>(controls_.size()));
        word(0);
        word(0);
        word(static_cast<WORD>(cx_));
        word(static_cast<WORD>(cy_));
        word(0);
        word(0);
        text(caption_);
        if (style_ & DS_SETFONT) {
            word(points_);
            text("MS Sans Serif");
        }
        for (const Control& c : controls_) {
            while (b.size() % 4) b.push_back(0);
            dword(c.style | WS_CHILD | WS_VISIBLE);
            dword(c.exStyle);
            word(static_cast<WORD>(c.x));
            word(static_cast<WORD>(c.y));
            word(static_cast<WORD>(c.cx));
            word(static_cast<WORD>(c.cy));
            word(static_cast<WORD>(c.id));
            text(c.className);
            text(c.text);
            word(0);
        }
        return b;
    }

private:
    const char* caption_;
    short cx_, cy_;
    DWORD style_;
    WORD points_;
    std::vector<Control> controls_;
};

}  // namespace test_template
