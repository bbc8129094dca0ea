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
#include "exit_status.h"

namespace {

const char kCopyProtected[] =
    "This Document have copy protection or set password,You need to remove the security protection!";

using Result = fixture::OrvaneRun;
using fixture::Files;
using fixture::RunOrvane;

// Every file below `dir`, by its path from there.
std::vector<std::string> FilesBelow(const std::string& dir, const std::string& prefix = "") {
    std::vector<std::string> out;
    for (const std::string& name : Files(dir)) {
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) != 0) continue;
        if (!S_ISDIR(st.st_mode)) {
            out.push_back(prefix + name);
            continue;
        }
        std::vector<std::string> inner = FilesBelow(dir + "/" + name, prefix + name + "/");
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string PageWords(int number) { return "page " + std::to_string(number) + " text"; }

// What orvane shows when its stderr (and stdout) is a terminal, and its status.
struct TerminalRun {
    int status = -1;
    std::string shown;
};
TerminalRun RunOnTerminal(const std::string& dir, const std::vector<std::string>& args) {
    TerminalRun run;
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return run;
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(99);
        setenv("ORVANE_PLUGINS", "", 1);
        std::vector<char*> argv{const_cast<char*>("orvane")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ORVANE_BIN_DIR "/orvane", argv.data());
        _exit(98);
    }
    char buffer[4096];
    for (;;) {
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;   // EIO once the child has gone
        run.shown.append(buffer, static_cast<size_t>(got));
    }
    close(master);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// `folder` made (with its parents) below `dir` so that `dir`/`folder`/`leaf` as
// a Windows path ("Z:" and the Unix path) has exactly `length` characters.
std::string FolderFor(const std::string& dir, const std::string& leaf, size_t length) {
    size_t used = 2 + dir.size() + 1 + leaf.size() + 1;
    EXPECT_LT(used, length) << "the temporary folder is too deep for this test";
    size_t room = length - used;   // for the folders and the separators between them
    std::string folder;
    for (; room > 41; room -= 41) folder += std::string(40, 'd') + "/";
    folder += std::string(room, 'd');
    EXPECT_EQ(std::system(("mkdir -p '" + dir + "/" + folder + "'").c_str()), 0);
    return folder;
}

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
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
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
        EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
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
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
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
        EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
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
    Result run = Run({"-o", "report.txt", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_EQ(run.err,
              "Save As: report.txt already exists. Do you want to replace it? Yes - replaces report.txt\n"
              "page 1 (1 of 1): Progressing page 1 of 1\n"
              "note: OK\n"
              "wrote report.txt\n");
    std::string text = fixture::ReadFile(Dir() + "/report.txt");
    EXPECT_TRUE(Has(text, PageWords(1)));
    EXPECT_FALSE(Has(text, "#"));
    // Written over again, it is still a file the run wrote.
    Result quiet = Run({"-q", "-o", "report.txt", "report.pdf"});
    EXPECT_EQ(quiet.status, orvane::host::kExitOk) << quiet.err;
    EXPECT_EQ(quiet.err, "note: OK\n") << "-q shows no line for the prompt";
}

// For the page-file forms the prompt asks about the chosen name, which is never
// written; its line names the page files that are really written over.
TEST_F(OrvaneExport, TheOverwritePromptsLineNamesTheFilesReallyReplaced) {
    Doc(3);
    auto touch = [this](const std::string& name) {
        FILE* f = std::fopen((Dir() + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old", f);
        std::fclose(f);
    };
    touch("Report.html");
    const std::string question = "Save As: Report.html already exists. Do you want to replace it? Yes - ";
    Result run = Run({"-f", "html", "-p", "2-3", "-o", "Report.html", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_TRUE(Has(run.err, question + "Report.html itself is not written, and no file is replaced\n"))
        << run.err;
    EXPECT_EQ(fixture::ReadFile(Dir() + "/Report.html"), "old");

    touch("REPORT-0001.html");   // outside the range: left alone
    run = Run({"-f", "html", "-p", "2-3", "-o", "Report.html", "report.pdf"});
    EXPECT_TRUE(Has(run.err, question + "replaces REPORT-0002.html, REPORT-0003.html\n")) << run.err;
    run = Run({"-f", "html", "-o", "Report.html", "report.pdf"});
    EXPECT_TRUE(Has(run.err, question + "replaces REPORT-0001.html ... REPORT-0003.html\n")) << run.err;
    EXPECT_EQ(fixture::ReadFile(Dir() + "/Report.html"), "old");

    run = Run({"-q", "-f", "html", "-o", "Report.html", "report.pdf"});
    EXPECT_EQ(run.err, "note: OK\n");
}

TEST_F(OrvaneExport, HtmlPagesAreNamedFromTheBaseName) {
    Doc(2);
    Result run = Run({"-q", "-f", "html", "-o", "Report.html", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_EQ(Files(Dir()),
              (std::vector<std::string>{"REPORT-0001.html", "REPORT-0002.html", "report.pdf"}));
    for (int n = 1; n <= 2; ++n) {
        std::string page = fixture::ReadFile(Dir() + "/REPORT-000" + std::to_string(n) + ".html");
        EXPECT_TRUE(Has(page, PageWords(n))) << page;
        EXPECT_EQ(page.substr(page.size() - 7), "</HTML>");
    }
}

// The closing line names what the output folder holds that it did not before;
// a run that wrote nothing says so and does not end with status 0.
TEST_F(OrvaneExport, TheRunSaysWhereTheOutputWent) {
    Doc(3);
    struct Case {
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"-o", "out/report.txt"}},
        {{"-f", "html", "-p", "1-2", "-o", "out/Report.html"}},
        {{"-f", "html", "-o", "out/Report.html"}},
        {{"-f", "bmp", "-o", "out/page.bmp"}},
        {{"-f", "png", "-o", "out/page.png"}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        std::system(("rm -rf '" + Dir() + "/out'").c_str());
        ASSERT_EQ(mkdir((Dir() + "/out").c_str(), 0755), 0);
        std::vector<std::string> args = c.args;
        args.push_back("report.pdf");
        Result run = Run(args);
        std::vector<std::string> files = Files(Dir() + "/out");
        std::string line = "wrote no file";
        if (files.size() == 1) line = "wrote out/" + files[0];
        if (files.size() == 2) line = "wrote 2 files: out/" + files[0] + ", out/" + files[1];
        if (files.size() > 2)
            line = "wrote " + std::to_string(files.size()) + " files: out/" + files.front() + " ... out/" +
                   files.back();
        EXPECT_EQ(run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1), line + "\n") << run.err;
        EXPECT_EQ(run.status, files.empty() ? 1 : 0) << run.err;
        EXPECT_TRUE(Has(run.err, "note: OK\n")) << run.err;
        // Under -q only a run that wrote nothing says so, to explain its status.
        args.insert(args.begin(), "-q");
        Result quiet = Run(args);
        EXPECT_EQ(quiet.status, run.status) << quiet.err;
        EXPECT_EQ(quiet.err, files.empty() ? "note: OK\norvane: the run wrote no file\n" : "note: OK\n");
    }
    // A file outside the folder the command started in is shown by its whole path.
    std::string elsewhere = fixture::TempDir("e2e-elsewhere");
    Result run = Run({"-o", elsewhere + "/far.txt", "report.pdf"});
    EXPECT_TRUE(Has(run.err, "\nwrote " + elsewhere + "/far.txt\n")) << run.err;
}

TEST_F(OrvaneExport, ImageFormsAreChosenAndEndWithTheNote) {
    Doc(1);
    for (const char* form : {"bmp", "png"}) {
        SCOPED_TRACE(form);
        Result run = Run({"-q", "-f", form, "-o", std::string("page.") + form, "report.pdf"});
        EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
        EXPECT_EQ(run.err, "note: OK\n");
    }
    EXPECT_EQ(Files(Dir()), (std::vector<std::string>{"PAGE000.png", "PAGE0000.bmp", "report.pdf"}));
    EXPECT_EQ(fixture::ReadFile(Dir() + "/PAGE0000.bmp").substr(0, 2), "BM");
    EXPECT_EQ(fixture::ReadFile(Dir() + "/PAGE000.png").substr(1, 3), "PNG");
}

TEST_F(OrvaneExport, ACopyProtectedDocumentIsRefused) {
    Doc(2, "locked.pdf", -1 & ~0x10);
    Result run = Run({"-o", "locked.txt", "locked.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitCannotOpen) << run.err;
    EXPECT_EQ(run.err, std::string("note: ") + kCopyProtected + "\nwrote no file\n");
    EXPECT_EQ(Files(Dir()), std::vector<std::string>{"locked.pdf"});
}

// Given the owner's password, the same document is exported.
TEST_F(OrvaneExport, TheOwnerPasswordLiftsTheCopyProtection) {
    Doc(2, "locked.pdf", -1 & ~0x10);
    Result run = Run({"-q", "--password", "owner", "-o", "locked.txt", "locked.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_EQ(run.err, "note: OK\n");
    EXPECT_TRUE(Has(fixture::ReadFile(Dir() + "/locked.txt"), PageWords(2)));
}

TEST_F(OrvaneExport, AnUnwritableFolderIsReportedAndNothingIsWritten) {
    Doc(2);
    // Not even root may create a file in /proc.
    Result run = Run({"-q", "-o", "/proc/report.txt", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitAlert) << run.err;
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
        EXPECT_EQ(run.status, orvane::host::kExitUsage) << run.err;
        EXPECT_TRUE(Has(run.err, c.message)) << run.err;
        EXPECT_FALSE(Has(run.err, "note: OK")) << run.err;
        EXPECT_EQ(Files(Dir()), std::vector<std::string>{"report.pdf"});
    }
}

// One line per page as its work starts: the page's own number, its place in
// the range, and the caption the progress dialog shows then. The captions of
// before any page work ("1 of 0", "0 of 3") and of the end make no line.
TEST_F(OrvaneExport, ProgressShowsOneLinePerPageAsItsWorkStarts) {
    Doc(5);
    Result run = Run({"-p", "3-5", "-o", "report.txt", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_EQ(run.err,
              "page 3 (1 of 3): Progressing page 3 of 3\n"
              "page 4 (2 of 3): Progressing page 4 of 3\n"
              "page 5 (3 of 3): Progressing page 5 of 3\n"
              "note: OK\n"
              "wrote report.txt\n");

    // An alert inside the run stands between the lines of its pages.
    run = Run({"-f", "html", "-p", "1-2", "-o", "/proc/R.html", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitAlert) << run.err;
    EXPECT_EQ(run.err,
              "page 1 (1 of 2): Progressing page 1 of 2\n"
              "alert: Cannot write the HTML page \"R-0001.html\".\n"
              "page 2 (2 of 2): Progressing page 2 of 2\n"
              "alert: Cannot write the HTML page \"R-0002.html\".\n"
              "note: OK\n"
              "wrote no file\n");

    Result quiet = Run({"-q", "-o", "quiet.txt", "report.pdf"});
    EXPECT_EQ(quiet.err, "note: OK\n");
}

// On a terminal the progress is one line, redrawn in place with a bar of the
// pages done before the one being converted, and cleared when the export ends;
// an alert in between is printed on a line of its own and the line comes back.
TEST_F(OrvaneExport, ProgressOnATerminalIsOneUpdatingLine) {
    Doc(2);
    TerminalRun run = RunOnTerminal(Dir(), {"-o", "tty.txt", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.shown;
    // The terminal turns each line end into CR LF.
    EXPECT_EQ(run.shown,
              "\r\033[K[....................] page 1 (1 of 2): Progressing page 1 of 2"
              "\r\033[K[##########..........] page 2 (2 of 2): Progressing page 2 of 2"
              "\r\033[K"
              "note: OK\r\n"
              "wrote tty.txt\r\n");

    run = RunOnTerminal(Dir(), {"-f", "html", "-p", "2", "-o", "/proc/R.html", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitAlert) << run.shown;
    EXPECT_EQ(run.shown,
              "\r\033[K[....................] page 2 (1 of 1): Progressing page 2 of 1"
              "\r\033[Kalert: Cannot write the HTML page \"R-0002.html\".\r\n"
              "\r\033[K[....................] page 2 (1 of 1): Progressing page 2 of 1"
              "\r\033[K"
              "note: OK\r\n"
              "wrote no file\r\n");
}

// The save dialog offers the document's path with the form's extension only
// when that fits in 99 characters whole: a path cut short would name a file in
// another folder. With no name offered the command asks for -o.
TEST_F(OrvaneExport, TheOfferedNameIsNeverACutPath) {
    char* real = realpath(Dir().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    std::string dir = real;
    std::free(real);
    // Z:\...\report.pdf of exactly 99 characters: REPORT.TXT fits, REPORT.HTML
    // would need one more.
    std::string folder = FolderFor(dir, "report.pdf", 99);
    std::string near = folder + "/report.pdf";
    Doc(1, near);
    Result run = Run({"-q", near});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_EQ(Files(Dir() + "/" + folder), (std::vector<std::string>{"REPORT.TXT", "report.pdf"}));
    run = Run({"-q", "-f", "html", near});
    EXPECT_EQ(run.status, orvane::host::kExitUsage) << run.err;
    EXPECT_TRUE(Has(run.err, "the save dialog offers no file name")) << run.err;
    EXPECT_TRUE(Has(run.err, "name the output with -o")) << run.err;

    // Deeper still: no name for any form, and nothing written in any folder
    // on the way up.
    std::string deep = FolderFor(dir, "report.pdf", 132) + "/report.pdf";
    Doc(1, deep);
    std::vector<std::string> before = FilesBelow(Dir());
    run = Run({"-q", deep});
    EXPECT_EQ(run.status, orvane::host::kExitUsage) << run.err;
    EXPECT_FALSE(Has(run.err, "note: OK")) << run.err;
    EXPECT_EQ(FilesBelow(Dir()), before);
    // Named with -o, the deep document converts.
    run = Run({"-q", "-o", "deep.txt", deep});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_TRUE(Has(fixture::ReadFile(Dir() + "/deep.txt"), PageWords(1)));
}

// A chosen name longer than 99 characters is refused, never cut: a file of
// the cut name keeps its data. 99 characters are taken.
TEST_F(OrvaneExport, AChosenNameLongerThan99CharactersIsRefused) {
    Doc(1);
    std::string longName = std::string(106, 'n') + ".txt";
    std::string cut = longName.substr(0, 99);
    FILE* f = std::fopen((Dir() + "/" + cut).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("keep me", f);
    std::fclose(f);
    Result run = Run({"-o", longName, "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitUsage) << run.err;
    EXPECT_EQ(run.err, "alert: The file name " + longName +
                           " is too long: a file name may have at most 99 characters.\nwrote no file\n");
    EXPECT_EQ(fixture::ReadFile(Dir() + "/" + cut), "keep me");
    EXPECT_EQ(Files(Dir()), (std::vector<std::string>{cut, "report.pdf"}));

    std::string longest = std::string(95, 'm') + ".txt";
    run = Run({"-q", "-o", longest, "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_TRUE(Has(fixture::ReadFile(Dir() + "/" + longest), PageWords(1)));
}

// The About item needs no document; the options of a conversion do not go
// with it.
TEST_F(OrvaneExport, AboutNeedsNoDocument) {
    Result run = Run({"--about"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_FALSE(Has(run.err, "wrote")) << run.err;
    EXPECT_EQ(Files(Dir()), std::vector<std::string>{});
    Doc(1);
    run = Run({"--about", "report.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--about", "-f", "html"}, {"--about", "-p", "1"}, {"-o", "a.txt", "--about", "report.pdf"}}) {
        SCOPED_TRACE(args[1]);
        run = Run(args);
        EXPECT_EQ(run.status, orvane::host::kExitUsage) << run.err;
        EXPECT_TRUE(Has(run.err, "--about converts nothing")) << run.err;
    }
    EXPECT_EQ(Files(Dir()), std::vector<std::string>{"report.pdf"});
}

TEST_F(OrvaneExport, HelpNamesEveryOption) {
    Result run = RunOrvane(Dir(), {"--help"});
    EXPECT_EQ(run.status, orvane::host::kExitOk);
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
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_TRUE(Has(fixture::ReadFile(Dir() + "/1252.txt"), "Price \xA5"));
    run = Run({"-q", "--codepage", "1250", "-o", "1250.txt", "yen.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    EXPECT_TRUE(Has(fixture::ReadFile(Dir() + "/1250.txt"), "Price ?"));

    // A wider view spreads the same words over more columns: x 72 of a 612
    // point page is pixel 93 by default (column 15 of 6.2 pixels) and pixel 185
    // in a view of 1574 pixels (column 29).
    run = Run({"-q", "--view-width", "1574", "-o", "wide.txt", "yen.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    auto indent = [](const std::string& text) {
        size_t word = text.find("Price");
        return word == std::string::npos ? std::string::npos : word - text.rfind('\n', word) - 1;
    };
    EXPECT_EQ(indent(fixture::ReadFile(Dir() + "/1252.txt")), 15u);
    EXPECT_EQ(indent(fixture::ReadFile(Dir() + "/wide.txt")), 29u);

    for (const char* bad : {"--codepage=1", "--screen=0x0x0", "--view-width=0"}) {
        SCOPED_TRACE(bad);
        Result refused = Run({bad, "yen.pdf"});
        EXPECT_EQ(refused.status, orvane::host::kExitUsage) << refused.err;
    }
    run = Run({"-q", "--screen", "800x600x8", "-o", "screen.txt", "yen.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
}

TEST_F(OrvaneExport, DocumentsThatCannotBeOpenedExitThree) {
    Result run = Run({"missing.pdf"});
    EXPECT_EQ(run.status, orvane::host::kExitCannotOpen) << run.err;
    EXPECT_EQ(Files(Dir()), std::vector<std::string>{});
}

}  // namespace
