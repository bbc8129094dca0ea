// The GDI stand-in: what the memory bitmap and the host's page drawing rely on.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdio>
#include <string>
#include <vector>

#include "win32_driver.h"
#include "windows.h"
#include "win32_screen.h"
#include "win32_test_hooks.h"
#include "gdi_balance.h"
#include "pdf_fixture.h"

namespace {

// Drives the GDI calls through real handles and checks pixels, return values and refusals against
// tables of expected results. Most tests go the same way: set the screen depth, make bitmaps,
// store colours with SetDIBits from a Dib built by Row24, run the call under test, then read the
// result back at 24 bits with ReadRow24. The depth has to be set before contexts and bitmaps are
// made, because they take their format from it. Selection order matters too: a bitmap has to leave
// its context before it can be deleted.
class Gdi : public GdiBalanceTest {};

// A device-independent bitmap in one object: header, colour table and pixels. Info() hands the
// front of the object to GDI as a BITMAPINFO, so header and table must stay the first two members,
// in this order, and bits must come after them.
struct Dib {
    explicit Dib(int w, int h, int bpp) : header{}, table{} {
        header.biSize = sizeof header;
        header.biWidth = w;
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bpp);
        header.biCompression = BI_RGB;
        // A negative height means top-down rows, but the buffer needs the plain row count.
        const int height = h < 0 ? -h : h;
        // DIB rows are padded to a multiple of four bytes. Three pixels at 24 bits are 72 bits,
        // (72 + 31) / 32 gives 3 units, so a row takes 12 bytes. All bytes start at zero, so tests
        // set just the ones they care about.
        bits.assign(static_cast<size_t>((w * bpp + 31) / 32 * 4) * height, 0);
    }
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(this); }
    BITMAPINFOHEADER header;
    RGBQUAD table[256];   // follows the header, as GetDIBits fills it
    std::vector<uint8_t> bits;
};
// Info() relies on there being no gap here; with one, GDI would read and write colour entries at
// the wrong offset.
static_assert(offsetof(Dib, table) == sizeof(BITMAPINFOHEADER), "table after header");

// One 24-bit top-down pixel row of colours 0xRRGGBB.
Dib Row24(const std::vector<uint32_t>& colours) {
    // With a single row there is no row padding to step over, so pixel i simply starts at byte 3 *
    // i.
    Dib dib(static_cast<int>(colours.size()), -1, 24);
    for (size_t i = 0; i < colours.size(); ++i) {
        // DIB pixels are stored blue, green, red: 0x123456 becomes the bytes 56 34 12.
        dib.bits[3 * i] = colours[i] & 0xFF;
        dib.bits[3 * i + 1] = (colours[i] >> 8) & 0xFF;
        dib.bits[3 * i + 2] = (colours[i] >> 16) & 0xFF;
    }
    return dib;
}

std::vector<uint32_t> ReadRow24(HDC dc, HBITMAP bitmap, int width) {
    Dib out(width, -1, 24);
    // An ASSERT would not compile in a function that returns a value, so a failed read is recorded
    // and the function goes on with what the buffer holds.
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, 1, out.bits.data(), out.Info(), DIB_RGB_COLORS), 1);
    std::vector<uint32_t> colours(width);
    for (int i = 0; i < width; ++i)
        colours[i] = (out.bits[3 * i + 2] << 16) | (out.bits[3 * i + 1] << 8) | out.bits[3 * i];
    return colours;
}

TEST_F(Gdi, BitmapsThatCanAndCannotBeMade) {
    struct Case {
        const char* probe;
        int w, h;
        UINT planes, bpp;
        bool made;
        // Rows of these bitmaps are padded to two bytes, not to four as in a Dib. 17 pixels of 4
        // bits are 68 bits, which need five 16-bit words or 10 bytes; three pixels of 24 bits are
        // 9 bytes, rounded up to 10.
        LONG widthBytes;
    };
    const Case cases[] = {
        {"1 x 1 monochrome, rows of two bytes", 1, 1, 1, 1, true, 2},
        {"17 pixels of 4 bits", 17, 2, 1, 4, true, 10},
        {"8 bits", 3, 3, 1, 8, true, 4},
        {"16 bits", 3, 3, 1, 16, true, 6},
        {"24 bits", 3, 3, 1, 24, true, 10},
        {"32 bits", 3, 3, 1, 32, true, 12},
        {"empty width", 0, 5, 1, 32, false, 0},
        {"negative height", 5, -5, 1, 32, false, 0},
        {"no such depth", 5, 5, 1, 7, false, 0},
        {"far too large", 30000, 30000, 1, 32, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        HBITMAP b = CreateBitmap(c.w, c.h, c.planes, c.bpp, nullptr);
        // Both directions are checked: a missing bitmap where one is due, and a bitmap where the
        // request should be refused. ASSERT ends the test on a mismatch, so the queries below have
        // a handle.
        ASSERT_EQ(b != nullptr, c.made);
        if (!b) continue;
        BITMAP bm{};
        // GetObject answers with the number of bytes it wrote, here the full structure.
        EXPECT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, c.w);
        EXPECT_EQ(bm.bmHeight, c.h);
        EXPECT_EQ(bm.bmBitsPixel, c.bpp);
        EXPECT_EQ(bm.bmPlanes, 1);
        EXPECT_EQ(bm.bmWidthBytes, c.widthBytes);
        EXPECT_TRUE(DeleteObject(b));
        EXPECT_FALSE(DeleteObject(b)) << "a deleted handle is not known any more";
    }
}

