// Plain-text layout (in progress).
#include "PdfPage.h"
void CPdfPage::SnapLineTops() {}
void CPdfPage::SortWordsByTop() {}
void CPdfPage::NormalizeLines() {}
void CPdfPage::BuildTextLines() {}
void CPdfPage::WriteTextLines(FILE*) {}
void SortWordsByLeft(CPdfList*) {}
void OrderWordsInLines(CPdfList*) {}
