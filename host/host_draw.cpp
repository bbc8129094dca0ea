// Page drawing: PDPageDrawContentsToWindow renders a page with MuPDF into the
// bitmap selected into a device context.
//
// The page is drawn through the caller's matrix (the page's user space to the
// context's pixels) onto white, in 24-bit colour, and the pixels are stored in
// the bitmap in that bitmap's own format through SetDIBits: the Win32 stand-in
// maps them to the nearest entry of the system palette on screens of 8 bits or
// less (no dithering, so a page drawn twice gives the same pixels).
#include <new>
#include <string>
#include <vector>

#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"
#include "windows.h"

namespace orvane::host {
namespace {

fz_matrix ToFz(const ASFixedMatrix& m) {
    return fz_make_matrix(static_cast<float>(FromFixed(m.a)), static_cast<float>(FromFixed(m.b)),
                          static_cast<float>(FromFixed(m.c)), static_cast<float>(FromFixed(m.d)),
                          static_cast<float>(FromFixed(m.h)), static_cast<float>(FromFixed(m.v)));
}

// MuPDF runs a page in its own space (the displayed page, top-left origin), so
// the user-space matrix is preceded by the way back from that space.
bool RunMatrix(PDPage page, const ASFixedMatrix& matrix, fz_matrix* ctm) {
    fz_matrix userToPage;
    fz_rect userBox;
    float width, height;
    if (!PageGeometry(page->doc, page->index, &userToPage, &userBox, &width, &height)) return false;
    *ctm = fz_concat(fz_invert_matrix(userToPage), ToFz(matrix));
    return true;
}

// Renders into `rows`: top-down rows of 24-bit blue-green-red pixels with the
// stride of a DIB. False (and a warning) when MuPDF failed; what was drawn
// before the failure stays.
bool Render(PDPage page, const fz_matrix& ctm, int width, int height, int stride,
            unsigned char* rows) {
    fz_context* ctx = HostContext();
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    std::string error;
    fz_var(pixmap);
    fz_var(device);
    fz_try(ctx) {
        pixmap = fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), width, height, nullptr, 0,
                                         stride, rows);
        fz_clear_pixmap_with_value(ctx, pixmap, 0xFF);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_run_page(ctx, page->page, device, ctm, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx) error = fz_caught_message(ctx);
    if (error.empty()) return true;
    Warn("page " + std::to_string(page->index + 1) + " cannot be drawn completely: " + error);
    return false;
}

// The window, the update rectangle and the cancel procedure are not used: the
// host draws the whole page into the whole bitmap at once.
void PageDrawContentsToWindow(PDPage page, HWND, HDC dc, ASBool, ASFixedMatrix* matrix,
                              ASFixedRect*, CancelProc, void*) {
    EnterOperation("PDPageDrawContentsToWindow");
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
    fz_matrix ctm;
    if (!RunMatrix(page, *matrix, &ctm)) return;
    const int stride = (size.bmWidth * 3 + 3) / 4 * 4;
    std::vector<unsigned char> rows;
    try {
        rows.resize(static_cast<size_t>(stride) * size.bmHeight);
    } catch (const std::bad_alloc&) {
        Warn("no memory to draw page " + std::to_string(page->index + 1));
        return;
    }
    Render(page, ctm, size.bmWidth, size.bmHeight, stride, rows.data());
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
    SetHostProc(HFT_NAME_PDMODEL, PDPageDrawContentsToWindowSEL,
                reinterpret_cast<void*>(&PageDrawContentsToWindow));
}

}  // namespace orvane::host