TEST_F(Gdi, MemoryContextsReportTheScreenAndSelectBitmapsOfItsDepth) {
    for (int depth : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        // CreateCompatibleDC(nullptr) makes a context like the screen, so the new depth must be in
        // force first.
        win32::SetScreen(800, 600, depth);
        HDC dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), depth);
        EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
        // A new context holds the 1 x 1 monochrome stock bitmap.
        HGDIOBJ stock = GetCurrentObject(dc, OBJ_BITMAP);
        BITMAP bm{};
        GetObject(stock, sizeof bm, &bm);
        // The product is 1 just when width, height and depth are all 1, so one comparison covers
        // all three.
        EXPECT_EQ(bm.bmWidth * bm.bmHeight * bm.bmBitsPixel, 1);
        EXPECT_FALSE(DeleteObject(stock)) << "the stock bitmap is never deleted";

        HBITMAP own = CreateBitmap(4, 4, 1, depth, nullptr);
        // A colour depth that differs from the screen's in each round: 24 on a 32-bit screen, 32
        // on the others.
        HBITMAP other = CreateBitmap(4, 4, 1, depth == 32 ? 24 : 32, nullptr);
        HBITMAP mono = CreateBitmap(4, 4, 1, 1, nullptr);
        EXPECT_EQ(SelectObject(dc, other), nullptr) << "a bitmap of another depth";
        // Getting the stock bitmap back here also shows that the refused selection above left the
        // context unchanged.
        EXPECT_EQ(SelectObject(dc, own), stock);
        EXPECT_FALSE(DeleteObject(own)) << "a selected bitmap is not deleted";
        HDC second = CreateCompatibleDC(dc);
        EXPECT_EQ(SelectObject(second, own), nullptr) << "a bitmap is in one context at a time";
        EXPECT_EQ(SelectObject(dc, mono), own) << "monochrome bitmaps go into any context";
        // Putting the stock bitmap back frees the last of the test's own bitmaps; without it the
        // deletion of mono below would be refused.
        EXPECT_EQ(SelectObject(dc, stock), mono);
        EXPECT_TRUE(DeleteDC(second));
        EXPECT_TRUE(DeleteDC(dc));
        for (HBITMAP b : {own, other, mono}) EXPECT_TRUE(DeleteObject(b));
    }
}

