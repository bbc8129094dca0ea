/*
 * Checks how the host maps PDF user space, with y growing upwards, onto view pixels counted down
 * from the top-left corner of the displayed page. Each test opens a small generated document,
 * takes its page view and calls the AcroView and PDModel table functions on it. The results are
 * compared with pixel positions worked out here from page size, rotation and zoom, or with state
 * read back through the host's own accessors. The cases also cover fixed zooms, clamping to 16
 * bits, a null view and a crop box smaller than the page.
 */
#include "host_test_support.h"

#include <cmath>

#include "host_document.h"

namespace {

using orvane::host::HostConfig;

constexpr double kDefaultZoom = 65536.0 / 51000.0;

// Converts to 16.16 fixed point, so 1.5 becomes 98304. The magnitude of v has to stay below 32768
// to fit in 32 bits, which is why the largest coordinate used below is 30000.
ASFixed Fx(double v) { return static_cast<ASFixed>(std::lround(v * 65536)); }
// Expected pixels round to nearest, and under the default rounding mode an exact half goes to the
// even neighbour: 2.5 gives 2, where lround would give 3.
int Px(double v) { return static_cast<int>(std::nearbyint(v)); }

// The function pointers are looked up once, when the fixture is constructed, and stay in use even
// when a test calls Start again for its next case.
class PageView : public HostTest {
public:
    AVPageViewRectToDevicePROTO rectToDevice =
        TableProc<AVPageViewRectToDevicePROTO>("AcroView", AVPageViewRectToDeviceSEL);
    AVPageViewPointToDevicePROTO pointToDevice =
        TableProc<AVPageViewPointToDevicePROTO>("AcroView", AVPageViewPointToDeviceSEL);
    AVPageViewGetPageToDevMatrixPROTO matrixOf =
        TableProc<AVPageViewGetPageToDevMatrixPROTO>("AcroView", AVPageViewGetPageToDevMatrixSEL);
    AVPageViewZoomToPROTO zoomTo = TableProc<AVPageViewZoomToPROTO>("AcroView", AVPageViewZoomToSEL);
    PDDocAcquirePagePROTO acquire = TableProc<PDDocAcquirePagePROTO>("PDModel", PDDocAcquirePageSEL);
    PDPageReleasePROTO release = TableProc<PDPageReleasePROTO>("PDModel", PDPageReleaseSEL);
    PDPageGetLayoutBoxPROTO layoutBox =
        TableProc<PDPageGetLayoutBoxPROTO>("PDModel", PDPageGetLayoutBoxSEL);
    PDPageGetRenderBoxPROTO renderBox =
        TableProc<PDPageGetRenderBoxPROTO>("PDModel", PDPageGetRenderBoxSEL);

