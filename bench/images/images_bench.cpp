// Page images and HTML pictures against the established tools, side by side, as
// ratios in one run (best of three, runs alternating):
//
// - PNG: `orvane -f png` against `mutool draw -o X%d.png` and `pdftoppm -png`
//   at the same pixel size (the page view's width);
// - BMP: `orvane -f bmp` against the uncompressed images of the same tools
//   (`mutool draw -o X%d.pnm`, `pdftoppm` PPM), neither writes BMP;
// - HTML of pages full of vector drawing (one picture JPEG per region) against
//   `pdftohtml -c`, which renders each page's background image.
//
// Peak memory of the orvane runs is given for the document and for one of half
// its pages: it must not grow with the page count.
//
// Usage: images_bench [PAGES] [--keep DIR]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_process.h"
#include "pdf_fixture.h"

namespace {

// The page view's default width: fit-width zoom of a Letter page at 65536/51000.
constexpr int kWidth = 786;

// Report pages: text, a ruled table and a chart of curves and bars.
fixture::Pdf Document(int pages, bool drawingOnly) {
    std::mt19937 random(7);
    fixture::Pdf pdf;
    for (int p = 0; p < pages; ++p) {
        std::ostringstream c;
        if (!drawingOnly) {
            c << "BT /F4 16 Tf 54 750 Td (Section " << p + 1 << ") Tj ET\n";
            c << "BT /F2 10 Tf 12 TL 54 720 Td\n";
            for (int line = 0; line < 25; ++line) c << "(the quick brown fox jumps over the lazy dog, page images) ' \n";
            c << "ET\n";
        }
        // Drawing: bars, a filled curve, a stroked polyline of many segments.
        const int top = drawingOnly ? 740 : 380;
        for (int bar = 0; bar < 12; ++bar)
            c << (bar % 3) * 0.4 << " 0.3 " << 1 - (bar % 4) * 0.2 << " rg " << 60 + bar * 40 << " "
              << top - 200 << " 30 " << 40 + random() % 150 << " re f\n";
        for (int blob = 0; blob < (drawingOnly ? 6 : 1); ++blob) {
            const int y = top - 260 - blob * 80;
            c << "0.8 0.2 0.1 rg 100 " << y << " m 150 " << y + 60 << " 300 " << y - 60 << " 400 " << y
              << " c 450 " << y + 40 << " 500 " << y - 40 << " 540 " << y << " c 300 " << y - 70
              << " 100 " << y << " v f\n";
        }
        c << "0 0 0.5 RG 1 w 60 " << top - 230 << " m\n";
        for (int i = 1; i <= 60; ++i) c << 60 + i * 8 << " " << top - 230 + static_cast<int>(random() % 40) << " l\n";
        c << "S\n";
        fixture::Page page;
        page.content = c.str();
        pdf.pages.push_back(page);
    }
    return pdf;
}

struct Peer {
    std::string label;
    std::vector<std::string> args;
    std::string folder;   // emptied and made before each run
    double best = 1e30;
    long peakKiB = 0;
    bool ran = true;
};

void Fresh(const std::string& folder) {
    std::string cmd = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "images_bench: cannot make %s\n", folder.c_str());
}

void Measure(std::vector<Peer>& peers) {
    for (int round = 0; round < 3; ++round) {
        for (Peer& peer : peers) {
            Fresh(peer.folder);
            bench::ChildRun run = bench::RunChild(peer.args, peer.folder);
            peer.ran = peer.ran && run.ok;
            peer.best = std::min(peer.best, run.seconds);
            peer.peakKiB = std::max(peer.peakKiB, run.peakKiB);
        }
    }
}

void Report(const char* title, int pages, const std::vector<Peer>& peers) {
    std::printf("\n%s (%d pages)\n", title, pages);
    const Peer& ours = peers.front();
    for (const Peer& peer : peers) {
        if (!peer.ran) {
            std::printf("  %-34s not available or failed\n", peer.label.c_str());
            continue;
        }
        std::printf("  %-34s %7.3f s  %6.1f pages/s  peak %6.1f MB", peer.label.c_str(), peer.best,
                    pages / peer.best, peer.peakKiB / 1024.0);
        if (&peer != &ours && ours.ran) std::printf("  ratio %.2f (peer time / orvane time)", peer.best / ours.best);
        std::printf("\n");
    }
}

Peer Orvane(const std::string& label, const std::string& form, const std::string& pdf, const std::string& out) {
    return {label, {ORVANE_BIN_DIR "/orvane", "-q", "-f", form, "-o", out + "/D." + form, pdf}, out};
}

}  // namespace

int main(int argc, char** argv) {
    int pages = 100;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            dir = argv[++i];
        else
            pages = std::max(2, std::atoi(argv[i]));
    }
    if (dir.empty()) dir = fixture::TempDir("images-bench");
    const std::string doc = dir + "/doc.pdf", half = dir + "/half.pdf", drawing = dir + "/drawing.pdf";
    try {
        fixture::WritePdf(Document(pages, false), doc);
        fixture::WritePdf(Document(pages / 2, false), half);
        fixture::WritePdf(Document(pages, true), drawing);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "images_bench: %s\n", e.what());
        return 1;
    }
    const std::string w = std::to_string(kWidth);

    std::vector<Peer> png = {
        Orvane("orvane -f png", "png", doc, dir + "/png-orvane"),
        {"mutool draw -o X%d.png -w " + w, {"mutool", "draw", "-q", "-w", w, "-o", dir + "/png-mutool/X%d.png", doc},
         dir + "/png-mutool"},
        {"pdftoppm -png -scale-to-x " + w,
         {"pdftoppm", "-png", "-scale-to-x", w, "-scale-to-y", "-1", doc, dir + "/png-poppler/X"},
         dir + "/png-poppler"},
        Orvane("orvane -f png, half the pages", "png", half, dir + "/png-half"),
    };
    Measure(png);
    Report("PNG page images", pages, png);

    std::vector<Peer> bmp = {
        Orvane("orvane -f bmp", "bmp", doc, dir + "/bmp-orvane"),
        {"mutool draw -o X%d.pnm -w " + w, {"mutool", "draw", "-q", "-w", w, "-o", dir + "/bmp-mutool/X%d.pnm", doc},
         dir + "/bmp-mutool"},
        {"pdftoppm (PPM) -scale-to-x " + w,
         {"pdftoppm", "-scale-to-x", w, "-scale-to-y", "-1", doc, dir + "/bmp-poppler/X"}, dir + "/bmp-poppler"},
        Orvane("orvane -f bmp, half the pages", "bmp", half, dir + "/bmp-half"),
    };
    Measure(bmp);
    Report("BMP page images", pages, bmp);

    std::vector<Peer> html = {
        Orvane("orvane -f html", "html", drawing, dir + "/html-orvane"),
        {"pdftohtml -c", {"pdftohtml", "-c", "-q", drawing, dir + "/html-poppler/X"}, dir + "/html-poppler"},
    };
    Measure(html);
    Report("HTML of vector drawing, with pictures", pages, html);
    std::printf("\none page bitmap of %d x %d at 32 bits: %.1f MB\n", kWidth, 1018, kWidth * 1018 * 4 / 1048576.0);
    return 0;
}
