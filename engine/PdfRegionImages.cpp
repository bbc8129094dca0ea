// Picture-region images: the page drawn once, each merged region cut out of that
// drawing, saved through a temporary BMP file as a JPEG file beside the HTML
// pages, and a picture item for the page's DIV list.
#include <cstdio>
#include <cstdlib>

#include "BmpDC.h"
#include "PdfBitmap.h"
#include "PdfPage.h"
#include "PdfRegions.h"
#include "PdfTempFile.h"
#include "host_calls.h"

namespace {

const char kRegionTempFile[] = "~orvane.tmp";

// The diagnostic file "1.txt": the raw 16.16 entries of the page-to-device
// matrix. A file that cannot be opened is skipped.
void WriteMatrixFile(const ASFixedMatrix& m) {
    FILE* file = std::fopen("1.txt", "wb");
    if (!file) return;
    std::fprintf(file, "a->%d\r\nb->%d\r\nc->%d\r\nd->%d\r\nh->%d\r\nv->%d\r\n",
                 static_cast<int>(m.a), static_cast<int>(m.b), static_cast<int>(m.c),
                 static_cast<int>(m.d), static_cast<int>(m.h), static_cast<int>(m.v));
    std::fclose(file);
}

// Saves the region bitmap to the temporary file inside a host exception frame.
bool SaveRegionBitmap(CBmpDC* bitmap, const char* tempName) {
    volatile bool saved = false;
    HostExceptionFrame frame;
    ASPushExceptionFrame(&frame, &RestoreFrame);
    if (setjmp(frame) == 0) {
        saved = bitmap->SaveBmpFile(tempName);
        if (!saved) AVAlertNote(kBuildBitmapError);
        ASPopExceptionFrame();
    } else {
        ASPopExceptionFrame();
        AVAlertNote("build bitmap file fail!");
    }
    return saved;
}

// Cuts `box` out of the page bitmap and writes it as `jpegName`. False, after a
// message, when no JPEG file was written.
bool WriteRegionJpeg(CBmpDC* page, const AVRect& box, const char* jpegName) {
    CBmpDC* region = NewBmpDC();
    if (!region) return false;
    const int width = box.right - box.left, height = box.bottom - box.top;
    bool written = false;
    if (!region->Create(width, height)) {
        AVAlertNote(kBuildBitmapError);
    } else {
        region->BitBlt(0, 0, width, height, page, box.left, box.top, SRCCOPY);
        char tempName[64];
        MakeTempFileName(kRegionTempFile, tempName, sizeof tempName);
        if (SaveRegionBitmap(region, tempName))
            written = ConvertBitmapFile(tempName, jpegName, IMAGE_FORMAT_JPEG);
        DeleteFileA(tempName);
    }
    delete region;
    return written;
}

void AddPictureItem(CPdfList* divs, int m, const AVRect& box, const char* jpegName) {
    pdfimage* item = new pdfimage;
    item->m_css.Format(".im%d{position:absolute;top:%dpx;left:%dpx;width:%dpx;}", m, box.top,
                       box.left, std::abs(box.right - box.left));
    item->m_html.Format("<DIV CLASS=\"im%d\"><IMG SRC=\"%s\" HEIGHT=%d WIDTH=%d BORDER=0></DIV>", m,
                        jpegName, box.bottom - box.top, box.right - box.left);
    item->m_left = box.left;
    item->m_top = box.top;
    item->m_right = box.right;
    item->m_bottom = box.bottom;
    // Add answers the unchanged count when the host has no memory to grow the list.
    const int before = divs->GetCount();
    if (divs->Add(item) == before) delete item;
}

}  // namespace

// A region whose JPEG file was not written gets no picture item: the page never
// points at a missing or stale image.
void CPdfPage::WriteRegionImages(AVPageView view, PDPage page, const char* baseName,
                                 int pageIndex) {
    if (m_regions->GetSize() == 0) return;
    MergeRegions(m_regions);
    AVRect device;
    ASFixedMatrix matrix;
    GetPageDevice(page, view, &device, &matrix);
    WriteMatrixFile(matrix);
    CBmpDC* pageBitmap = DrawPageBitmap(page, device, matrix);
    if (!pageBitmap) return;
    for (int m = 0; m < static_cast<int>(m_regions->GetSize()); ++m) {
        const AVRect box = *static_cast<AVRect*>(m_regions->GetAt(m));
        char jpegName[256];
        std::snprintf(jpegName, sizeof jpegName, "%s%03d_%03d.jpg", baseName, pageIndex, m + 1);
        if (WriteRegionJpeg(pageBitmap, box, jpegName)) AddPictureItem(m_divs, m, box, jpegName);
    }
    delete pageBitmap;
}

bool CPdfPage::ConvertBitmapFile(CString sourceName, CString targetName, int imageType) {
    return ::ConvertBitmapFile(sourceName, targetName, static_cast<ImageFormat>(imageType));
}
