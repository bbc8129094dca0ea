// The orvane command with page workers writes what it writes with one thread:
// every file byte for byte, and the same messages, on a long generated manual
// (with a page whose content is garbage from the middle on) and on fixture
// documents, for every output form.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "bench_documents.h"
#include "pdf_fixture.h"
#include "run_orvane.h"

namespace {

using fixture::Files;

// names and bytes run in parallel: bytes[i] is the content of the file names[i]. The status stays
// -1 until a run fills it in.
struct Output {
    int status = -1;
    std::string err;
    std::vector<std::string> names;
    std::vector<std::string> bytes;
};

// Each form and job count gets its own directory under `where`, so the runs don't overwrite each
// other: "html" with "4" works in html-j4. An empty `jobs` leaves out -j altogether, which tests
// the command's default, in html-jdefault.
Output Convert(const std::string& pdf, const std::string& format, const std::string& jobs,
            const std::string& where) {
    const std::string dir = where + "/" + format + "-j" + (jobs.empty() ? "default" : jobs);
    mkdir(dir.c_str(), 0755);
    // The output name is the same for every job count, so file names can be compared directly
    // between directories.
    std::vector<std::string> args = {"-f", format, "-o", "out." + format, pdf};
    if (!jobs.empty()) args.insert(args.begin(), {"-j", jobs});
    fixture::OrvaneRun r = fixture::RunOrvane(dir, args);
    Output run;
    run.status = r.status;
    run.err = r.err;
    run.names = Files(dir);
    for (const std::string& name : run.names) run.bytes.push_back(fixture::ReadFile(dir + "/" + name));
    return run;
}

void ExpectSameRuns(const Output& a, const Output& b) {
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.err, b.err);
    // This has to be an ASSERT: equal name lists mean equally long byte lists, which keeps the
    // indexing below in bounds.
    ASSERT_EQ(a.names, b.names);
    // Comparing inside EXPECT_TRUE keeps whole binary files out of the failure message.
    for (size_t i = 0; i < a.names.size(); ++i)
        EXPECT_TRUE(a.bytes[i] == b.bytes[i]) << a.names[i] << " differs";
}

class Jobs : public ::testing::Test {
protected:
    // The directory is made on first use and then reused, so all runs of one test share a parent.
    // gtest builds a new fixture for each test, so tests don't share it.
    std::string Dir() {
        if (dir.empty()) dir = fixture::TempDir("e2e-jobs");
        return dir;
    }
    std::string dir;
};

TEST_F(Jobs, EveryFormWritesTheSameWithWorkersAsWithOneThread) {
    fixture::Pdf pdf = bench::ManualDocument(36);
    // The eighth page starts with readable text, then has stray operands, unmatched brackets and a
    // string that never closes. The tenth page is left empty.
    pdf.pages[7].content += " BT /F1 12 Tf 72 700 Td (kept) Tj ET 1 2 zz ]]] BT /F1 12 Tf (cut";
    pdf.pages[9].content = "";
    const std::string path = Dir() + "/manual.pdf";
    fixture::WritePdf(pdf, path);
    for (const char* format : {"text", "html", "bmp", "png"}) {
        SCOPED_TRACE(format);
        const Output alone = Convert(path, format, "1", Dir());
        // The damaged page must not make the command fail.
        EXPECT_EQ(alone.status, 0) << alone.err;
        ExpectSameRuns(Convert(path, format, "4", Dir()), alone);
        ExpectSameRuns(Convert(path, format, "", Dir()), alone);
    }
}

TEST_F(Jobs, RangesAndShortDocumentsWriteTheSame) {
    const std::string path = Dir() + "/report.pdf";
    fixture::WritePdf(bench::ReportDocument(9), path);
    const std::string one = Dir() + "/one.pdf";
    fixture::Pdf single;
    single.pages.push_back(fixture::TextPage("only page"));
    fixture::WritePdf(single, one);
    struct Case {
        std::string pdf;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {path, {"-p", "3-6"}}, {path, {"-p", "8"}}, {path, {"-p", "current", "--current-page", "5"}},
        {one, {}},
    };
    // n keeps the cases' directories apart: case 0 writes to range0-1 and range0-3.
    int n = 0;
    for (const Case& c : cases) {
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(c.pdf + " " + std::to_string(n) + " -j " + jobs);
            const std::string dir = Dir() + "/range" + std::to_string(n) + "-" + jobs;
            mkdir(dir.c_str(), 0755);
            std::vector<std::string> args = {"-j", jobs, "-f", "html", "-o", "out.html"};
            args.insert(args.end(), c.extra.begin(), c.extra.end());
            args.push_back(c.pdf);
            EXPECT_EQ(fixture::RunOrvane(dir, args).status, 0);
        }
        const std::string base = Dir() + "/range" + std::to_string(n);
        const std::vector<std::string> names = Files(base + "-1");
        EXPECT_EQ(names, Files(base + "-3"));
        for (const std::string& name : names)
            EXPECT_EQ(fixture::ReadFile(base + "-1/" + name), fixture::ReadFile(base + "-3/" + name)) << name;
        ++n;
    }
}

TEST_F(Jobs, AJobCountOutsideItsRangeIsAUsageError) {
    // 0 and 65 lie just outside the two ends of the range.
    for (const char* bad : {"0", "65", "x", "-2"}) {
        SCOPED_TRACE(bad);
        fixture::OrvaneRun r = fixture::RunOrvane(Dir(), {"-j", bad, "missing.pdf"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--jobs wants a number of threads from 1 to 64"), std::string::npos) << r.err;
    }
}

}  // namespace
