// PDModel's word finder over MuPDF. A finder belongs to one document; it holds
// one word list per acquired page, and the last acquired list answers
// PDWordFinderGetNthWord.
#include <cstring>
#include <map>
#include <memory>

#include "host_document.h"
#include "host_internal.h"
#include "host_modules.h"
#include "host_procs.h"
#include "host_selectors.h"
#include "page_readings.h"
#include "words_extract.h"
#include "word_finder.h"
#include "win32_codepage.h"

// Gives out a page's extracted words as opaque handles and answers questions about them. Acquiring
// a list fetches the page's reading and builds a handle per word; the word and style calls then
// follow raw pointers from the handle into that reading, copying values out when asked. Word and
// style handles therefore depend on the acquired list: releasing it or destroying its finder ends
// their guaranteed life.
struct _t_PDWord {
    const orvane::host::PageWord* word;
    const orvane::host::PageWords* list;
};

namespace {

// Plain ints without a lock, so finders and lists must be created and destroyed on one thread.
int g_liveFinders = 0;
int g_liveLists = 0;

// Sharing ownership of the reading keeps the words in place when the page's own record lets go of
// it, as happens when another page of the document is acquired.
struct WordList {
    // The page's reading, whose words the handles point into.
    std::shared_ptr<const orvane::host::PageReading> reading;
    // Callers receive addresses of these elements, so the vector must not grow or be reordered
    // once the list has been handed out.
    std::vector<_t_PDWord> handles;
    WordList() { ++g_liveLists; }
    ~WordList() { --g_liveLists; }
    // A default copy would skip the increment but still run the destructor's decrement, leaving
    // the count too low.
    WordList(const WordList&) = delete;
    WordList& operator=(const WordList&) = delete;
};

}  // namespace

struct _t_PDWordFinder {
    PDDoc doc = nullptr;
    std::map<ASInt32, std::unique_ptr<WordList>> lists;
    // Borrowed from an entry of lists, or null; it has to be cleared before that entry is erased.
    WordList* current = nullptr;
    _t_PDWordFinder() { ++g_liveFinders; }
    ~_t_PDWordFinder() { --g_liveFinders; }
};

