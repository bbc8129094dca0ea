// The orvane command end to end: the real binary, the real plug-in module,
// fixture PDFs, and the files the export writes.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf_fixture.h"
#include "run_orvane.h"

namespace {

const char kCopyProtected[] =
    "This Document have copy protection or set password,You need to remove the security protection!";

using Result = fixture::OrvaneRun;
using fixture::Files;
using fixture::RunOrvane;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string PageWords(int number) { return "page " + std::to_string(number) + " text"; }

class OrvaneExport : public ::testing::Test {
protected:
    std::string Dir() {
        if (dir.empty()) dir = fixture::TempDir("e2e");
        return dir;
    }
    // A document of `pages` pages, page n showing PageWords(n).
    std::string Doc(int pages, const std::string& name = "report.pdf", int permissions = -1) {
        fixture::Pdf pdf;
        for (int n = 1; n <= pages; ++n) pdf.pages.push_back(fixture::TextPage(PageWords(n)));
        if (permissions != -1) {
            pdf.encryption.enabled = true;
            pdf.encryption.permissions = permissions;
        }
        fixture::WritePdf(pdf, Dir() + "/" + name);
        return Dir() + "/" + name;
    }
    // Every run leaves nothing acquired; the front end would warn.
    Result Run(const std::vector<std::string>& args) {
        Result run = RunOrvane(Dir(), args);
        EXPECT_FALSE(Has(run.err, "warning")) << run.err;
        EXPECT_EQ(run.out, "");
        return run;
    }
    std::string dir;
};

TEST_F(OrvaneExport, TheTextFileOfATwoPageDocument) {
    fixture::Pdf pdf;
    fixture::Page first;
    first.content =
        "BT /F1 12 Tf 72 720 Td (Quarterly figures) Tj ET\n"
        "BT /F1 12 Tf 72 700 Td (North) Tj ET\n"
        "BT /F1 12 Tf 216 700 Td (1,240) Tj ET\n";
    fixture::Page second;
    second.content = "BT /F2 12 Tf 144 720 Td (The end.) Tj ET\n";
    pdf.pages = {first, second};
    fixture::WritePdf(pdf, Dir() + "/two.pdf");
    Result run = Run({"-q", "-o", "two.txt", "two.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "note: OK\n");
    // Columns of 6.2 pixels at 65536/51000 pixels a point: x 72 is column 15,
    // x 144 column 29, x 216 column 44; lines end in CR LF, page after page.
    const std::string expected =
        "\r\n\r\n\r\n\r\n"
        "               Quarterly figures\r\n"
        "               North                        1,240\r\n"
        "\r\n\r\n\r\n\r\n"
        "                             The end.\r\n";
    EXPECT_EQ(fixture::ReadFile(Dir() + "/two.txt"), expected);
    EXPECT_EQ(Files(Dir()), (std::vector<std::string>{"two.pdf", "two.txt"}));
}

TEST_F(OrvaneExport, PageRangesAndTheCurrentPage) {
    Doc(4);
    struct Case {
        std::vector<std::string> args;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {{}, {1, 2, 3, 4}},
        {{"-p", "all"}, {1, 2, 3, 4}},
        {{"-p", "2"}, {2}},
        {{"-p", "3-3"}, {3}},
        {{"-p", "2-4"}, {2, 3, 4}},
        {{"--pages=1-2"}, {1, 2}},
        {{"-p", "current"}, {1}},
        {{"-p", "current", "--current-page", "3"}, {3}},
        {{"--current-page", "3"}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-q", "-o", "pages.txt", "report.pdf"});
        Result run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::string text = fixture::ReadFile(Dir() + "/pages.txt");
        std::vector<int> found;
        size_t last = 0;
        for (int n = 1; n <= 4; ++n) {
            size_t at = text.find(PageWords(n));
            if (at == std::string::npos) continue;
            EXPECT_GE(at, last) << "pages in document order";
            last = at;
            found.push_back(n);
        }
        EXPECT_EQ(found, c.pages);
    }
}

TEST_F(OrvaneExport, TheOfferedNameIsTheDocumentsPathUpperCased) {
    Doc(1, "report.pdf");
    Result run = Run({"-q", "report.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Files(Dir()), (std::vector<std::string>{"REPORT.TXT", "report.pdf"}));
    EXPECT_TRUE(Has(fixture::ReadFile(Dir() + "/REPORT.TXT"), PageWords(1)));
}

TEST_F(OrvaneExport, OutputGoesWhereTheSaveDialogWasAnswered) {
    Doc(1);
    ASSERT_EQ(mkdir((Dir() + "/out").c_str(), 0755), 0);
    struct Case {
        std::string output;
        std::string file;    // where it lands, under Dir()
    };
    const Case cases[] = {
        {"out/Report.txt", "out/Report.txt"},          // case kept as typed
        {"out\\back.txt", "out/back.txt"},             // Windows separator
        {"OUT/upper.txt", "out/upper.txt"},            // folders matched without case
        {Dir() + "/out/absolute.txt", "out/absolute.txt"},
        {"out/noext", "out/noext.txt"},                // the dialog adds the extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        Result run = Run({"-q", "-o", c.output, "report.pdf"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Has(fixture::ReadFile(Dir() + "/" + c.file), PageWords(1)));
    }
    EXPECT_EQ(Files(Dir()), (std::vector<std::string>{"out", "report.pdf"}));
}

// The overwrite prompt is answered yes, and the old file is emptied first.
TEST_F(OrvaneExport, AnExistingFileIsReplaced) {
    Doc(1);
    std::string old(5000, '#');
    FILE* f = std::fopen((Dir() + "/report.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(old.data(), 1, old.size(), f);
    std::fclose(f);
    Result run = Run({"-q", "-o", "report.txt", "report.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.err, "report.txt already exists.")) << run.err;
    std::string text = fixture::ReadFile(Dir() + "/report.txt");
    EXPECT_TRUE(Has(text, PageWords(1)));
    EXPECT_FALSE(Has(text, "#"));
}

TEST_F(OrvaneExport, HtmlPagesAreNamedFromTheBaseName) {
    Doc(2);
    Result run = Run({"-q", "-f", "html", "-o", "Report.html", "report.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Files(Dir()),
              (std::vector<std::string>{"REPORT-0001.html", "REPORT-0002.html", "report.pdf"}));
    for (int n = 1; n <= 2; ++n) {
        std::string page = fixture::ReadFile(Dir() + "/REPORT-000" + std::to_string(n) + ".html");
        EXPECT_TRUE(Has(page, PageWords(n))) << page;
        EXPECT_EQ(page.substr(page.size() - 7), "</HTML>");
    }
}

TEST_F(OrvaneExport, ImageFormsAreChosenAndEndWithTheNote) {
    Doc(1);
    for (const char* form : {"bmp", "png"}) {
        SCOPED_TRACE(form);
        Result run = Run({"-q", "-f", form, "-o", std::string("page.") + form, "report.pdf"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "note: OK\n");
    }
    EXPECT_EQ(Files(Dir()), (std::vector<std::string>{"PAGE000.png", "PAGE0000.bmp", "report.pdf"}));
    EXPECT_EQ(fixture::ReadFile(Dir() + "/PAGE0000.bmp").substr(0, 2), "BM");
    EXPECT_EQ(fixture::ReadFile(Dir() + "/PAGE000.png").substr(1, 3), "PNG");
}

TEST_F(OrvaneExport, ACopyProtectedDocumentIsRefused) {
    Doc(2, "locked.pdf", -1 & ~0x10);
    Result run = Run({"-o", "locked.txt", "locked.pdf"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err, std::string("note: ") + kCopyProtected + "\n");
    EXPECT_EQ(Files(Dir()), std::vector<std::string>{"locked.pdf"});
}

// Given the owner's password, the same document is exported.
TEST_F(OrvaneExport, TheOwnerPasswordLiftsTheCopyProtection) {
    Doc(2, "locked.pdf", -1 & ~0x10);
    Result run = Run({"-q", "--password", "owner", "-o", "locked.txt", "locked.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "note: OK\n");
    EXPECT_TRUE(Has(fixture::ReadFile(Dir() + "/locked.txt"), PageWords(2)));
}

TEST_F(OrvaneExport, AnUnwritableFolderIsReportedAndNothingIsWritten) {
    Doc(2);
    // Not even root may create a file in /proc.
    Result run = Run({"-q", "-o", "/proc/report.txt", "report.pdf"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "alert: Couldn't create text file report.txt.\nnote: OK\n");
    EXPECT_EQ(Files(Dir()), std::vector<std::string>{"report.pdf"});
}

TEST_F(OrvaneExport, RefusedDialogEntriesExitTwo) {
    Doc(3);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"-p", "4"}, "Error: Please enter a integer between 1 to 3\n"},
        {{"-p", "2-9"}, "Error: Please enter a integer between 1 to 3\n"},
        {{"-p", "5-9"}, "Error: Please enter a integer between 1 to 3\n"},
        {{"-o", "missing/report.txt"}, "path does not exist"},
        {{"-o", "two\nlines.txt"}, "\"two\\x0Alines.txt\" has a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-q", "report.pdf"});
        Result run = Run(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
        EXPECT_FALSE(Has(run.err, "note: OK")) << run.err;
        EXPECT_EQ(Files(Dir()), std::vector<std::string>{"report.pdf"});
    }
}

TEST_F(OrvaneExport, ProgressShowsOnePlainLinePerCaption) {
    Doc(2);
    Result run = Run({"-o", "report.txt", "report.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The dialog's own captions: made with 1 and 0, then the set values.
    EXPECT_TRUE(Has(run.err, "Progressing page 1 of 2 [")) << run.err;
    EXPECT_TRUE(Has(run.err, "Progressing page 2 of 2 [########################]\n")) << run.err;
    EXPECT_FALSE(Has(run.err, "\r")) << "no terminal codes when stderr is a file";
    EXPECT_EQ(run.err.substr(run.err.size() - 9), "note: OK\n");

    Result quiet = Run({"-q", "-o", "quiet.txt", "report.pdf"});
    EXPECT_EQ(quiet.err, "note: OK\n");
}

// On a terminal the progress is one line, rewritten in place, and ended before
// the closing note.
TEST_F(OrvaneExport, ProgressOnATerminalIsOneUpdatingLine) {
    Doc(2);
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(Dir().c_str()) != 0) _exit(99);
        setenv("ORVANE_PLUGINS", "", 1);
        execl(ORVANE_BIN_DIR "/orvane", "orvane", "-o", "tty.txt", "report.pdf", nullptr);
        _exit(98);
    }
    std::string shown;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;   // EIO once the child has gone
        shown.append(buffer, static_cast<size_t>(got));
    }
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_TRUE(Has(shown, "\r\033[KProgressing page 2 of 2 [########################]")) << shown;
    // The line is ended once, when the dialog goes, then the note follows
    // (the terminal turns each line end into CR LF).
    EXPECT_TRUE(Has(shown, "]\r\nnote: OK\r\n")) << shown;
    size_t lineEnds = 0;
    for (size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 1)) ++lineEnds;
    EXPECT_EQ(lineEnds, 2u) << shown;
}

TEST_F(OrvaneExport, HelpNamesEveryOption) {
    Result run = RunOrvane(Dir(), {"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"--format", "-f,", "--pages", "-p,", "--current-page", "--output", "-o,", "--view-width",
          "--password", "--codepage", "--screen", "--plugins", "--quiet", "-q,", "--about",
          "--help", "--version", "Exit status"})
        EXPECT_TRUE(Has(run.out, option)) << option;
}

TEST_F(OrvaneExport, SystemOptionsTakeEffect) {
    fixture::Pdf pdf;
    fixture::Page page;
    // 0xA5 is the yen sign in code page 1252 and a letter of code page 1250 that
    // the standard encoding cannot give, so 1250 has no yen sign to show.
    page.content = "BT /F1 12 Tf 72 720 Td (Price \\245 5) Tj ET\n";
    pdf.pages = {page};
    fixture::WritePdf(pdf, Dir() + "/yen.pdf");
    Result run = Run({"-q", "-o", "1252.txt", "yen.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(fixture::ReadFile(Dir() + "/1252.txt"), "Price \xA5"));
    run = Run({"-q", "--codepage", "1250", "-o", "1250.txt", "yen.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(fixture::ReadFile(Dir() + "/1250.txt"), "Price ?"));

    // A wider view spreads the same words over more columns: x 72 of a 612
    // point page is pixel 93 by default (column 15 of 6.2 pixels) and pixel 185
    // in a view of 1574 pixels (column 29).
    run = Run({"-q", "--view-width", "1574", "-o", "wide.txt", "yen.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    auto indent = [](const std::string& text) {
        size_t word = text.find("Price");
        return word == std::string::npos ? std::string::npos : word - text.rfind('\n', word) - 1;
    };
    EXPECT_EQ(indent(fixture::ReadFile(Dir() + "/1252.txt")), 15u);
    EXPECT_EQ(indent(fixture::ReadFile(Dir() + "/wide.txt")), 29u);

    for (const char* bad : {"--codepage=1", "--screen=0x0x0", "--view-width=0"}) {
        SCOPED_TRACE(bad);
        Result refused = Run({bad, "yen.pdf"});
        EXPECT_EQ(refused.status, 2) << refused.err;
    }
    run = Run({"-q", "--screen", "800x600x8", "-o", "screen.txt", "yen.pdf"});
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(OrvaneExport, DocumentsThatCannotBeOpenedExitThree) {
    Result run = Run({"missing.pdf"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(Files(Dir()), std::vector<std::string>{});
}

}  // namespace
