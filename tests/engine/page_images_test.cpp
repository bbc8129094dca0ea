// Page images and picture-region images over the host's real tables, in-process:
// the memory bitmap's BMP files, the page-image exporter's names and pixels, the
// region JPEGs and their picture items, and the failure paths.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BmpDC.h"
#include "PdfBitmap.h"
#include "PdfPage.h"
#include "PdfTempFile.h"
#include "dib_image.h"
#include "host.h"
#include "host_calls.h"
#include "host_document.h"
#include "pdf_fixture.h"
#include "run_orvane.h"
#include "PlugInMain.h"
#include "gdi_balance.h"
#include "win32_screen.h"

namespace host = orvane::host;

namespace {

uint32_t U32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}
uint16_t U16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

using fixture::Files;

bool IsTemporary(const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".tmp"; }

// What `write` gives on a disk that takes no file beyond `bytes`: a write past
// that fails (EFBIG) instead of ending the process.
template <typename Write>
bool WithFileLimit(rlim_t bytes, Write write) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small{bytes, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = write();
    setrlimit(RLIMIT_FSIZE, &old);
    return written;
}

// A page filling a blue rectangle at (100, 500)-(300, 600) with some text.
const char kDrawing[] =
    "0 0 1 rg 100 500 200 100 re f\n"
    "BT /F1 24 Tf 0 g 72 700 Td (Page images) Tj ET\n";

// The host with the plug-in loaded, in a fresh current folder; the GDI
// balance is taken once the plug-in is in and checked before the host stops.
class PageImages : public GdiBalanceTest {
protected:
    void SetUp() override {
        host::StartHost();
        host::SetAlertSink([](const host::AlertRecord&) {});
        host::SetWarningSink([this](const std::string& w) { warnings.push_back(w); });
        std::string error;
        ASSERT_TRUE(host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)", &error)) << error;
        GdiBalanceTest::SetUp();
    }
    void TearDown() override {
        GdiBalanceTest::TearDown();
        EXPECT_EQ(host::ExceptionFrameDepth(), 0);
        host::StopHost();
        host::SetAlertSink(nullptr);
        host::SetWarningSink(nullptr);
    }

    void Open(const std::vector<fixture::Page>& pages) {
        fixture::Pdf pdf;
        pdf.pages = pages;
        fixture::WritePdf(pdf, dir + "/doc.pdf");
        host::OpenResult opened = host::OpenDocument(dir + "/doc.pdf");
        ASSERT_NE(opened.doc, nullptr) << opened.error;
        window = opened.doc;
        doc = AVDocGetPDDoc(window);
    }
    void OpenDrawing(int pages = 1) {
        std::vector<fixture::Page> list(pages);
        for (auto& p : list) p.content = kDrawing;
        Open(list);
    }

    std::vector<std::string> Alerts() {
        std::vector<std::string> out;
        for (const auto& a : host::AlertsShown()) out.push_back(a.message);
        return out;
    }
    // Files of the folder other than the fixture.
    std::vector<std::string> Written() {
        std::vector<std::string> out;
        for (const std::string& f : Files(dir))
            if (f != "doc.pdf") out.push_back(f);
        return out;
    }

    std::vector<std::string> warnings;
    fixture::TempCurrentDir cwd{"page_images"};
    const std::string& dir = cwd.Dir();
    AVDoc window = nullptr;
    PDDoc doc = nullptr;
};

// ---------------------------------------------------------------- CBmpDC