    void Point(AVPageView view, double x, double y, int* dx, int* dy) {
        ASFixedPoint p{Fx(x), Fx(y)};
        // Starting from -1 makes an output the call never wrote differ from the pixels expected in
        // these tests; the -7 values in Rect serve the same end.
        AVDevCoord ox = -1, oy = -1;
        pointToDevice(view, &p, &ox, &oy);
        *dx = ox;
        *dy = oy;
    }
    AVRect Rect(AVPageView view, const ASFixedRect& r) {
        AVRect out{-7, -7, -7, -7};
        rectToDevice(view, &r, &out);
        return out;
    }
};

fixture::Page Blank(double w, double h, int rotate = 0) {
    fixture::Page page;
    page.width = w;
    page.height = h;
    page.rotate = rotate;
    page.content = "0 0 m 1 1 l S\n";
    return page;
}

// Where the displayed page shows user point (x, y) of a w x h page, in points.
void Shown(double w, double h, int rotate, double x, double y, double* X, double* Y) {
    // X and Y run right and down from the displayed top-left corner, still unscaled. On a 612 x
    // 792 page turned by 90, point (72, 100) shows at X = 100, Y = 72; unturned it shows at X =
    // 72, Y = 692.
    switch (rotate) {
    case 90: *X = y; *Y = x; break;
    case 180: *X = w - x; *Y = y; break;
    case 270: *X = h - y; *Y = w - x; break;
    default: *X = x; *Y = h - y; break;
    }
}

struct ViewCase {
    double width, height;
    int rotate;
    int viewWidth;   // 0: the default
    const char* what;
};
const ViewCase kCases[] = {
    {612, 792, 0, 0, "US Letter"},
    {595, 842, 0, 0, "A4"},
    {842, 595, 0, 0, "A4 landscape"},
    {612, 792, 90, 0, "rotated a quarter turn"},
    {612, 792, 180, 0, "upside down"},
    {300, 500, 270, 0, "small, three quarters"},
    {612, 792, 0, 1000, "given view width"},
    {400, 200, 90, 640, "rotated with a view width"},
};

TEST_F(PageView, FitWidthMapsTheDisplayedPageOntoTheView) {
    for (const ViewCase& c : kCases) {
        SCOPED_TRACE(c.what);
        HostConfig config;
        config.viewWidth = c.viewWidth;
        // The view width is part of the configuration, so the host is started anew for each case,
        // after the width is set.
        Start(config);
        AVDoc doc = Open(WritePages({Blank(c.width, c.height, c.rotate)}));
        ASSERT_NE(doc, nullptr);
        AVPageView view = orvane::host::PageViewOf(doc);
        // 90 and 270 leave a remainder of 90, and only then do the displayed width and height
        // trade places.
        bool quarter = c.rotate % 180 != 0;
        double shownW = quarter ? c.height : c.width;
        double shownH = quarter ? c.width : c.height;
        // A 400 x 200 page turned by 90 shows 200 wide, so a view width of 640 gives zoom 3.2 and
        // a displayed height of 400 * 3.2 = 1280 pixels.
        double zoom = c.viewWidth ? c.viewWidth / shownW : kDefaultZoom;
        zoomTo(view, AVZoomFitWidth, 0);
        EXPECT_EQ(orvane::host::ZoomTypeOf(view), AVZoomFitWidth);
        EXPECT_NEAR(orvane::host::ZoomOf(view), zoom, 1e-9);
        EXPECT_NEAR(orvane::host::ViewWidthOf(view), shownW * zoom, 1e-6);

        PDPage page = acquire(orvane::host::DocumentOf(doc), 0);
        ASSERT_NE(page, nullptr);
        ASFixedRect box{};
        layoutBox(page, &box);
        // The layout box stays in unrotated user space: a 612 x 792 page turned by 90 still
        // reports right 612 and top 792. Rotation enters only when the box is mapped to the device
        // below.
        EXPECT_EQ(box.left, 0);
        EXPECT_EQ(box.bottom, 0);
        EXPECT_EQ(box.right, Fx(c.width));
        EXPECT_EQ(box.top, Fx(c.height));
        ASFixedRect render{};
        renderBox(page, &render);
        EXPECT_EQ(std::make_tuple(render.left, render.top, render.right, render.bottom),
                  std::make_tuple(box.left, box.top, box.right, box.bottom));

        AVRect dev = Rect(view, box);
        EXPECT_EQ(dev.left, 0);
        EXPECT_EQ(dev.top, 0);
        EXPECT_EQ(dev.right, Px(shownW * zoom));
        EXPECT_EQ(dev.bottom, Px(shownH * zoom));

        ASFixedMatrix m{};
        matrixOf(view, &m);
        // The four corners pin down orientation and offset; the two inner points catch swapped or
        // wrongly scaled axes.
        const double points[][2] = {{0, 0},         {c.width, c.height}, {0, c.height},
                                    {c.width, 0},   {72, 100},           {c.width / 3, c.height / 5}};
        for (const auto& p : points) {
            double X, Y;
            Shown(c.width, c.height, c.rotate, p[0], p[1], &X, &Y);
            int dx, dy;
            Point(view, p[0], p[1], &dx, &dy);
            EXPECT_EQ(dx, Px(X * zoom)) << "x of (" << p[0] << ", " << p[1] << ")";
            EXPECT_EQ(dy, Px(Y * zoom)) << "y of (" << p[0] << ", " << p[1] << ")";
            // The matrix tells the same story (a b c d h v, points as rows).
            double mx = (m.a * p[0] + m.c * p[1]) / 65536.0 + m.h / 65536.0;
            double my = (m.b * p[0] + m.d * p[1]) / 65536.0 + m.v / 65536.0;
            // Matrix entries come in steps of 1/65536, and a coordinate of 842 magnifies an error
            // of half a step to about 0.006 pixel, so an exact match cannot be expected.
            EXPECT_NEAR(mx, X * zoom, 0.05);
            EXPECT_NEAR(my, Y * zoom, 0.05);
        }
        release(page);
        EXPECT_EQ(orvane::host::LiveAcquiredPages(), 0);
    }
}

TEST_F(PageView, TopLeftOfTheDisplayedPageIsTheOrigin) {
    struct Corner {
        int rotate;
        double x, y;   // the user point shown at the top-left corner
    };
    // Turning the page moves a different user-space corner to the top left: on this 300 x 400
    // page, 270 degrees brings (300, 400) there.
    const Corner corners[] = {{0, 0, 400}, {90, 0, 0}, {180, 300, 0}, {270, 300, 400}};
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.rotate);
        Start(HostConfig{});
        AVDoc doc = Open(WritePages({Blank(300, 400, c.rotate)}));
        int dx = -1, dy = -1;
        Point(orvane::host::PageViewOf(doc), c.x, c.y, &dx, &dy);
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
    }
}

