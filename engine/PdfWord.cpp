/*
 * Builds, fills and frees a word whose parts come from two allocators, each part going back to its
 * own. The heap records come first, then the host buffers, which may be null. The setters copy
 * values into records the word already owns.
 */
#include "PdfWord.h"

#include <memory>

#include "host_calls.h"

void* pdfwordstr::operator new(size_t size) noexcept { return ASmalloc(size); }
void pdfwordstr::operator delete(void* block) noexcept { ASfree(block); }

pdfwordstr::pdfwordstr() : m_fontName(nullptr), m_text(nullptr), m_color(nullptr), m_fontSize(0), m_box(nullptr) {
    // A memory exception making the box takes the colour back with it.
    std::unique_ptr<PDColorValueRec> color(new PDColorValueRec);
    m_box = new AVRect;
    m_color = color.release();
    m_fontSize = 0;
    // A null here does not stop construction; CopyWord tests HasBuffers and deletes such a word.
    m_text = static_cast<char*>(ASmalloc(PDF_WORD_BUFFER_SIZE));
    m_fontName = static_cast<char*>(ASmalloc(PDF_WORD_BUFFER_SIZE));
}

pdfwordstr::~pdfwordstr() {
    delete m_color;
    delete m_box;
    ASfree(m_text);
    ASfree(m_fontName);
}

void pdfwordstr::SetBox(AVRect* box) {
    m_box->left = box->left;
    m_box->top = box->top;
    m_box->right = box->right;
    m_box->bottom = box->bottom;
}

// Copies all four components whatever the space; the caller keeps its record.
void pdfwordstr::SetColor(PDColorValueRec* color) {
    m_color->space = color->space;
    for (int i = 0; i < 4; ++i)
        m_color->value[i] = color->value[i];
}

bool pdfwordstr::IsSameWord(pdfwordstr* other) {
    return m_box->left == other->m_box->left && m_box->top == other->m_box->top &&
           m_box->right == other->m_box->right && m_box->bottom == other->m_box->bottom &&
           m_text == other->m_text;
}