TEST_F(PageImages, BmpFileLayoutsOfEveryScreenDepth) {
    struct Case {
        int screen, w, h;
        int depth;
        uint32_t table;   // bytes
        uint32_t rowBytes;
    };
    const Case cases[] = {
        {16, 100, 50, 24, 0, 300},  {8, 100, 50, 8, 1024, 100}, {1, 100, 50, 1, 8, 16},
        {4, 100, 50, 4, 64, 52},    {24, 1, 1, 24, 0, 4},       {32, 100, 50, 24, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screen) + ", " + std::to_string(c.w) + " x " +
                     std::to_string(c.h));
        win32::SetScreen(1024, 768, c.screen);
        CBmpDC* bmp = new CBmpDC;
        ASSERT_TRUE(bmp->Create(c.w, c.h));
        EXPECT_EQ(bmp->m_nWidth, c.w);
        ASSERT_TRUE(bmp->SaveBmpFile("out.bmp"));
        delete bmp;
        const std::string file = fixture::ReadFile("out.bmp");
        const uint32_t size = 54 + c.table + c.rowBytes * c.h;
        ASSERT_EQ(file.size(), size);
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(U32(file, 2), size);
        EXPECT_EQ(U32(file, 6), 0u);
        EXPECT_EQ(U32(file, 10), 54 + c.table);
        EXPECT_EQ(U32(file, 14), 40u);
        EXPECT_EQ(static_cast<int32_t>(U32(file, 18)), c.w);
        EXPECT_EQ(static_cast<int32_t>(U32(file, 22)), c.h) << "bottom row first";
        EXPECT_EQ(U16(file, 26), 1);
        EXPECT_EQ(U16(file, 28), c.depth);
        for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(U32(file, at), 0u) << "field at " << at;
        if (c.table) {
            // The system palette: black first, white last, the reserved bytes 0.
            EXPECT_EQ(U32(file, 54), 0u);
            EXPECT_EQ(U32(file, 54 + c.table - 4), 0x00FFFFFFu);
        }
    }
    EXPECT_EQ(fixture::ReadFile("out.bmp").size(), 54u + 300 * 50) << "the second save overwrote";
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(PageImages, ABitmapThatCannotBeMadeIsNeitherDrawnNorSaved) {
    for (auto size : {std::make_pair(0, 10), std::make_pair(10, -1), std::make_pair(40000, 40000)}) {
        CBmpDC* bmp = new CBmpDC;
        EXPECT_FALSE(bmp->Create(size.first, size.second));
        EXPECT_FALSE(bmp->SaveBmpFile("never.bmp"));
        delete bmp;
    }
    EXPECT_TRUE(Written().empty());
}

// The host allocator failing after the file header is written: the alert, a
// closed file the caller can remove, false, and no block kept.
TEST_F(PageImages, MemoryAllocErrorClosesTheHalfWrittenFile) {
    CBmpDC* bmp = new CBmpDC;
    ASSERT_TRUE(bmp->Create(8, 8));
    const long blocks = host::LiveBlocks();
    host::FailAllocation(1);
    EXPECT_FALSE(bmp->SaveBmpFile("half.bmp"));
    host::FailAllocation(0);
    EXPECT_EQ(Alerts(), std::vector<std::string>{"Memory Alloc Error!"});
    EXPECT_EQ(fixture::ReadFile("half.bmp").size(), 14u) << "the header only, flushed by the close";
    EXPECT_EQ(host::LiveBlocks(), blocks);
    // The object stays usable: the next save is whole.
    EXPECT_TRUE(bmp->SaveBmpFile("half.bmp"));
    EXPECT_EQ(fixture::ReadFile("half.bmp").size(), 54u + 24 * 8);
    delete bmp;
}

TEST_F(PageImages, AFileThatCannotBeCreatedOrFilled) {
    CBmpDC* bmp = new CBmpDC;
    ASSERT_TRUE(bmp->Create(64, 64));
    EXPECT_FALSE(bmp->SaveBmpFile("no/such/folder.bmp"));
    // A full disk: the file size limit stops the writes part way.
    const bool saved = WithFileLimit(1000, [&] { return bmp->SaveBmpFile("full.bmp"); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"Can't create file no/such/folder.bmp!",
                                                  "Can't create file full.bmp!"}));
    delete bmp;
}

// ---------------------------------------------------------------- page images

