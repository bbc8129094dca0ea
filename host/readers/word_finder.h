// The host's word finder: the PDModel procedures that create a finder, acquire
// a page's word list and read its words, characters' styles and fonts. Built
// on ExtractPageWords (words_extract.h).
//
// Ownership: a finder owns the word lists it acquired, and each list owns its
// words, styles and fonts; PDWord, PDStyle and PDFont handles stay valid until
// the list is released or the finder destroyed.
#pragma once

#include "host_types.h"

namespace orvane::host {

// The procedures, as the tables hold them (exposed for the host's own tests).
PDWordFinder WordFinderCreate(PDDoc doc, void* outEncInfo, void* outEncVec, void* ligatureTable,
                              ASInt16 algorithmVersion, ASUns16 flags, void* clientData);
ASInt32 WordFinderAcquireWordList(PDWordFinder finder, ASInt32 pageNum, PDWord* wordList,
                                  PDWord* xySortTable, ASBool inReadingOrder, ASInt32* numWords);
PDWord WordFinderGetNthWord(PDWordFinder finder, ASInt32 index);
ASInt32 WordFinderReleaseWordList(PDWordFinder finder, ASInt32 pageNum);
void WordFinderDestroy(PDWordFinder finder);
void WordGetString(PDWord word, char* buffer, ASInt32 bufferSize);
ASInt16 WordGetNumQuads(PDWord word);
ASBool WordGetNthQuad(PDWord word, ASInt16 index, Quad* quad);
PDStyle WordGetNthCharStyle(PDWordFinder finder, PDWord word, ASInt32 index);
PDFont StyleGetFont(PDStyle style);
ASFixed StyleGetFontSize(PDStyle style);
void StyleGetColor(PDStyle style, PDColorValue color);
ASInt32 FontGetName(PDFont font, char* buffer, ASInt32 bufferSize);
void FontGetWidths(PDFont font, ASInt16* widths);

}  // namespace orvane::host
