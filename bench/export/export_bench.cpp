// The whole text export as a user runs it (`orvane -q -f text -o OUT FILE.pdf`:
// host start, plug-in load, dialogs, every page through the word finder and the
// text layout) against `pdftotext -layout` on the same large document, side by
// side: wall time and peak memory of each child process.
//
// Usage: export_bench [PAGES] [--keep DIR] [--orvane PATH] [--compare-with PATH] [--reference FILE]
//
// --compare-with runs another orvane build (say, the one before a change) on
// the same document and checks that both write the same bytes; --reference
// checks the output against a file kept from such a run.
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_process.h"
#include "pdf_fixture.h"

int main(int argc, char** argv) {
    int pages = 500;
    std::string dir, orvane = ORVANE_BIN_DIR "/orvane", other, reference;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) dir = argv[++i];
        else if (std::strcmp(argv[i], "--orvane") == 0 && i + 1 < argc) orvane = argv[++i];
        else if (std::strcmp(argv[i], "--compare-with") == 0 && i + 1 < argc) other = argv[++i];
        else if (std::strcmp(argv[i], "--reference") == 0 && i + 1 < argc) reference = argv[++i];
        else pages = std::max(1, std::atoi(argv[i]));
    }
    if (dir.empty()) dir = fixture::TempDir("export-bench");
    const std::string pdf = dir + "/dense.pdf";
    const bool made = bench::InChild([&] {
        fixture::WritePdf(bench::DenseTextDocument(pages), pdf);
        return true;
    });
    if (!made) {
        std::fprintf(stderr, "cannot write %s\n", pdf.c_str());
        return 1;
    }
    struct rusage self;
    getrusage(RUSAGE_SELF, &self);

    // Best of three runs each, alternating, so both see the same machine state;
    // peak memory is the largest of the runs.
    bench::ChildRun ours, theirs;
    ours.seconds = theirs.seconds = 1e30;
    bool oursOk = true, theirsOk = true;
    for (int round = 0; round < 3; ++round) {
        bench::ChildRun a = bench::RunChild({orvane, "-q", "-o", "orvane.txt", pdf}, dir);
        oursOk = oursOk && a.ok;
        ours.seconds = std::min(ours.seconds, a.seconds);
        ours.peakKiB = std::max(ours.peakKiB, a.peakKiB);
        bench::ChildRun b = bench::RunChild({"pdftotext", "-layout", "-enc", "Latin1", pdf, dir + "/pdftotext.txt"}, dir);
        theirsOk = theirsOk && b.ok;
        theirs.seconds = std::min(theirs.seconds, b.seconds);
        theirs.peakKiB = std::max(theirs.peakKiB, b.peakKiB);
    }
    std::printf("document: %d dense pages, %ld bytes (%s)\n", pages, bench::FileSize(pdf), pdf.c_str());
    if (!oursOk) {
        std::printf("orvane failed: run %s -o orvane.txt %s by hand to see why\n", orvane.c_str(),
                    pdf.c_str());
        return 1;
    }
    std::printf("orvane -f text:      %7.3f s  peak %7ld KiB  output %ld bytes\n", ours.seconds,
                ours.peakKiB, bench::FileSize(dir + "/orvane.txt"));
    bool same = true;
    if (!other.empty()) {
        bench::ChildRun r = bench::RunChild({other, "-q", "-o", "reference.txt", pdf}, dir);
        if (!r.ok) {
            std::printf("%s failed on the document\n", other.c_str());
            same = false;
        } else {
            same = bench::SameAsReference(dir + "/orvane.txt", dir + "/reference.txt") && same;
        }
    }
    if (!reference.empty())
        same = bench::SameAsReference(dir + "/orvane.txt", reference) && same;
    if (!theirsOk) {
        std::printf("pdftotext -layout:   not available (install poppler-utils)\n");
        return same ? 0 : 1;
    }
    std::printf("pdftotext -layout:   %7.3f s  peak %7ld KiB  output %ld bytes\n", theirs.seconds,
                theirs.peakKiB, bench::FileSize(dir + "/pdftotext.txt"));
    std::printf("ratio (pdftotext time / orvane time): %.2f  (target 1.0 or better)\n",
                theirs.seconds / ours.seconds);
    std::printf("memory (orvane peak / pdftotext peak): %.2f  (no child's peak is below this bench's own %ld KiB)\n",
                static_cast<double>(ours.peakKiB) / static_cast<double>(theirs.peakKiB), self.ru_maxrss);
    return same ? 0 : 1;
}
