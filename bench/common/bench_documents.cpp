/*
 * Builds the benches' PDFs by writing page content operators as text into a stream, one page at a
 * time, and handing back the pages in memory. Four builders share the pattern: seed a generator
 * with a constant, compose a page's content, store it in a page, append the page. Because the
 * seeds are fixed, the same page count gives the same text on each run, so timings and kept
 * outputs can be compared. One generator runs on through all the pages, so an added or removed
 * draw changes the words of everything after it. The helpers append to the caller's stream and
 * advance the caller's generator.
 */
#include "bench_documents.h"

#include <cstring>
#include <random>
#include <sstream>
#include <string>

namespace bench {

namespace {

// The words are picked with `random() % 20`, so the 20 must change with the length of the list.
// They go into PDF literal strings unescaped, so a word may hold no parenthesis or backslash.
const char* const kRunningWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy",
                                     "dog", "conversion", "of", "pages", "into", "plain", "text",
                                     "layout", "columns", "words", "and", "lines", "document"};

// Running text from `top` down: 66 lines of 14 words, mostly black with a
// coloured line now and then, in kerned TJ arrays as typesetters write them.
void KernedLines(std::ostringstream& out, std::mt19937& random, int top) {
    // T* steps down by the 11 units that TL sets, so from a top of 750 the last of the 66
    // baselines lies at 750 - 65 * 11 = 35.
    out << "BT /F2 9 Tf 11 TL 54 " << top << " Td\n";
    for (int line = 0; line < 66; ++line) {
        // A colour stays in force until the next one is set. In each group of 22 lines, 0 to 9 are
        // gray black, 10 is red and 11 to 21 are CMYK black.
        if (line % 22 == 0)
            out << "0 g\n";
        else if (line % 22 == 10)
            out << "0.8 0.1 0.1 rg\n";
        else if (line % 22 == 11)
            out << "0 0 0 1 k\n";
        out << "[";
        for (int w = 0; w < 14; ++w) {
            const char* word = kRunningWords[random() % 20];
            // "the" has half = 1 and comes out as `(t) 15 (he )`. The 15 pulls the rest left by
            // 15/1000 of the font size, far too little to look like a word gap.
            const size_t half = std::strlen(word) / 2;
            // A kerned pair inside the word, then the space.
            out << "(" << std::string(word, half) << ") 15 (" << (word + half) << " ) ";
        }
        out << "] TJ T*\n";
    }
    out << "ET\n";
}

}  // namespace

// Dense pages of running text, a heading on each and a two-column table
// every tenth page.
fixture::Pdf DenseTextDocument(int pages) {
    std::mt19937 random(11);
    fixture::Pdf pdf;
    for (int p = 0; p < pages; ++p) {
        std::ostringstream content;
        content << "BT /F4 14 Tf 54 770 Td (Section " << p + 1 << ") Tj ET\n";
        KernedLines(content, random, 750);
        // Pages count from 0, so the table falls on the 10th, 20th and later tenth pages; a
        // document of under 10 pages has none.
        if (p % 10 == 9) {
            for (int row = 0; row < 8; ++row) {
                // The rows climb from y = 40 to 57.5 in 2-point type. They take the CMYK black
                // that KernedLines left set, since ET does not reset the colour.
                double y = 40 + row * 2.5;
                content << "BT /F1 2 Tf 54 " << y << " Td (item " << row << ") Tj ET\n";
                content << "BT /F1 2 Tf 300 " << y << " Td (" << row * 137 << ") Tj ET\n";
            }
        }
        fixture::Page page;
        page.content = content.str();
        pdf.pages.push_back(page);
    }
    return pdf;
}

// Dense pages of running text alone, in three colour spaces.
fixture::Pdf WordsDocument(int pages) {
    std::mt19937 random(7);
    fixture::Pdf pdf;
    for (int p = 0; p < pages; ++p) {
        std::ostringstream content;
        // Starting 10 higher than in the dense document puts the last baseline at 45.
        KernedLines(content, random, 760);
        fixture::Page page;
        page.content = content.str();
        pdf.pages.push_back(page);
    }
    return pdf;
}