// The system palettes: two, sixteen and 256 colours, the low ones inside the
// larger ones, and what GetDIBits answers for colour tables.
TEST_F(Gdi, DibColourTablesAreTheSystemPalettes) {
    MemoryBitmap m(2, 2);
    struct Case {
        int bpp;
        int entries;
        uint32_t first, last;
    };
    const Case cases[] = {{1, 2, 0x000000, 0xFFFFFF}, {4, 16, 0x000000, 0xFFFFFF},
                          {8, 256, 0x000000, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        Dib dib(2, 2, c.bpp);
        // Marks each entry with values the palettes are not expected to leave behind. A written
        // entry shows a reserved byte of 0, an untouched one still shows 4.
        for (RGBQUAD& q : dib.table) q = RGBQUAD{1, 2, 3, 4};
        ASSERT_EQ(GetDIBits(m.dc, m.bitmap, 0, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 2);
        auto rgb = [&](int i) {
            return static_cast<uint32_t>(dib.table[i].rgbRed << 16 | dib.table[i].rgbGreen << 8 |
                                         dib.table[i].rgbBlue);
        };
        EXPECT_EQ(rgb(0), c.first);
        EXPECT_EQ(rgb(c.entries - 1), c.last);
        for (int i = 0; i < c.entries; ++i) EXPECT_EQ(dib.table[i].rgbReserved, 0) << i;
        // The 8-bit table fills all 256 entries, so there is no entry after it to look at. At 4
        // bits the first untouched entry is number 16.
        if (c.entries < 256) {
            EXPECT_EQ(dib.table[c.entries].rgbReserved, 4) << "nothing beyond the table";
        }
    }
    // First and last entries say nothing about the order between them, so two inner entries of the
    // 16-colour table are pinned as well.
    Dib vga(2, 2, 4);
    GetDIBits(m.dc, m.bitmap, 0, 2, vga.bits.data(), vga.Info(), DIB_RGB_COLORS);
    EXPECT_EQ(vga.table[9].rgbRed, 0xFF) << "bright red";
    EXPECT_EQ(vga.table[7].rgbGreen, 0xC0) << "light grey";
}

// Colours stored through a 24-bit DIB and read back at 24 bits, per screen:
// exact at 24 and 32 bits, five bits a channel at 16, the nearest palette entry
// below.
TEST_F(Gdi, ColoursThroughEveryScreenDepth) {
    const std::vector<uint32_t> in{0xFFFFFF, 0x000000, 0xFF0000, 0x123456, 0x808080, 0xF0F0F0};
    struct Case {
        int depth;
        std::vector<uint32_t> out;
    };
    // At 16 bits a channel keeps its top five bits: 0x12 becomes 2 of 31 and reads back as 0x10,
    // 0x80 becomes 16 and reads back as 0x84. At 8 bits 0x123456 lands on 0x003366, off by 18, 1
    // and 16. At 1 bit 0x808080 turns white because it is 127 away from white and 128 from black,
    // while pure red is nearer to black.
    const Case cases[] = {
        {32, in},
        {24, in},
        {16, {0xFFFFFF, 0x000000, 0xFF0000, 0x103152, 0x848484, 0xF7F7F7}},
        {8, {0xFFFFFF, 0x000000, 0xFF0000, 0x003366, 0x808080, 0xF2F2F2}},
        {4, {0xFFFFFF, 0x000000, 0xFF0000, 0x000080, 0x808080, 0xFFFFFF}},
        {1, {0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        win32::SetScreen(800, 600, c.depth);
        // Made after SetScreen, since the expected colours depend on the depth the bitmap stores.
        MemoryBitmap m(static_cast<int>(in.size()), 1);
        Dib row = Row24(in);
        ASSERT_EQ(SetDIBits(m.dc, m.bitmap, 0, 1, row.bits.data(), row.Info(), DIB_RGB_COLORS), 1);
        EXPECT_EQ(ReadRow24(m.dc, m.bitmap, static_cast<int>(in.size())), c.out);
    }
}

// Bottom-up DIBs: the first scan line is the bitmap's last row; rows beyond a
// short DIB stay untouched; a huge line count ends at the DIB's height.
TEST_F(Gdi, ScanLinesCountFromTheBottomOfABottomUpDib) {
    MemoryBitmap m(1, 3);
    Dib top = Row24({0x0000FF});
    // A positive height makes this DIB bottom-up. One 24-bit pixel takes 3 bytes padded to 4, so
    // scan n starts at n * 4, and + 2 reaches its red byte.
    Dib dib(1, 3, 24);
    dib.bits[0 * 4 + 2] = 0x11;   // scan 0: the bottom row
    dib.bits[2 * 4 + 2] = 0x33;   // scan 2: the top row
    EXPECT_EQ(SetDIBits(m.dc, m.bitmap, 0, 0xFFFFFFFF, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 3);
    // Read back top-down, so scan 0 is now the bitmap's top row and the two marks appear in the
    // opposite order from the way they were stored.
    Dib back(1, -3, 24);
    EXPECT_EQ(GetDIBits(m.dc, m.bitmap, 0, 3, back.bits.data(), back.Info(), DIB_RGB_COLORS), 3);
    EXPECT_EQ(back.bits[0 * 4 + 2], 0x33);
    EXPECT_EQ(back.bits[2 * 4 + 2], 0x11);
    // GetDIBits fills in the image size: 3 rows of 4 bytes.
    EXPECT_EQ(back.header.biSizeImage, 12u);
}

TEST_F(Gdi, ScanLinesComeBackWithTheirPaddingZero) {
    // A saved bitmap file holds the padding too: it must not be whatever the
    // caller's buffer held before.
    MemoryBitmap m(3, 2);
    Dib back(3, -2, 24);
    // The constructor zeroes the buffer, which would hide padding that is never written. Filling
    // it with 0xAA makes sure a zero below came from GetDIBits.
    std::fill(back.bits.begin(), back.bits.end(), 0xAA);
    EXPECT_EQ(GetDIBits(m.dc, m.bitmap, 0, 2, back.bits.data(), back.Info(), DIB_RGB_COLORS), 2);
    for (int row = 0; row < 2; ++row) {
        // Three pixels take bytes 0 to 8 of a 12-byte row. The first and the last of the three
        // padding bytes are checked in both rows.
        EXPECT_EQ(back.bits[size_t(row) * 12 + 9], 0);
        EXPECT_EQ(back.bits[size_t(row) * 12 + 11], 0);
    }
}

TEST_F(Gdi, BitBltCopiesAndCutsToBothBitmaps) {
    // Black and white exist exactly at each of these depths, so one expected row serves all three.
    for (int depth : {32, 8, 1}) {
        SCOPED_TRACE(depth);
        win32::SetScreen(800, 600, depth);
        MemoryBitmap src(4, 1), dst(3, 1);
        // The destination starts white while source pixel 0 is black, so a copy that wrongly
        // touched destination pixel 0 would show.
        Dib white = Row24({0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
        SetDIBits(dst.dc, dst.bitmap, 0, 1, white.bits.data(), white.Info(), DIB_RGB_COLORS);
        Dib row = Row24({0x000000, 0xFFFFFF, 0x000000, 0x000000});
        SetDIBits(src.dc, src.bitmap, 0, 1, row.bits.data(), row.Info(), DIB_RGB_COLORS);
        // Source pixels 1..3 to 1..3 of a 3-pixel bitmap: the last one is cut.
        EXPECT_TRUE(BitBlt(dst.dc, 1, 0, 3, 1, src.dc, 1, 0, SRCCOPY));
        // Pixel 0 keeps its white, pixel 1 takes source pixel 1 (white) and pixel 2 takes source
        // pixel 2 (black). Source pixel 3 would land at x = 3, beyond the edge.
        EXPECT_EQ(ReadRow24(dst.dc, dst.bitmap, 3), (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0}));
        // The source starts at x = 10 in a bitmap 4 wide. An area cut down to nothing still counts
        // as success; FALSE is kept for a request that is refused, as on the next line.
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 3, 1, src.dc, 10, 0, SRCCOPY)) << "nothing to copy";
        EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 0x00330008)) << "NOTSRCCOPY is not offered";
    }
}

TEST_F(Gdi, ClassLibraryContextsAndBitmapsOwnTheirHandles) {
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        // Planes and depth come from the context, because SelectObject refuses a colour bitmap of
        // another depth.
        ASSERT_TRUE(bitmap.CreateBitmap(5, 2, dc.GetDeviceCaps(PLANES), dc.GetDeviceCaps(BITSPIXEL), nullptr));
        CBitmap* old = dc.SelectObject(&bitmap);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(dc.m_hAttribDC, dc.m_hDC);
        BITMAP bm{};
        EXPECT_EQ(bitmap.GetBitmap(&bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, 5);
        // The old bitmap has to go back before the scope ends. bitmap is declared after dc and so
        // is destroyed first, and a bitmap that is still selected cannot be deleted.
        EXPECT_EQ(dc.SelectObject(old), CBitmap::FromHandle(bitmap));
        // Leaving the scope deletes the bitmap and the context.
    }
    CBitmap none;
    EXPECT_FALSE(none.CreateBitmap(0, 0, 1, 32, nullptr));
    // After a refused creation the object owns no handle, so its destructor has nothing to delete.
    EXPECT_EQ(none.m_hObject, nullptr);
}

TEST_F(Gdi, GlobalBlocksAndFileDeletion) {
    // GPTR asks for a fixed, zeroed block, so the returned handle can be used as a pointer without
    // locking.
    HGLOBAL block = GlobalAlloc(GPTR, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(block)[15], 0);
    EXPECT_EQ(GlobalLock(block), block) << "a fixed block's handle is its address";
    EXPECT_FALSE(GlobalUnlock(block)) << "a fixed block has no lock count";
    EXPECT_EQ(GlobalSize(block), 16u);
    // GlobalFree returns null for success and the handle itself for failure; the check with the
    // local variable further down shows the other case.
    EXPECT_EQ(GlobalFree(block), nullptr);

    // GHND asks for a moveable, zeroed block. Its handle must be locked to get an address, and the
    // last of its 1184 bytes is number 1183.
    HGLOBAL moveable = GlobalAlloc(GHND, 40 + 1024 + 120);
    ASSERT_NE(moveable, nullptr);
    EXPECT_EQ(GlobalSize(moveable), 40u + 1024u + 120u);
    uint8_t* p = static_cast<uint8_t*>(GlobalLock(moveable));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), moveable) << "a moveable block's handle is no address";
    EXPECT_EQ(p[40 + 1024 + 119], 0) << "zeroed";
    EXPECT_EQ(GlobalLock(moveable), p) << "locked twice";
    // Two locks are open, so the first unlock leaves one and returns TRUE. The second reaches zero
    // and returns FALSE, just as an unlock without a lock does; FALSE alone does not tell the two
    // apart.
    EXPECT_TRUE(GlobalUnlock(moveable)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(moveable)) << "unlocked";
    EXPECT_FALSE(GlobalUnlock(moveable)) << "not locked at all";
    EXPECT_EQ(GlobalFree(moveable), nullptr);
    EXPECT_EQ(GlobalSize(moveable), 0u) << "freed";
    EXPECT_EQ(GlobalLock(moveable), nullptr);

    // A moveable block of size zero still gets a handle that must be freed, but there is no
    // address to lock.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalLock(empty), nullptr) << "a block without memory";
    EXPECT_EQ(GlobalFree(empty), nullptr);
    int local = 0;
    EXPECT_EQ(GlobalFree(&local), &local) << "no block: handed back, not freed";
    EXPECT_EQ(GlobalAlloc(0x0100 /* GMEM_DISCARDABLE */, 16), nullptr);

    const std::string path = fixture::TempDir("gdi") + "/delete_me.tmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Closed before the deletion, since Windows does not delete a file that is held open this way.
    std::fclose(f);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_FALSE(DeleteFileA(path.c_str())) << "already gone";
    EXPECT_NE(GetCurrentProcessId(), 0u);
}

