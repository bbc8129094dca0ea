// Page drawing: PDPageDrawContentsToWindow renders a page with MuPDF into the
// bitmap selected into a device context.
//
// The page is drawn through the caller's matrix (the page's user space to the
// context's pixels) onto white, in 24-bit colour, and the pixels are stored in
// the bitmap in that bitmap's own format through SetDIBits: the Win32 stand-in
// maps them to the nearest entry of the system palette on screens of 8 bits or
// less (no dithering, so a page drawn twice gives the same pixels). The pixels
// may come ready from a page worker or from the display list of the page's one
// reading (page_readings.h); they are the same as a drawing made here.
#include <new>
#include <string>
#include <vector>

#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"
#include "page_readings.h"
#include "windows.h"

namespace orvane::host {
namespace {

// The page's geometry, which a drawing needs: false when MuPDF cannot give it.
bool HasGeometry(PDPage page) {
    fz_matrix userToPage;
    fz_rect userBox;
    float width, height;
    return PageGeometry(page->doc, page->index, &userToPage, &userBox, &width, &height);
}

// The window, the update rectangle and the cancel procedure are not used: the
// host draws the whole page into the whole bitmap at once.
void PageDrawContentsToWindow(PDPage page, HWND, HDC dc, ASBool, ASFixedMatrix* matrix,
                              ASFixedRect*, CancelProc, void*) {
    if (!IsLivePage(page) || !matrix) {
        Warn("PDPageDrawContentsToWindow without an acquired page or a matrix");
        return;
    }
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAP size{};
    if (!bitmap || GetObject(bitmap, sizeof size, &size) != sizeof size || size.bmWidth < 1 ||
        size.bmHeight < 1) {
        Warn("PDPageDrawContentsToWindow into a device context without a bitmap");
        return;
    }
    if (!HasGeometry(page)) return;
    const int stride = DrawingStride(size.bmWidth);
    // A drawing made ahead by a page worker, or replayed from what the page's
    // one reading recorded, has the pixels of a drawing made now.
    DrawingAsked asked;
    asked.matrix = *matrix;
    asked.width = size.bmWidth;
    asked.height = size.bmHeight;
    std::vector<unsigned char> rows;
    if (!TakeDrawing(page, asked, &rows)) {
        try {
            rows.assign(static_cast<size_t>(stride) * size.bmHeight, 0);
        } catch (const std::bad_alloc&) {
            Warn("no memory to draw page " + std::to_string(page->index + 1));
            return;
        }
        std::string error;
        if (!DrawPage(HostContext(), page->pdfPage, *matrix, size.bmWidth, size.bmHeight, stride,
                      rows.data(), &error))
            Warn("page " + std::to_string(page->index + 1) + " cannot be drawn completely: " +
                 error);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.bmWidth;
    info.bmiHeader.biHeight = -size.bmHeight;   // top down, as MuPDF draws
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBits(dc, bitmap, 0, static_cast<UINT>(size.bmHeight), rows.data(), &info, DIB_RGB_COLORS);
}

}  // namespace

void RegisterDrawProcs() {
    Implement<op::PDPageDrawContentsToWindow>(&PageDrawContentsToWindow);
}

}  // namespace orvane::host
