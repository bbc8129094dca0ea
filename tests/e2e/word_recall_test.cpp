// The words of the text export against the established tools: the real orvane
// binary exports fixture documents of the kinds that trouble a text layout
// (word-positioned paper text, small type in columns, a spreadsheet grid, an
// office page with a photo and a watermark, a letter-spaced listing, a table
// of contents that draws its page numbers first), and every word is matched
// against `pdftotext -layout` and `mutool draw -F txt` on the same files.
// Skips when neither peer is installed (ORVANE_BENCH=1 scripts/install-deps.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_fixture.h"
#include "run_orvane.h"
#include "win32_codepage.h"
#include "exit_status.h"

namespace {

struct Document {
    const char* name;
    std::vector<fixture::Page> pages;
};

fixture::Page Content(const std::string& content, const std::string& resources = "") {
    fixture::Page page;
    page.content = content;
    page.resources = resources;
    return page;
}

// Running text as TeX writes it: words placed by TJ offsets with no blank
// between them, two columns, and a displayed formula with a minus sign.
Document Paper() {
    std::ostringstream c;
    const char* words[] = {"results", "show", "that", "the", "method", "converges", "for", "all", "inputs",
                           "within", "bounds"};
    for (int column = 0; column < 2; ++column) {
        for (int line = 0; line < 30; ++line) {
            c << "BT /F2 10 Tf " << 54 + column * 270 << " " << 740 - line * 12 << " Td [";
            for (int w = 0; w < 6; ++w)
                c << "(" << words[(line * 7 + w * 3 + column) % 11] << ") -333 ";
            c << "] TJ ET\n";
        }
    }
    // x = a - b with the Symbol font's minus (U+2212).
    c << "BT /F5 10 Tf 250 360 Td (x) Tj /F2 10 Tf ( = ) Tj /F5 10 Tf (a) Tj /F6 10 Tf ( \055 ) Tj "
         "/F5 10 Tf (b) Tj ET\n";
    return {"paper", {Content(c.str())}};
}

// A reference card in 6 point type whose words lie about a pixel apart, and a
// keyword table in 7 point Courier whose lines overtake the text columns.
Document Card() {
    std::ostringstream c;
    const char* entries[] = {"Insert", "dotted", "line", "below", "cursor", "Delete", "word", "left", "Move",
                             "to", "next", "field"};
    for (int line = 0; line < 40; ++line) {
        c << "BT /F1 6 Tf " << 40 + (line / 20) * 280 << " " << 760 - (line % 20) * 8 << " Td [";
        for (int w = 0; w < 8; ++w)
            c << "(" << entries[(line * 5 + w) % 12] << ") -190 ";
        c << "] TJ ET\n";
    }
    const char* keywords[] = {"name", "import", "not", "file", "and", "lambda", "global", "return",
                              "yield", "assert", "nonlocal", "except"};
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 4; ++col)
            c << "BT /F3 7 Tf " << 40 + col * 24 << " " << 560 - row * 9 << " Td ("
              << keywords[(row + col * 5) % 12] << ") Tj ET\n";
    return {"card", {Content(c.str())}};
}

// A spreadsheet: numbers in cells between grid lines drawn as filled
// rectangles one point thick.
Document Sheet() {
    std::ostringstream c;
    c << "0.6 g\n";
    for (int row = 0; row <= 20; ++row)
        c << "40 " << 700 - row * 14 << " 480 1 re f\n";
    for (int col = 0; col <= 6; ++col)
        c << 40 + col * 80 << " 420 1 280 re f\n";
    c << "0 g\n";
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 6; ++col)
            c << "BT /F1 9 Tf " << 46 + col * 80 << " " << 704 - (row + 1) * 14 + 4 << " Td ("
              << (row * 37 + col * 1913) % 10000 << "." << (row + col) % 10 << "0) Tj ET\n";
    return {"sheet", {Content(c.str())}};
}

// An office page: a heading, paragraphs, a photo with its caption, and a
// light DRAFT watermark across two lines.
Document Office() {
    std::ostringstream c;
    c << "BT /F4 16 Tf 72 740 Td (Quarterly report for Greece) Tj ET\n";
    const char* body = "Exports to Greece became the largest item of the year while imports fell";
    for (int line = 0; line < 16; ++line)
        c << "BT /F2 11 Tf 72 " << 712 - line * 14 << " Td (" << body << ") Tj ET\n";
    c << "q 200 0 0 120 72 300 cm BI /W 2 /H 2 /CS /G /BPC 8 /F /AHx ID 00ffff00> EI Q\n";
    c << "BT /F5 10 Tf 72 285 Td (Figure 1: the harbour at dawn) Tj ET\n";
    c << "BT /F4 40 Tf 0.85 g 300 650 Td (DRAFT) Tj ET\n";
    return {"office", {Content(c.str())}};
}

