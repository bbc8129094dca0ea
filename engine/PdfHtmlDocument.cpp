// HTML export: the document of one page, its inline style sheet and its body.
#include <cstdio>

#include "PdfOutputFile.h"
#include "PdfPage.h"
#include "host_calls.h"

namespace {

// Writes whole strings, however long. A failed write leaves the stream's
// error flag set, which the close reads.
class HtmlFile {
public:
    explicit HtmlFile(FILE* file) : m_file(file) {}

    void Put(const char* text) { std::fputs(text, m_file); }
    void Line(const char* text = "") {
        Put(text);
        Put("\r\n");
    }
    // Both numbers go to the format in order, so it must take exactly two ints. Text past 159
    // characters is cut, which makes this fit for short rules only.
    void Number(const char* format, int a, int b) {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, format, a, b);
        Put(buffer);
    }
    // False when a write or the close failed; the cut file is then removed.
    bool Close(const char* fileName) { return CloseOutputFile(m_file, fileName); }

private:
    FILE* m_file;
};

void ReportWriteFailure(const char* fileName) {
    // The name is capped at 400 characters; with the 30 fixed ones that makes 430, so the closing
    // quote and period survive any path length.
    char message[512];
    std::snprintf(message, sizeof message, "Cannot write the HTML page \"%.400s\".", fileName);
    AVAlert(1, message, "OK", nullptr, nullptr, 0);
}

}  // namespace

// All four comparisons are strict: a box that shares an edge with a region is outside it. With a
// region from left 10 to right 50, a box from 10 to 40 fails and one from 11 to 40 passes. No
// regions gives false.
bool CPdfPage::IsInsideRegion(AVRect box) {
    for (int i = 0; i < m_regions->GetSize(); ++i) {
        const AVRect* region = static_cast<const AVRect*>(m_regions->GetAt(i));
        if (region->left < box.left && box.right < region->right && region->top < box.top &&
            box.bottom < region->bottom)
            return true;
    }
    return false;
}

// Needs the lists already filled, since it only prints them. The binary mode keeps each "\r\n" as
// written.
void CPdfPage::WriteHtml(const char* fileName) {
    FILE* stream = std::fopen(fileName, "wb");
    if (!stream) {
        ReportWriteFailure(fileName);
        return;
    }
    HtmlFile out(stream);

    out.Line("<HTML>");
    out.Line("<HEAD>");
    out.Line("<TITLE>05</TITLE>");
    out.Line("</HEAD>");
    out.Line();
    out.Line("<STYLE TYPE=\"text/css\">");
    out.Number(".pagesize{position:absolute;top:0px;left:0px;height:%dpx;width:%dpx;}",
               m_deviceBox.bottom - m_deviceBox.top, m_deviceBox.right - m_deviceBox.left);
    out.Line();

    // BODY carries the most frequent style because BuildSpans leaves words of that style without a
    // tag. The index found here must equal the one used there, or untagged words take the wrong
    // font.
    out.Put("BODY");
    if (m_styles->GetCount() == 0)
        out.Put(" ");
    else
        out.Put(static_cast<wordstyle*>(m_styles->GetAt(GetBodyStyleIndex()))->m_rule);
    out.Line();
    out.Line();

    // The position in m_styles is the class number BuildSpans wrote into its tags, so the list
    // must keep its order between the two.
    for (int i = 0; i < m_styles->GetCount(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, ".wordfont%d", i);
        out.Put(name);
        out.Line(static_cast<wordstyle*>(m_styles->GetAt(i))->m_rule);
    }
    out.Line();
    out.Line();

    for (int i = 0; i < m_divs->GetCount(); ++i)
        out.Line(static_cast<pdfimage*>(m_divs->GetAt(i))->m_css);
    out.Line();
    out.Line();

    for (int i = 0; i < m_spans->GetCount(); ++i)
        out.Line(static_cast<htmlstr*>(m_spans->GetAt(i))->m_css);

    out.Line("</STYLE>");
    out.Line();
    out.Line("<BODY>");
    out.Line();
    out.Line("<DIV CLASS=\"pagesize\"></DIV>");

    for (int i = 0; i < m_divs->GetCount(); ++i)
        out.Line(static_cast<pdfimage*>(m_divs->GetAt(i))->m_html);
    out.Line();
    out.Line();

    // Class ps0 has to meet the ".ps0" rule that FinishSpan numbered with its own counter, so
    // m_spans must not be reordered or thinned.
    for (int i = 0; i < m_spans->GetCount(); ++i) {
        char open[48];
        std::snprintf(open, sizeof open, "<SPAN CLASS=\"ps%d\"><NOBR>", i);
        out.Put(open);
        // The text goes out as it is: EscapeWord has treated the words, and a second pass would
        // turn the span tags into visible text.
        out.Put(static_cast<htmlstr*>(m_spans->GetAt(i))->m_html);
        out.Line("</NOBR></SPAN>");
    }

    out.Line("</BODY>");
    out.Put("</HTML>");

    if (!out.Close(fileName))
        ReportWriteFailure(fileName);
}
