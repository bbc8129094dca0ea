// The orvane command when things go wrong around it: a disk that takes no
// more, a document that MuPDF repairs half-way, pages beyond the device range.
// Every failure is told and makes the exit status say so; no file that the
// export could not finish is left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pdf_fixture.h"
#include "raw_pdf.h"
#include "run_orvane.h"
#include "exit_status.h"

namespace {

using Result = fixture::OrvaneRun;
using fixture::Files;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A page of `lines` lines of running text, some 70 bytes each in the output.
fixture::Page LongPage(int number, int lines) {
    fixture::Page page;
    for (int line = 0; line < lines; ++line)
        page.content += "BT /F1 10 Tf 54 " + std::to_string(760 - 12 * line) + " Td (page " +
                        std::to_string(number) + " line " + std::to_string(line) +
                        " of the quarterly figures for the northern region) Tj ET\n";
    return page;
}

class ExportFailures : public ::testing::Test {
protected:
    std::string Dir() {
        if (dir.empty()) dir = fixture::TempDir("e2e-failures");
        return dir;
    }
    std::string Doc(const std::vector<fixture::Page>& pages, const std::string& name) {
        fixture::Pdf pdf;
        pdf.pages = pages;
        fixture::WritePdf(pdf, Dir() + "/" + name);
        return name;
    }
    std::string dir;
};

// A disk that fills up during the export: the run says which file it could not
// write, exits 1 and takes the cut file away. Each cut file holds more than
// the stdio buffer, so the failure comes from a write and not from the close.
TEST_F(ExportFailures, AFullDiskIsReportedAndLeavesNoCutFile) {
    std::vector<fixture::Page> pages;
    for (int n = 1; n <= 4; ++n) pages.push_back(LongPage(n, 50));   // some 14 KB of text
    Doc(pages, "long.pdf");
    Doc({LongPage(1, 2), LongPage(2, 50), LongPage(3, 2)}, "mixed.pdf");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string alert;
        std::vector<std::string> files;   // what the folder holds afterwards
    };
    const Case cases[] = {
        {"text", {"-o", "long.txt", "long.pdf"}, "alert: Couldn't write text file long.txt.\n",
         {"long.pdf", "mixed.pdf"}},
        // The second page's document (8 KB) does not fit; the pages around it do.
        {"html", {"-f", "html", "-o", "mixed.html", "mixed.pdf"},
         "alert: Cannot write the HTML page \"MIXED-0002.html\".\n",
         {"MIXED-0001.html", "MIXED-0003.html", "long.pdf", "mixed.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "-q");
        Result run = fixture::RunOrvaneWithFileLimit(Dir(), args, 4096);
        EXPECT_EQ(run.status, orvane::host::kExitAlert) << run.err;
        EXPECT_TRUE(Has(run.err, c.alert)) << run.err;
        EXPECT_EQ(Files(Dir()), c.files);
    }
    for (const char* page : {"/MIXED-0001.html", "/MIXED-0003.html"}) {
        std::string html = fixture::ReadFile(Dir() + page);
        EXPECT_TRUE(html.size() > 7 && html.substr(html.size() - 7) == "</HTML>") << page;
    }
}

// A small text fits the stdio buffer, so only the close finds the device
// full. The device itself is no file of the export's and stays.
TEST_F(ExportFailures, AFailingCloseIsReportedToo) {
    Doc({fixture::TextPage("short")}, "short.pdf");
    ASSERT_EQ(symlink("/dev/full", (Dir() + "/short.txt").c_str()), 0);
    Result run = fixture::RunOrvane(Dir(), {"-q", "-o", "short.txt", "short.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitAlert) << run.err;
    EXPECT_TRUE(Has(run.err, "alert: Couldn't write text file short.txt.\n")) << run.err;
    char target[64] = "";
    EXPECT_GT(readlink((Dir() + "/short.txt").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/full");
}

// Four pages in two nodes whose /Count values lie, so the host rebuilds the
// tree in memory; page 2's content is not where the table says, so MuPDF
// repairs the file while reading it and the rebuilt tree is gone. The pages
// after it are still the pages found at open.
fixture::RawPdf RepairedHalfWay() {
    fixture::RawPdf raw;
    raw.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    raw.objects[2] =
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 /MediaBox [0 0 612 792]"
        " /Resources << /Font << /F1 20 0 R >> >> >>";
    raw.objects[3] = "<< /Type /Pages /Parent 2 0 R /Kids [10 0 R 11 0 R] /Count 1 >>";
    raw.objects[4] = "<< /Type /Pages /Parent 2 0 R /Kids [12 0 R 13 0 R] /Count 2 >>";
    for (int i = 0; i < 4; ++i) {
        raw.objects[10 + i] = "<< /Type /Page /Parent " + std::to_string(i < 2 ? 3 : 4) +
                              " 0 R /Contents " + std::to_string(30 + i) + " 0 R >>";
        raw.objects[30 + i] = fixture::StreamBody("BT /F1 12 Tf 72 720 Td (page " +
                                                  std::to_string(i + 1) + " text) Tj ET");
    }
    raw.objects[20] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    raw.misplaced[31] = 7;
    return raw;
}

TEST_F(ExportFailures, PagesOutliveARepairAndAPageLostMakesTheRunFail) {
    fixture::RawPdf raw = RepairedHalfWay();
    fixture::WriteBytes(Dir() + "/repaired.pdf", raw.Bytes());
    Result run = fixture::RunOrvane(Dir(), {"-q", "-o", "repaired.txt", "repaired.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_EQ(run.err, "note: OK\n");
    std::string text = fixture::ReadFile(Dir() + "/repaired.txt");
    size_t last = 0;
    for (int n = 1; n <= 4; ++n) {
        size_t at = text.find("page " + std::to_string(n) + " text");
        ASSERT_NE(at, std::string::npos) << n << "\n" << text;
        EXPECT_GE(at, last) << n;
        last = at;
    }
    EXPECT_EQ(text.find("page 4 text"), text.rfind("page 4 text")) << "each page once";

    // A later definition of page 4's object, which the repair keeps: page 4
    // is then gone, and the run says so and fails.
    raw.tail = "13 0 obj null endobj\n";
    fixture::WriteBytes(Dir() + "/lost.pdf", raw.Bytes());
    run = fixture::RunOrvane(Dir(), {"-q", "-o", "lost.txt", "lost.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitAlert) << run.err;
    EXPECT_TRUE(Has(run.err, "orvane: warning: page 4 of ")) << run.err;
    EXPECT_TRUE(Has(run.err, "orvane: page 4 could not be read and is missing from the output\n"))
        << run.err;
    text = fixture::ReadFile(Dir() + "/lost.txt");
    EXPECT_TRUE(Has(text, "page 3 text")) << text;
    EXPECT_FALSE(Has(text, "page 4 text")) << text;
}

// Two runs writing the same file at the same time: the second is refused
// before it writes anything, and the first's file is whole. The first writes
// into a pipe that the test stops reading, so it is held in the middle of its
// output, its claim taken, for as long as the test needs.
TEST_F(ExportFailures, ASecondRunWritingTheSameFileIsRefused) {
    std::vector<fixture::Page> pages;
    // More than the pipe holds, the first read and the stdio buffer together.
    for (int n = 1; n <= 60; ++n) pages.push_back(LongPage(n, 50));   // some 210 KB of text
    Doc(pages, "long.pdf");
    const std::string pipe = Dir() + "/busy.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) _exit(fixture::RunOrvane(Dir(), {"-q", "-o", "busy.txt", "long.pdf"}).status);
    int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    pollfd ready = {reader, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 60000), 1) << "the first run writes";
    fcntl(reader, F_SETFL, 0);
    char buffer[65536];
    std::string written;
    ssize_t got = read(reader, buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    written.append(buffer, static_cast<size_t>(got));

    Result second = fixture::RunOrvane(Dir(), {"-q", "-o", "busy.txt", "long.pdf"});
    EXPECT_EQ(second.status, orvane::host::kExitUsage) << second.err;
    EXPECT_TRUE(Has(second.err, "orvane: another orvane run is writing \"busy.txt\" at this "
                                "moment; try again when it has finished\n"))
        << second.err;
    EXPECT_FALSE(Has(second.err, "note: OK")) << second.err;
    // The claim is on the output, not on the folder.
    Result other = fixture::RunOrvane(Dir(), {"-q", "-o", "other.txt", "long.pdf"});
    EXPECT_EQ(other.status, orvane::host::kExitOk) << other.err;

    while ((got = read(reader, buffer, sizeof buffer)) > 0)
        written.append(buffer, static_cast<size_t>(got));
    close(reader);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(written, fixture::ReadFile(Dir() + "/other.txt")) << "the first run's text, whole";
    EXPECT_EQ(Files(Dir()), (std::vector<std::string>{"busy.txt", "long.pdf", "other.txt"}));
}

// A page taller than PDF allows (30,000 points, some 38,600 pixels in the
// view) reaches past the device's edge, where its lines run together: the run
// warns once for that page and goes on. The device space is the first page's.
TEST_F(ExportFailures, APageBeyondTheDeviceRangeIsWarnedOfOnce) {
    fixture::Page tall;
    tall.height = 30000;
    tall.content =
        "BT /F1 12 Tf 72 700 Td (Hello) Tj ET\n"
        "BT /F1 12 Tf 72 29000 Td (second line) Tj ET\n"   // both at the edge
        "BT /F1 12 Tf 72 28980 Td (brave third) Tj ET\n";
    Doc({fixture::TextPage("an ordinary page"), tall}, "tall.pdf");
    for (const char* form : {"text", "html"}) {
        SCOPED_TRACE(form);
        Result run = fixture::RunOrvane(Dir(), {"-q", "-f", form, "-o", "tall", "tall.pdf"});
        EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
        const std::string warning = "orvane: warning: page 2 of ";
        size_t at = run.err.find(warning);
        ASSERT_NE(at, std::string::npos) << run.err;
        EXPECT_TRUE(Has(run.err, "reaches beyond the device range")) << run.err;
        EXPECT_EQ(run.err.find(warning, at + 1), std::string::npos) << "once: " << run.err;
        EXPECT_FALSE(Has(run.err, "page 1 of")) << run.err;
    }
}

}  // namespace
