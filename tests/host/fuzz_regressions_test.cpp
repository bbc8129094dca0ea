// Every input the PDF fuzzer ever found stays a test: it opens or is refused
// with a message, its pages come and go, and nothing stays acquired or leaks
// (the sanitizer build checks the leaks).
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_document.h"
#include "host_test_support.h"

namespace {

std::vector<std::string> RegressionInputs() {
    std::vector<std::string> files;
    std::string dir = ORVANE_SOURCE_DIR "/fuzz/regressions/host_pdf";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzRegressions : public HostTest {};

TEST_F(FuzzRegressions, EveryKeptInputOpensOrIsRefusedCleanly) {
    std::vector<std::string> inputs = RegressionInputs();
    ASSERT_FALSE(inputs.empty()) << "no inputs under fuzz/regressions/host_pdf";
    auto acquire = reinterpret_cast<PDDocAcquirePagePROTO>(
        orvane::host::HostTable("PDModel")->procs[PDDocAcquirePageSEL]);
    auto release = reinterpret_cast<PDPageReleasePROTO>(
        orvane::host::HostTable("PDModel")->procs[PDPageReleaseSEL]);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        orvane::host::OpenResult opened = orvane::host::OpenDocument(input);
        if (!opened.doc) {
            EXPECT_FALSE(opened.error.empty());
            EXPECT_EQ(opened.error.find('\n'), std::string::npos);
            continue;
        }
        PDDoc doc = orvane::host::DocumentOf(opened.doc);
        int pages = orvane::host::PageCountOf(doc);
        EXPECT_GT(pages, 0);
        for (int i = 0; i < pages && i < 16; ++i)
            if (PDPage page = acquire(doc, i)) release(page);
        orvane::host::CloseDocument(opened.doc);
        EXPECT_EQ(orvane::host::LiveAcquiredPages(), 0);
    }
}

}  // namespace
