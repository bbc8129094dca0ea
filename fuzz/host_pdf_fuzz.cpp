// The host's PDF handling on arbitrary bytes: open, walk the pages through the
// operations the plug-in calls, read each page's words and drawing content,
// walk the outline, close. Nothing may crash, hang or leak.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "content_reader.h"
#include "host.h"
#include "host_document.h"
#include "words_extract.h"
#include "host_procs.h"
#include "host_selectors.h"

namespace {

// Looks up the host table by name and casts the entry at `selector` to `Proc`. Neither the cast
// nor the index is checked, so the PROTO type, the table name and the SEL constant must all belong
// to the same call.
template <typename Proc>
Proc P(const char* table, unsigned selector) {
    return reinterpret_cast<Proc>(orvane::host::HostTable(table)->procs[selector]);
}

// Every bookmark of the outline, each title read into a small buffer, without
// recursion and bounded in the number of steps.
void WalkOutline(PDDoc doc) {
    // Walks depth first with an explicit stack, so deep nesting cannot exhaust the call stack.
    auto root = P<PDDocGetBookmarkRootPROTO>("PDModel", PDDocGetBookmarkRootSEL);
    auto valid = P<PDBookmarkIsValidPROTO>("PDModel", PDBookmarkIsValidSEL);
    auto title = P<PDBookmarkGetTitlePROTO>("PDModel", PDBookmarkGetTitleSEL);
    auto children = P<PDBookmarkHasChildrenPROTO>("PDModel", PDBookmarkHasChildrenSEL);
    auto first = P<PDBookmarkGetFirstChildPROTO>("PDModel", PDBookmarkGetFirstChildSEL);
    auto next = P<PDBookmarkGetNextPROTO>("PDModel", PDBookmarkGetNextSEL);
    std::vector<PDBookmark> todo{root(doc)};
    // The step limit ends the walk even if the outline's links form a cycle. Popped handles that
    // turn out invalid count as steps too.
    for (int steps = 0; !todo.empty() && steps < 100000; ++steps) {
        PDBookmark b = todo.back();
        todo.pop_back();
        // Handles are pushed unchecked, so this test is what ends a chain of siblings.
        if (!valid(b)) continue;
        char buffer[16];
        title(b, buffer, sizeof buffer);
        // The sibling goes in below the child: for A with child A1 and sibling B, the order is A,
        // A1, B.
        todo.push_back(next(b));
        if (children(b)) todo.push_back(first(b));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process id keeps parallel fuzzing processes from overwriting each other's input.
    static const std::string path = "/tmp/orvane-fuzz-" + std::to_string(getpid()) + ".pdf";
    if (!orvane::host::HostRunning()) {
        orvane::host::StartHost();
        orvane::host::SetWarningSink([](const std::string&) {});
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes, which must be on disk before the host opens the path.
    std::fclose(file);

    orvane::host::OpenResult opened = orvane::host::OpenDocument(path, "", 0);
    if (opened.doc) {
        PDDoc doc = orvane::host::DocumentOf(opened.doc);
        AVPageView view = orvane::host::PageViewOf(opened.doc);
        auto acquire = P<PDDocAcquirePagePROTO>("PDModel", PDDocAcquirePageSEL);
        auto release = P<PDPageReleasePROTO>("PDModel", PDPageReleaseSEL);
        auto layout = P<PDPageGetLayoutBoxPROTO>("PDModel", PDPageGetLayoutBoxSEL);
        auto toDevice = P<AVPageViewRectToDevicePROTO>("AcroView", AVPageViewRectToDeviceSEL);
        auto matrix = P<AVPageViewGetPageToDevMatrixPROTO>("AcroView", AVPageViewGetPageToDevMatrixSEL);
        int pages = orvane::host::PageCountOf(doc);
        // Eight pages at most, so a file claiming thousands cannot stall a run.
        for (int i = 0; i < pages && i < 8; ++i) {
            PDPage page = acquire(doc, i);
            ASFixedRect box{};
            AVRect dev{};
            ASFixedMatrix m{};
            layout(page, &box);
            toDevice(view, &box, &dev);
            matrix(view, &m);
            // From here on the page is dereferenced and has to be released, so a null one goes no
            // further.
            if (!page) continue;
            orvane::host::PageWords words;
            (void)orvane::host::ExtractPageWords(orvane::host::HostContext(), page->page, &words);
            (void)orvane::host::ReadPageContent(orvane::host::HostContext(), page->pdfPage);
            release(page);
        }
        // Must come before CloseDocument, as `doc` was obtained from the open document.
        WalkOutline(doc);
        orvane::host::CloseDocument(opened.doc);
    }
    // Outside the branch, so input the host refused to open is removed as well.
    unlink(path.c_str());
    return 0;
}
