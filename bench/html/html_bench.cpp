// Pages per second of the HTML export's per-page work against
// `mutool convert -F html` and `pdftohtml -c` on the same document, side by
// side, as ratios.
//
// Measured on the plug-in's side: the host's word finder, word extraction into
// the page model, word styles and text spans, and the page document. The walk
// over the drawing content and the picture images join once the host serves
// the page content tables; until then the rules of the document cost the peers
// something that they do not cost here, which favours this side a little.
//
// Usage: html_bench [PAGES] [--keep DIR]
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "PdfPage.h"
#include "host_calls.h"
#include "host_document.h"
#include "pdf_fixture.h"
#include "words_finder.h"

extern char** environ;

namespace {

// --- the plug-in's host tables: the host's word finder, a plain allocator and
// a fit-width page view (the host core's own tables are not needed).
const double kPageHeight = 792;
const double kZoom = 65536.0 / 51000.0;
void* Malloc(os_size_t n) { return std::malloc(n ? n : 1); }
void* Realloc(void* p, os_size_t n) { return std::realloc(p, n ? n : 1); }
void Free(void* p) { std::free(p); }
void RectToDevice(AVPageView, const ASFixedRect* r, AVRect* d) {
    d->left = static_cast<AVDevCoord>(r->left / 65536.0 * kZoom);
    d->right = static_cast<AVDevCoord>(r->right / 65536.0 * kZoom);
    d->top = static_cast<AVDevCoord>((kPageHeight - r->top / 65536.0) * kZoom);
    d->bottom = static_cast<AVDevCoord>((kPageHeight - r->bottom / 65536.0) * kZoom);
}
void AlertNote(const char* message) { std::fprintf(stderr, "alert: %s\n", message); }
void LayoutBox(PDPage, ASFixedRect* box) { *box = ASFixedRect{0, 792 << 16, 612 << 16, 0}; }

std::vector<void*> g_support(4), g_model(256), g_view(256);
HostFunctionTable g_supportTable, g_modelTable, g_viewTable;

void InstallTables() {
    using namespace orvane::host;
    g_support[ASmallocSEL] = reinterpret_cast<void*>(&Malloc);
    g_support[ASreallocSEL] = reinterpret_cast<void*>(&Realloc);
    g_support[ASfreeSEL] = reinterpret_cast<void*>(&Free);
    g_view[AVPageViewRectToDeviceSEL] = reinterpret_cast<void*>(&RectToDevice);
    g_view[AVAlertNoteSEL] = reinterpret_cast<void*>(&AlertNote);
    g_model[PDPageGetLayoutBoxSEL] = reinterpret_cast<void*>(&LayoutBox);
    g_model[PDDocCreateWordFinderSEL] = reinterpret_cast<void*>(&WordFinderCreate);
    g_model[PDWordFinderAcquireWordListSEL] = reinterpret_cast<void*>(&WordFinderAcquireWordList);
    g_model[PDWordFinderReleaseWordListSEL] = reinterpret_cast<void*>(&WordFinderReleaseWordList);
    g_model[PDWordFinderDestroySEL] = reinterpret_cast<void*>(&WordFinderDestroy);
    g_model[PDWordFinderGetNthWordSEL] = reinterpret_cast<void*>(&WordFinderGetNthWord);
    g_model[PDWordGetStringSEL] = reinterpret_cast<void*>(&WordGetString);
    g_model[PDWordGetNumQuadsSEL] = reinterpret_cast<void*>(&WordGetNumQuads);
    g_model[PDWordGetNthQuadSEL] = reinterpret_cast<void*>(&WordGetNthQuad);
    g_model[PDWordGetNthCharStyleSEL] = reinterpret_cast<void*>(&WordGetNthCharStyle);
    g_model[PDStyleGetFontSEL] = reinterpret_cast<void*>(&StyleGetFont);
    g_model[PDStyleGetFontSizeSEL] = reinterpret_cast<void*>(&StyleGetFontSize);
    g_model[PDStyleGetColorSEL] = reinterpret_cast<void*>(&StyleGetColor);
    g_model[PDFontGetNameSEL] = reinterpret_cast<void*>(&FontGetName);
    g_model[PDFontGetWidthsSEL] = reinterpret_cast<void*>(&FontGetWidths);
    g_supportTable = {"AcroSupport", HFT_VERSION, 4, g_support.data()};
    g_modelTable = {"PDModel", HFT_VERSION, 256, g_model.data()};
    g_viewTable = {"AcroView", HFT_VERSION, 256, g_view.data()};
    AcroSupport = &g_supportTable;
    PDModel = &g_modelTable;
    AcroView = &g_viewTable;
}

// Report-like pages: a bold heading, running text in two fonts with coloured
// and italic runs (many styles, many spans), and a ruled table.
fixture::Pdf ReportDocument(int pages) {
    static const char* vocabulary[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
                                       "conversion", "of", "pages", "into", "positioned", "html", "spans",
                                       "rules", "words", "and", "styles", "document"};
    std::mt19937 random(11);
    fixture::Pdf pdf;
    for (int p = 0; p < pages; ++p) {
        std::ostringstream content;
        content << "BT /F4 16 Tf 54 750 Td (Section " << p + 1 << " results) Tj ET\n";
        content << "BT /F2 10 Tf 12 TL 54 720 Td\n";
        for (int line = 0; line < 40; ++line) {
            if (line % 8 == 3)
                content << "0.1 0.2 0.7 rg\n";
            else if (line % 8 == 5)
                content << "/F1 10 Tf 0 0 0 0.8 k\n";
            else if (line % 8 == 6)
                content << "/F2 10 Tf 0 g\n";
            content << "[";
            for (int w = 0; w < 13; ++w)
                content << "(" << vocabulary[random() % 20] << " ) ";
            content << "] TJ T*\n";
        }
        content << "ET\n";
        // A table of 6 rows and 4 columns under the text, drawn with lines.
        content << "0.5 w\n";
        for (int row = 0; row <= 6; ++row)
            content << "54 " << 220 - row * 18 << " m 558 " << 220 - row * 18 << " l S\n";
        for (int col = 0; col <= 4; ++col)
            content << 54 + col * 126 << " 220 m " << 54 + col * 126 << " 112 l S\n";
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 4; ++col)
                content << "BT /F1 9 Tf " << 58 + col * 126 << " " << 206 - row * 18 << " Td (cell " << row << "."
                        << col << ") Tj ET\n";
        fixture::Page page;
        page.content = content.str();
        pdf.pages.push_back(page);
    }
    return pdf;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs a peer without a shell, its output thrown away; true when it exited with 0.
bool Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Peer {
    const char* label;
    std::vector<std::string> args;
    double best = 1e30;
    bool ran = true;
};

// Opens the document as the host holds it; fz_try lives here so that no
// variable of the measuring code sits between a setjmp and its longjmp.
bool OpenDocument(const std::string& path, _t_PDDoc* doc) {
    fz_context* ctx = orvane::host::HostContext();
    bool opened = true;
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        doc->doc = fz_open_document(ctx, path.c_str());
        doc->pdf = pdf_specifics(ctx, doc->doc);
        doc->pageCount = fz_count_pages(ctx, doc->doc);
    }
    fz_catch(ctx) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), fz_caught_message(ctx));
        opened = false;
    }
    return opened;
}

void CloseDocument(_t_PDDoc* doc) {
    fz_context* ctx = orvane::host::HostContext();
    fz_try(ctx) fz_drop_document(ctx, doc->doc);
    fz_catch(ctx) {}
}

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
        fixture::WritePdf(ReportDocument(pages), pdfPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "html_bench: %s\n", e.what());
        return 1;
    }
    InstallTables();

    _t_PDDoc doc;
    if (!OpenDocument(pdfPath, &doc))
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
            html += Seconds(htmlStart);
            delete page;
        }
        ours = std::min(ours, Seconds(start));
        oursHtml = std::min(oursHtml, html);
        start = std::chrono::steady_clock::now();
        command.ran = Run(command.args) && command.ran;
        command.best = std::min(command.best, Seconds(start));
        for (Peer& peer : peers) {
            start = std::chrono::steady_clock::now();
            peer.ran = Run(peer.args) && peer.ran;
            peer.best = std::min(peer.best, Seconds(start));
        }
    }
    CloseDocument(&doc);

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