// Which colour a pixel takes between monochrome and colour bitmaps: the source
// context's background colour (as the source stores it) marks the 1 bits of a
// mask; a mask's 1 bits become the destination's background colour, 0 bits its
// text colour; between two monochrome bitmaps the bits go as they are.
TEST_F(Gdi, MonochromeRulesUseTheBackgroundAndTextColours) {
    const std::vector<uint32_t> picture{0xFF0000, 0xFFFFFF, 0x123456, 0x000000};
    struct Case {
        int screen;
        COLORREF background;             // of the colour source
        std::vector<uint32_t> mask;      // as black (0) and white (1) pixels
    };
    // On the 16-bit screen blue 0x56 and 0x57 both shift down to 10, so a background of 0x123457
    // matches the stored 0x123456. At 32 bits they stay different and the mask remains empty.
    const Case toMono[] = {
        {32, RGB(255, 0, 0), {0xFFFFFF, 0, 0, 0}},
        {32, RGB(0x12, 0x34, 0x56), {0, 0, 0xFFFFFF, 0}},
        {32, RGB(0x12, 0x34, 0x57), {0, 0, 0, 0}},          // exact at 32 bits
        {16, RGB(0x12, 0x34, 0x57), {0, 0, 0xFFFFFF, 0}},   // one 5-5-5 value
        {8, RGB(255, 255, 255), {0, 0xFFFFFF, 0, 0}},
    };
    for (const Case& c : toMono) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << ", background " << std::hex << c.background);
        win32::SetScreen(800, 600, c.screen);
        MemoryBitmap colour(4, 1);
        Dib row = Row24(picture);
        SetDIBits(colour.dc, colour.bitmap, 0, 1, row.bits.data(), row.Info(), DIB_RGB_COLORS);
        // For colour to monochrome it is the source context's background that counts, so it is set
        // on colour.dc and not on the mask's context.
        SetBkColor(colour.dc, c.background);
        HDC maskDc = CreateCompatibleDC(nullptr);
        HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
        HGDIOBJ old = SelectObject(maskDc, mask);
        EXPECT_TRUE(BitBlt(maskDc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY));
        EXPECT_EQ(ReadRow24(maskDc, mask, 4), c.mask);

        // And back: 1 -> background, 0 -> text, of the destination; a new
        // context has black text on white.
        EXPECT_EQ(GetTextColor(colour.dc), RGB(0, 0, 0));
        // Blue and white replace the default pair so that a copy using the defaults would fail.
        // Both colours are exact at each screen depth in the table.
        SetBkColor(colour.dc, RGB(0, 0, 255));
        SetTextColor(colour.dc, RGB(255, 255, 255));
        EXPECT_TRUE(BitBlt(colour.dc, 0, 0, 4, 1, maskDc, 0, 0, SRCCOPY));
        std::vector<uint32_t> expected;
        // A mask of white, black, black, black is expected to come back as blue, white, white,
        // white.
        for (uint32_t m : c.mask) expected.push_back(m ? 0x0000FF : 0xFFFFFF);
        EXPECT_EQ(ReadRow24(colour.dc, colour.bitmap, 4), expected);

        // Between monochrome bitmaps no colour is looked at.
        HDC otherDc = CreateCompatibleDC(nullptr);
        HBITMAP other = CreateBitmap(4, 1, 1, 1, nullptr);
        HGDIOBJ otherOld = SelectObject(otherDc, other);
        // With a black source background the colour rule would mark the black pixels and turn the
        // mask inside out, so an unchanged copy shows that the rule was not applied.
        SetBkColor(maskDc, RGB(0, 0, 0));
        SetTextColor(otherDc, RGB(255, 255, 255));
        EXPECT_TRUE(BitBlt(otherDc, 0, 0, 4, 1, maskDc, 0, 0, SRCCOPY));
        EXPECT_EQ(ReadRow24(otherDc, other, 4), c.mask);
        SelectObject(otherDc, otherOld);
        DeleteObject(other);
        DeleteDC(otherDc);
        // The mask has to leave its context first, otherwise DeleteObject refuses it and the
        // handle stays behind.
        SelectObject(maskDc, old);
        DeleteObject(mask);
        DeleteDC(maskDc);
    }
}

