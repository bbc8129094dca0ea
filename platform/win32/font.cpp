// Fonts as records of their attributes: the dialog fonts of templates, shared
// and kept for the life of the process, and the fonts CreateFont makes, which
// live until DeleteObject. Handles are never reused, so a deleted font is simply
// no font any more.
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "gdi_private.h"
#include "user_private.h"
#include "win32_font.h"

namespace win32 {
namespace detail {
namespace {

struct FontRecord {
    LOGFONTA attributes{};
    int pointSize = 0;      // dialog fonts: the template's size; 0 for CreateFont's
    bool owned = false;     // made by CreateFont, so DeleteObject may take it
};

struct FontTable {
    HandleTable<HFONT, FontRecord> live{0x30010};
    std::map<std::tuple<std::string, int, int, bool, int>, HFONT> dialogFonts;
};

FontTable& Fonts() {
    static FontTable table;
    return table;
}

FontRecord* Find(HFONT font) { return Fonts().live.Find(font); }

HFONT Add(std::unique_ptr<FontRecord> record) { return Fonts().live.Add(std::move(record)); }

void SetFace(LOGFONTA* font, const char* face) {
    std::memset(font->lfFaceName, 0, sizeof font->lfFaceName);
    if (face) std::strncpy(font->lfFaceName, face, sizeof font->lfFaceName - 1);
}

}  // namespace

HFONT DialogFont(const std::string& face, int pointSize, int weight, bool italic, int charset) {
    auto key = std::make_tuple(face, pointSize, weight, italic, charset);
    auto found = Fonts().dialogFonts.find(key);
    if (found != Fonts().dialogFonts.end()) return found->second;
    auto record = std::make_unique<FontRecord>();
    // The character height of that size at 96 dots per inch, as Windows asks
    // for a template's font.
    record->attributes.lfHeight = -MulDiv(pointSize, 96, 72);
    record->attributes.lfWeight = weight;
    record->attributes.lfItalic = italic ? 1 : 0;
    record->attributes.lfCharSet = static_cast<BYTE>(charset);
    SetFace(&record->attributes, face.c_str());
    record->pointSize = pointSize;
    HFONT handle = Add(std::move(record));
    Fonts().dialogFonts[key] = handle;
    return handle;
}

// Base units at 96 dots per inch. The line height is the point size in pixels
// plus a fifth for the leading, rounded up; the average character width is 6/13
// of it. That gives the classic 6 x 13 units of an 8-point "MS Sans Serif"
// dialog and 7 x 15 for 9 points. A font given by its height in pixels: a
// negative height is the character height, to which the leading is added; a
// positive one is the cell height itself. Without a font: the system font's 8 x 16.
void FontBaseUnits(HFONT font, int* baseX, int* baseY) {
    FontRecord* f = Find(font);
    double line = 0;
    if (f && f->pointSize > 0)
        line = std::ceil(f->pointSize * 96.0 / 72.0 * 1.2 - 1e-9);
    else if (f && f->attributes.lfHeight < 0)
        line = std::ceil(-f->attributes.lfHeight * 1.2 - 1e-9);
    else if (f)
        line = f->attributes.lfHeight;
    if (line <= 0) {
        *baseX = 8;
        *baseY = 16;
        return;
    }
    int height = static_cast<int>(line);
    *baseY = height;
    *baseX = (height * 6 + 6) / 13;
    if (*baseX < 1) *baseX = 1;
}

bool FontAttributes(HFONT font, LOGFONTA* out) {
    FontRecord* f = Find(font);
    if (!f) return false;
    if (out) *out = f->attributes;
    return true;
}

int LiveCreatedFonts() {
    int n = 0;
    for (auto& entry : Fonts().live.All()) n += entry.second->owned ? 1 : 0;
    return n;
}

bool DeleteFontObject(HGDIOBJ object) {
    HFONT font = static_cast<HFONT>(object);
    FontRecord* f = Find(font);
    return f && f->owned && Fonts().live.Remove(font);
}

}  // namespace detail

namespace driver {

bool FontAttributes(HFONT font, LOGFONTA* out) { return detail::FontAttributes(font, out); }
int LiveCreatedFonts() { return detail::LiveCreatedFonts(); }

}  // namespace driver
}  // namespace win32

extern "C" {

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font || font->lfWeight < 0 || font->lfWeight > 1000) return nullptr;
    auto record = std::make_unique<win32::detail::FontRecord>();
    record->attributes = *font;
    record->attributes.lfFaceName[LF_FACESIZE - 1] = '\0';
    record->owned = true;
    return win32::detail::Add(std::move(record));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    font.lfUnderline = underline ? 1 : 0;
    font.lfStrikeOut = strikeOut ? 1 : 0;
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    win32::detail::SetFace(&font, faceName);
    return CreateFontIndirectA(&font);
}

// Fonts are made here, bitmaps in gdi_bitmap.cpp; another kind of object joins
// this one switch when it exists.
BOOL DeleteObject(HGDIOBJ object) {
    return win32::detail::DeleteFontObject(object) || win32::gdi::DeleteBitmap(object) ? TRUE : FALSE;
}

}  // extern "C"
