// Word extraction: one pdfwordstr per word of the host's word finder, in the
// finder's order.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "PdfPage.h"
#include "host_calls.h"
#include "winnls.h"

namespace {

// The host's point sizes become device pixels at this fixed factor (about
// 1.285 pixels per point), whatever the view's zoom.
const ASInt32 kFixedPointsPerPixel = 51000;

// Copies at most `limit` - 1 bytes and always terminates.
void CopyBounded(char* target, const char* source, size_t limit) {
    size_t n = 0;
    while (n + 1 < limit && source[n])
        ++n;
    std::memcpy(target, source, n);
    target[n] = '\0';
}

// The last quad alone gives the word's box: the extremes start afresh for
// every quad. Returns false when the word has no quad.
bool LastQuadRect(PDWord word, ASInt16 quadCount, ASFixedRect* rect) {
    if (quadCount <= 0)
        return false;
    for (ASInt16 j = 0; j < quadCount; ++j) {
        Quad quad = {};
        PDWordGetNthQuad(word, j, &quad);
        const ASFixedPoint corners[4] = {quad.tl, quad.tr, quad.bl, quad.br};
        ASFixed minH = corners[0].h, maxH = corners[0].h;
        ASFixed minV = corners[0].v, maxV = corners[0].v;
        for (const ASFixedPoint& p : corners) {
            if (p.h < minH) minH = p.h;
            if (p.h > maxH) maxH = p.h;
            if (p.v < minV) minV = p.v;
            if (p.v > maxV) maxV = p.v;
        }
        rect->left = minH;
        rect->top = maxV;
        rect->right = maxH;
        rect->bottom = minV;
    }
    return true;
}

// Releases the page's word list and destroys the finder on every way out of
// the extraction, a memory exception of the ordinary heap included.
class AcquiredWordList {
public:
    AcquiredWordList(PDWordFinder finder, ASInt32 pageNum) : m_finder(finder), m_pageNum(pageNum) {}
    ~AcquiredWordList() {
        PDWordFinderReleaseWordList(m_finder, m_pageNum);
        PDWordFinderDestroy(m_finder);
    }
    AcquiredWordList(const AcquiredWordList&) = delete;
    AcquiredWordList& operator=(const AcquiredWordList&) = delete;

private:
    PDWordFinder m_finder;
    ASInt32 m_pageNum;
};

}  // namespace

void CPdfPage::CollectWords(PDDoc doc, AVPageView view) {
    PDWordFinder finder = PDDocCreateWordFinder(doc, nullptr, nullptr, nullptr, 2, 0, nullptr);
    if (!finder)
        return;
    PDWord wordArray = nullptr;
    PDWord sortTable = nullptr;
    ASInt32 count = 0;
    PDWordFinderAcquireWordList(finder, m_pageNum, &wordArray, &sortTable, false, &count);
    AcquiredWordList hold(finder, m_pageNum);
    ExtractWords(view, finder, m_words, &count);
}

void ExtractWords(AVPageView view, PDWordFinder finder, CPdfList* words, ASInt32* count) {
    if (!count || *count <= 0)
        return;
    char buffer[256];
    for (ASInt32 i = 0; i < *count; ++i) {
        PDWord word = PDWordFinderGetNthWord(finder, i);
        std::memset(buffer, 0, sizeof buffer);
        PDWordGetString(word, buffer, PDF_WORD_BUFFER_SIZE);
        buffer[PDF_WORD_BUFFER_SIZE - 1] = '\0';
        const ASInt16 quadCount = PDWordGetNumQuads(word);

        // A word the host allocator cannot hold is left out: the list only
        // ever holds complete words. Until the list takes it, the word is
        // freed on every way out.
        std::unique_ptr<pdfwordstr> w(new pdfwordstr);
        if (!w || !w->HasBuffers())
            continue;
        CopyBounded(w->m_text, buffer, PDF_WORD_BUFFER_SIZE);
        if (!IsDBCSLeadByte(static_cast<BYTE>(w->m_text[0])))
            NormalizeQuotes(w->m_text);

        PDStyle style = PDWordGetNthCharStyle(finder, word, 0);
        std::unique_ptr<PDColorValueRec> color(new PDColorValueRec());
        PDStyleGetColor(style, color.get());
        w->SetColor(color.get());
        color.reset();
        w->m_fontSize = PDStyleGetFontSize(style) / kFixedPointsPerPixel;

        PDFont font = PDStyleGetFont(style);
        std::memset(buffer, 0, sizeof buffer);
        PDFontGetName(font, buffer, 30);
        buffer[29] = '\0';
        CopyBounded(w->m_fontName, buffer, 30);

        ASFixedRect rect = {};
        if (LastQuadRect(word, quadCount, &rect)) {
            AVPageViewRectToDevice(view, &rect, w->m_box);
        } else {
            // No quad, no place on the page: an empty box at the device origin
            // keeps the word (and its text) without inventing a position.
            AVRect empty = {0, 0, 0, 0};
            w->SetBox(&empty);
        }

        const int before = words->GetCount();
        if (words->Add(w.get()) != before)
            w.release();
    }
}

void NormalizeQuotes(char* text) {
    if (!text)
        return;
    unsigned char* t = reinterpret_cast<unsigned char*>(text);
    const size_t n = std::strlen(text);
    if (n == 0)
        return;
    if (t[n - 1] == 0x94)
        t[n - 1] = 0x22;
    else if (t[n - 1] == 0x92)
        t[n - 1] = 0x27;
    if (n >= 2 && t[n - 2] == 0x92 && (t[n - 1] == 's' || t[n - 1] == 't'))
        t[n - 2] = 0x27;
    if (n < 2)
        return;
    if (t[0] == 0x91 && t[1] == 'A') {
        t[0] = 0x27;
        return;
    }
    if (t[0] == 0x93 && std::strchr("PTYOACHD", t[1]) && t[1] != '\0')
        t[0] = 0x22;
}

int MatrixScaleLength(MatrixScaleRecord* matrix, MatrixScaleRecord* vector, int scale) {
    // 32-bit products wrap as the platform's integer arithmetic does.
    const ASInt32 x = static_cast<ASInt32>(static_cast<uint32_t>(vector->c) * static_cast<uint32_t>(scale));
    const ASInt32 y = static_cast<ASInt32>(static_cast<uint32_t>(vector->d) * static_cast<uint32_t>(scale));
    const double tx = static_cast<double>(matrix->a) * x + static_cast<double>(matrix->c) * y;
    const double ty = static_cast<double>(matrix->b) * x + static_cast<double>(matrix->d) * y;
    const double length = std::sqrt(tx * tx + ty * ty);
    if (!(length < 2147483647.0))
        return INT32_MAX;
    return static_cast<int>(length);
}

double GetTextWidth(PDFont font, const char* text, int length, double fontSize) {
    if (!text || !*text)
        return 0.0;
    ASInt16 widths[256];
    std::memset(widths, 0, sizeof widths);
    PDFontGetWidths(font, widths);
    double width = 0.0;
    for (int i = 0; i < length && text[i]; ++i)
        width += widths[static_cast<unsigned char>(text[i])] * fontSize * 0.001;
    return width;
}
