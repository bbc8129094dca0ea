// Words per second of the text export's per-page work (the host's word finder,
// word extraction into the page model, plain-text layout and writing) against
// `pdftotext -layout` on the same document, measured side by side.
//
// Usage: words_bench [PAGES] [--keep DIR] [--reference FILE]
//
// --reference checks that the text written (DIR/ours.txt) holds the bytes of
// FILE, say the ours.txt of a run of the build before a change.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "PdfPage.h"
#include "host_calls.h"
#include "host_document.h"
#include "pdf_fixture.h"
#include "words_finder.h"

extern char** environ;

namespace {

// --- the plug-in's host tables, filled with the host's word finder and a
// plain allocator and page view (the host core's own tables are not needed).
const double kPageHeight = 792;
void* Malloc(os_size_t n) { return std::malloc(n ? n : 1); }
void* Realloc(void* p, os_size_t n) { return std::realloc(p, n ? n : 1); }
void Free(void* p) { std::free(p); }
void RectToDevice(AVPageView, const ASFixedRect* r, AVRect* d) {
    // Fit-width zoom of the default view: 65536 / 51000 pixels per point.
    const double zoom = 65536.0 / 51000.0;
    d->left = static_cast<AVDevCoord>(r->left / 65536.0 * zoom);
    d->right = static_cast<AVDevCoord>(r->right / 65536.0 * zoom);
    d->top = static_cast<AVDevCoord>((kPageHeight - r->top / 65536.0) * zoom);
    d->bottom = static_cast<AVDevCoord>((kPageHeight - r->bottom / 65536.0) * zoom);
}
void LayoutBox(PDPage, ASFixedRect* box) { *box = ASFixedRect{0, 792 << 16, 612 << 16, 0}; }

std::vector<void*> g_support(4), g_model(256), g_view(256);
HostFunctionTable g_supportTable, g_modelTable, g_viewTable;

void InstallTables() {
    using namespace orvane::host;
    g_support[ASmallocSEL] = reinterpret_cast<void*>(&Malloc);
    g_support[ASreallocSEL] = reinterpret_cast<void*>(&Realloc);
    g_support[ASfreeSEL] = reinterpret_cast<void*>(&Free);
    g_view[AVPageViewRectToDeviceSEL] = reinterpret_cast<void*>(&RectToDevice);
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

// Dense pages of running text: 66 lines of 14 words in three colour spaces,
// with kerned TJ arrays as typesetters write them.
fixture::Pdf DenseDocument(int pages) {
    static const char* vocabulary[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
                                       "conversion", "of", "pages", "into", "plain", "text", "layout",
                                       "columns", "words", "and", "lines", "document"};
    std::mt19937 random(7);
    fixture::Pdf pdf;
    for (int p = 0; p < pages; ++p) {
        std::ostringstream content;
        content << "BT /F2 9 Tf 11 TL 54 760 Td\n";
        for (int line = 0; line < 66; ++line) {
            // Mostly black text, a coloured line now and then.
            if (line % 22 == 0)
                content << "0 g\n";
            else if (line % 22 == 10)
                content << "0.8 0.1 0.1 rg\n";
            else if (line % 22 == 11)
                content << "0 0 0 1 k\n";
            content << "[";
            for (int w = 0; w < 14; ++w) {
                const char* word = vocabulary[random() % 20];
                const size_t half = std::strlen(word) / 2;
                // A kerned pair inside the word, then the space.
                content << "(" << std::string(word, half) << ") 15 (" << (word + half) << " ) ";
            }
            content << "] TJ T*\n";
        }
        content << "ET\n";
        fixture::Page page;
        page.content = content.str();
        pdf.pages.push_back(page);
    }
    return pdf;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs pdftotext -layout without a shell; true when it exited with 0.
bool RunPdftotext(const std::string& pdf, const std::string& out) {
    std::vector<std::string> args = {"pdftotext", "-layout", "-enc", "Latin1", pdf, out};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "pdftotext", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OpenDocument(fz_context* ctx, const std::string& path, _t_PDDoc* doc) {
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        doc->doc = fz_open_document(ctx, path.c_str());
        doc->pdf = pdf_specifics(ctx, doc->doc);
        doc->pageCount = fz_count_pages(ctx, doc->doc);
    }
    fz_catch(ctx) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), fz_caught_message(ctx));
        return false;
    }
    return true;
}

void CloseDocument(fz_context* ctx, fz_document* doc) {
    fz_try(ctx) fz_drop_document(ctx, doc);
    fz_catch(ctx) {}
}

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

// The first byte offset where two files differ, -1 when they hold the same
// bytes, -2 when one cannot be read.
long FirstDifference(const std::string& a, const std::string& b) {
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    long result = -2;
    if (fa && fb) {
        result = -1;
        for (long at = 0;; ++at) {
            const int ca = std::fgetc(fa), cb = std::fgetc(fb);
            if (ca != cb) {
                result = at;
                break;
            }
            if (ca == EOF)
                break;
        }
    }
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return result;
}

// Reports whether `ours` holds the bytes of `reference`; false when not.
bool SameAsReference(const std::string& ours, const std::string& reference) {
    const long at = FirstDifference(ours, reference);
    if (at == -1) {
        std::printf("output: the same bytes as %s\n", reference.c_str());
        return true;
    }
    if (at == -2)
        std::printf("output: cannot compare %s with %s\n", ours.c_str(), reference.c_str());
    else
        std::printf("output: DIFFERS from %s at byte %ld\n", reference.c_str(), at);
    return false;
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
        fixture::WritePdf(DenseDocument(pages), pdfPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "words_bench: %s\n", e.what());
        return 1;
    }
    InstallTables();

    fz_context* ctx = orvane::host::HostContext();
    _t_PDDoc doc;
    if (!OpenDocument(ctx, pdfPath, &doc))
        return 1;

    // The floor: MuPDF interpreting the pages into a device that keeps nothing.
    double floor = 1e30;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int p = 0; p < doc.pageCount; ++p)
            RunIntoNothing(ctx, doc.doc, p);
        floor = std::min(floor, Seconds(start));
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
        ours = std::min(ours, Seconds(start));

        start = std::chrono::steady_clock::now();
        peerRan = RunPdftotext(pdfPath, dir + "/pdftotext.txt") && peerRan;
        theirs = std::min(theirs, Seconds(start));
    }
    CloseDocument(ctx, doc.doc);

    std::printf("document: %d pages, %ld words (%s)\n", doc.pageCount, words, pdfPath.c_str());
    std::printf("orvane text export:  %.3f s  %.0f words/s\n", ours, words / ours);
    const bool same = reference.empty() || SameAsReference(dir + "/ours.txt", reference);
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
