// Cursors from module resources, the system arrow, and the one screen cursor.
#include <gtest/gtest.h>

#include <vector>

#include "afxwin.h"
#include "win32_driver.h"
#include "win32_resource_registry.h"

namespace {

namespace drv = win32::driver;

// Builds cursor resources byte by byte, registers them under a module handle and checks what
// LoadCursorA makes of them. A group resource names an image resource by id, so both have to be
// registered before the load, and the two constants are the ids used for them. The byte helpers
// feed the image and group builders, whose results the fixture registers and the tests corrupt in
// one place at a time. The last test leaves resources aside and follows the current screen cursor
// through a mouse move.
constexpr WORD kGroup = 200, kImage = 7;

// Appends the low byte first, the order resources use, whatever the byte order of the host.
void Word(std::vector<BYTE>* b, WORD v) {
    b->push_back(static_cast<BYTE>(v));
    b->push_back(static_cast<BYTE>(v >> 8));
}
void Dword(std::vector<BYTE>* b, DWORD v) {
    Word(b, static_cast<WORD>(v));
    Word(b, static_cast<WORD>(v >> 16));
}

// An 8 x 8 cursor image with hot spot (x, y): XOR mask all white over an AND
// mask that lets the right half of each row through.
std::vector<BYTE> Image(WORD x, WORD y, WORD bits = 1, LONG height = 16) {
    std::vector<BYTE> b;
    // A cursor image resource starts with its hot spot, ahead of the bitmap header.
    Word(&b, x);
    Word(&b, y);
    // Header size, width and height. The height counts both masks, so 8 rows are written as 16.
    for (DWORD v : {40u, 8u, static_cast<DWORD>(height)}) Dword(&b, v);
    Word(&b, 1);
    Word(&b, bits);
    // Six zero fields complete the 40-byte header: 12 bytes of sizes, 4 of planes and depth, 24
    // here. The two values after them are the colour table, black then white.
    for (int i = 0; i < 6; ++i) Dword(&b, 0);
    Dword(&b, 0);
    Dword(&b, 0x00FFFFFF);
    // Mask rows are padded to 4 bytes, and since the low byte goes first, the 8 pixels sit in the
    // first byte of each row.
    for (int row = 0; row < 8; ++row) Dword(&b, 0xFF);     // XOR: 0xFF then padding
    for (int row = 0; row < 8; ++row) Dword(&b, 0x0F);     // AND: 0x0F then padding
    return b;
}

std::vector<BYTE> Group(WORD imageId) {
    std::vector<BYTE> b;
    // Three words of header (reserved, type 2 for cursors, one entry), then the entry's width,
    // doubled height, planes and depth. The byte count that follows is left at 0, and the load
    // succeeds all the same.
    for (WORD v : {0, 2, 1, 8, 16, 1, 1}) Word(&b, v);
    Dword(&b, 0);
    Word(&b, imageId);
    return b;
}

class Cursors : public ::testing::Test {
protected:
    void SetUp() override { drv::ResetForTests(); }
    void TearDown() override {
        // The module handle is shared by the tests, so both names are overwritten with null data
        // to keep one test's bytes from reaching the next.
        win32::RegisterResource(module, RT_GROUP_CURSOR, MAKEINTRESOURCE(kGroup), nullptr, 0);
        win32::RegisterResource(module, RT_CURSOR, MAKEINTRESOURCE(kImage), nullptr, 0);
        drv::ResetForTests();
    }
    HCURSOR Load(const std::vector<BYTE>& group, const std::vector<BYTE>& image) {
        // The arguments are often temporaries. Copying them into members first keeps the
        // registered pointers valid after this call returns.
        groupBytes = group;
        imageBytes = image;
        win32::RegisterResource(module, RT_GROUP_CURSOR, MAKEINTRESOURCE(kGroup), groupBytes.data(),
                                static_cast<DWORD>(groupBytes.size()));
        win32::RegisterResource(module, RT_CURSOR, MAKEINTRESOURCE(kImage), imageBytes.data(),
                                static_cast<DWORD>(imageBytes.size()));
        return LoadCursorA(module, MAKEINTRESOURCE(kGroup));
    }
    HMODULE module = AfxGetResourceHandle();
    std::vector<BYTE> groupBytes, imageBytes;
};

TEST_F(Cursors, AResourceCursorIsReadOnceAndShared) {
    HCURSOR cursor = Load(Group(kImage), Image(3, 5));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCE(kGroup)), cursor);
    drv::CursorPicture p;
    ASSERT_TRUE(drv::GetCursorPicture(cursor, &p));
    EXPECT_EQ(p.width, 8);
    EXPECT_EQ(p.height, 8);
    EXPECT_EQ(p.hotSpot.x, 3);
    EXPECT_EQ(p.hotSpot.y, 5);
    // In the left half the AND bit is 0 and the XOR bit 1, which gives white, shown as a dot. In
    // the right half both bits are 1, which inverts the screen, shown as a tilde.
    EXPECT_EQ(p.rows, std::vector<std::string>(8, "....~~~~"));
}

// Every malformed part loads as no cursor, never as a half-read one.
TEST_F(Cursors, MalformedResourcesLoadAsNothing) {
    std::vector<BYTE> shortImage = Image(0, 0);
    // A whole image takes 116 bytes: 4 for the hot spot, 40 of header, 8 of colours and 32 for
    // each mask. Dropping one byte cuts into the last AND row.
    shortImage.resize(shortImage.size() - 1);
    std::vector<BYTE> notAGroup = Group(kImage);
    notAGroup[2] = 1;   // an icon group
    // Each row breaks one thing. A height of 15 cannot be split into two masks, x = 8 is one past
    // the last column of an 8-pixel image, and 4 bytes are less than the 6-byte group header.
    struct Case {
        const char* probe;
        std::vector<BYTE> group, image;
    } cases[] = {
        {"masks cut short", Group(kImage), shortImage},
        {"colour image", Group(kImage), Image(0, 0, 4)},
        {"odd mask height", Group(kImage), Image(0, 0, 1, 15)},
        {"hot spot outside", Group(kImage), Image(8, 0)},
        {"an icon group", notAGroup, Image(0, 0)},
        {"no such image", Group(kImage + 1), Image(0, 0)},
        {"empty group", std::vector<BYTE>(4, 0), Image(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        EXPECT_EQ(Load(c.group, c.image), nullptr);
    }
    EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCE(kGroup + 5)), nullptr) << "no resource at all";
}

// Over a window that does not set its own, the arrow shows; SetCursor answers
// with the one before.
TEST_F(Cursors, TheDefaultProcessingShowsTheArrow) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCE(32513)), nullptr) << "only the arrow is a system cursor here";
    HWND w = CreateWindowExA(0, "Static", "x", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    // Clearing the cursor first means the arrow found afterwards can only come from the mouse
    // move.
    SetCursor(nullptr);
    EXPECT_TRUE(drv::MoveMouse(w, POINT{10, 10}));
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(drv::CurrentCursor(), nullptr);
}

}  // namespace