// Report-like pages: a bold heading, running text in two fonts with coloured
// and italic runs (many styles, many spans), and a ruled table.
fixture::Pdf ReportDocument(int pages) {
    static const char* vocabulary[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
                                       "conversion", "of", "pages", "into", "positioned", "html", "spans",
                                       "rules", "words", "and", "styles", "document"};
    std::mt19937 random(11);
    fixture::Pdf pdf;
    for (int p = 0; p < pages; ++p) {
        std::ostringstream content;
        content << "BT /F4 16 Tf 54 750 Td (Section " << p + 1 << " results) Tj ET\n";
        content << "BT /F2 10 Tf 12 TL 54 720 Td\n";
        for (int line = 0; line < 40; ++line) {
            if (line % 8 == 3)
                content << "0.1 0.2 0.7 rg\n";
            else if (line % 8 == 5)
                content << "/F1 10 Tf 0 0 0 0.8 k\n";
            else if (line % 8 == 6)
                content << "/F2 10 Tf 0 g\n";
            content << "[";
            for (int w = 0; w < 13; ++w)
                content << "(" << vocabulary[random() % 20] << " ) ";
            content << "] TJ T*\n";
        }
        content << "ET\n";
        // A table of 6 rows and 4 columns under the text, drawn with lines.
        content << "0.5 w\n";
        // Seven rules 18 apart run from y = 220 down to 112, and five verticals 126 apart from x =
        // 54 to 558, so the outer lines meet at the corners. The last text baseline, 720 - 39 * 12
        // = 252, stays above them.
        for (int row = 0; row <= 6; ++row)
            content << "54 " << 220 - row * 18 << " m 558 " << 220 - row * 18 << " l S\n";
        for (int col = 0; col <= 4; ++col)
            content << 54 + col * 126 << " 220 m " << 54 + col * 126 << " 112 l S\n";
        // A cell's baseline is 14 below the rule above it and 4 above the rule beneath.
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 4; ++col)
                content << "BT /F1 9 Tf " << 58 + col * 126 << " " << 206 - row * 18 << " Td (cell " << row << "."
                        << col << ") Tj ET\n";
        fixture::Page page;
        page.content = content.str();
        pdf.pages.push_back(page);
    }
    return pdf;
}

namespace {

const char* const kManualWords[] = {"the", "device", "driver", "installs", "into", "a", "folder", "of",
                                    "its", "own", "and", "reads", "settings", "from", "configuration",
                                    "files", "before", "each", "session", "starts"};

void ManualColumn(std::ostringstream& out, std::mt19937& random, double x, double top, int lines) {
    out << "BT /F2 9.5 Tf 11.5 TL " << x << " " << top << " Td\n";
    for (int line = 0; line < lines; ++line) {
        if (line % 17 == 8) out << "/F5 9.5 Tf\n";
        else if (line % 17 == 9) out << "/F2 9.5 Tf\n";
        out << "[";
        for (int w = 0; w < 7; ++w) out << "(" << kManualWords[random() % 20] << " ) " << (random() % 3) * 10 << " ";
        out << "] TJ T*\n";
    }
    out << "ET\n";
}

// Draws 8 rows of 16 by 4 columns of 126, so the table takes up 128 below `top`. The shading is
// painted first, under the rules and text, and its q/Q pair keeps the fill colour from reaching
// the cell text. Header cells draw no random word, which makes 28 draws a table.
void ManualTable(std::ostringstream& out, std::mt19937& random, double top) {
    out << "q 0.85 0.88 0.95 rg 54 " << top - 16 << " 504 16 re f Q\n";
    out << "0.6 w 0 G\n";
    for (int row = 0; row <= 8; ++row) out << "54 " << top - row * 16 << " m 558 " << top - row * 16 << " l S\n";
    for (int col = 0; col <= 4; ++col) out << 54 + col * 126 << " " << top << " m " << 54 + col * 126 << " " << top - 128 << " l S\n";
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 4; ++col)
            out << "BT /" << (row == 0 ? "F4" : "F1") << " 8 Tf " << 58 + col * 126 << " " << top - 12 - row * 16
                << " Td (" << (row == 0 ? "Column" : kManualWords[random() % 20]) << " " << col << ") Tj ET\n";
}

