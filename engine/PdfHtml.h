// HTML export: the free functions behind the page's text spans and word styles.
// The page operations (CPdfPage::CollectStyles, GetBodyStyleIndex, BuildSpans,
// WriteHtml, ...) are declared with the page model.
#pragma once

#include "PdfList.h"
#include "engine_base.h"

// The HTML text of a word. The whole words "<" and ">" become "&lt" and "&gt",
// the word made of DEL alone the middle dot 0xA1 0xA4 of GB2312. Inside any
// longer word '<' and '>' become "&lt;" and "&gt;", so no text of the document
// can open or close a tag; every other byte passes unchanged.
CString EscapeWord(const char* text);

// Builds the style rule of a word from its font name, pixel size and colour
// text, and counts it in `styles` (wordstyle*): the index of the style that
// already had this rule (its count raised by one), or -1 when the rule was new
// and has been appended with count 1. The font name is not changed. In the face
// name, bytes that could end the declaration, the rule or the STYLE element
// become '_'.
int RegisterWordStyle(CString fontName, int fontSize, CString colorText, CPdfList* styles);

// The declaration block RegisterWordStyle counts, without counting it.
CString BuildStyleRule(const char* fontName, int fontSize, const char* colorText);