TEST_F(PageView, OneTransformServesEveryPage) {
    // The view shows the second page; the others are measured in its space.
    AVDoc doc = Open(WritePages({Blank(300, 400), Blank(612, 792), Blank(200, 100, 90)}), 1);
    AVPageView view = orvane::host::PageViewOf(doc);
    EXPECT_EQ(TableProc<AVPageViewGetPageNumPROTO>("AcroView", AVPageViewGetPageNumSEL)(view), 1);
    PDPage first = acquire(orvane::host::DocumentOf(doc), 0);
    ASFixedRect box{};
    layoutBox(first, &box);
    AVRect dev = Rect(view, box);
    EXPECT_EQ(dev.left, 0);
    // The 400-point page is measured from the top of the 792-point page in view, so its top edge
    // lies 392 points down, at 503.7 and thus pixel 504. Its bottom edge meets that page's bottom
    // at 1018.
    EXPECT_EQ(dev.top, Px((792 - 400) * kDefaultZoom));
    EXPECT_EQ(dev.right, Px(300 * kDefaultZoom));
    EXPECT_EQ(dev.bottom, Px(792 * kDefaultZoom));
    release(first);
}

TEST_F(PageView, ZoomTypesAndRepaint) {
    AVDoc doc = Open(WritePages({Blank(612, 792)}));
    AVPageView view = orvane::host::PageViewOf(doc);
    double fit = orvane::host::ZoomOf(view);
    zoomTo(view, AVZoomNoVary, 2 * ASFixedOne);
    EXPECT_DOUBLE_EQ(orvane::host::ZoomOf(view), 2.0);
    int dx, dy;
    Point(view, 100, 792, &dx, &dy);
    EXPECT_EQ(dx, 200);
    EXPECT_EQ(dy, 0);
    zoomTo(view, AVZoomNoVary, 0);   // no change
    EXPECT_DOUBLE_EQ(orvane::host::ZoomOf(view), 2.0);
    // Fit width is computed afresh, so the explicit zoom of 2 leaves no trace.
    zoomTo(view, AVZoomFitWidth, 0);
    EXPECT_DOUBLE_EQ(orvane::host::ZoomOf(view), fit);
    zoomTo(view, AVZoomFitPage, 0);   // the default view shows the whole page at fit width
    EXPECT_NEAR(orvane::host::ZoomOf(view), fit, 1e-9);

    auto drawNow = TableProc<AVPageViewDrawNowPROTO>("AcroView", AVPageViewDrawNowSEL);
    drawNow(view);
    drawNow(view);
    // Two calls in a row count as two repaints; they are not merged.
    EXPECT_EQ(orvane::host::RepaintsOf(view), 2);

    auto setMode = TableProc<AVDocSetViewModePROTO>("AcroView", AVDocSetViewModeSEL);
    setMode(doc, PDUseThumbs);
    EXPECT_EQ(orvane::host::ViewModeOf(doc), PDUseThumbs);
    setMode(doc, PDUseNone);
    EXPECT_EQ(orvane::host::ViewModeOf(doc), PDUseNone);
}

TEST_F(PageView, DeviceValuesOutsideSixteenBitsAreClamped) {
    AVDoc doc = Open(WritePages({Blank(612, 792)}));
    AVPageView view = orvane::host::PageViewOf(doc);
    zoomTo(view, AVZoomNoVary, 64 * ASFixedOne);
    int dx, dy;
    // At 64 pixels per point x comes to 1920000. Merely cutting that to 16 bits would leave 19456,
    // a plausible but wrong position, hence the check for the limit itself.
    Point(view, 30000, -30000, &dx, &dy);
    EXPECT_EQ(dx, 32767);
    EXPECT_EQ(dy, 32767);
    Point(view, -30000, 30000, &dx, &dy);
    EXPECT_EQ(dx, -32768);
    EXPECT_EQ(dy, -32768);
    AVRect dev = Rect(view, ASFixedRect{Fx(-30000), Fx(30000), Fx(30000), Fx(-30000)});
    EXPECT_EQ(dev.left, -32768);
    EXPECT_EQ(dev.top, -32768);
    EXPECT_EQ(dev.right, 32767);
    EXPECT_EQ(dev.bottom, 32767);
    // Just inside the range stays exact: 500 points at 64 pixels per point.
    Point(view, 500, 792, &dx, &dy);
    EXPECT_EQ(dx, 32000);
}

