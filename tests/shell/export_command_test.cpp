// The export command and the page writers, run in-process against the host:
// the convert item is chosen and its dialogs answered through the driver.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExportCommand.h"
#include "PageWriters.h"
#include "Progress.h"
#include "host.h"
#include "host_calls.h"
#include "host_document.h"
#include "orvane_script.h"
#include "pdf_fixture.h"
#include "PlugInMain.h"
#include "win32_driver.h"
#include "windows.h"

namespace {

namespace host = orvane::host;
namespace drv = win32::driver;
using host::PageRangeKind;
using host::ScriptedAnswers;

// Compared with the plug-in's message character for character. The status table further down also
// feeds it to ExportRunStatus, so a change in the wording has to reach every side at once.
const char kCopyProtected[] =
    "This Document have copy protection or set password,You need to remove the security protection!";

// The progress calls the export command makes, through the record it drives.
struct ProgressLog {
    // One entry per call in the order made: the setters add their number, as in "value 3", while
    // "get value" doesn't record what was returned.
    std::vector<std::string> calls;
    // The record as the plug-in's entry filled it. The logging procedures call through this copy,
    // so the progress works as it would without them.
    ProgressMonitorRecord original;
};
// Global because the logging procedures are plain function pointers, and their `data` argument
// belongs to the procedures they pass it on to.
ProgressLog g_log;

// The entry is written before the call is passed on, so whatever the original procedure sets off
// is logged after it.
void LogBegin(void* data) {
    g_log.calls.push_back("begin");
    reinterpret_cast<ProgressBeginEndProc>(g_log.original.beginOperation)(data);
}
void LogEnd(void* data) {
    g_log.calls.push_back("end");
    reinterpret_cast<ProgressBeginEndProc>(g_log.original.endOperation)(data);
}
void LogDuration(ASInt32 v, void* data) {
    g_log.calls.push_back("duration " + std::to_string(v));
    reinterpret_cast<ProgressSetProc>(g_log.original.setDuration)(v, data);
}
void LogValue(ASInt32 v, void* data) {
    g_log.calls.push_back("value " + std::to_string(v));
    reinterpret_cast<ProgressSetProc>(g_log.original.setCurrValue)(v, data);
}
// The original's answer has to be handed back, since the caller asked for the current value and a
// logger has none of its own.
ASInt32 LogGetValue(void* data) {
    g_log.calls.push_back("get value");
    return reinterpret_cast<ProgressGetProc>(g_log.original.getCurrValue)(data);
}

// Puts the logging procedures into the record that the plug-in's entry has
// just filled, keeping its own procedures to pass each call on to.
void LogProgressCalls() {
    // The copy has to come before the assignments. Taken after them, it would hold the loggers
    // themselves and each would call itself without end; the same happens if this runs twice
    // without the entry filling the record in between.
    g_log.original = g_progressMonitor;
    g_progressMonitor.beginOperation = reinterpret_cast<ASCallback>(&LogBegin);
    g_progressMonitor.endOperation = reinterpret_cast<ASCallback>(&LogEnd);
    g_progressMonitor.setDuration = reinterpret_cast<ASCallback>(&LogDuration);
    g_progressMonitor.setCurrValue = reinterpret_cast<ASCallback>(&LogValue);
    g_progressMonitor.getCurrValue = reinterpret_cast<ASCallback>(&LogGetValue);
}

// The words a page shows: "page 1 text" and so on.
std::string PageWords(int number) { return "page " + std::to_string(number) + " text"; }

class ExportCommandTest : public ::testing::Test {
protected:
    // The order matters: the working directory is saved before it is changed, the host runs before
    // the plug-in is loaded into it, and the loggers go in last because loading fills the record
    // they replace.
    void SetUp() override {
        drv::ResetForTests();
        // With a null buffer getcwd allocates the text itself, so it is copied into the string and
        // then freed.
        char* cwd = getcwd(nullptr, 0);
        savedCwd = cwd;
        std::free(cwd);
        dir = fixture::TempDir("export");
        // Relative output names such as "out.txt" then land in the test's own folder, where the
        // tests look for them under `dir`.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        host::StartHost();
        // Warnings are gathered here and judged in TearDown, so a warning at any point of a test
        // fails it.
        host::SetWarningSink([this](const std::string& w) { warnings.push_back(w); });
        host::SetAlertSink([](const host::AlertRecord&) {});
        std::string error;
        ASSERT_TRUE(host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)", &error)) << error;
        // Cleared before LogProgressCalls, which stores the original procedures in the same
        // object. Clearing afterwards would leave the loggers with null procedures to call.
        g_log = ProgressLog{};
        LogProgressCalls();
    }
    void TearDown() override {
        // The host stops while the warning sink is still in place, so warnings given during the
        // shutdown are collected too and reach the check below.
        host::StopHost();
        host::SetWarningSink(nullptr);
        host::SetAlertSink(nullptr);
        drv::ResetForTests();
        EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        // Calling front() is fine with an empty vector here, because the streamed part of an
        // expectation is evaluated only when it fails.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }

    // A fresh host with the plug-in loaded and its progress calls logged anew,
    // for one case of a table.
    void RestartHost() {
        // The cases that expect an exact alert list or count of operations need a host that hasn't
        // run an earlier case.
        host::StopHost();
        host::StartHost();
        ASSERT_TRUE(host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)"));
        LogProgressCalls();
        // Just the calls are emptied, not the whole log, since `original` has been filled by the
        // line before and is still needed.
        g_log.calls.clear();
    }

    // A document of `pages` pages, page n showing PageWords(n).
    AVDoc Open(int pages, int currentPage = 0, const std::string& name = "report.pdf",
               int permissions = -1) {
        fixture::Pdf pdf;
        for (int n = 1; n <= pages; ++n) pdf.pages.push_back(fixture::TextPage(PageWords(n)));
        // The value -1 means no encryption at all. Any other value encrypts the document and
        // stores that value as its permission bits.
        if (permissions != -1) {
            pdf.encryption.enabled = true;
            pdf.encryption.permissions = permissions;
        }
        fixture::WritePdf(pdf, dir + "/" + name);
        host::OpenResult opened = host::OpenDocument(dir + "/" + name, "", currentPage);
        // An expectation rather than an assertion, because the fatal kind can't be used in a
        // function that returns a value. After a failure the caller gets null.
        EXPECT_NE(opened.doc, nullptr) << opened.error;
        return opened.doc;
    }

    // Chooses the convert item with the scripted user answering; returns what
    // it printed. Nothing the run acquired may be left afterwards.
    std::string Run(const ScriptedAnswers& answers) {
        char* text = nullptr;
        size_t size = 0;
        // The stream allocates its own buffer; `text` and `size` can be relied on once it is
        // closed, and the buffer is then this function's to free.
        FILE* console = open_memstream(&text, &size);
        {
            // The inner block ends the scripted user before the console it prints to is closed.
            // What it met has to be read inside the block, while it still exists.
            host::ScriptedUser user(answers, console, host::ProgressStyle::None);
            EXPECT_EQ(host::ChooseMenuItem(ORVANE_CONVERT_ITEM_NAME), host::ChooseResult::Ran);
            refused = user.Refused();
            dialogs = user.DialogsMet();
        }
        std::fclose(console);
        std::string out(text, size);
        std::free(text);
        // Checked after every run, so a test that calls Run also tests that pages, contents and
        // word finders were given back, whatever the run's outcome.
        EXPECT_EQ(host::LeftAcquired(), "");
        EXPECT_EQ(g_textFile, nullptr) << "the text stream is closed after the run";
        return out;
    }

    // All alerts the host has recorded, oldest first, with the kind in front of the message, so
    // one comparison covers kind, wording, order and number.
    std::vector<std::string> Alerts() {
        std::vector<std::string> out;
        for (const host::AlertRecord& a : host::AlertsShown())
            out.push_back((a.kind == host::AlertKind::Note ? "note: " : "alert: ") + a.message);
        return out;
    }

    // `first` and `last` are page numbers counted from 1, both included, and matter for a span: 2
    // and 4 stand for pages 2, 3 and 4. The other kinds leave them at 0.
    static ScriptedAnswers Answers(PageRangeKind pages, int first = 0, int last = 0,
                                   const std::string& output = "out.txt",
                                   const std::string& format = "text") {
        ScriptedAnswers a;
        a.pages = pages;
        a.firstPage = first;
        a.lastPage = last;
        a.format = format;
        a.hasOutput = true;
        a.output = output;
        return a;
    }

    // The page numbers whose words the text holds, in the order they come.
    static std::vector<int> PagesIn(const std::string& text, int pages) {
        // Pairs of position and page number, so sorting them gives the order in the text: page 3
        // at offset 0 and page 1 at offset 40 yield 3, 1. A page counts once, at its first
        // occurrence.
        std::vector<std::pair<size_t, int>> found;
        for (int n = 1; n <= pages; ++n) {
            size_t at = text.find(PageWords(n));
            if (at != std::string::npos) found.emplace_back(at, n);
        }
        std::sort(found.begin(), found.end());
        std::vector<int> out;
        for (auto& f : found) out.push_back(f.second);
        return out;
    }

    std::string dir, savedCwd;
    std::vector<std::string> warnings;
    bool refused = false;
    // The dialogs met during the latest Run, replaced by each one; empty means the command ended
    // before showing any.
    std::vector<std::string> dialogs;
};

// The duration is the number of pages in the range, while the later values are page numbers: From
// 2 To 4 gives duration 3 and then values 2, 3 and 4. The zero and the query come before the first
// page.
TEST_F(ExportCommandTest, PageRangesChooseThePagesAndDriveTheProgress) {
    struct Case {
        const char* probe;
        int currentPage;       // 0-based, the page the window shows
        ScriptedAnswers answers;
        std::vector<int> pages;
        std::vector<std::string> progress;
    };
    // The current page counts from 0 and the span from 1, so window page 2 and "From 3 To 3" both
    // select the page that shows "page 3 text".
    const Case cases[] = {
        {"all pages", 0, Answers(PageRangeKind::All), {1, 2, 3, 4},
         {"begin", "duration 4", "value 0", "get value", "value 1", "value 2", "value 3",
          "value 4", "end"}},
        {"current page on the third page", 2, Answers(PageRangeKind::Current), {3},
         {"begin", "duration 1", "value 0", "get value", "value 3", "end"}},
        {"From 3 To 3", 0, Answers(PageRangeKind::Span, 3, 3), {3},
         {"begin", "duration 1", "value 0", "get value", "value 3", "end"}},
        {"From 2 To 4", 3, Answers(PageRangeKind::Span, 2, 4), {2, 3, 4},
         {"begin", "duration 3", "value 0", "get value", "value 2", "value 3", "value 4", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        RestartHost();
        Open(4, c.currentPage);
        // The previous case's file would otherwise still be there, and its pages could pass for
        // this case's result if nothing were written.
        std::remove((dir + "/out.txt").c_str());
        Run(c.answers);
        EXPECT_EQ(Alerts(), std::vector<std::string>{"note: OK"});
        EXPECT_EQ(g_log.calls, c.progress);
        EXPECT_EQ(PagesIn(fixture::ReadFile(dir + "/out.txt"), 4), c.pages);
    }
}

// Each case first sets thumbnails and fit-page, neither of which is the expected end state, so the
// checks prove that this run changed the view even when it was cancelled.
TEST_F(ExportCommandTest, TheViewIsLeftPageOnlyAtFitWidthAlsoAfterACancel) {
    AVDoc doc = Open(2);
    AVPageView view = host::PageViewOf(doc);
    struct Case {
        const char* probe;
        bool answerExport;     // false: nobody answers "Export Pages", its loop cancels
        bool answerSave;
    };
    const Case cases[] = {
        {"options dialog cancelled", false, false},
        {"save dialog cancelled", true, false},
        {"export run", true, true},
    };
    // The host's procedure is taken straight from its table by selector. The table holds untyped
    // pointers, so the signature in the cast has to match the procedure exactly.
    auto setViewMode = reinterpret_cast<void (*)(AVDoc, PDPageMode)>(
        host::HostTable("AcroView")->procs[AVDocSetViewModeSEL]);
    auto zoomTo = reinterpret_cast<void (*)(AVPageView, AVZoomType, ASFixed)>(
        host::HostTable("AcroView")->procs[AVPageViewZoomToSEL]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        setViewMode(doc, PDUseThumbs);
        zoomTo(view, AVZoomFitPage, 0);
        ASSERT_EQ(host::ZoomTypeOf(view), AVZoomFitPage);
        // One step per dialog to be answered: none, one or two in the three cases. A step left
        // over means that a dialog never came, which the check for an empty script catches.
        drv::Script script;
        if (c.answerExport)
            script.Then([](HWND d) { EXPECT_TRUE(drv::ClickButton(d, "OK")); });
        if (c.answerSave) script.Then([](HWND d) { EXPECT_TRUE(drv::ClickButton(d, "Save")); });
        drv::SetAgent(script.AsAgent());
        g_log.calls.clear();
        // The host isn't restarted between these cases, so alerts add up and a cancel is judged by
        // the difference.
        size_t alertsBefore = host::AlertsShown().size();
        EXPECT_EQ(host::ChooseMenuItem(ORVANE_CONVERT_ITEM_NAME), host::ChooseResult::Ran);
        // The agent comes from this iteration's script, so it is taken off before the script goes
        // out of scope.
        drv::SetAgent(nullptr);
        EXPECT_TRUE(script.Empty());
        EXPECT_EQ(host::ViewModeOf(doc), PDUseNone);
        EXPECT_EQ(host::ZoomTypeOf(view), AVZoomFitWidth);
        if (!c.answerSave) {
            EXPECT_TRUE(g_log.calls.empty()) << "no progress after a cancel";
            EXPECT_EQ(host::AlertsShown().size(), alertsBefore) << "a cancel shows nothing";
        }
        // A save dialog can change the working directory, so every case starts again from the
        // test's folder.
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    EXPECT_EQ(host::LeftAcquired(), "");
}

TEST_F(ExportCommandTest, ACopyProtectedDocumentIsRefusedBeforeAnyDialog) {
    // All permission bits but 0x10, the copy bit, which makes -17. A plain -1 would leave the
    // document unencrypted and nothing would be refused.
    AVDoc doc = Open(2, 0, "locked.pdf", -1 & ~0x10);
    ASSERT_FALSE(host::ViewModeOf(doc) == PDUseThumbs);
    auto zoomTo = reinterpret_cast<void (*)(AVPageView, AVZoomType, ASFixed)>(
        host::HostTable("AcroView")->procs[AVPageViewZoomToSEL]);
    // Fit-page differs from the fit-width the command leaves behind, so finding it unchanged shows
    // that the refusal came before the view was altered.
    zoomTo(host::PageViewOf(doc), AVZoomFitPage, 0);
    Run(Answers(PageRangeKind::All));
    EXPECT_EQ(Alerts(), std::vector<std::string>{std::string("note: ") + kCopyProtected});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(g_log.calls.empty());
    EXPECT_EQ(host::ZoomTypeOf(host::PageViewOf(doc)), AVZoomFitPage) << "the view is not touched";
    EXPECT_EQ(fixture::ReadFile(dir + "/out.txt"), "");
}

// The save dialog offers the document's path with the form's extension, upper-
// cased, and filters on the form's pattern alone.
TEST_F(ExportCommandTest, TheSaveDialogOffersTheDocumentsNameForTheForm) {
    Open(1, 0, "report.pdf");
    struct Case {
        const char* combo;
        const char* extension;
        const char* filter;
    };
    const Case cases[] = {
        {"Plain Text", ".TXT", "*.txt"},
        {"HTML", ".HTML", "*.HTML"},
        {"BMP", ".BMP", "*.bmp"},
        {"PNG", ".PNG", "*.PNG"},
    };
    std::string folder = dir;
    // Builds the path as the dialog is expected to show it: a folder /tmp/x becomes \TMP\X, and
    // with the drive in front the text file is offered as Z:\TMP\X\REPORT.TXT.
    for (char& ch : folder) ch = static_cast<char>(ch == '/' ? '\\' : std::toupper(ch));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        std::string offered, filter;
        drv::Script script;
        std::string form = c.combo;
        // This step chooses a form but doesn't close the dialog, so the next step meets the same
        // dialog and clicks OK. Plain Text is left unchosen, which tests the form the dialog
        // starts with.
        script.Then([form](HWND d) {
            HWND combo = GetDlgItem(d, 1015);
            if (form != "Plain Text") {
                EXPECT_TRUE(drv::ChooseComboItem(combo, form));
            }
        });
        script.Then([](HWND d) { EXPECT_TRUE(drv::ClickButton(d, "OK")); });
        // This step only reads the save dialog. Nobody answers it afterwards, so the run is
        // cancelled and no file is written.
        script.Then([&offered, &filter](HWND d) {
            EXPECT_EQ(drv::Text(d), "Save As");
            HWND label = drv::FindControl(d, "File name:", "Static");
            // The name field is reached through its label as the next window in order, so the
            // lookup depends on the label standing directly before its control.
            offered = drv::Text(GetWindow(label, GW_HWNDNEXT));
            HWND types = drv::FindControl(d, "Save as type:", "Static");
            std::vector<std::string> items = drv::ComboItems(GetWindow(types, GW_HWNDNEXT));
            // Anything but a single entry turns into a text with the count, which then shows up in
            // the failure message.
            filter = items.size() == 1 ? items[0] : "(" + std::to_string(items.size()) + " entries)";
        });
        drv::SetAgent(script.AsAgent());
        host::ChooseMenuItem(ORVANE_CONVERT_ITEM_NAME);
        drv::SetAgent(nullptr);
        EXPECT_EQ(offered, "Z:" + folder + "\\REPORT" + c.extension);
        EXPECT_EQ(filter, c.filter);
    }
    EXPECT_EQ(host::LeftAcquired(), "");
}

// The base is the chosen name without its last extension, in upper case, followed by a dash and
// the page number from 1 in four digits: report.final.html gives REPORT.FINAL-0001.html for the
// first page.
TEST_F(ExportCommandTest, HtmlPagesAreNamedFromTheChosenNamesBase) {
    Open(2);
    struct Case {
        const char* chosen;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"Report.html", {"REPORT-0001.html", "REPORT-0002.html"}},
        {"report.final.html", {"REPORT.FINAL-0001.html", "REPORT.FINAL-0002.html"}},
        {"Notes", {"NOTES-0001.html", "NOTES-0002.html"}},   // the dialog adds .html
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The case's index, 0 to 2, names its folder, so the cases can't mix their files. The
        // subtraction needs `c` to be a reference into the array; a copy would have an unrelated
        // address.
        std::string sub = dir + "/" + std::to_string(&c - cases);
        ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
        Run(Answers(PageRangeKind::All, 0, 0, sub + "/" + c.chosen, "html"));
        for (const std::string& file : c.files) {
            std::string page = fixture::ReadFile(sub + "/" + file);
            // The closing tag shows that the page was written to its end and not merely started.
            EXPECT_NE(page.find("</HTML>"), std::string::npos) << file;
        }
        struct stat st;
        EXPECT_NE(stat((sub + "/" + c.chosen).c_str(), &st), 0) << "the chosen name itself is not made";
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    // The folder of the first case is still there, and its two files show that each page went into
    // the file with its own number.
    EXPECT_NE(fixture::ReadFile(dir + "/0/REPORT-0001.html").find(PageWords(1)), std::string::npos);
    EXPECT_NE(fixture::ReadFile(dir + "/0/REPORT-0002.html").find(PageWords(2)), std::string::npos);
}

TEST_F(ExportCommandTest, ATextFileThatCannotBeCreatedIsReportedAndTheRunEnds) {
    Open(3);
    // Not even root may create a file in /proc.
    Run(Answers(PageRangeKind::All, 0, 0, "/proc/report.txt"));
    // The message names the file without its folder, and the closing note follows even though
    // nothing was exported.
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"alert: Couldn't create text file report.txt.",
                                                  "note: OK"}));
    EXPECT_EQ(host::AlertsShown().front().icon, 1);
    // The progress is begun before the file is tried and is ended in spite of the failure. No
    // "value 1" appears because the run stops before the first page.
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"begin", "duration 3", "value 0",
                                                     "get value", "end"}));
    EXPECT_EQ(host::OperationCalls("PDDocAcquirePage"), 0) << "no page is converted";
}

