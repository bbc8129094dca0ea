// Dialog fonts as records of their attributes, enough for WM_SETFONT/WM_GETFONT
// and for dialog base units.
#include <cmath>
#include <map>
#include <tuple>

#include "user_private.h"

namespace win32 {
namespace detail {
namespace {

struct FontRecord {
    std::string face;
    int pointSize;
    int weight;
    bool italic;
    int charset;
};

// One record per distinct font, kept for the life of the process, so a handle
// given to a control never dangles.
std::map<std::tuple<std::string, int, int, bool, int>, std::unique_ptr<FontRecord>>& Fonts() {
    static std::map<std::tuple<std::string, int, int, bool, int>, std::unique_ptr<FontRecord>> fonts;
    return fonts;
}

FontRecord* Find(HFONT font) {
    for (auto& entry : Fonts())
        if (reinterpret_cast<HFONT>(entry.second.get()) == font) return entry.second.get();
    return nullptr;
}

}  // namespace

HFONT DialogFont(const std::string& face, int pointSize, int weight, bool italic, int charset) {
    auto key = std::make_tuple(face, pointSize, weight, italic, charset);
    auto& slot = Fonts()[key];
    if (!slot) slot.reset(new FontRecord{face, pointSize, weight, italic, charset});
    return reinterpret_cast<HFONT>(slot.get());
}

// Base units at 96 dots per inch. The line height is the point size in pixels
// plus a fifth for the leading, rounded up; the average character width is 6/13
// of it. That gives the classic 6 x 13 units of an 8-point "MS Sans Serif"
// dialog and 7 x 15 for 9 points. Without a font: the system font's 8 x 16.
void FontBaseUnits(HFONT font, int* baseX, int* baseY) {
    FontRecord* f = Find(font);
    if (!f || f->pointSize <= 0) {
        *baseX = 8;
        *baseY = 16;
        return;
    }
    double pixels = f->pointSize * 96.0 / 72.0;
    int height = static_cast<int>(std::ceil(pixels * 1.2 - 1e-9));
    *baseY = height;
    *baseX = (height * 6 + 6) / 13;
    if (*baseX < 1) *baseX = 1;
}

}  // namespace detail
}  // namespace win32
