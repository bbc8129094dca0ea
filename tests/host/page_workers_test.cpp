// Pages read ahead on worker threads: the host's answers to the word finder and
// the page content are the same, call for call, with and without workers, also
// for pages that break or fail in a worker; what a page keeps goes with it, and
// what was prepared and never asked for is dropped.
#include "host_test_support.h"

#include <cstring>
#include <sstream>

#include "bench_documents.h"
#include "page_content.h"
#include "host_document.h"
#include "page_readings.h"
#include "page_workers.h"
#include "word_finder.h"

namespace {

using namespace orvane::host;

class PageWorkers : public HostTest {
protected:
    // The host started with `jobs` page-reading threads and the document at
    // `path` open in a window, with the page operations the tests call.
    struct Opened {
        AVDoc window;
        PDDoc doc;
        PDDocAcquirePagePROTO acquire;
        PDPageReleasePROTO release;
    };
    Opened OpenWithJobs(const std::string& path, int jobs) {
        HostConfig config;
        config.jobs = jobs;
        Start(config);
        Opened opened;
        opened.acquire = TableProc<PDDocAcquirePagePROTO>("PDModel", PDDocAcquirePageSEL);
        opened.release = TableProc<PDPageReleasePROTO>("PDModel", PDPageReleaseSEL);
        opened.window = Open(path);
        opened.doc = DocumentOf(opened.window);
        return opened;
    }

    // Every page in turn as the HTML export reads it: the page, its words with
    // their quads and styles, its elements with their boxes and path data. The
    // answers are written out as text, one line per thing answered.
    std::string ReadAll(const std::string& path, int jobs, int* mostKept = nullptr,
                        int* mostPrepared = nullptr) {
        const auto [window, doc, acquire, release] = OpenWithJobs(path, jobs);
        std::ostringstream out;
        for (int p = 0; p < PageCountOf(doc); ++p) {
            if (settle_) SettlePreparations();
            PDPage page = acquire(doc, p);
            out << "page " << p << (page ? "" : " unread") << "\n";
            if (!page) continue;
            PDWordFinder finder = WordFinderCreate(doc, nullptr, nullptr, nullptr, 2, 0, nullptr);
            ASInt32 count = 0;
            WordFinderAcquireWordList(finder, p, nullptr, nullptr, false, &count);
            for (ASInt32 i = 0; i < count; ++i) {
                PDWord word = WordFinderGetNthWord(finder, i);
                char text[128];
                WordGetString(word, text, sizeof text);
                Quad q;
                WordGetNthQuad(word, 0, &q);
                PDStyle style = WordGetNthCharStyle(finder, word, 0);
                PDColorValueRec color;
                StyleGetColor(style, &color);
                char font[64];
                FontGetName(StyleGetFont(style), font, sizeof font);
                out << text << " " << q.tl.h << "," << q.tl.v << "," << q.br.h << "," << q.br.v << " "
                    << font << " " << StyleGetFontSize(style) << " " << color.space << ":"
                    << color.value[0] << "," << color.value[1] << "\n";
            }
            WordFinderReleaseWordList(finder, p);
            WordFinderDestroy(finder);
            PDEContent content = AcquirePDEContent(page, nullptr);
            for (ASInt32 i = 0; i < ContentGetNumElems(content); ++i) {
                PDEElement el = ContentGetElem(content, i);
                ASFixedRect box;
                ElementGetBBox(el, &box);
                out << "element " << ObjectGetType(el) << " " << box.left << "," << box.top << ","
                    << box.right << "," << box.bottom << " " << PathGetData(el, nullptr, 0) << "\n";
            }
            if (content) ReleasePDEContent(page, nullptr);
            if (mostKept) *mostKept = std::max(*mostKept, KeptPageReadings());
            if (mostPrepared) *mostPrepared = std::max(*mostPrepared, PreparedReadings());
            release(page);
        }
        CloseDocument(window);
        EXPECT_EQ(PreparedReadings(), 0) << "the workers' readings go with the document";
        EXPECT_EQ(KeptPageReadings(), 0);
        return out.str();
    }

    // Every page drawn as the page images and the picture regions draw them: the
    // host's drawing where it has one ready, else a drawing of the page now; the
    // pixels of all pages hashed into one line per page. With `read`, each page's
    // words and content are read first, as the HTML export reads them.
    // With `settle`, each page is asked for once the workers have done what was
    // queued before it.
    std::string DrawAll(const std::string& path, int jobs, bool read, bool settle = false) {
        const auto [window, doc, acquire, release] = OpenWithJobs(path, jobs);
        std::ostringstream out;
        for (int p = 0; p < PageCountOf(doc); ++p) {
            if (settle) SettlePreparations();
            PDPage page = acquire(doc, p);
            if (read) {
                PDWordFinder finder = WordFinderCreate(doc, nullptr, nullptr, nullptr, 2, 0, nullptr);
                ASInt32 count = 0;
                WordFinderAcquireWordList(finder, p, nullptr, nullptr, false, &count);
                WordFinderDestroy(finder);
                PDEContent content = AcquirePDEContent(page, nullptr);
                if (content) ReleasePDEContent(page, nullptr);
            }
            DrawingAsked asked;
            asked.matrix = ASFixedMatrix{84211, 0, 0, -84211, 0, 1018 << 16};
            asked.width = 786;
            asked.height = 1018;
            std::vector<unsigned char> rows;
            if (!TakeDrawing(page, asked, &rows)) {
                rows.assign(size_t(DrawingStride(asked.width)) * asked.height, 0);
                std::string error;
                DrawPage(HostContext(), page->pdfPage, asked.matrix, asked.width, asked.height,
                         DrawingStride(asked.width), rows.data(), &error);
            }
            unsigned long hash = 5381;
            for (unsigned char c : rows) hash = hash * 33 + c;
            out << p << " " << rows.size() << " " << hash << "\n";
            release(page);
        }
        CloseDocument(window);
        EXPECT_EQ(PreparedReadings(), 0);
        return out.str();
    }

