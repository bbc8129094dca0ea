// The hand cursor over the About box's link, drawn here as a picture and laid
// out when the module loads as resource compilers write a cursor: a cursor
// group naming one image, and the image (hot spot, then a 32 x 32 monochrome
// DIB of an XOR mask over an AND mask, bottom row first).
#include <vector>

#include "resource.h"
#include "resource_layout.h"
#include "windows.h"
#include "win32_resource_registry.h"

namespace {

using resources::Bytes;

// '#' black, '.' white, ' ' transparent. The hot spot is column 15 of row 15,
// in the palm.
const char* const kHand[32] = {
    "                                ",
    "             ##                 ",
    "            #..# ##             ",
    "            #..##..#            ",
    "         ## #..##..#            ",
    "        #..##..##..# ##         ",
    "        #..##..##..##..#        ",
    "        #..##..##..##..#        ",
    "        #..##..##..##..#        ",
    "        #..##..##..##..#        ",
    "        #..##..##..##..#        ",
    "        #..##..##..##..#        ",
    "  ###   #..##..##..##..#        ",
    " #...#  #..##..##..##..#        ",
    " #....# #..............#        ",
    " #.....##..............#        ",
    "  #.....#..............#        ",
    "   #...................#        ",
    "    #..................#        ",
    "     #.................#        ",
    "     #.................#        ",
    "     #.................#        ",
    "     #.................#        ",
    "      ###..............#        ",
    "        #..............#        ",
    "        #..............#        ",
    "         #............#         ",
    "         #............#         ",
    "          ############          ",
    "                                ",
    "                                ",
    "                                ",
};
constexpr int kSize = 32;
constexpr WORD kHotX = 15, kHotY = 15;
constexpr int kStride = kSize / 8;

// One mask, bottom row first: a bit is set where `set` holds for the pixel.
void Mask(Bytes* out, bool (*set)(char)) {
    for (int y = kSize - 1; y >= 0; --y) {
        for (int byte = 0; byte < kStride; ++byte) {
            BYTE bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (set(kHand[y][byte * 8 + bit])) bits = static_cast<BYTE>(bits | (0x80 >> bit));
            out->data.push_back(bits);
        }
    }
}

std::vector<BYTE> Image() {
    Bytes out;
    out.Word(kHotX);
    out.Word(kHotY);
    out.Dword(sizeof(BITMAPINFOHEADER));
    out.Dword(kSize);
    out.Dword(kSize * 2);   // the XOR mask over the AND mask
    out.Word(1);            // planes
    out.Word(1);            // bits per pixel
    out.Dword(BI_RGB);
    out.Dword(2 * kStride * kSize);
    out.Dword(0);
    out.Dword(0);
    out.Dword(2);
    out.Dword(0);
    out.Dword(0x00000000);  // black
    out.Dword(0x00FFFFFF);  // white
    Mask(&out, [](char c) { return c == '.'; });   // XOR: white over the black
    Mask(&out, [](char c) { return c == ' '; });   // AND: the screen shows through
    return out.data;
}

std::vector<BYTE> Group(DWORD imageSize) {
    Bytes out;
    out.Word(0);   // reserved
    out.Word(2);   // a cursor group
    out.Word(1);   // one image
    out.Word(kSize);
    out.Word(kSize * 2);
    out.Word(1);   // planes
    out.Word(1);   // bits per pixel
    out.Dword(imageSize);
    out.Word(IDC_HAND_CURSOR_IMAGE);
    return out.data;
}

struct Registrar {
    HMODULE module = resources::ThisModule();
    std::vector<BYTE> image = Image();
    std::vector<BYTE> group = Group(static_cast<DWORD>(image.size()));

    Registrar() {
        win32::RegisterResource(module, RT_CURSOR, MAKEINTRESOURCE(IDC_HAND_CURSOR_IMAGE), image.data(),
                                static_cast<DWORD>(image.size()));
        win32::RegisterResource(module, RT_GROUP_CURSOR, MAKEINTRESOURCE(IDC_HAND_CURSOR), group.data(),
                                static_cast<DWORD>(group.size()));
    }
    ~Registrar() { win32::UnregisterModuleResources(module); }
};

Registrar g_handCursor;

}  // namespace
