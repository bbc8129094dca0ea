// Page images and HTML pictures through the real orvane binary: the files a
// run writes, their sizes, the temporary files it must not leave, and runs that
// cannot write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "pdf_fixture.h"
#include "run_orvane.h"
#include "exit_status.h"

namespace {

using fixture::OrvaneRun;
using fixture::Files;

// Reads four bytes as a big-endian number: 00 00 01 90 gives 400. The cast to uint8_t keeps a byte
// above 7F from being sign-extended over the bytes already shifted in. The caller makes sure that
// at + 4 lies within the string.
uint32_t Be32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// Width and height of a PNG file from its header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& file) {
    // Eight signature bytes, the chunk length and the chunk type come first, so width starts at 16
    // and height at 20, and 24 bytes are enough. Anything else gives {0, 0}, which matches no
    // expected size.
    if (file.size() < 24 || file.substr(1, 3) != "PNG") return {0, 0};
    return {Be32(file, 16), Be32(file, 20)};
}

// The filled rectangle gives each page a picture for the HTML form. The closing newline matters,
// because Doc appends another text line.
const char kDrawing[] =
    "0 0 1 rg 100 500 200 100 re f\n"
    "BT /F1 24 Tf 0 g 72 700 Td (Page images) Tj ET\n";

// Each test works in a folder of its own, so it can compare the complete file list and notice a
// leftover as well as a missing file.
class OrvaneImages : public ::testing::Test {
protected:
    void SetUp() override { dir = fixture::TempDir("e2e-images"); }
    void Doc(int pages, int rotate = 0) {
        fixture::Pdf pdf;
        for (int n = 0; n < pages; ++n) {
            fixture::Page page;
            page.rotate = rotate;
            page.content = kDrawing + std::string("BT /F1 12 Tf 72 72 Td (page ") + std::to_string(n + 1) +
                           ") Tj ET\n";
            pdf.pages.push_back(page);
        }
        fixture::WritePdf(pdf, dir + "/report.pdf");
    }
    // Messages belong on stderr, so stdout must stay empty in each run made through here. The
    // status is left to the test, since some runs are meant to fail.
    OrvaneRun Run(const std::vector<std::string>& args) {
        OrvaneRun run = fixture::RunOrvane(dir, args);
        EXPECT_EQ(run.out, "");
        return run;
    }
    std::string dir;
};

TEST_F(OrvaneImages, OnePngPerPageAtTheViewsWidth) {
    Doc(3);
    OrvaneRun run = Run({"-q", "-f", "png", "--view-width", "400", "-o", "Report.png", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_EQ(run.err, "note: OK\n");
    // The base name is upper-cased and PNG numbers count from 000, so three pages end at 002.
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"REPORT000.png", "REPORT001.png", "REPORT002.png",
                                                    "report.pdf"}));
    // A page is 612 by 792 points; at width 400 the height is 792 * 400 / 612 = 517.6, rounded to
    // 518.
    for (const char* name : {"REPORT000.png", "REPORT002.png"})
        EXPECT_EQ(PngSize(fixture::ReadFile(dir + "/" + name)),
                  std::make_pair(400u, static_cast<uint32_t>(std::lround(792 * 400 / 612.0))));
}