    // A manual with a page whose content stream is garbage from the middle on
    // and a blank page.
    std::string Document(int pages) {
        fixture::Pdf pdf = bench::ManualDocument(pages);
        pdf.pages[3].content += " BT /F1 12 Tf 72 700 Td (kept) Tj ET 1 2 zz BT /F1 12 Tf (cut";
        pdf.pages[5].content = "";
        return Write(pdf, "manual.pdf");
    }

    // Each page is asked for only once the workers have prepared what was
    // queued before it, for the tests that count what the workers did.
    bool settle_ = false;
};

TEST_F(PageWorkers, AnswersAreTheSameWithAndWithoutWorkers) {
    const std::string path = Document(40);
    const std::string alone = ReadAll(path, 1);
    // The host racing its workers, as in a run.
    EXPECT_EQ(ReadAll(path, 2), alone);
    int kept = 0, prepared = 0;
    const long used = PreparedReadingsUsed();
    settle_ = true;
    EXPECT_EQ(ReadAll(path, 4, &kept, &prepared), alone);
    EXPECT_GT(PreparedReadingsUsed(), used + 20) << "most pages came from the workers";
    EXPECT_EQ(kept, 1) << "only the page held keeps its reading";
    EXPECT_GT(prepared, 0) << "the workers prepared pages ahead";
    EXPECT_LE(prepared, 2 * 3) << "two pages ahead per worker at most";
}

TEST_F(PageWorkers, APageThatFailsInAWorkerIsReadOnDemand) {
    const std::string path = Document(12);
    const std::string alone = ReadAll(path, 1);
    // Page 8 fails in the worker alone: the host reads it again itself.
    const long failed = PreparationsFailed();
    FailPreparationOf(7);
    settle_ = true;
    EXPECT_EQ(ReadAll(path, 3), alone);
    EXPECT_EQ(PreparationsFailed(), failed + 1);
}

TEST_F(PageWorkers, PagesAskedOutOfOrderOrTwiceGetTheSameAnswers) {
    // Backwards, skipping, and the same page twice: prepared readings of pages
    // the plug-in jumps over are dropped, and every answer is as without workers.
    const std::string path = Document(20);
    auto visit = [&](int jobs) {
        const auto [window, doc, acquire, release] = OpenWithJobs(path, jobs);
        std::ostringstream out;
        for (int p : {0, 1, 2, 9, 3, 3, 15, 14, 19, 0}) {
            PDPage page = acquire(doc, p);
            PDEContent content = AcquirePDEContent(page, nullptr);
            out << p << ":" << ContentGetNumElems(content) << " ";
            ReleasePDEContent(page, nullptr);
            PDWordFinder finder = WordFinderCreate(doc, nullptr, nullptr, nullptr, 2, 0, nullptr);
            ASInt32 count = 0;
            WordFinderAcquireWordList(finder, p, nullptr, nullptr, false, &count);
            char text[64] = "";
            if (count) WordGetString(WordFinderGetNthWord(finder, count - 1), text, sizeof text);
            out << count << " " << text << "\n";
            WordFinderDestroy(finder);
            release(page);
        }
        CloseDocument(window);
        return out.str();
    };
    EXPECT_EQ(visit(4), visit(1));
}

TEST_F(PageWorkers, PageImagesComeDrawnFromTheWorkersWithTheSamePixels) {
    const std::string path = Document(16);
    const std::string alone = DrawAll(path, 1, false);
    EXPECT_EQ(DrawAll(path, 3, false), alone);
    const DrawingsServed before = DrawingsServedSoFar();
    EXPECT_EQ(DrawAll(path, 3, false, true), alone);
    EXPECT_GT(DrawingsServedSoFar().prepared, before.prepared + 8);
}

TEST_F(PageWorkers, PagesReadAndDrawnAreDrawnFromTheirOneReading) {
    // Words, content and drawing of each page: with one thread the drawing
    // replays what the page's one pass recorded, from the second page on.
    const std::string path = Document(10);
    const std::string plain = DrawAll(path, 1, false);
    const DrawingsServed before = DrawingsServedSoFar();
    EXPECT_EQ(DrawAll(path, 1, true), plain);
    EXPECT_EQ(DrawingsServedSoFar().fromList, before.fromList + 9);
    // With workers the pages ahead come read and drawn.
    EXPECT_EQ(DrawAll(path, 3, true), plain);
    const DrawingsServed threaded = DrawingsServedSoFar();
    EXPECT_EQ(DrawAll(path, 3, true, true), plain);
    EXPECT_GT(DrawingsServedSoFar().prepared, threaded.prepared + 4);
}

}  // namespace
