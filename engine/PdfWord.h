// One word of a page, as the host's word finder reports it. The object and its
// text and font-name buffers live in host memory; its colour and box records on
// the ordinary heap. A word owns all four.
#pragma once

#include <cstddef>

#include "engine_base.h"
#include "host_types.h"

// Size of the text and font-name buffers of a word.
enum { PDF_WORD_BUFFER_SIZE = 255 };

class pdfwordstr : public CObject {
public:
    // Host allocator; null (and no object) when it fails.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // The contents of the four buffers stay unset: whoever creates a word fills
    // them. When the host allocator cannot supply a text buffer, the pointer
    // stays null and HasBuffers() is false; such a word must not be used.
    pdfwordstr();
    ~pdfwordstr() override;

    bool HasBuffers() const { return m_text && m_fontName; }

    void SetBox(AVRect* box);
    void SetColor(PDColorValueRec* color);
    // True when both device boxes have the same sides and both words share one
    // text buffer (the same pointer, not equal texts).
    bool IsSameWord(pdfwordstr* other);
    // Writes the colour text ("#rrggbb", NUL-terminated) into `buffer`, which
    // holds 256 bytes. Defined with the HTML spans.
    void FormatColor(char* buffer);

    char* m_fontName;           // 255-byte block, NUL-terminated, at most 30 with the NUL
    char* m_text;               // 255-byte block, NUL-terminated, system ANSI code page
    PDColorValueRec* m_color;   // colour of the first character
    int m_fontSize;             // device pixels: points (ASFixed) / 51000
    AVRect* m_box;              // device box in the page view, y down
};
