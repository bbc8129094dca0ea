// The page model: one page of the open document while it is converted.
//
// A page writer creates one CPdfPage per exported page (in host memory; null
// when the host allocator fails), calls Init, then the steps of its output form,
// and deletes it. The page owns every item of every container and destroys them
// in its destructor; only the text layout (which replaces the words by copies)
// and the graphics walk and region merge (which free the regions they drop)
// delete items before that.
#pragma once

#include <cstddef>
#include <cstdio>

#include "PdfList.h"
#include "PdfPageItems.h"
#include "PdfWord.h"
#include "engine_base.h"
#include "host_types.h"

class CPdfPage : public CObject {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Creates m_words, m_spans, m_lines, m_styles, m_regions and m_divs, empty.
    // The boxes and the index stay unset until Init.
    CPdfPage();
    ~CPdfPage() override;

    // Page index, page boxes (user space and device space of `view`) and the
    // page's words. Called once, right after construction.
    void Init(PDDoc doc, int pageIndex, PDPage page, AVPageView view);
    void CollectWords(PDDoc doc, AVPageView view);

    // Plain-text layout.
    void SnapLineTops();
    void SortWordsByTop();
    void NormalizeLines();
    void BuildTextLines();
    void WriteTextLines(FILE* file);

    // HTML spans and word styles.
    bool DumpWords(const char* fileName);
    void CollectStyles();
    int GetBodyStyleIndex();
    void BuildSpans();

    // HTML page document.
    bool IsInsideRegion(AVRect box);
    void WriteHtml(const char* fileName);

    // Page graphics: rules and picture regions.
    void CollectGraphics(AVPageView view, PDPage page);

    // Picture-region images. `imageType` is an ImageFormat code of the raster
    // library (a 32-bit signed integer).
    void WriteRegionImages(AVPageView view, PDPage page, const char* baseName, int pageIndex);
    bool ConvertBitmapFile(CString sourceName, CString targetName, int imageType);

    ASFixedRect m_pageBox;     // user space, from the page's layout box
    AVRect m_deviceBox;        // m_pageBox in the device space of the page view
    int m_pageNum;             // 0-based
    CStringArray* m_lines;     // plain-text lines in output order
    CPdfList* m_words;         // pdfwordstr*
    CPdfList* m_styles;        // wordstyle*
    CPdfList* m_spans;         // htmlstr*
    CPtrArray* m_regions;      // ASFixedRect* while collecting, then AVRect*; each made by new
    CPdfList* m_divs;          // pdfimage*
};

// Word extraction.
void ExtractWords(AVPageView view, PDWordFinder finder, CPdfList* words, ASInt32* count);
void NormalizeQuotes(char* text);
struct MatrixScaleRecord {
    ASInt32 a, b, c, d;
};
int MatrixScaleLength(MatrixScaleRecord* matrix, MatrixScaleRecord* vector, int scale);
double GetTextWidth(PDFont font, const char* text, int length, double fontSize);

// Plain-text layout.
void SortWordsByLeft(CPdfList* words);
void OrderWordsInLines(CPdfList* words);
