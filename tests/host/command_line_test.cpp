/*
 * Runs the command line parser on argument lists and checks the record it fills or the message it
 * returns; the help text and the quoting of odd characters are checked too. Lists that must be
 * accepted go through Parse, which starts from a fresh record and expects an empty error string.
 * Lists that must be refused go straight to ParseCommandLine, and the returned message is searched
 * for a telling part. The tables trace their arguments, so a failing case names its own input.
 */
#include <gtest/gtest.h>

#include "command_line.h"
#include "host.h"

namespace {

using orvane::host::CommandLine;
using orvane::host::PageRangeKind;
using orvane::host::ParseCommandLine;

// The check is an EXPECT, so after a refusal the caller still gets the record as the parser left
// it, and the caller's own checks run on.
CommandLine Parse(std::vector<std::string> args) {
    CommandLine cl;
    std::string error = ParseCommandLine(args, &cl);
    EXPECT_EQ(error, "") << "for " << ::testing::PrintToString(args);
    return cl;
}

// Joined values (--pages=2-5) and separate ones (--current-page 3) are mixed in a single list, and
// the values differ enough that one stored in the wrong field shows up.
TEST(CommandLine, EveryOptionIsStored) {
    CommandLine cl = Parse({"-f", "html", "--pages=2-5", "--current-page", "3", "-o", "out.html",
                            "--view-width", "800", "--password", "pw", "--codepage=936",
                            "--screen", "800x600x16", "--plugins", "/opt/p", "-q", "--jobs", "3",
                            "doc.pdf"});
    EXPECT_EQ(cl.format, "html");
    EXPECT_EQ(cl.pages, PageRangeKind::Span);
    EXPECT_EQ(cl.firstPage, 2);
    EXPECT_EQ(cl.lastPage, 5);
    EXPECT_EQ(cl.currentPage, 3);
    EXPECT_TRUE(cl.hasOutput);
    EXPECT_EQ(cl.output, "out.html");
    EXPECT_EQ(cl.viewWidth, 800);
    EXPECT_TRUE(cl.hasPassword);
    EXPECT_EQ(cl.password, "pw");
    EXPECT_EQ(cl.codepage, 936);
    EXPECT_EQ(cl.screenWidth, 800);
    EXPECT_EQ(cl.screenHeight, 600);
    EXPECT_EQ(cl.screenBitsPerPixel, 16);
    EXPECT_EQ(cl.pluginDir, "/opt/p");
    EXPECT_TRUE(cl.quiet);
    EXPECT_FALSE(cl.about);
    EXPECT_EQ(cl.jobs, 3);
    EXPECT_EQ(cl.file, "doc.pdf");
}

// The About item needs no document, and nothing of a conversion goes with it.
TEST(CommandLine, AboutTakesNoConversionOptions) {
    CommandLine cl = Parse({"--about"});
    EXPECT_TRUE(cl.about);
    EXPECT_EQ(cl.file, "");
    // Quiet, a current page and a file may accompany --about; the refusals below concern format,
    // pages and output.
    cl = Parse({"--about", "-q", "--current-page", "2", "doc.pdf"});
    EXPECT_TRUE(cl.about);
    EXPECT_EQ(cl.file, "doc.pdf");
    struct Case {
        std::vector<std::string> args;
        const char* expect;
    };
    const Case cases[] = {
        {{"--about", "-f", "text"}, "--format has no use"},
        {{"-fhtml", "--about", "doc.pdf"}, "--format has no use"},
        {{"--about", "-p", "all"}, "--pages has no use"},
        {{"--pages=2", "--about"}, "--pages has no use"},
        {{"--about", "-o", "a.txt", "doc.pdf"}, "--output has no use"},
    };
    // Format and pages are tried both before and after --about, so the refusal must not depend on
    // the order. The message gives the long name even when the short form was typed.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        CommandLine refused;
        std::string error = ParseCommandLine(c.args, &refused);
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(error.rfind("--about converts nothing: ", 0), 0u) << error;
    }
}