TEST_F(PageImages, NamesOfThePageImages) {
    std::vector<fixture::Page> pages(1235);
    Open(pages);
    struct Case {
        int index;
        PageImageKind kind;
        const char* name;
    };
    const Case cases[] = {{0, PAGE_IMAGE_BMP, "DOC0000.bmp"},  {0, PAGE_IMAGE_PNG, "DOC000.png"},
                          {12, PAGE_IMAGE_BMP, "DOC0012.bmp"}, {12, PAGE_IMAGE_PNG, "DOC012.png"},
                          {1234, PAGE_IMAGE_PNG, "DOC1234.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPdfBitmap exporter;
        exporter.ExportPage(window, doc, c.index, "DOC", c.kind);
        EXPECT_NE(fixture::ReadFile(c.name), "");
        for (const std::string& f : Written()) EXPECT_FALSE(IsTemporary(f)) << f;
    }
    EXPECT_EQ(Written().size(), 5u);
    CPdfBitmap exporter;
    exporter.ExportPage(window, doc, 1, "DOC", static_cast<PageImageKind>(2));
    EXPECT_EQ(Written().size(), 5u) << "a kind of 2 writes nothing, not even a temporary file";
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(host::LiveAcquiredPages(), 0);
}

// MuPDF's own rendering of the page through the same matrix.
fz_pixmap* MuPdfRendering(fz_context* ctx, const std::string& path, int index, AVPageView view) {
    ASFixedMatrix m;
    AVPageViewGetPageToDevMatrix(view, &m);
    const fz_matrix userToDevice = fz_make_matrix(m.a / 65536.f, m.b / 65536.f, m.c / 65536.f,
                                                  m.d / 65536.f, m.h / 65536.f, m.v / 65536.f);
    fz_document* d = fz_open_document(ctx, path.c_str());
    fz_page* page = fz_load_page(ctx, d, index);
    fz_rect box;
    fz_matrix userToPage;
    pdf_page_transform(ctx, reinterpret_cast<pdf_page*>(page), &box, &userToPage);
    fz_matrix ctm = fz_concat(fz_invert_matrix(userToPage), userToDevice);
    fz_pixmap* pix = fz_new_pixmap_from_page(ctx, page, ctm, fz_device_rgb(ctx), 0);
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, d);
    return pix;
}

// Counts the pixels where the image and MuPDF's rendering differ by more than
// `tolerance` in a channel.
int DifferingPixels(CDibImage& image, fz_pixmap* pix, int tolerance) {
    int differing = 0;
    for (int y = 0; y < std::min(pix->h, image.GetHeight()); ++y) {
        for (int x = 0; x < std::min(pix->w, image.GetWidth()); ++x) {
            const uint32_t c = image.GetColorAt(x, image.GetHeight() - 1 - y);
            const unsigned char* p = pix->samples + y * pix->stride + x * 3;
            const int d[3] = {std::abs(int((c >> 16) & 255) - p[0]), std::abs(int((c >> 8) & 255) - p[1]),
                              std::abs(int(c & 255) - p[2])};
            if (d[0] > tolerance || d[1] > tolerance || d[2] > tolerance) ++differing;
        }
    }
    return differing;
}

TEST_F(PageImages, PixelsAreMuPdfsRenderingAtTheViewsMatrix) {
    fixture::Page rotated;
    rotated.rotate = 90;
    rotated.content = kDrawing;
    fixture::Page landscape;
    landscape.width = 792;
    landscape.height = 612;
    landscape.content = kDrawing;
    for (const fixture::Page& page : {rotated, landscape}) {
        SCOPED_TRACE(page.rotate ? "/Rotate 90" : "landscape");
        Open({page});
        CPdfBitmap exporter;
        exporter.ExportPage(window, doc, 0, "P", PAGE_IMAGE_PNG);
        CDibImage image("P000.png", IMAGE_FORMAT_PNG);
        ASSERT_TRUE(image.IsValid());
        // The displayed page is 792 points wide and 612 high either way.
        const double zoom = host::ZoomOf(AVDocGetPageView(window));
        EXPECT_EQ(image.GetWidth(), std::lround(792 * zoom));
        EXPECT_EQ(image.GetHeight(), std::lround(612 * zoom));
        fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        fz_register_document_handlers(ctx);
        fz_pixmap* pix = MuPdfRendering(ctx, dir + "/doc.pdf", 0, AVDocGetPageView(window));
        // MuPDF rounds a partly covered last row or column out, the device box
        // to the nearest pixel.
        ASSERT_LE(std::abs(pix->w - image.GetWidth()), 1);
        ASSERT_LE(std::abs(pix->h - image.GetHeight()), 1);
        ASSERT_EQ(pix->x, 0);
        ASSERT_EQ(pix->y, 0);
        EXPECT_EQ(DifferingPixels(image, pix, 0), 0);
        // The blue rectangle at user (100, 500)-(300, 600) shows where the
        // window shows it: /Rotate 90 turns user (x, y) into displayed (y, x).
        const double x = page.rotate ? 550 : 110, y = page.rotate ? 150 : 612 - 590;
        EXPECT_EQ(image.GetColorAt(int(x * zoom), image.GetHeight() - 1 - int(y * zoom)), 0x0000FFu);
        fz_drop_pixmap(ctx, pix);
        fz_drop_context(ctx);
        host::CloseDocument(window);
    }
    EXPECT_TRUE(Alerts().empty());
}