// SRCAND and SRCPAINT combine the stored values of the destination's depth; at
// 8 bits black is index 0 and white 255, so AND with white and OR with black
// keep the destination there too.
TEST_F(Gdi, RasterOperationsCombineTheStoredValues) {
    struct Case {
        int screen;
        DWORD rop;
        uint32_t dst, src, out;
    };
    // At 32 bits the operation works on each channel: 0xF0 AND 0x3C is 0x30, and 0xF0 OR 0x0F is
    // 0xFF. At 8 bits it works on palette indexes, so the table keeps to black and white sources
    // there, where the result is a known colour.
    const Case cases[] = {
        {32, SRCAND, 0xF0F0F0, 0x3C3C3C, 0x303030},
        {32, SRCPAINT, 0xF0F0F0, 0x0F0F0F, 0xFFFFFF},
        {32, SRCCOPY, 0xF0F0F0, 0x123456, 0x123456},
        {8, SRCAND, 0xFF0000, 0xFFFFFF, 0xFF0000},
        {8, SRCAND, 0xFF0000, 0x000000, 0x000000},
        {8, SRCPAINT, 0x0000FF, 0x000000, 0x0000FF},
        {1, SRCPAINT, 0x000000, 0xFFFFFF, 0xFFFFFF},
        {1, SRCAND, 0xFFFFFF, 0x000000, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << ", rop " << std::hex << c.rop << ", "
                                        << c.dst << " with " << c.src);
        win32::SetScreen(800, 600, c.screen);
        MemoryBitmap dst(1, 1), src(1, 1);
        Dib d = Row24({c.dst}), s = Row24({c.src});
        SetDIBits(dst.dc, dst.bitmap, 0, 1, d.bits.data(), d.Info(), DIB_RGB_COLORS);
        SetDIBits(src.dc, src.bitmap, 0, 1, s.bits.data(), s.Info(), DIB_RGB_COLORS);
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop));
        EXPECT_EQ(ReadRow24(dst.dc, dst.bitmap, 1), std::vector<uint32_t>{c.out});
    }
}