namespace orvane::host {
namespace {

// Extracts the words of one page of `doc`; an empty list when the page cannot
// be loaded.
std::unique_ptr<WordList> LoadList(PDDoc doc, ASInt32 pageNum) {
    auto list = std::make_unique<WordList>();
    list->reading = ReadingOfPage(doc, pageNum, kPartWords);
    // The empty list is still stored by the caller, so the page reports zero words and is not
    // tried again until it is released.
    if (!list->reading || !list->reading->wordsRan)
        return list;
    const PageWords& words = list->reading->words;
    list->handles.reserve(words.words.size());
    for (const PageWord& w : words.words)
        list->handles.push_back(_t_PDWord{&w, &words});
    return list;
}

}  // namespace

// Returns the bytes copied, without the terminator. With two double-byte characters (4 bytes) and
// a bufferSize of 4, n starts at 3, the walk stops after the first character, and 2 bytes plus the
// terminator are written.
ASInt32 CopyCut(const std::string& text, char* buffer, ASInt32 bufferSize) {
    if (!buffer || bufferSize <= 0)
        return 0;
    size_t n = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    if (n < text.size()) {
        // Walk the characters to find the last whole one that fits.
        size_t i = 0, lastWhole = 0;
        // The walk starts at the front because a trail byte can have the value of a lead byte, so
        // the bytes next to the cut do not tell where a character begins.
        while (i < n) {
            const size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
            if (i + step > n)
                break;
            i += step;
            lastWhole = i;
        }
        n = lastWhole;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<ASInt32>(n);
}

int LiveWordFinders() { return g_liveFinders; }
int LiveWordLists() { return g_liveLists; }

PDWordFinder WordFinderCreate(PDDoc doc, void*, void*, void*, ASInt16, ASUns16, void*) {
    if (!doc)
        return nullptr;
    try {
        PDWordFinder finder = new _t_PDWordFinder;
        finder->doc = doc;
        return finder;
    } catch (...) {
        return nullptr;
    }
}

// The outputs are cleared first, so a failed or empty acquire leaves a count of 0 and null tables.
ASInt32 WordFinderAcquireWordList(PDWordFinder finder, ASInt32 pageNum, PDWord* wordList, PDWord* xySortTable,
                                  ASBool, ASInt32* numWords) {
    if (numWords)
        *numWords = 0;
    if (wordList)
        *wordList = nullptr;
    if (xySortTable)
        *xySortTable = nullptr;
    if (!finder)
        return 0;
    try {
        // Acquires are not counted: a second one for the same page reuses the list, and a single
        // release then drops it for both.
        auto& slot = finder->lists[pageNum];
        if (!slot)
            slot = LoadList(finder->doc, pageNum);
        finder->current = slot.get();
    } catch (...) {
        // Removes the null slot that the lookup inserted before loading threw. No list is current
        // afterwards, not even the one acquired before.
        finder->lists.erase(pageNum);
        finder->current = nullptr;
        return 0;
    }
    const ASInt32 count = static_cast<ASInt32>(finder->current->handles.size());
    if (numWords)
        *numWords = count;
    if (wordList && count > 0)
        *wordList = &finder->current->handles[0];
    // The same array as wordList, so both tables give the words in the reading's order.
    if (xySortTable && count > 0)
        *xySortTable = &finder->current->handles[0];
    return count;
}

PDWord WordFinderGetNthWord(PDWordFinder finder, ASInt32 index) {
    if (!finder || !finder->current || index < 0 ||
        static_cast<size_t>(index) >= finder->current->handles.size())
        return nullptr;
    return &finder->current->handles[static_cast<size_t>(index)];
}

ASInt32 WordFinderReleaseWordList(PDWordFinder finder, ASInt32 pageNum) {
    if (!finder)
        return 0;
    auto found = finder->lists.find(pageNum);
    if (found == finder->lists.end())
        return 0;
    // Must precede the erase, or current would dangle. Other lists may still be held, but none
    // becomes current until the next acquire.
    if (finder->current == found->second.get())
        finder->current = nullptr;
    finder->lists.erase(found);
    return 0;
}

// Frees the lists still held as well, so no release is needed first; null is accepted.
void WordFinderDestroy(PDWordFinder finder) { delete finder; }

void WordGetString(PDWord word, char* buffer, ASInt32 bufferSize) {
    if (!word) {
        if (buffer && bufferSize > 0)
            buffer[0] = '\0';
        return;
    }
    CopyCut(word->word->text, buffer, bufferSize);
}

ASInt16 WordGetNumQuads(PDWord word) {
    if (!word)
        return 0;
    return 1;
}

// Index 0 is the sole valid one, matching the count of 1 from WordGetNumQuads.
ASBool WordGetNthQuad(PDWord word, ASInt16 index, Quad* quad) {
    if (!word || !quad || index != 0)
        return false;
    *quad = word->word->quad;
    return true;
}

// The index counts from the word's first character, and one past the end takes the last
// character's style: with firstChar 20 and charCount 5, index 9 becomes 4 and reads chars[24]. The
// test for a charCount of 0 keeps the unsigned subtraction from wrapping.
PDStyle WordGetNthCharStyle(PDWordFinder, PDWord word, ASInt32 index) {
    if (!word || word->word->charCount == 0 || index < 0)
        return nullptr;
    const uint32_t i = std::min(static_cast<uint32_t>(index), word->word->charCount - 1);
    const uint32_t style = word->list->chars[word->word->firstChar + i].style;
    if (style >= word->list->styles.size())
        return nullptr;
    // A style record is its WordStyle: the handle points at it.
    return reinterpret_cast<PDStyle>(const_cast<WordStyle*>(&word->list->styles[style]));
}

// These undo the casts that made the handles, so they hold only for pointers from
// WordGetNthCharStyle and StyleGetFont.
static const WordStyle* StyleOf(PDStyle style) { return reinterpret_cast<const WordStyle*>(style); }
static const WordFont* FontOf(PDFont font) { return reinterpret_cast<const WordFont*>(font); }

PDFont StyleGetFont(PDStyle style) {
    if (!style)
        return nullptr;
    // A style with a null font gives a null handle, which FontGetName answers with an empty name
    // and FontGetWidths with zeros.
    return reinterpret_cast<PDFont>(const_cast<WordFont*>(StyleOf(style)->font));
}

ASFixed StyleGetFontSize(PDStyle style) { return style ? StyleOf(style)->size : 0; }

void StyleGetColor(PDStyle style, PDColorValue color) {
    if (!color)
        return;
    if (!style) {
        *color = PDColorValueRec{};
        return;
    }
    *color = StyleOf(style)->color;
}

ASInt32 FontGetName(PDFont font, char* buffer, ASInt32 bufferSize) {
    if (!font) {
        if (buffer && bufferSize > 0)
            buffer[0] = '\0';
        return 0;
    }
    // Font names are ASCII in practice; cut by bytes.
    const std::string& name = FontOf(font)->name;
    if (!buffer || bufferSize <= 0)
        return 0;
    // One byte is kept for the terminator: "Helvetica" with a bufferSize of 6 gives "Helve" and
    // returns 5.
    const size_t n = std::min(name.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<ASInt32>(n);
}

// No size is passed, so the caller's array must have room for 256 entries, even for a null font.
void FontGetWidths(PDFont font, ASInt16* widths) {
    if (!widths)
        return;
    if (!font) {
        std::memset(widths, 0, 256 * sizeof(ASInt16));
        return;
    }
    std::memcpy(widths, FontOf(font)->widths, 256 * sizeof(ASInt16));
}

void RegisterWordFinderProcs() {
    Implement<op::PDDocCreateWordFinder>(&WordFinderCreate);
    Implement<op::PDWordFinderAcquireWordList>(&WordFinderAcquireWordList);
    Implement<op::PDWordFinderGetNthWord>(&WordFinderGetNthWord);
    Implement<op::PDWordFinderReleaseWordList>(&WordFinderReleaseWordList);
    Implement<op::PDWordFinderDestroy>(&WordFinderDestroy);
    Implement<op::PDWordGetString>(&WordGetString);
    Implement<op::PDWordGetNumQuads>(&WordGetNumQuads);
    Implement<op::PDWordGetNthQuad>(&WordGetNthQuad);
    Implement<op::PDWordGetNthCharStyle>(&WordGetNthCharStyle);
    Implement<op::PDStyleGetFont>(&StyleGetFont);
    Implement<op::PDStyleGetFontSize>(&StyleGetFontSize);
    Implement<op::PDStyleGetColor>(&StyleGetColor);
    Implement<op::PDFontGetName>(&FontGetName);
    Implement<op::PDFontGetWidths>(&FontGetWidths);
}

}  // namespace orvane::host