// Without memory for the page model a writer leaves its page alone, releases
// it and writes nothing.
TEST_F(ExportCommandTest, AWriterWithoutItsPageModelReleasesThePage) {
    AVDoc window = Open(1);
    PDDoc doc = host::DocumentOf(window);
    // Taken after the document is open, so that its own blocks belong to the baseline and the
    // comparison at the end sees just what the writers left.
    long blocks = host::LiveBlocks();

    // The text writer writes to this global stream instead of opening the file it is given, so the
    // test supplies one and also has to close it and reset the pointer.
    g_textFile = std::tmpfile();
    ASSERT_NE(g_textFile, nullptr);
    // Counts from this call on, so 1 makes the very next host allocation fail.
    host::FailAllocation(1);
    ExportTextPage(window, doc, 0, "unused.txt");
    EXPECT_EQ(std::ftell(g_textFile), 0);
    std::fclose(g_textFile);
    g_textFile = nullptr;

    host::FailAllocation(1);
    ExportHtmlPage(window, doc, 0, "BASE");
    EXPECT_EQ(fixture::ReadFile(dir + "/BASE-0001.html"), "");

    // One acquisition and one release for each of the two writers: the page was taken before the
    // model failed and given back all the same.
    EXPECT_EQ(host::OperationCalls("PDDocAcquirePage"), 2);
    EXPECT_EQ(host::OperationCalls("PDPageRelease"), 2);
    EXPECT_EQ(host::LeftAcquired(), "");
    EXPECT_EQ(host::LiveBlocks(), blocks);

    // With memory the same calls write the page.
    ExportHtmlPage(window, doc, 0, "BASE");
    EXPECT_NE(fixture::ReadFile(dir + "/BASE-0001.html").find(PageWords(1)), std::string::npos);
    EXPECT_EQ(host::LeftAcquired(), "");
}

