// The whole text export (`orvane -q -o OUT FILE.pdf`) of a document whose page
// tree is a single /Pages node over all its pages, each a line of its own: the
// cost of finding every page, which a lookup from the root made quadratic.
//
// Usage: page_tree_bench [PAGES] [--keep DIR] [--orvane PATH] [--compare-with PATH]
//
// PAGES defaults to 100,000. --compare-with runs another orvane build (say, the
// one before a change) on the same document and checks both write the same bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_process.h"
#include "pdf_fixture.h"
#include "raw_pdf.h"

namespace {

std::string FlatDocument(int pages) {
    fixture::RawPdf pdf;
    const int first = 10;
    std::string kids;
    for (int p = 0; p < pages; ++p) kids += std::to_string(first + 2 * p) + " 0 R ";
    pdf.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    pdf.objects[2] = "<< /Type /Pages /Count " + std::to_string(pages) +
                     " /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Kids [" +
                     kids + "] >>";
    pdf.objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (int p = 0; p < pages; ++p) {
        const int page = first + 2 * p;
        const std::string text = "(page " + std::to_string(p + 1) + ")";
        pdf.objects[page] =
            "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R >>";
        pdf.objects[page + 1] = fixture::StreamBody("BT /F1 12 Tf 72 720 Td " + text + " Tj ET");
    }
    return pdf.Bytes();
}

bool EndsWithLastPage(const std::string& file, int pages) {
    const std::string text = fixture::ReadFile(file);
    const std::string last = "page " + std::to_string(pages) + "\r\n";
    return text.size() >= last.size() &&
           text.compare(text.size() - last.size(), last.size(), last) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int pages = 100000;
    std::string dir, orvane = ORVANE_BIN_DIR "/orvane", other;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) dir = argv[++i];
        else if (std::strcmp(argv[i], "--orvane") == 0 && i + 1 < argc) orvane = argv[++i];
        else if (std::strcmp(argv[i], "--compare-with") == 0 && i + 1 < argc) other = argv[++i];
        else pages = std::max(1, std::atoi(argv[i]));
    }
    if (dir.empty()) dir = fixture::TempDir("page-tree-bench");
    const std::string pdf = dir + "/flat.pdf";
    fixture::WriteBytes(pdf, FlatDocument(pages));

    bench::ChildRun ours = bench::RunChild({orvane, "-q", "-o", "orvane.txt", pdf}, dir);
    std::printf("document: one /Pages node over %d pages, %ld bytes (%s)\n", pages,
                bench::FileSize(pdf), pdf.c_str());
    if (!ours.ok || !EndsWithLastPage(dir + "/orvane.txt", pages)) {
        std::printf("orvane failed or lost pages: run %s -o orvane.txt %s by hand to see why\n",
                    orvane.c_str(), pdf.c_str());
        return 1;
    }
    std::printf("orvane -f text:        %9.3f s  peak %7ld KiB\n", ours.seconds, ours.peakKiB);
    if (other.empty()) return 0;
    bench::ChildRun theirs = bench::RunChild({other, "-q", "-o", "other.txt", pdf}, dir);
    if (!theirs.ok) {
        std::printf("%s failed on the document\n", other.c_str());
        return 1;
    }
    std::printf("the other build:       %9.3f s  peak %7ld KiB\n", theirs.seconds, theirs.peakKiB);
    return bench::SameAsReference(dir + "/orvane.txt", dir + "/other.txt") ? 0 : 1;
}
