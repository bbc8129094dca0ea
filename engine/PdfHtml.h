// HTML export: the free functions behind the page's text spans and word styles.
// The page operations (CPdfPage::CollectStyles, GetBodyStyleIndex, BuildSpans,
// WriteHtml, ...) are declared with the page model.
#pragma once

#include "PdfList.h"
#include "engine_base.h"

// The HTML text of a word: '<', '>' and '&' become "&lt;", "&gt;" and
// "&amp;", so no text of the document can open a tag or a reference; the word
// made of DEL alone becomes the middle dot 0xA1 0xA4 of GB2312; every other
// byte passes unchanged.
CString EscapeWord(const char* text);

// Builds the style rule of a word from its font name, pixel size and colour
// text, and counts it in `styles` (wordstyle*): the index of the style that
// already had this rule (its count raised by one), or -1 when the rule was new
// and has been appended with count 1. The font name is not changed. The rule
// sets font-style (italic or normal), font-weight (bold or normal), the size,
// font-family (the family without subset tag or style suffix, which keeps
// only letters, digits, blanks, hyphens, underscores and bytes from 0x80 on,
// then a generic family) and the colour.
int RegisterWordStyle(CString fontName, int fontSize, CString colorText, CPdfList* styles);

// The declaration block RegisterWordStyle counts, without counting it.
CString BuildStyleRule(const char* fontName, int fontSize, const char* colorText);