// A stretch gives each destination pixel the source pixel under its centre;
// a negative size on one side mirrors.
TEST_F(Gdi, StretchesTakeTheSourcePixelUnderEachCentre) {
    const std::vector<uint32_t> abcd{0xAA0000, 0x00BB00, 0x0000CC, 0xDDDDDD};
    const uint32_t A = abcd[0], B = abcd[1], C = abcd[2], D = abcd[3], W = 0xFFFFFF;
    struct Case {
        const char* probe;
        int x, width, srcX, srcWidth;
        std::vector<uint32_t> out;   // 8 pixels, white where nothing lands
    };
    // Destination pixel i takes source pixel floor((i + 0.5) * srcWidth / width). Halving gives
    // 0.5 * 2 = 1 and 1.5 * 2 = 3, hence B and D; four to three gives 0.67, 2 and 3.33, hence A, C
    // and D. Where the source runs out, the destination keeps its white.
    const Case cases[] = {
        {"same size", 0, 4, 0, 4, {A, B, C, D, W, W, W, W}},
        {"doubled", 0, 8, 0, 4, {A, A, B, B, C, C, D, D}},
        {"halved", 0, 2, 0, 4, {B, D, W, W, W, W, W, W}},
        {"to three", 0, 3, 0, 4, {A, C, D, W, W, W, W, W}},
        {"mirrored by the destination", 4, -4, 0, 4, {D, C, B, A, W, W, W, W}},
        {"mirrored by the source", 0, 4, 4, -4, {D, C, B, A, W, W, W, W}},
        {"source partly outside", 2, 4, 2, 4, {W, W, C, D, W, W, W, W}},
        {"cut by the bitmap", 6, 4, 0, 4, {W, W, W, W, W, W, A, B}},
    };
    MemoryBitmap src(4, 1);
    Dib row = Row24(abcd);
    SetDIBits(src.dc, src.bitmap, 0, 1, row.bits.data(), row.Info(), DIB_RGB_COLORS);
    Dib white = Row24(std::vector<uint32_t>(8, W));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        // Shared by both passes of the inner loop, so that the stretch mode set in the first is
        // still there in the second.
        MemoryBitmap dst(8, 1);
        for (bool fromDib : {false, true}) {
            SCOPED_TRACE(fromDib ? "StretchDIBits" : "StretchBlt");
            // Whitened again for each pass; otherwise the result of StretchBlt would stay and hide
            // a StretchDIBits that drew nothing.
            SetDIBits(dst.dc, dst.bitmap, 0, 1, white.bits.data(), white.Info(), DIB_RGB_COLORS);
            // SetStretchBltMode returns the mode it replaces: the default of a new context in the
            // first pass, the one just set in the second.
            EXPECT_EQ(SetStretchBltMode(dst.dc, COLORONCOLOR), fromDib ? COLORONCOLOR : BLACKONWHITE);
            if (fromDib) {
                EXPECT_EQ(StretchDIBits(dst.dc, c.x, 0, c.width, 1, c.srcX, 0, c.srcWidth, 1, row.bits.data(),
                                        row.Info(), DIB_RGB_COLORS, SRCCOPY), 1);
            } else {
                EXPECT_TRUE(StretchBlt(dst.dc, c.x, 0, c.width, 1, src.dc, c.srcX, 0, c.srcWidth, 1, SRCCOPY));
            }
            EXPECT_EQ(ReadRow24(dst.dc, dst.bitmap, 8), c.out);
        }
    }
    // Only COLORONCOLOR drops pixels; the other modes still enlarge.
    MemoryBitmap dst(8, 1);
    EXPECT_EQ(SetStretchBltMode(dst.dc, 9), 0) << "no such mode";
    // The refused mode 9 left the default in place, so shrinking 4 pixels to 2 fails while
    // enlarging 4 to 8 on the next line works.
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 0, 1, SRCCOPY)) << "an empty source";
}