// Low-depth screens: the image holds only colours of the system palette.
TEST_F(PageImages, AnEightBitScreenGivesAPaletteImage) {
    win32::SetScreen(1024, 768, 8);
    OpenDrawing();
    CPdfBitmap exporter;
    exporter.ExportPage(window, doc, 0, "P", PAGE_IMAGE_BMP);
    CDibImage image("P0000.bmp", IMAGE_FORMAT_BMP);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetBpp(), 8);
    const double zoom = host::ZoomOf(AVDocGetPageView(window));
    EXPECT_EQ(image.GetColorAt(int(150 * zoom), int(550 * zoom)), 0x0000FFu);
    EXPECT_EQ(image.GetColorAt(5, 5), 0xFFFFFFu);
}

// Two runs into one folder use temporary files of their own: a file of another
// run under the fixed name is left alone.
TEST_F(PageImages, TemporaryNamesBelongToTheRun) {
    char name[64];
    MakeTempFileName("pdfimage.tmp", name, sizeof name);
    EXPECT_EQ(std::string(name), "pdfimage-" + std::to_string(getpid()) + ".tmp");
    MakeTempFileName("~orvane.tmp", name, sizeof name);
    EXPECT_EQ(std::string(name), "~orvane-" + std::to_string(getpid()) + ".tmp");

    OpenDrawing();
    for (const char* other : {"pdfimage.tmp", "pdfimage-1.tmp"}) fixture::WriteBytes(other, "another run");
    CPdfBitmap exporter;
    exporter.ExportPage(window, doc, 0, "P", PAGE_IMAGE_PNG);
    EXPECT_EQ(Written(), (std::vector<std::string>{"P000.png", "pdfimage-1.tmp", "pdfimage.tmp"}));
    EXPECT_EQ(fixture::ReadFile("pdfimage.tmp"), "another run");
}

TEST_F(PageImages, AnImageThatCannotBeWrittenIsReportedAndRemoved) {
    OpenDrawing();
    CBmpDC* bmp = new CBmpDC;
    ASSERT_TRUE(bmp->Create(300, 300));
    ASSERT_TRUE(bmp->SaveBmpFile("source.bmp"));
    delete bmp;
    const bool converted =
        WithFileLimit(2000, [] { return ConvertBitmapFile("source.bmp", "FULL0000.bmp", IMAGE_FORMAT_BMP); });
    EXPECT_FALSE(converted);
    EXPECT_FALSE(ConvertBitmapFile("source.bmp", "no/such/folder.png", IMAGE_FORMAT_PNG));
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"Save img File Error!", "Save img File Error!"}));
    EXPECT_EQ(Written(), std::vector<std::string>{"source.bmp"}) << "no half-written image stays";
    // A file of that name from before is the user's: a failed save does not
    // remove it (here a folder of that name, which no save can open).
    ASSERT_EQ(mkdir("OLD0000.png", 0755), 0);
    EXPECT_FALSE(ConvertBitmapFile("source.bmp", "OLD0000.png", IMAGE_FORMAT_PNG));
    EXPECT_EQ(Written(), (std::vector<std::string>{"OLD0000.png", "source.bmp"}));
}

// ---------------------------------------------------------------- region images

class RegionImages : public PageImages {
protected:
    // The page model of page `index` with `boxes` as its picture regions.
    CPdfPage* Model(int index, const std::vector<AVRect>& boxes) {
        page = PDDocAcquirePage(doc, index);
        CPdfPage* model = new CPdfPage;
        model->Init(doc, index, page, AVDocGetPageView(window));
        for (const AVRect& b : boxes) model->m_regions->Add(new AVRect(b));
        return model;
    }
    void Done(CPdfPage* model) {
        delete model;
        PDPageRelease(page);
    }
    const pdfimage* Item(CPdfPage* model, int i) { return static_cast<pdfimage*>(model->m_divs->GetAt(i)); }
    PDPage page = nullptr;
};