// Every host allocation of a run may fail; the run goes on or stops, but never
// leaves a page, a page content or a word finder behind.
TEST_F(ExportCommandTest, FailedAllocationsLeaveNothingAcquired) {
    Open(2);
    const char* forms[] = {"text", "html"};
    for (const char* form : forms) {
        // A run without failures is measured first. Its count sets how many runs follow, each with
        // a different allocation failing, from the first to the last.
        long before = host::AllocationCount();
        Run(Answers(PageRangeKind::All, 0, 0, std::string("all.") + form, form));
        long perRun = host::AllocationCount() - before;
        ASSERT_GT(perRun, 0);
        for (long nth = 1; nth <= perRun; ++nth) {
            SCOPED_TRACE(std::string(form) + ": allocation " + std::to_string(nth));
            host::FailAllocation(nth);
            // The checks inside Run do the judging: nothing acquired is left and the text stream
            // is closed. Alerts and output aren't compared here, since they depend on which
            // allocation failed.
            Run(Answers(PageRangeKind::All, 0, 0, std::string("fail.") + form, form));
            // Disarms a failure that wasn't reached because the run made fewer allocations than
            // the measured one; it would otherwise strike later.
            host::FailAllocation(0);
            EXPECT_EQ(chdir(dir.c_str()), 0);
        }
    }
}


