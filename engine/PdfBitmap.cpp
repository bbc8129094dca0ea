// Page images and the conversion of the temporary BMP files.
#include "PdfBitmap.h"

#include <cstdio>
#include <new>

#include "BmpDC.h"
#include "PdfTempFile.h"
#include "host_calls.h"

const char kBuildBitmapError[] = "Build Bitmap Error!";

namespace {

const char kPageTempFile[] = "pdfimage.tmp";

void CopyName(const CString& name, char (&buffer)[256]) {
    std::snprintf(buffer, sizeof buffer, "%s", name.GetString());
}

bool Exists(const char* name) {
    FILE* file = std::fopen(name, "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

}  // namespace

CBmpDC* NewBmpDC() {
    try {
        return new CBmpDC;
    } catch (CMemoryException* e) {
        e->Delete();
        AVAlertNote("Error");
        return nullptr;
    }
}

void GetPageDevice(PDPage page, AVPageView view, AVRect* device, ASFixedMatrix* matrix) {
    ASFixedRect box;
    PDPageGetRenderBox(page, &box);
    AVPageViewRectToDevice(view, &box, device);
    AVPageViewGetPageToDevMatrix(view, matrix);
}

// The matrix is not shifted to the box: pixel (x, y) of the bitmap is device
// point (x, y) of the view.
CBmpDC* DrawPageBitmap(PDPage page, const AVRect& device, ASFixedMatrix matrix) {
    CBmpDC* bitmap = NewBmpDC();
    if (!bitmap) return nullptr;
    if (!bitmap->Create(device.right - device.left, device.bottom - device.top)) {
        delete bitmap;
        AVAlertNote(kBuildBitmapError);
        return nullptr;
    }
    PDPageDrawContentsToWindow(page, nullptr, bitmap->m_hDC, 0, &matrix, nullptr, nullptr,
                               nullptr);
    return bitmap;
}

bool ConvertBitmapFile(CString sourceName, CString targetName, ImageFormat type) {
    CDibImage* image = new (std::nothrow) CDibImage(IMAGE_FORMAT_BMP);
    if (!image) {
        AVAlertNote("Can't create image!");
        return false;
    }
    char name[256];
    CopyName(sourceName, name);
    image->LoadFile(name, IMAGE_FORMAT_BMP);
    CopyName(targetName, name);
    const bool existed = Exists(name);
    volatile bool saved = false;
    HostExceptionFrame frame;
    ASPushExceptionFrame(&frame, &RestoreFrame);
    if (setjmp(frame) == 0) {
        saved = image->SaveFile(name, type);
        ASPopExceptionFrame();
    } else {
        ASPopExceptionFrame();
    }
    delete image;
    // A save that did not finish (a full disk, a folder without write access,
    // the host raised) leaves no half file under the output's name. A file that
    // was there before is not removed: the save may never have opened it.
    if (!saved) {
        if (!existed) DeleteFileA(name);
        AVAlertNote("Save img File Error!");
    }
    return saved;
}

void CPdfBitmap::ExportPage(AVDoc window, PDDoc doc, int32_t pageIndex, const char* baseName,
                            PageImageKind kind) {
    PDPage page = PDDocAcquirePage(doc, pageIndex);
    if (!page) return;
    AVPageView view = AVDocGetPageView(window);
    AVRect device;
    ASFixedMatrix matrix;
    GetPageDevice(page, view, &device, &matrix);
    CBmpDC* bitmap = DrawPageBitmap(page, device, matrix);
    if (bitmap) {
        char tempName[64];
        MakeTempFileName(kPageTempFile, tempName, sizeof tempName);
        const bool saved = bitmap->SaveBmpFile(tempName);
        delete bitmap;
        // Only a complete temporary file is converted; SaveBmpFile has said why
        // there is none.
        char name[256];
        if (saved && kind == PAGE_IMAGE_BMP) {
            std::snprintf(name, sizeof name, "%s%04d.bmp", baseName, static_cast<int>(pageIndex));
            ConvertBitmapFile(tempName, name, IMAGE_FORMAT_BMP);
        } else if (saved && kind == PAGE_IMAGE_PNG) {
            std::snprintf(name, sizeof name, "%s%03d.png", baseName, static_cast<int>(pageIndex));
            ConvertBitmapFile(tempName, name, IMAGE_FORMAT_PNG);
        }
        DeleteFileA(tempName);
    }
    PDPageRelease(page);
}
