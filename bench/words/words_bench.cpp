// Words per second of the text export's per-page work (the host's word finder,
// word extraction into the page model, plain-text layout and writing) against
// `pdftotext -layout` on the same document, measured side by side.
//
// Usage: words_bench [PAGES] [--keep DIR] [--reference FILE]
//
// --reference checks that the text written (DIR/ours.txt) holds the bytes of
// FILE, say the ours.txt of a run of the build before a change.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "PdfPage.h"
#include "bench_documents.h"
#include "bench_process.h"
#include "bench_tables.h"
#include "host_calls.h"
#include "host_document.h"
#include "pdf_fixture.h"
#include "word_finder.h"

namespace {

void RunIntoNothing(fz_context* ctx, fz_document* doc, int index) {
    fz_page* page = nullptr;
    fz_device* dev = nullptr;
    fz_var(page);
    fz_var(dev);
    fz_try(ctx) {
        page = fz_load_page(ctx, doc, index);
        dev = fz_new_device_of_size(ctx, sizeof(fz_device));
        fz_run_page(ctx, page, dev, fz_identity, nullptr);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, dev);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) {}
}

}  // namespace

int main(int argc, char** argv) {
    int pages = 200;
    std::string dir, reference;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--reference") == 0 && i + 1 < argc)
            reference = argv[++i];
        else
            pages = std::max(1, std::atoi(argv[i]));
    }
    if (dir.empty())
        dir = fixture::TempDir("words-bench");
    const std::string pdfPath = dir + "/dense.pdf";
    try {
        fixture::WritePdf(bench::WordsDocument(pages), pdfPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "words_bench: %s\n", e.what());
        return 1;
    }
    bench::InstallWordFinderTables();

    fz_context* ctx = orvane::host::HostContext();
    _t_PDDoc doc;
    if (!bench::OpenDocument(pdfPath, &doc))
        return 1;

    // The floor: MuPDF interpreting the pages into a device that keeps nothing.
    double floor = 1e30;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int p = 0; p < doc.pageCount; ++p)
            RunIntoNothing(ctx, doc.doc, p);
        floor = std::min(floor, bench::Seconds(start));
    }

    // Best of three runs each, alternating, so both see the same machine state.
    double ours = 1e30, theirs = 1e30;
    long words = 0;
    bool peerRan = true;
    for (int round = 0; round < 3; ++round) {
        const std::string outPath = dir + "/ours.txt";
        FILE* out = std::fopen(outPath.c_str(), "wb");
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", outPath.c_str());
            return 1;
        }
        words = 0;
        auto start = std::chrono::steady_clock::now();
        for (int p = 0; p < doc.pageCount; ++p) {
            CPdfPage* page = new CPdfPage;
            page->Init(&doc, p, nullptr, nullptr);
            words += page->m_words->GetCount();
            page->BuildTextLines();
            page->WriteTextLines(out);
            delete page;
        }
        std::fclose(out);
        ours = std::min(ours, bench::Seconds(start));

        start = std::chrono::steady_clock::now();
        peerRan = bench::RunChild({"pdftotext", "-layout", "-enc", "Latin1", pdfPath, dir + "/pdftotext.txt"}).ok &&
                  peerRan;
        theirs = std::min(theirs, bench::Seconds(start));
    }
    bench::CloseDocument(&doc);

    std::printf("document: %d pages, %ld words (%s)\n", doc.pageCount, words, pdfPath.c_str());
    std::printf("orvane text export:  %.3f s  %.0f words/s\n", ours, words / ours);
    const bool same = reference.empty() || bench::SameAsReference(dir + "/ours.txt", reference);
    if (!peerRan) {
        std::printf("pdftotext -layout:   not available (install poppler-utils)\n");
        return same ? 0 : 1;
    }
    std::printf("pdftotext -layout:   %.3f s  %.0f words/s\n", theirs, words / theirs);
    std::printf("(MuPDF interpretation alone: %.3f s)\n", floor);
    std::printf("ratio (pdftotext time / orvane time): %.2f  (>= 1 means orvane is as fast or faster)\n",
                theirs / ours);
    return same ? 0 : 1;
}
