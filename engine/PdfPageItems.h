// The records the HTML export keeps in the page model: text spans, word styles
// and the positioned DIV items. Declared here with their fields so the page
// model can destroy them; their behaviour lives with the HTML spans and the
// page graphics.
#pragma once

#include "engine_base.h"

// One positioned text span; owned by CPdfPage::m_spans.
class htmlstr : public CObject {
public:
    htmlstr() = default;
    ~htmlstr() override = default;

    CString m_html;   // the span's HTML text
    CString m_css;    // the span's CSS position rule
};

// One word style with the number of registrations that found or created it;
// a plain record, owned by CPdfPage::m_styles.
struct wordstyle {
    CString m_rule;   // declaration block, from "{" to "}"
    int m_count = 0;
};

// One absolutely positioned DIV item (a rule or a picture); owned by
// CPdfPage::m_divs.
class pdfimage : public CObject {
public:
    pdfimage() = default;
    ~pdfimage() override = default;

    CString m_css;    // style-sheet entry; empty for a rule
    CString m_html;   // the item's HTML for the page body
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;   // device box of a picture
};
