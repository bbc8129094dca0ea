// Writes the shipped example examples/report.pdf: a short report of three pages
// with headings, paragraphs, rules and a table laid out in columns.
// Usage: make_example OUTPUT.pdf
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf_fixture.h"

namespace {

// Collects the content stream of one page. The calls append to `out` in drawing order, and Finish
// comes last. Coordinates are points from the bottom left, so y falls down the page; x runs from
// 72 to 540, leaving equal margins on a 612-point width.
struct Writer {
    std::ostringstream out;

    void Text(const char* font, double size, double x, double y, const std::string& text) {
        out << "BT /" << font << " " << size << " Tf " << x << " " << y << " Td "
            << fixture::PdfString(text) << " Tj ET\n";
    }
    // Lines of one paragraph, leading 14 points.
    double Paragraph(double y, const std::vector<std::string>& lines) {
        // TL sets the leading that each T* moves down by, so it must match the 14 in the return
        // value.
        out << "BT /F2 11 Tf 14 TL 72 " << y << " Td\n";
        for (const std::string& line : lines) out << fixture::PdfString(line) << " Tj T*\n";
        out << "ET\n";
        // The baseline for whatever follows, with 10 points of extra space: three lines starting
        // at 644 give 644 - 42 - 10 = 592.
        return y - 14.0 * static_cast<double>(lines.size()) - 10;
    }
    void Rule(double y, double width = 0.75) {
        // q and Q keep the width and colour from reaching later drawing.
        out << "q " << width << " w 0 G 72 " << y << " m 540 " << y << " l S Q\n";
    }
    // Ends the page with its footer: a rule, the company line and the number.
    fixture::Page Finish(const char* number) {
        // Body content has to stay above this height.
        Rule(80);
        Text("F1", 9, 72, 66, "Quenby Ltd - internal");
        Text("F1", 9, 520, 66, number);
        fixture::Page page;
        page.content = out.str();
        return page;
    }
};

fixture::Page FirstPage() {
    Writer w;
    w.Text("F4", 22, 72, 720, "Quarterly Report");
    w.Text("F5", 12, 72, 700, "Prepared for the board, third quarter");
    w.Rule(690, 1.5);
    w.Text("F4", 14, 72, 664, "1. Summary");
    double y = w.Paragraph(644, {
        "Revenue rose for the third quarter in a row, driven by the new subscription",
        "plans and a steady rise in orders from returning customers. Costs grew more",
        "slowly than revenue, so the operating margin widened to its best level yet.",
    });
    y = w.Paragraph(y, {
        "The support team answered most requests within one working day, and the",
        "number of open tickets at the end of the quarter was the lowest this year.",
    });
    w.Text("F4", 14, 72, y - 10, "2. Outlook");
    w.Paragraph(y - 30, {
        "We expect growth to continue at a slower pace. The plan for the next quarter",
        "puts the weight on the two markets opened this spring (see page 2).",
    });
    return w.Finish("1");
}

fixture::Page TablePage() {
    Writer w;
    w.Text("F4", 14, 72, 720, "3. Figures by region");
    w.Paragraph(700, {"All amounts in thousands; change against the same quarter last year."});
    // Left edges of the columns; the header and each row need one cell for each.
    const double columns[] = {72, 230, 340, 450};
    const char* header[] = {"Region", "Revenue", "Costs", "Change"};
    const char* rows[][4] = {
        {"North", "1,240", "860", "+8.1%"},
        {"South", "980", "702", "+5.4%"},
        {"East", "1,105", "790", "+12.0%"},
        {"West", "660", "515", "-2.3%"},
        {"Total", "3,985", "2,867", "+6.6%"},
    };
    double y = 650;
    for (int c = 0; c < 4; ++c) w.Text("F4", 11, columns[c], y, header[c]);
    w.Rule(y - 6);
    for (const auto& row : rows) {
        // Moves down before drawing, so the header stays at 650 and the rows fall at 628, 606,
        // 584, 562 and 540.
        y -= 22;
        // Made a std::string because == on two char pointers would compare addresses. The label
        // alone picks the bold font and the extra rule.
        bool total = std::string(row[0]) == "Total";
        if (total) w.Rule(y + 14, 0.5);
        for (int c = 0; c < 4; ++c) w.Text(total ? "F4" : "F1", 11, columns[c], y, row[c]);
    }
    w.Rule(y - 8);
    // A bar chart of the revenue column: filled rectangles, one point per ten thousand.
    w.out << "q 0.2 0.4 0.7 rg 90 300 80 124 re f 210 300 80 98 re f 330 300 80 110 re f "
             "450 300 80 66 re f Q\n";
    // Drawn after the bars so that it lies over their feet. Their heights are typed by hand from
    // the rows (1,240 gives 124, 1,105 gives 110), so a changed figure needs its bar changed too.
    w.out << "q 0.5 w 0 G 72 300 m 540 300 l S Q\n";
    w.Text("F5", 10, 72, 284, "Revenue by region, same scale.");
    return w.Finish("2");
}

fixture::Page NotesPage() {
    Writer w;
    w.Text("F4", 14, 72, 720, "4. Notes");
    double y = w.Paragraph(700, {
        "Figures for the West region include the shop that closed in August; without",
        "it the region grew by 1.2%.",
    });
    w.Paragraph(y, {
        "The next report is due in January. Questions go to the finance office.",
    });
    // Written straight to the stream because Text would use a fixed font size and name only as
    // passed; this literal holds no character that needs escaping.
    w.out << "BT /F3 10 Tf 72 600 Td (Contact:  finance@quenby.example) Tj ET\n";
    return w.Finish("3");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example OUTPUT.pdf\n");
        return 2;
    }
    fixture::Pdf pdf;
    // The order must match the numbers given to Finish and the page reference in the first page's
    // text.
    pdf.pages = {FirstPage(), TablePage(), NotesPage()};
    try {
        fixture::WritePdf(pdf, argv[1]);
    } catch (const std::exception& e) {
        // Exit code 1 means the file could not be written, 2 a wrong command line.
        std::fprintf(stderr, "make_example: %s\n", e.what());
        return 1;
    }
    return 0;
}