TEST_F(OrvaneImages, ARotatedPageGivesAnImageOfTheRotatedSize) {
    Doc(1, 90);
    OrvaneRun run = Run({"-q", "-f", "png", "--view-width", "792", "-o", "r.png", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    // A quarter turn swaps 612 by 792, and a view 792 wide then shows one pixel a point, hence 612
    // high.
    EXPECT_EQ(PngSize(fixture::ReadFile(dir + "/R000.png")), std::make_pair(792u, 612u));
}

TEST_F(OrvaneImages, BmpFilesOnAnEightBitScreen) {
    Doc(2);
    OrvaneRun run = Run({"-q", "-f", "bmp", "--screen", "800x600x8", "-p", "2", "-o", "b.bmp", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    // The number is the page's index in the document, not a count of files written: page 2 alone
    // gives 0001.
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"B0001.bmp", "report.pdf"}));
    const std::string bmp = fixture::ReadFile(dir + "/B0001.bmp");
    // The two BMP headers take 14 + 40 = 54 bytes. Stopping here on a shorter file keeps the read
    // of byte 28, the low byte of the bits per pixel, in range.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 8) << "a palette image";
}

TEST_F(OrvaneImages, HtmlPagesWithTheirPictures) {
    Doc(2);
    OrvaneRun run = Run({"-q", "-f", "html", "-o", "Report.html", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    // HTML pages count from 1, while their pictures carry the page index from 0 and then a picture
    // number from 1. Page 2 therefore refers to REPORT001_001.jpg.
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"1.txt", "REPORT-0001.html", "REPORT-0002.html",
                                                    "REPORT000_001.jpg", "REPORT001_001.jpg",
                                                    "report.pdf"}));
    const std::string page = fixture::ReadFile(dir + "/REPORT-0002.html");
    EXPECT_NE(page.find("<IMG SRC=\"REPORT001_001.jpg\""), std::string::npos) << page;
    EXPECT_EQ(fixture::ReadFile(dir + "/REPORT001_001.jpg").substr(0, 2), "\xFF\xD8");
}

// Not even root may create a file in /proc: every page's alert, exit status 1,
// no image anywhere.
TEST_F(OrvaneImages, AnUnwritableFolderIsReportedAndNoImageIsClaimed) {
    Doc(2);
    for (const char* form : {"png", "bmp", "html"}) {
        SCOPED_TRACE(form);
        OrvaneRun run = Run({"-q", "-f", form, "-o", std::string("/proc/report.") + form, "report.pdf"});
        EXPECT_EQ(run.status, orvane::host::kExitAlert) << run.err;
        EXPECT_NE(run.err.find("note: Can't create file "), std::string::npos) << run.err;
        EXPECT_EQ(Files(dir), std::vector<std::string>{"report.pdf"});
    }
}

// A full disk: the file size limit cuts the temporary BMP and the images. Every
// page says so, the run fails, and no cut image stays.
TEST_F(OrvaneImages, AFullDiskIsReportedAndNoCutImageStays) {
    Doc(2);
    for (const char* form : {"png", "bmp"}) {
        SCOPED_TRACE(form);
        // At the default 65536/51000 pixels a point a page is about 786 by 1018 pixels, some
        // 800,000 bytes even at one byte a pixel, so its bitmap cannot fit in 200000.
        OrvaneRun run = fixture::RunOrvaneWithFileLimit(
            dir, {"-q", "-f", form, "-o", std::string("full.") + form, "report.pdf"}, 200000);
        EXPECT_EQ(run.status, orvane::host::kExitAlert) << run.err;
        EXPECT_NE(run.err.find("note: Can't create file "), std::string::npos) << run.err;
        EXPECT_EQ(Files(dir), std::vector<std::string>{"report.pdf"});
    }
}

// Two runs writing into one folder at once: each gets its own temporary files,
// so both write the same images, and no temporary file stays.
TEST_F(OrvaneImages, TwoRunsInOneFolderDoNotMixTheirImages) {
    Doc(12);
    OrvaneRun a, b;
    // Each thread fills only its own result, and both are joined before either is read.
    std::thread first([&] { a = fixture::RunOrvane(dir, {"-q", "-f", "png", "-o", "A.png", "report.pdf"}); });
    std::thread second([&] { b = fixture::RunOrvane(dir, {"-q", "-f", "png", "-o", "B.png", "report.pdf"}); });
    first.join();
    second.join();
    EXPECT_EQ(a.status, orvane::host::kExitOk) << a.err;
    EXPECT_EQ(b.status, orvane::host::kExitOk) << b.err;
    for (int n = 0; n < 12; ++n) {
        char an[32], bn[32];
        std::snprintf(an, sizeof an, "/A%03d.png", n);
        std::snprintf(bn, sizeof bn, "/B%03d.png", n);
        const std::string ai = fixture::ReadFile(dir + an), bi = fixture::ReadFile(dir + bn);
        // Checked first because two empty strings would pass the comparison below.
        EXPECT_FALSE(ai.empty()) << an;
        EXPECT_EQ(ai, bi) << an << " and " << bn << " differ";
    }
    EXPECT_EQ(Files(dir).size(), 25u) << "24 images and the document, no temporary file";
}

}  // namespace