// Source rectangles of a bottom-up DIB count from its bottom row.
TEST_F(Gdi, StretchDIBitsCountsABottomUpSourceFromTheBottom) {
    Dib dib(1, 3, 24);
    dib.bits[0 * 4 + 2] = 0x11;   // scan 0: the bottom row
    dib.bits[1 * 4 + 2] = 0x22;
    dib.bits[2 * 4 + 2] = 0x33;   // the top row
    MemoryBitmap dst(1, 2);
    // Two rows from source y = 0 are scans 0 and 1, the lower two. Counting from the top would
    // give 0x33 and 0x22 instead of 0x22 and 0x11.
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 2, 0, 0, 1, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                            SRCCOPY), 2);
    Dib back(1, -2, 24);
    GetDIBits(dst.dc, dst.bitmap, 0, 2, back.bits.data(), back.Info(), DIB_RGB_COLORS);
    EXPECT_EQ(back.bits[0 * 4 + 2], 0x22) << "the top of the source rectangle";
    EXPECT_EQ(back.bits[1 * 4 + 2], 0x11);
    Dib rle(1, 1, 8);
    // Run-length pixels are not decoded: zero scan lines is the answer for a refused DIB.
    rle.header.biCompression = BI_RLE8;
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 1, 1, 0, 0, 1, 1, rle.bits.data(), rle.Info(), DIB_RGB_COLORS,
                            SRCCOPY), 0);
}