// A code listing typeset with 2 points between letters.
Document Listing() {
    std::ostringstream c;
    const char* lines[] = {"Crc result = 0;", "for (int i = 0; i < n; ++i)", "result = update(result, data[i]);",
                           "return significant(result);"};
    for (int line = 0; line < 24; ++line)
        c << "BT /F3 9 Tf 2 Tc 72 " << 720 - line * 13 << " Td " << fixture::PdfString(lines[line % 4])
          << " Tj ET\n";
    return {"listing", {Content(c.str())}};
}

// A table of contents that draws each page number before its title.
Document Contents() {
    std::ostringstream c;
    const char* titles[] = {"Table of contents", "Introduction to the system", "Installing the tools",
                            "Converting pages", "Reading the output"};
    for (int line = 0; line < 20; ++line) {
        const int y = 720 - line * 18;
        c << "BT /F2 11 Tf 500 " << y << " Td (" << line * 3 + 2 << ") Tj ET\n";
        c << "BT /F2 11 Tf 90 " << y << " Td (" << titles[line % 5] << ") Tj ET\n";
    }
    return {"contents", {Content(c.str())}};
}

std::vector<Document> Corpus() { return {Paper(), Card(), Sheet(), Office(), Listing(), Contents()}; }

// Writes the document as DOC.pdf into `dir` and exports it with the real
// binary in `format` to DOC`extension`; the PDF's name, "" when the export
// failed (a test failure).
std::string Export(const std::string& dir, const Document& doc, const char* format, const char* extension) {
    fixture::Pdf pdf;
    pdf.pages = doc.pages;
    const std::string file = std::string(doc.name) + ".pdf";
    fixture::WritePdf(pdf, dir + "/" + file);
    const fixture::OrvaneRun run =
        fixture::RunOrvane(dir, {"-q", "-f", format, "-o", std::string(doc.name) + extension, file});
    EXPECT_EQ(run.status, orvane::host::kExitOk) << run.err;
    return run.status == 0 ? file : std::string();
}

bool HavePeer(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// UTF-8 as UTF-32; a malformed byte stands for itself.
std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t ch = extra ? b & (0x3F >> extra) : b;
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra) && i + j < s.size(); ++j)
            ch = (ch << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
        out += ch;
        i += j;
    }
    return out;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Words common to both, counted as many times as both have them.
size_t Common(std::vector<std::string> a, std::vector<std::string> b) {
    std::map<std::string, int> count;
    for (const std::string& w : a) ++count[w];
    size_t common = 0;
    for (const std::string& w : b)
        if (count[w]-- > 0) ++common;
    return common;
}

struct Score {
    double recall = 0, precision = 0;
};

class WordRecall : public ::testing::Test {
protected:
    void SetUp() override {
        if (HavePeer("pdftotext")) peers.push_back({"pdftotext -layout", "pdftotext -layout %s %s"});
        if (HavePeer("mutool")) peers.push_back({"mutool draw -F txt", "mutool draw -q -F txt -o %o %s"});
        if (peers.empty())
            GTEST_SKIP() << "neither pdftotext nor mutool is installed (ORVANE_BENCH=1 scripts/install-deps.sh)";
        dir = fixture::TempDir("word-recall");
    }

    // The peer's words in the system code page, as the export would write
    // the same characters.
    std::vector<std::string> PeerWords(const std::pair<std::string, std::string>& peer, const std::string& pdf) {
        const std::string out = pdf + ".peer.txt";
        std::string command = peer.second;
        command.replace(command.find("%s"), 2, fixture::ShellQuote(pdf));
        const size_t o = command.find("%o");
        if (o != std::string::npos)
            command.replace(o, 2, fixture::ShellQuote(out));
        else
            command.replace(command.find("%s"), 2, fixture::ShellQuote(out));
        EXPECT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
        const std::u32string text = DecodeUtf8(fixture::ReadFile(out));
        return Words(orvane::win32::UnicodeToAnsi(text.data(), text.size()));
    }

    std::vector<std::pair<std::string, std::string>> peers;
    std::string dir;
};

