// The real orvane binary, run as a user runs it.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "exit_status.h"
#include "host_test_support.h"
#include "run_orvane.h"

namespace {

using Result = fixture::OrvaneRun;
using fixture::RunOrvane;

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
int Lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// Takes the temporary folder and the PDF writers from HostTest. What is tested is the binary that
// RunOrvane starts, not the host the base class sets up in this process.
class OrvaneBinary : public HostTest {};

// Four causes share one exit status, so the message has to tell them apart, in a single line on
// standard error.
TEST_F(OrvaneBinary, DocumentsThatCannotBeOpenedExitThree) {
    std::string text = Dir() + "/notes.pdf";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the binary reads it.
    std::ofstream(text) << "These are notes, not a PDF.\n";
    fixture::Pdf locked;
    locked.pages.push_back(fixture::TextPage("secret"));
    locked.encryption.enabled = true;
    locked.encryption.userPassword = "sesame";
    std::string lockedPath = Write(locked, "locked.pdf");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* expect;
    };
    const Case cases[] = {
        {"not a PDF", {text}, "is not a PDF file"},
        {"no such file", {Dir() + "/missing.pdf"}, "No such file"},
        {"password not given", {lockedPath}, "needs a password"},
        {"wrong password", {"--password", "open-up", lockedPath}, "password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result run = RunOrvane(Dir(), c.args);
        EXPECT_EQ(run.status, orvane::host::kExitCannotOpen) << run.err;
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        EXPECT_NE(run.err.find(c.expect), std::string::npos) << run.err;
        // Matters for the last case, where "open-up" is the wrong password given: the message may
        // speak of a password but must not repeat it.
        EXPECT_EQ(run.err.find("open-up"), std::string::npos) << "no password in messages";
    }
}

TEST_F(OrvaneBinary, OpensARealDocument) {
    fixture::Pdf locked;
    locked.pages.push_back(fixture::TextPage("secret"));
    locked.encryption.enabled = true;
    locked.encryption.userPassword = "sesame";
    std::string lockedPath = Write(locked, "locked.pdf");
    Result run = RunOrvane(Dir(), {"--password", "sesame", lockedPath});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    // Pages count from 1 on the command line: 2 is the last page of this document, and the usage
    // test below has 3 refused for a document of two pages.
    run = RunOrvane(Dir(), {"--current-page", "2", "--view-width", "900",
                         WritePages({fixture::TextPage("a"), fixture::TextPage("b")}, "two.pdf")});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
}

TEST_F(OrvaneBinary, UsageErrorsExitTwo) {
    std::string two = WritePages({fixture::TextPage("a"), fixture::TextPage("b")}, "two.pdf");
    // No arguments, a format that is not accepted, and a page past the end. The last is a usage
    // error although the document itself is sound.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--format", "doc", two}, {"--current-page", "3", two}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        Result run = RunOrvane(Dir(), args);
        EXPECT_EQ(run.status, orvane::host::kExitUsage) << run.err;
        EXPECT_NE(run.err.find("orvane: "), std::string::npos) << run.err;
    }
}

TEST_F(OrvaneBinary, VersionListsThePlugInAndItsItems) {
    Result run = RunOrvane(Dir(), {"--version"});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    // rfind with position 0 can match at the very start alone, so this asks whether the output
    // begins with the version line.
    EXPECT_EQ(run.out.rfind("orvane " ORVANE_VERSION "\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("QNBY:Orvane (Orvane.API)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Extensions: \"Convert to ...(Orvane1.7)\""), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("AboutExtensions: \"Quenby Orvane\""), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");

    // Another plug-in folder: no plug-ins, and running a document finds no item.
    std::string empty = Dir() + "/empty";
    // Asserted, because without the folder the runs below would test a missing folder and not an
    // empty one.
    ASSERT_EQ(std::system(("mkdir -p " + empty).c_str()), 0);
    run = RunOrvane(Dir(), {"--plugins", empty, "--version"});
    EXPECT_NE(run.out.find("none"), std::string::npos) << run.out;
    // The document is a good one, yet the run ends with the status for a document that cannot be
    // opened, and the message names the plug-in that was not found.
    run = RunOrvane(Dir(), {"--plugins", empty, WritePages({fixture::TextPage("a")})});
    EXPECT_EQ(run.status, orvane::host::kExitCannotOpen);
    EXPECT_NE(run.err.find("QNBY:Orvane"), std::string::npos) << run.err;
}

// The About box shows on the terminal as the dialogs do (its caption, labels and
// button) and is closed with its OK.
TEST_F(OrvaneBinary, AboutShowsTheBoxAndClosesIt) {
    Result run = RunOrvane(Dir(), {"--about", WritePages({fixture::TextPage("a")})});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    // Compared whole: the caption stands before the colon, the labels are parted by commas and the
    // button is in brackets. The box goes to standard error, which leaves standard output empty.
    EXPECT_EQ(run.err, "About Orvane 1.7: Orvane, Professional, https://orvane.example.com/ [OK]\n");
    EXPECT_EQ(run.out, "");
}

// Help that was asked for is a result, so it goes to standard output with a good status, unlike
// the usage errors, which are reported on standard error.
TEST_F(OrvaneBinary, HelpGoesToStandardOutput) {
    Result run = RunOrvane(Dir(), {"--help"});
    EXPECT_EQ(run.status, orvane::host::kExitOk);
    EXPECT_NE(run.out.find("Usage: orvane"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

}  // namespace

#include "orvane_command.h"

namespace {

// The option wins over the environment variable, and the variable over the folders found from the
// binary's path. PlugInFolder is called directly here, so the test changes this process's own
// environment and has to put it back.
TEST_F(OrvaneBinary, PlugInFolderComesFromOptionEnvironmentOrBesideTheBinary) {
    std::string bin = Dir() + "/bin";
    // Both candidate folders exist at first, so the early checks also show that plug_ins beside
    // the binary is preferred to the one under lib.
    ASSERT_EQ(std::system(("mkdir -p " + bin + "/plug_ins " + Dir() + "/lib/orvane/plug_ins").c_str()), 0);
    const char* saved = std::getenv("ORVANE_PLUGINS");
    // Copied now because setenv and unsetenv may invalidate the pointer getenv returned.
    // Afterwards saved is just tested for null.
    std::string keep = saved ? saved : "";
    // A value set by whoever runs the tests would otherwise answer the first check.
    unsetenv("ORVANE_PLUGINS");
    using orvane::host::PlugInFolder;
    EXPECT_EQ(PlugInFolder("", bin + "/orvane"), bin + "/plug_ins");
    EXPECT_EQ(PlugInFolder("/opt/p", bin + "/orvane"), "/opt/p");
    setenv("ORVANE_PLUGINS", "/env/p", 1);
    EXPECT_EQ(PlugInFolder("", bin + "/orvane"), "/env/p");
    EXPECT_EQ(PlugInFolder("/opt/p", bin + "/orvane"), "/opt/p");
    unsetenv("ORVANE_PLUGINS");
    // Installed: bin/orvane with lib/orvane/plug_ins beside its libraries.
    ASSERT_EQ(std::system(("rmdir " + bin + "/plug_ins").c_str()), 0);
    // The path comes back as it was put together, with its ".." left in, so the comparison expects
    // it in that form.
    EXPECT_EQ(PlugInFolder("", bin + "/orvane"), bin + "/../lib/orvane/plug_ins");
    // If the variable was not set at the start, the unsetenv above has already left it that way.
    if (saved) setenv("ORVANE_PLUGINS", keep.c_str(), 1);
}

}  // namespace