// Draws inside a 430 by 160 box whose lower left corner is moved to (90, top - 170), so it ends 10
// below `top`. The clip is set before any painting and lasts until the closing Q, which must come
// before EMC to keep the pairs nested.
void ManualFigure(std::ostringstream& out, std::mt19937& random, double top) {
    out << "/OC /Figure BDC q 1 0 0 1 90 " << top - 170 << " cm\n";
    out << "0 0 430 160 re W n\n";
    out << "0.2 0.4 0.7 RG 1.2 w 0 20 m\n";
    // Twelve joined curves, each 36 wide with control points at its thirds: the first runs from x
    // = 0 through 12 and 24 to 36. The last ends at 432, just past the clip's edge at 430.
    for (int i = 1; i <= 12; ++i)
        out << i * 36 - 24 << " " << 20 + random() % 120 << " " << i * 36 - 12 << " " << 20 + random() % 120 << " "
            << i * 36 << " " << 20 + random() % 120 << " c\n";
    out << "S\n";
    for (int i = 0; i < 8; ++i)
        out << (i % 3) * 0.3 << " 0.6 " << 0.9 - (i % 4) * 0.2 << " rg " << 20 + i * 50 << " 0 30 " << 10 + random() % 90
            << " re f\n";
    // The inner q/Q confines the 45-degree turn and the red to the arrow; the caption after it is
    // upright and in the last bar's fill, 0.3 0.6 0.3.
    out << "q 0.7071 0.7071 -0.7071 0.7071 380 60 cm 0.8 0.2 0.2 rg 0 0 m 40 0 l 40 10 l 60 -5 l 40 -20 l 40 -10 l 0 -10 l h f Q\n";
    out << "BT /F1 7 Tf 4 150 Td (Figure: throughput over time) Tj ET\n";
    out << "Q EMC\n";
}

}  // namespace

fixture::Pdf ManualDocument(int pages) {
    std::mt19937 random(5);
    fixture::Pdf pdf;
    for (int p = 0; p < pages; ++p) {
        std::ostringstream content;
        // The footer's line width and gray stroke are set within q/Q, so they do not carry over
        // into the page body.
        content << "/Artifact BMC q 0.4 w 0.5 G 54 48 m 558 48 l S BT /F1 8 Tf 300 34 Td (" << p + 1
                << ") Tj ET Q EMC\n";
        content << "/P << /MCID 0 >> BDC BT /F4 15 Tf 54 742 Td (" << p + 1 << ". Installing the driver) Tj ET EMC\n";
        // `top` is the highest free y: each block drawn moves it down by its own height and a gap,
        // and the columns fill what remains.
        double top = 720;
        if (p % 2 == 1) {
            ManualFigure(content, random, top);
            top -= 190;
        }
        if (p % 3 == 2) {
            ManualTable(content, random, top);
            top -= 145;
        }
        // Fits the columns above y = 60: 57 lines on a plain page, 40 under a figure, 44 under a
        // table and 28 under both, which happens on every sixth page.
        const int lines = static_cast<int>((top - 60) / 11.5);
        ManualColumn(content, random, 54, top, lines);
        ManualColumn(content, random, 314, top, lines);
        fixture::Page page;
        page.content = content.str();
        page.rotate = p % 50 == 49 ? 90 : 0;
        // The name /Figure here is what the `/OC /Figure BDC` in ManualFigure refers to; the two
        // must stay the same.
        page.resources = "<< /Properties << /Figure << /Type /OCG /Name (Figures) >> >> >>";
        pdf.pages.push_back(page);
    }
    return pdf;
}

}  // namespace bench