TEST_F(WordRecall, TextExportMatchesTheBetterPeerOnEveryDocument) {
    for (const Document& doc : Corpus()) {
        SCOPED_TRACE(doc.name);
        const std::string file = Export(dir, doc, "text", ".txt");
        if (file.empty()) continue;
        const std::vector<std::string> ours = Words(fixture::ReadFile(dir + "/" + doc.name + ".txt"));
        ASSERT_FALSE(ours.empty());
        Score best;
        for (const auto& peer : peers) {
            const std::vector<std::string> theirs = PeerWords(peer, dir + "/" + file);
            const size_t common = Common(ours, theirs);
            Score s{theirs.empty() ? 0 : double(common) / double(theirs.size()), double(common) / double(ours.size())};
            std::cout << doc.name << " vs " << peer.first << ": recall " << s.recall << ", precision "
                      << s.precision << " (" << ours.size() << " words, " << theirs.size() << " theirs)\n";
            best.recall = std::max(best.recall, s.recall);
            best.precision = std::max(best.precision, s.precision);
        }
        EXPECT_GE(best.recall, 0.98);
        EXPECT_GE(best.precision, 0.98);
    }
}

// The number after `key` in `text` from `at`, or false when it is not there.
bool NumberAfter(const std::string& text, size_t at, const std::string& key, int* value) {
    const size_t pos = text.find(key, at);
    if (pos == std::string::npos) return false;
    *value = std::atoi(text.c_str() + pos + key.size());
    return true;
}

// The HTML export of the same documents: no span runs backwards, and every
// rule and picture lies on the page.
TEST(CorpusHtml, SpansRunForwardAndRulesStayOnThePage) {
    const std::string dir = fixture::TempDir("corpus-html");
    for (const Document& doc : Corpus()) {
        SCOPED_TRACE(doc.name);
        if (Export(dir, doc, "html", ".html").empty()) continue;
        std::string base = doc.name;
        std::transform(base.begin(), base.end(), base.begin(), ::toupper);
        const std::string html = fixture::ReadFile(dir + "/" + base + "-0001.html");
        ASSERT_FALSE(html.empty());
        int height = 0, width = 0;
        ASSERT_TRUE(NumberAfter(html, 0, ".pagesize{position:absolute;top:0px;left:0px;height:", &height));
        ASSERT_TRUE(NumberAfter(html, html.find(".pagesize"), "width:", &width));
        for (size_t at = html.find(".ps"); at != std::string::npos; at = html.find(".ps", at + 1)) {
            int w = 0;
            ASSERT_TRUE(NumberAfter(html, at, "width:", &w));
            EXPECT_GE(w, 0) << html.substr(at, html.find('\n', at) - at);
        }
        int rules = 0;
        for (size_t at = html.find("<DIV STYLE=\""); at != std::string::npos; at = html.find("<DIV STYLE=\"", at + 1)) {
            const std::string div = html.substr(at, html.find('\n', at) - at);
            SCOPED_TRACE(div);
            int top = 0, left = 0, extent = 0;
            ASSERT_TRUE(NumberAfter(div, 0, "top:", &top));
            ASSERT_TRUE(NumberAfter(div, 0, "left:", &left));
            const bool horizontal = NumberAfter(div, 0, ";width:", &extent);
            if (!horizontal) {
                ASSERT_TRUE(NumberAfter(div, 0, "height:", &extent));
            }
            EXPECT_GE(top, 0);
            EXPECT_GE(left, 0);
            EXPECT_LE((horizontal ? left : top) + extent, horizontal ? width : height);
            EXPECT_LE(horizontal ? top : left, horizontal ? height : width);
            ++rules;
        }
        if (std::string(doc.name) == "sheet") {
            EXPECT_EQ(rules, 28) << "every grid line of the spreadsheet is a rule";
        }
        // Every picture on the page: its position rule and its IMG's height.
        int pictures = 0;
        size_t img = html.find("<IMG ");
        for (size_t at = html.find(".im"); at != std::string::npos && img != std::string::npos;
             at = html.find(".im", at + 1), img = html.find("<IMG ", img + 1)) {
            SCOPED_TRACE(html.substr(at, html.find('\n', at) - at));
            int top = 0, left = 0, w = 0, h = 0;
            ASSERT_TRUE(NumberAfter(html, at, "top:", &top));
            ASSERT_TRUE(NumberAfter(html, at, "left:", &left));
            ASSERT_TRUE(NumberAfter(html, at, "width:", &w));
            ASSERT_TRUE(NumberAfter(html, img, "HEIGHT=", &h));
            EXPECT_GE(top, 0);
            EXPECT_GE(left, 0);
            EXPECT_LE(left + w, width);
            EXPECT_LE(top + h, height);
            ++pictures;
        }
        if (std::string(doc.name) == "office") {
            EXPECT_EQ(pictures, 1) << "the photo is a picture";
        }
    }
}

}  // namespace