TEST_F(PageView, SwappedRectangleCornersGiveTheSameBox) {
    AVDoc doc = Open(WritePages({Blank(612, 792)}));
    AVPageView view = orvane::host::PageViewOf(doc);
    // Fields run left, top, right, bottom. Top 720 lies 72 points below the page top, so left and
    // top both land on 92.5, pixel 93.
    AVRect a = Rect(view, ASFixedRect{Fx(72), Fx(720), Fx(300), Fx(700)});
    AVRect b = Rect(view, ASFixedRect{Fx(300), Fx(700), Fx(72), Fx(720)});
    EXPECT_EQ(std::make_tuple(a.left, a.top, a.right, a.bottom),
              std::make_tuple(b.left, b.top, b.right, b.bottom));
    EXPECT_EQ(a.left, Px(72 * kDefaultZoom));
    EXPECT_EQ(a.top, Px(72 * kDefaultZoom));
    EXPECT_LT(a.left, a.right);
    EXPECT_LT(a.top, a.bottom);
}

TEST_F(PageView, UnknownViewGivesZerosAndAWarning) {
    // Nonzero starting values prove that the zeros are written by the call and not left over.
    AVRect dev{1, 2, 3, 4};
    ASFixedRect r{0, Fx(10), Fx(10), 0};
    rectToDevice(nullptr, &r, &dev);
    EXPECT_EQ(std::make_tuple(dev.left, dev.top, dev.right, dev.bottom), std::make_tuple(0, 0, 0, 0));
    ASFixedMatrix m{1, 1, 1, 1, 1, 1};
    matrixOf(nullptr, &m);
    EXPECT_EQ(m.a, 0);
    // One warning for each of the two calls with a null view.
    EXPECT_EQ(warnings.size(), 2u);
}

// A page whose crop box lies inside its media box: both boxes are the crop box,
// and the crop box's corner is the view's origin.
TEST_F(PageView, LayoutAndRenderBoxesAreTheCropBox) {
    std::string path = WritePages({Blank(612, 792)});
    fz_context* ctx = orvane::host::HostContext();
    // ASSERT_TRUE returns from the test, and returning from inside fz_try would skip the unwinding
    // of MuPDF's exception stack, so a failure is carried out in this flag.
    bool ok = true;
    fz_try(ctx) {
        pdf_document* pdf = pdf_open_document(ctx, path.c_str());
        pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, 0);
        // The rectangle is given as x0, y0, x1, y1, so the crop box is 500 wide and 600 high. It
        // must be saved to the path before Open reads the file.
        pdf_dict_put_rect(ctx, page, PDF_NAME(CropBox), fz_make_rect(50, 100, 550, 700));
        pdf_save_document(ctx, pdf, path.c_str(), nullptr);
        pdf_drop_document(ctx, pdf);
    }
    fz_catch(ctx) ok = false;
    ASSERT_TRUE(ok);
    AVDoc doc = Open(path);
    AVPageView view = orvane::host::PageViewOf(doc);
    PDPage page = acquire(orvane::host::DocumentOf(doc), 0);
    ASFixedRect box{};
    layoutBox(page, &box);
    EXPECT_EQ(std::make_tuple(box.left, box.top, box.right, box.bottom),
              std::make_tuple(Fx(50), Fx(700), Fx(550), Fx(100)));
    renderBox(page, &box);
    EXPECT_EQ(std::make_tuple(box.left, box.top, box.right, box.bottom),
              std::make_tuple(Fx(50), Fx(700), Fx(550), Fx(100)));
    int dx, dy;
    Point(view, 50, 700, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // The width follows the crop box, 550 - 50 = 500 points, and not the 612 of the media box.
    EXPECT_NEAR(orvane::host::ViewWidthOf(view), 500 * kDefaultZoom, 1e-6);
    release(page);
}

}  // namespace
