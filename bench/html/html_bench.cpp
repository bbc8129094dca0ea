// Pages per second of the HTML export's per-page work against
// `mutool convert -F html` and `pdftohtml -c` on the same document, side by
// side, as ratios.
//
// Measured twice: the plug-in's per-page work in-process (the host's word
// finder, word extraction into the page model, word styles and text spans, the
// page document), and the whole `orvane -f html` command, which adds the walk
// over each page's drawing content for the rules.
//
// Usage: html_bench [PAGES] [--keep DIR]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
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

struct Peer {
    const char* label;
    std::vector<std::string> args;
    double best = 1e30;
    bool ran = true;
};

}  // namespace

int main(int argc, char** argv) {
    int pages = 200;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            dir = argv[++i];
        else
            pages = std::max(1, std::atoi(argv[i]));
    }
    if (dir.empty())
        dir = fixture::TempDir("html-bench");
    const std::string pdfPath = dir + "/report.pdf";
    try {
        fixture::WritePdf(bench::ReportDocument(pages), pdfPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "html_bench: %s\n", e.what());
        return 1;
    }
    bench::InstallWordFinderTables();

    _t_PDDoc doc;
    if (!bench::OpenDocument(pdfPath, &doc))
        return 1;

    // The whole command as a user runs it: word finder, graphics walk, spans and
    // page files, with the host's page content and page view.
    mkdir((dir + "/command").c_str(), 0755);
    Peer command{"orvane -f html (command)",
                 {ORVANE_BIN_DIR "/orvane", "-q", "-f", "html", "-o", dir + "/command/Report.html", pdfPath}};
    std::vector<Peer> peers = {
        {"mutool convert -F html", {"mutool", "convert", "-F", "html", "-o", dir + "/mutool.html", pdfPath}},
        {"pdftohtml -c", {"pdftohtml", "-c", "-q", pdfPath, dir + "/poppler"}},
    };
    // Best of three runs each, alternating, so all see the same machine state.
    double ours = 1e30, oursHtml = 1e30;
    long words = 0, spans = 0;
    for (int round = 0; round < 3; ++round) {
        words = spans = 0;
        double html = 0;
        auto start = std::chrono::steady_clock::now();
        for (int p = 0; p < doc.pageCount; ++p) {
            CPdfPage* page = new CPdfPage;
            page->Init(&doc, p, nullptr, nullptr);
            const auto htmlStart = std::chrono::steady_clock::now();
            page->BuildSpans();
            words += page->m_words->GetCount();
            spans += page->m_spans->GetCount();
            char name[64];
            std::snprintf(name, sizeof name, "/B-%04d.html", p + 1);
            page->WriteHtml((dir + name).c_str());
            html += bench::Seconds(htmlStart);
            delete page;
        }
        ours = std::min(ours, bench::Seconds(start));
        oursHtml = std::min(oursHtml, html);
        start = std::chrono::steady_clock::now();
        command.ran = bench::RunChild(command.args).ok && command.ran;
        command.best = std::min(command.best, bench::Seconds(start));
        for (Peer& peer : peers) {
            start = std::chrono::steady_clock::now();
            peer.ran = bench::RunChild(peer.args).ok && peer.ran;
            peer.best = std::min(peer.best, bench::Seconds(start));
        }
    }
    bench::CloseDocument(&doc);

    std::printf("document: %d pages, %ld words, %ld spans (%s)\n", doc.pageCount, words, spans, pdfPath.c_str());
    std::printf("%-24s %.3f s  %.1f pages/s  (of which styles, spans and page files %.3f s)\n",
                "orvane html export", ours, doc.pageCount / ours, oursHtml);
    if (command.ran)
        std::printf("%-24s %.3f s  %.1f pages/s\n", command.label, command.best, doc.pageCount / command.best);
    else
        std::printf("%-24s failed\n", command.label);
    for (const Peer& peer : peers) {
        if (!peer.ran) {
            std::printf("%-24s not available or failed\n", peer.label);
            continue;
        }
        std::printf("%-24s %.3f s  %.1f pages/s  ratio %.2f (peer time / orvane time)", peer.label, peer.best,
                    doc.pageCount / peer.best, peer.best / ours);
        if (command.ran) std::printf(", %.2f against the whole command", peer.best / command.best);
        std::printf("\n");
    }
    return 0;
}