TEST(CommandLine, DefaultsAndShortForms) {
    CommandLine cl = Parse({"doc.pdf"});
    EXPECT_EQ(cl.format, "text");
    EXPECT_EQ(cl.pages, PageRangeKind::All);
    EXPECT_EQ(cl.currentPage, 1);
    EXPECT_FALSE(cl.hasOutput);
    EXPECT_EQ(cl.viewWidth, 0);
    EXPECT_EQ(cl.codepage, 1252);
    // Width and height are folded into one number, 10240768 for 1024 by 768, so a single
    // comparison covers both.
    EXPECT_EQ(cl.screenWidth * 10000 + cl.screenHeight, 1024 * 10000 + 768);
    EXPECT_EQ(cl.screenBitsPerPixel, 32);
    EXPECT_EQ(cl.jobs, 0) << "the machine's cores";

    cl = Parse({"-fpng", "-p", "current", "doc.pdf"});
    EXPECT_EQ(cl.format, "png");
    EXPECT_EQ(cl.pages, PageRangeKind::Current);
    // After "--" a leading dash no longer marks an option, so "-odd name.pdf" is taken as the
    // file. A lone page number is a span that begins and ends there, here 7 to 7.
    cl = Parse({"-p", "7", "--", "-odd name.pdf"});
    EXPECT_EQ(cl.pages, PageRangeKind::Span);
    EXPECT_EQ(cl.firstPage, 7);
    EXPECT_EQ(cl.lastPage, 7);
    EXPECT_EQ(cl.file, "-odd name.pdf");
    EXPECT_TRUE(Parse({"--version"}).version);
    EXPECT_TRUE(Parse({"-h"}).help);
    EXPECT_EQ(Parse({"--password=", "a.pdf"}).password, "");   // an empty password is a password
    EXPECT_EQ(Parse({"-j1", "a.pdf"}).jobs, 1);
}

TEST(CommandLine, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* expect;   // part of the message
    };
    const Case cases[] = {
        {{}, "no FILE.pdf"},
        {{"a.pdf", "b.pdf"}, "only one"},
        {{"--frobnicate", "a.pdf"}, "unknown option --frobnicate"},
        {{"-x", "a.pdf"}, "unknown option -x"},
        {{"a.pdf", "--format"}, "needs a value"},
        {{"--format", "pdf", "a.pdf"}, "--format"},
        {{"--pages", "0", "a.pdf"}, "--pages"},
        {{"--pages", "3-2", "a.pdf"}, "after the last"},
        {{"--pages", "1-", "a.pdf"}, "--pages"},
        {{"--pages", "x-2", "a.pdf"}, "--pages"},
        {{"--pages", "99999999999", "a.pdf"}, "--pages"},
        {{"--current-page", "0", "a.pdf"}, "--current-page"},
        {{"--current-page", "-1", "a.pdf"}, "--current-page"},
        {{"--view-width", "40000", "a.pdf"}, "--view-width"},
        {{"--view-width", "12px", "a.pdf"}, "--view-width"},
        {{"--codepage", "cp1252", "a.pdf"}, "--codepage"},
        {{"--screen", "1024x768", "a.pdf"}, "--screen"},
        {{"--screen", "1024x768x12", "a.pdf"}, "--screen"},
        {{"--quiet=yes", "a.pdf"}, "takes no value"},
        {{"-o", "", "a.pdf"}, "--output"},
    };
    // A fragment is enough to match, so the wording around it may change. The one-line rule is
    // checked for each message as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        CommandLine cl;
        std::string error = ParseCommandLine(c.args, &cl);
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(CommandLine, MessagesQuoteValuesOnOneLine) {
    CommandLine cl;
    // The line feed and the escape byte must come back as \x0A and \x1B, while the printable
    // "[31mred" stays as typed.
    std::string error = ParseCommandLine({"--format", "x\n\x1b[31mred", "a.pdf"}, &cl);
    EXPECT_EQ(error, "--format wants text, html, bmp or png, not 'x\\x0A\\x1B[31mred'");
    // An option name of 500 letters must be shortened, as the whole message has to stay under 100
    // characters.
    error = ParseCommandLine({"--" + std::string(500, 'z'), "a.pdf"}, &cl);
    EXPECT_LT(error.size(), 100u) << error;
    EXPECT_EQ(orvane::host::OneLine("plain text"), "plain text");
    // The explicit length 5 keeps the zero byte, which would otherwise end the string after "a".
    EXPECT_EQ(orvane::host::OneLine(std::string("a\0b\r\x7f", 5)), "a\\x00b\\x0D\\x7F");
}

TEST(CommandLine, HelpDocumentsEveryOption) {
    std::string usage = orvane::host::UsageText();
    // The comma after a short option matters: "-f" alone would also be found inside "--format",
    // while "-f," needs the short form's own entry.
    for (const char* option : {"--format", "-f,", "--pages", "-p,", "--current-page", "--output",
                               "-o,", "--view-width", "--password", "--codepage", "--screen",
                               "--plugins", "--quiet", "-q,", "--about", "--help", "-h,",
                               "--version", "--jobs", "-j,", "Exit status"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