// Without an active document window the item does nothing at all.
TEST_F(ExportCommandTest, NoActiveDocumentWindowShowsAndAcquiresNothing) {
    Open(2);
    host::SetActiveDocument(nullptr);
    // Measured after loading and opening, so path names acquired by then don't count against the
    // command.
    long pathsBefore = host::OperationCalls("ASFileAcquirePathName");
    Run(Answers(PageRangeKind::All));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(g_log.calls.empty());
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(host::OperationCalls("PDDocAcquirePage"), 0);
    EXPECT_EQ(host::OperationCalls("ASFileAcquirePathName"), pathsBefore);
    EXPECT_EQ(fixture::ReadFile(dir + "/out.txt"), "");
}

// Only a missing copy bit refuses the document; the other bits do not matter.
TEST_F(ExportCommandTest, OnlyTheCopyPermissionIsAskedFor) {
    struct Case {
        const char* probe;
        int permissions;
        bool refused;
    };
    // Bit 0x10 alone is enough to export, and its absence is enough to refuse even with all the
    // others set. Bits 0x04, 0x08 and 0x20 are cleared in turn to show that they have no effect.
    const Case cases[] = {
        {"copy only", 0x10, false},
        {"all but copy", -1 & ~0x10, true},
        {"all but print", -1 & ~0x04, false},
        {"all but modify and annotate", -1 & ~0x08 & ~0x20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        RestartHost();
        Open(1, 0, "perm.pdf", c.permissions);
        std::remove((dir + "/out.txt").c_str());
        Run(Answers(PageRangeKind::All));
        if (c.refused) {
            EXPECT_EQ(Alerts(), std::vector<std::string>{std::string("note: ") + kCopyProtected});
            EXPECT_TRUE(dialogs.empty());
        } else {
            EXPECT_EQ(Alerts(), std::vector<std::string>{"note: OK"});
            EXPECT_NE(fixture::ReadFile(dir + "/out.txt").find(PageWords(1)), std::string::npos);
        }
    }
}

// The name the save dialog offers, for a document path from the host of a
// given length: never a path cut short, never an extension alone.
TEST_F(ExportCommandTest, TheOfferedNameIsTheWholePathOrNothing) {
    Open(1);
    // Static because the replacement procedure has to be a plain function pointer: its lambda
    // can't capture a local variable, but it can read a static one.
    static const char* s_path = nullptr;
    auto fakePath = [](ASFileSys, ASPathName, ASPathName) -> char* { return const_cast<char*>(s_path); };
    // The host's table lives in writable memory; the plug-in calls through it.
    void** support = const_cast<void**>(host::HostTable("AcroSupport")->procs);
    // Kept so that the table can be restored after the loop. The loop uses expectations, which
    // don't return early; a fatal assertion there would skip the restoring and leave the fake for
    // later tests.
    void* real = support[ASFileSysDIPathFromPathSEL];
    support[ASFileSysDIPathFromPathSEL] = reinterpret_cast<void*>(+fakePath);
    // "/C/" becomes "C:\": the Windows path is as long as the host's text.
    const std::string fits = "/C/" + std::string(88, 'f') + "/r.pdf";       // C:\...\R.TXT: 97
    const std::string justFits = "/C/" + std::string(90, 'f') + "/r.pdf";   // 99; .HTML: 100
    // Becomes 3 + 94 + 11 = 108 characters with \REPORT.TXT, well past the 99 that are still
    // offered.
    const std::string tooLong = "/C/" + std::string(94, 'f') + "/report.pdf";
    struct Case {
        const char* probe;
        const char* path;
        const char* form;
        std::string offered;
    };
    const Case cases[] = {
        {"no path text", nullptr, "Plain Text", ""},
        {"an empty path text", "", "Plain Text", ""},
        {"a path that fits", fits.c_str(), "Plain Text", "C:\\" + std::string(88, 'F') + "\\R.TXT"},
        {"99 characters", justFits.c_str(), "Plain Text", "C:\\" + std::string(90, 'F') + "\\R.TXT"},
        {"99 characters, the longer extension", justFits.c_str(), "HTML", ""},
        {"a path too long", tooLong.c_str(), "Plain Text", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        s_path = c.path;
        // Stays in place if the save dialog never appears, which keeps that apart from a dialog
        // that offers an empty name.
        std::string offered = "(no save dialog)";
        drv::Script script;
        std::string form = c.form;
        script.Then([form](HWND d) {
            if (form != "Plain Text") {
                EXPECT_TRUE(drv::ChooseComboItem(GetDlgItem(d, 1015), form));
            }
        });
        script.Then([](HWND d) { EXPECT_TRUE(drv::ClickButton(d, "OK")); });
        script.Then([&offered](HWND d) {
            offered = drv::Text(GetWindow(drv::FindControl(d, "File name:", "Static"), GW_HWNDNEXT));
        });
        drv::SetAgent(script.AsAgent());
        host::ChooseMenuItem(ORVANE_CONVERT_ITEM_NAME);
        drv::SetAgent(nullptr);
        EXPECT_EQ(offered, c.offered);
    }
    support[ASFileSysDIPathFromPathSEL] = real;
    EXPECT_EQ(host::LeftAcquired(), "");
}

// A page writer that runs out of memory (here the page model's constructor)
// ends the run: the text file is closed with the pages before it, the
// progress dialog goes, an alert says so and no closing note follows.
TEST_F(ExportCommandTest, AMemoryExceptionFromAPageWriterEndsTheRunCleanly) {
    // Every object allocation fails from the second page's acquisition on.
    static AFX_ALLOC_HOOK s_previous = nullptr;
    // The hook returns TRUE to let an allocation through and FALSE to fail it. It judges by the
    // host's count of page acquisitions, which has to start from zero, hence the restarted host:
    // page 1 converts and page 2 runs out of memory.
    auto failFromSecondPage = [](size_t, BOOL, LONG) -> BOOL {
        return host::OperationCalls("PDDocAcquirePage") < 2;
    };
    for (const char* form : {"text", "html"}) {
        SCOPED_TRACE(form);
        RestartHost();
        Open(3);
        std::string chosen = std::string("mem.") + form;
        s_previous = AfxSetAllocHook(+failFromSecondPage);
        std::string shown = Run(Answers(PageRangeKind::All, 0, 0, chosen, form));
        // The earlier hook is put back before the checks, so nothing they allocate is refused.
        AfxSetAllocHook(s_previous);
        EXPECT_EQ(Alerts(), std::vector<std::string>{
                                "alert: Not enough memory to convert page 2. The export stopped."});
        // "value 2" is there although page 2 fails, because the progress is set before the page is
        // converted. Page 3 is never begun, and "end" still closes the progress.
        EXPECT_EQ(g_log.calls, (std::vector<std::string>{"begin", "duration 3", "value 0", "get value",
                                                         "value 1", "value 2", "end"}));
        EXPECT_EQ(host::OperationCalls("PDPageRelease"), host::OperationCalls("PDDocAcquirePage"));
        for (HWND top : drv::TopLevelWindows())
            EXPECT_EQ(drv::FindControl(top, "Orvane State:"), nullptr) << "the progress dialog is gone";
        // The text form gathers all pages in the chosen file, while the HTML form writes one file
        // per page, so the page before the failure is in MEM-0001.html.
        std::string first = std::string(form) == "text" ? fixture::ReadFile(dir + "/" + chosen)
                                                        : fixture::ReadFile(dir + "/MEM-0001.html");
        EXPECT_NE(first.find(PageWords(1)), std::string::npos) << "the page before is kept";
        EXPECT_EQ(first.find(PageWords(2)), std::string::npos);
    }
}

// The status the front end gives such a run, and a refused long name.
TEST_F(ExportCommandTest, TheStatusOfARunComesFromWhatItShowed) {
    Open(1);
    struct Case {
        const char* probe;
        std::vector<host::AlertRecord> alerts;
        host::ExitStatus status;
    };
    // The kind of alert alone doesn't settle the status: running out of memory and a name too long
    // are both alerts with icon 1, and copy protection is a note like the closing one. The message
    // decides, and an empty list counts as a failure.
    const Case cases[] = {
        {"the closing note alone", {{host::AlertKind::Note, 0, "OK"}}, host::kExitOk},
        {"out of memory", {{host::AlertKind::Alert, 1, "Not enough memory to convert page 2. The export stopped."}}, host::kExitAlert},
        {"a name too long",
         {{host::AlertKind::Alert, 1, "The file name x.txt is too long: a file name may have at most 99 characters."}},
         host::kExitUsage},
        {"copy protection", {{host::AlertKind::Note, 0, kCopyProtected}}, host::kExitCannotOpen},
        {"no closing note", {}, host::kExitAlert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        // No export runs here; the alerts are handed over directly, and the user object merely
        // completes the call.
        host::ScriptedUser user(ScriptedAnswers{}, stderr, host::ProgressStyle::None);
        std::string why;
        EXPECT_EQ(host::ExportRunStatus(user, c.alerts, &why), c.status);
    }
}

// A document of 10000 pages, made without writing 10000 page objects: one
// page, reached through a page tree of 100 nodes of 100 kids each, where every
// node is the same node and every kid the same page.
void WriteTenThousandPages(const std::string& path) {
    fixture::Pdf pdf;
    pdf.pages = {fixture::TextPage("the only page")};
    fixture::WritePdf(pdf, path + ".one");
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
    // A fatal assertion leaves this helper but not the test that called it, so the test checks for
    // itself that the document opened.
    ASSERT_NE(ctx, nullptr);
    pdf_document* doc = nullptr;
    bool written = false;
    // Both variables change inside fz_try, which is built on setjmp. Without these marks their
    // values in the always and catch parts would be unreliable after an error.
    fz_var(doc);
    fz_var(written);
    fz_try(ctx) {
        doc = pdf_open_document(ctx, (path + ".one").c_str());
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
        pdf_obj* page = pdf_array_get(ctx, pdf_dict_get(ctx, root, PDF_NAME(Kids)), 0);
        // Added to the document as an object of its own, so pushing it 100 times stores 100
        // references to it and not 100 copies.
        pdf_obj* node = pdf_add_new_dict(ctx, doc, 4);
        pdf_dict_put(ctx, node, PDF_NAME(Type), PDF_NAME(Pages));
        pdf_dict_put(ctx, node, PDF_NAME(Parent), root);
        // A count gives the pages below a node, not its direct kids: 100 here and 100 x 100 =
        // 10000 at the root. Both have to agree with the kids for the page lookup to work.
        pdf_dict_put_int(ctx, node, PDF_NAME(Count), 100);
        pdf_obj* pageKids = pdf_dict_put_array(ctx, node, PDF_NAME(Kids), 100);
        pdf_obj* nodeKids = pdf_dict_put_array(ctx, root, PDF_NAME(Kids), 100);
        for (int i = 0; i < 100; ++i) {
            pdf_array_push(ctx, pageKids, page);
            pdf_array_push(ctx, nodeKids, node);
        }
        // The page hung directly under the root before; its parent now has to be the node that
        // lists it.
        pdf_dict_put(ctx, page, PDF_NAME(Parent), node);
        pdf_dict_put_int(ctx, root, PDF_NAME(Count), 10000);
        pdf_drop_obj(ctx, node);
        pdf_save_document(ctx, doc, path.c_str(), &pdf_default_write_options);
        written = true;
    }
    // Runs after success and failure alike. The document is still null if opening it failed, which
    // the drop accepts.
    fz_always(ctx) pdf_drop_document(ctx, doc);
    fz_catch(ctx) ADD_FAILURE() << fz_caught_message(ctx);
    fz_drop_context(ctx);
    EXPECT_TRUE(written);
}

// Page numbers above 9999 keep all their digits in the HTML file's name.
TEST_F(ExportCommandTest, APageNumberAbove9999KeepsAllItsDigits) {
    WriteTenThousandPages(dir + "/long.pdf");
    host::OpenResult opened = host::OpenDocument(dir + "/long.pdf");
    ASSERT_NE(opened.doc, nullptr) << opened.error;
    // Guards the fixture: with a wrong count, the export below would fail for a reason unrelated
    // to the file name.
    ASSERT_EQ(host::PageCountOf(host::DocumentOf(opened.doc)), 10000);
    // The index counts from 0, so 9999 is page 10000. Four digits are thus the least width of the
    // number and not a limit.
    ExportHtmlPage(opened.doc, host::DocumentOf(opened.doc), 9999, "REPORT");
    EXPECT_NE(fixture::ReadFile(dir + "/REPORT-10000.html").find("the only page"), std::string::npos);
    EXPECT_EQ(host::LeftAcquired(), "");
}

}  // namespace

namespace {

// What the front end warns about after a run: everything still held, by kind.
// A page freed by its last release takes a content acquired through it along.
TEST_F(ExportCommandTest, WhatIsLeftAcquiredIsNamed) {
    AVDoc window = Open(2);
    PDDoc doc = host::DocumentOf(window);
    // The test acquires the pages itself, in the plug-in's place, because a proper run leaves
    // nothing behind to be named.
    PDPage first = PDDocAcquirePage(doc, 0);
    PDPage second = PDDocAcquirePage(doc, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(host::LeftAcquired(), "the plug-in left acquired: 2 pages");
    // The content is deliberately not kept or released: it has to disappear from the list together
    // with its page.
    ASSERT_NE(PDPageAcquirePDEContent(first, g_extensionId), nullptr);
    EXPECT_EQ(host::LeftAcquired(), "the plug-in left acquired: 2 pages, 1 page content");
    PDPageRelease(first);
    // A single release takes two entries off the list, the page and its content, and the remaining
    // count switches to the singular.
    EXPECT_EQ(host::LeftAcquired(), "the plug-in left acquired: 1 page");
    PDPageRelease(second);
    EXPECT_EQ(host::LeftAcquired(), "");
}

}  // namespace