TEST_F(RegionImages, EachMergedRegionBecomesOneJpegAndOnePictureItem) {
    OpenDrawing(5);
    const double zoom = host::ZoomOf(AVDocGetPageView(window));
    const AVDevCoord l = AVDevCoord(std::lround(100 * zoom)), t = AVDevCoord(std::lround(192 * zoom));
    const AVDevCoord r = AVDevCoord(std::lround(300 * zoom)), b = AVDevCoord(std::lround(292 * zoom));
    const AVDevCoord half = AVDevCoord((l + r) / 2), below = AVDevCoord(t + 5);
    // The blue rectangle in two overlapping halves, and a box above it.
    CPdfPage* model = Model(4, {{l, t, half, b}, {half, below, r, b}, {10, 10, 60, 40}});
    model->WriteRegionImages(AVDocGetPageView(window), page, "B", 4);
    ASSERT_EQ(model->m_divs->GetCount(), 2);
    EXPECT_EQ(Written(), (std::vector<std::string>{"1.txt", "B004_001.jpg", "B004_002.jpg"}));

    // The lowest box comes first after the merge.
    const pdfimage* merged = Item(model, 0);
    EXPECT_EQ(std::string(merged->m_css.GetString()),
              ".im0{position:absolute;top:" + std::to_string(t) + "px;left:" + std::to_string(l) +
                  "px;width:" + std::to_string(r - l) + "px;}");
    EXPECT_EQ(std::string(merged->m_html.GetString()),
              "<DIV CLASS=\"im0\"><IMG SRC=\"B004_001.jpg\" HEIGHT=" + std::to_string(b - t) +
                  " WIDTH=" + std::to_string(r - l) + " BORDER=0></DIV>");
    EXPECT_EQ(merged->m_left, l);
    EXPECT_EQ(merged->m_bottom, b);
    EXPECT_EQ(std::string(Item(model, 1)->m_html.GetString()),
              "<DIV CLASS=\"im1\"><IMG SRC=\"B004_002.jpg\" HEIGHT=30 WIDTH=50 BORDER=0></DIV>");

    // The JPEG shows the blue rectangle filling the merged box.
    CDibImage jpeg("B004_001.jpg", IMAGE_FORMAT_JPEG);
    ASSERT_TRUE(jpeg.IsValid());
    EXPECT_EQ(jpeg.GetWidth(), r - l);
    EXPECT_EQ(jpeg.GetHeight(), b - t);
    const uint32_t mid = jpeg.GetColorAt((r - l) / 2, (b - t) / 2);
    EXPECT_LT((mid >> 16) & 255, 24u);
    EXPECT_GT(mid & 255, 230u);

    // "1.txt" holds the raw matrix.
    ASFixedMatrix m;
    AVPageViewGetPageToDevMatrix(AVDocGetPageView(window), &m);
    EXPECT_EQ(fixture::ReadFile("1.txt"), "a->" + std::to_string(m.a) + "\r\nb->" + std::to_string(m.b) +
                                              "\r\nc->" + std::to_string(m.c) + "\r\nd->" +
                                              std::to_string(m.d) + "\r\nh->" + std::to_string(m.h) +
                                              "\r\nv->" + std::to_string(m.v) + "\r\n");
    EXPECT_TRUE(Alerts().empty());
    Done(model);
}

TEST_F(RegionImages, APageWithoutRegionsWritesAndDrawsNothing) {
    OpenDrawing();
    CPdfPage* model = Model(0, {});
    const long draws = host::OperationCalls("PDPageDrawContentsToWindow");
    model->WriteRegionImages(AVDocGetPageView(window), page, "B", 0);
    EXPECT_EQ(host::OperationCalls("PDPageDrawContentsToWindow"), draws);
    EXPECT_EQ(model->m_divs->GetCount(), 0);
    EXPECT_TRUE(Written().empty());
    Done(model);
}

// A region without a bitmap (empty) and a save the host interrupts: each gets
// its alert and no item, the others go on, no temporary file stays.
TEST_F(RegionImages, FailedRegionsGetTheirAlertAndNoPicture) {
    OpenDrawing();
    CPdfPage* model = Model(0, {{10, 10, 10, 40}, {10, 100, 50, 140}, {10, 200, 50, 240}});
    const long blocks = host::LiveBlocks();
    // The first host allocation is the first save's (of the lowest box).
    host::RaiseInOperation("ASmalloc", 7, 1);
    model->WriteRegionImages(AVDocGetPageView(window), page, "B", 0);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"build bitmap file fail!", "Build Bitmap Error!"}));
    ASSERT_EQ(model->m_divs->GetCount(), 1);
    EXPECT_NE(std::string(Item(model, 0)->m_html.GetString()).find("B000_002.jpg"), std::string::npos);
    EXPECT_EQ(Written(), (std::vector<std::string>{"1.txt", "B000_002.jpg"}));
    EXPECT_EQ(host::LiveBlocks(), blocks + 1) << "only the new item's list slot";
    Done(model);
}

}  // namespace