TEST_F(Gdi, ClipRectanglesCutDrawingAndRectVisibleSeesThem) {
    MemoryBitmap m(8, 8);
    ASSERT_EQ(IntersectClipRect(m.dc, 2, 2, 6, 6), SIMPLEREGION);
    struct Case {
        RECT rect;
        BOOL visible;
    };
    // Right and bottom edges are exclusive. A rectangle ending at 2 stops at pixel 1 and misses
    // the clip, one ending at 3 reaches pixel (2, 2), and one starting at 6 lies just past it.
    // Empty and reversed rectangles are invisible even where they lie inside the clip, so they are
    // not put in order first.
    const Case cases[] = {
        {{0, 0, 2, 2}, FALSE}, {{0, 0, 3, 3}, TRUE}, {{5, 5, 9, 9}, TRUE},
        {{6, 0, 9, 9}, FALSE}, {{3, 3, 3, 5}, FALSE}, {{4, 4, 2, 2}, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                        << c.rect.bottom);
        EXPECT_EQ(RectVisible(m.dc, &c.rect), c.visible);
    }
    Dib white = Row24(std::vector<uint32_t>(8, 0xFFFFFF));
    // The return value counts source scan lines: one row stretched over eight still gives 1.
    EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 8, 8, 0, 0, 8, 1, white.bits.data(), white.Info(), DIB_RGB_COLORS,
                            SRCCOPY), 1);
    EXPECT_EQ(ReadRow24(m.dc, m.bitmap, 8), (std::vector<uint32_t>(8, 0))) << "row 0 lies above the clip";
    Dib all(8, -8, 24);
    GetDIBits(m.dc, m.bitmap, 0, 8, all.bits.data(), all.Info(), DIB_RGB_COLORS);
    // Eight 24-bit pixels fill 24 bytes with no padding, so the blue byte of (x, y) is at y * 24 +
    // 3 * x. Black and white need no more than one channel checked.
    EXPECT_EQ(all.bits[2 * 24 + 3 * 1], 0x00) << "(1, 2) left of the clip";
    EXPECT_EQ(all.bits[2 * 24 + 3 * 2], 0xFF) << "(2, 2) inside";
    EXPECT_EQ(all.bits[5 * 24 + 3 * 5], 0xFF) << "(5, 5) inside";
    EXPECT_EQ(all.bits[6 * 24 + 3 * 5], 0x00) << "(5, 6) below the clip";
    // Each call cuts the current clip further and never widens it. The region from 2 to 6 shares
    // nothing with 7 to 8, so nothing is visible from here on.
    EXPECT_EQ(IntersectClipRect(m.dc, 7, 7, 8, 8), NULLREGION) << "nothing left";
    const RECT whole{0, 0, 8, 8};
    EXPECT_FALSE(RectVisible(m.dc, &whole));
}

// The screen's context: its depth, bitmaps made compatible with it, and
// ReleaseDC; a memory context's compatible bitmaps take its bitmap's format.
TEST_F(Gdi, ScreenContextAndCompatibleBitmaps) {
    for (int depth : {32, 16, 8}) {
        SCOPED_TRACE(depth);
        win32::SetScreen(800, 600, depth);
        HDC screen = GetDC(nullptr);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), depth);
        // Touches an 800 x 600 screen in its last pixel alone, (799, 599); the rest hangs over the
        // edge.
        const RECT corner{799, 599, 900, 900};
        EXPECT_TRUE(RectVisible(screen, &corner));
        struct Case {
            HDC dc;
            int w, h;
            int bpp, outW;
        };
        HDC fresh = CreateCompatibleDC(screen);
        MemoryBitmap holding(2, 2);
        const Case cases[] = {
            {screen, 3, 2, depth, 3},
            {fresh, 3, 2, 1, 3},          // holds the monochrome stock bitmap
            {holding.dc, 3, 2, depth, 3},
            {screen, 0, 2, 1, 1},         // no size: 1 x 1 monochrome
        };
        for (const Case& c : cases) {
            HBITMAP b = CreateCompatibleBitmap(c.dc, c.w, c.h);
            ASSERT_NE(b, nullptr);
            BITMAP bm{};
            GetObject(b, sizeof bm, &bm);
            EXPECT_EQ(bm.bmBitsPixel, c.bpp);
            EXPECT_EQ(bm.bmWidth, c.outW);
            DeleteObject(b);
        }
        // A negative size is refused, unlike the zero width in the table, which still yields a
        // bitmap.
        EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 2), nullptr);

        // A DIB becomes a bitmap of the context's format with its pixels.
        Dib row = Row24({0xFF0000, 0xFFFFFF});
        HBITMAP ddb = CreateDIBitmap(screen, &row.header, CBM_INIT, row.bits.data(), row.Info(), DIB_RGB_COLORS);
        ASSERT_NE(ddb, nullptr);
        EXPECT_EQ(ReadRow24(screen, ddb, 2), (std::vector<uint32_t>{0xFF0000, 0xFFFFFF}));
        DeleteObject(ddb);
        Dib bad = Row24({0});
        bad.header.biCompression = BI_RLE8;
        EXPECT_EQ(CreateDIBitmap(screen, &bad.header, CBM_INIT, bad.bits.data(), bad.Info(), DIB_RGB_COLORS),
                  nullptr);

        EXPECT_EQ(SelectObject(screen, holding.bitmap), nullptr) << "bitmaps go into memory contexts";
        EXPECT_FALSE(DeleteDC(screen)) << "the screen's context is released, not deleted";
        EXPECT_TRUE(DeleteDC(fresh));
        EXPECT_EQ(ReleaseDC(nullptr, holding.dc), 0) << "a memory context is deleted, not released";
        // Released once for the single GetDC above; the second release finds nothing to give back
        // and returns 0.
        EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
        EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    }
}

}  // namespace
