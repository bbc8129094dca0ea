// Plain-text layout: the page's words become lines of text whose first word
// starts near the character column of its device x, columns being 6.2 device
// pixels wide.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "PdfPage.h"
#include "PdfWordSort.h"

namespace {

// The double nearest to 1/6.2: columns are x times this, truncated.
const double kColumnsPerPixel = 0.16129032258064516;
const char kBlankEntry[] = "\r\n";

int Column(int x) { return static_cast<int>(x * kColumnsPerPixel); }

void AppendSpaces(std::string& line, int count) {
    if (count > 0)
        line.append(static_cast<size_t>(count), ' ');
}

// Spaces between two words of one line that do not touch: one for a gap of
// 2 to 12 pixels, from 13 on as many as fill the line up to the word's column.
// Two words the host found apart get at least one space, also when the gap is
// a pixel or less (small type) or the line already runs past the column
// (narrow type overtakes the 6.2-pixel columns).
int SpacesBefore(int left, int previousRight, size_t lineLength) {
    const int gap = left - previousRight;
    int count = 1;
    if (gap >= 12.4)
        count = static_cast<int>(left * kColumnsPerPixel - static_cast<double>(lineLength));
    else if (gap >= 6.2)
        count = static_cast<int>(gap * kColumnsPerPixel);
    return count > 0 ? count : 1;
}

// A new word with the same text, font name, box, colour and font size; null
// when the host allocator cannot supply it.
pdfwordstr* CopyWord(pdfwordstr* word) {
    pdfwordstr* copy = new pdfwordstr;
    if (!copy)
        return nullptr;
    if (!copy->HasBuffers()) {
        delete copy;
        return nullptr;
    }
    std::memcpy(copy->m_text, word->m_text, PDF_WORD_BUFFER_SIZE);
    std::memcpy(copy->m_fontName, word->m_fontName, PDF_WORD_BUFFER_SIZE);
    copy->SetBox(word->m_box);
    copy->SetColor(word->m_color);
    copy->m_fontSize = word->m_fontSize;
    return copy;
}

// Originals of the page's list that stand in for copies the host allocator
// could not give. They stay in the page's list until the layout is done.
using Originals = std::unordered_set<void*>;

// Deletes a word that found no slot in a list: a copy at once; an original is
// only no longer kept, so it goes with the other originals at the end.
void DropWord(void* word, Originals& kept) {
    if (!kept.erase(word))
        delete static_cast<pdfwordstr*>(word);
}

// Appends `from` to `to`; the words that find no slot for want of host memory
// are dropped, as `from` is emptied right after.
void MoveWords(CPdfList* to, CPdfList* from, Originals& kept) {
    const int before = to->GetCount();
    to->Append(from);
    for (int i = to->GetCount() - before; i < from->GetCount(); ++i)
        DropWord(from->GetAt(i), kept);
}

// Frees a work list and the copies in it.
void DiscardList(CPdfList* list, const Originals& kept) {
    for (int i = 0; i < list->GetCount(); ++i)
        if (!kept.count(list->GetAt(i)))
            delete static_cast<pdfwordstr*>(list->GetAt(i));
    list->FreeItems();
    delete list;
}

// A work list of the line ordering. Left by an exception, it goes with the
// copies in it; once handed over, its words belong to the page's list and only
// the list itself goes.
class WorkList {
public:
    WorkList(CPdfList* list, const Originals& kept) : m_list(list), m_kept(kept) {}
    ~WorkList() {
        if (!m_handedOver) {
            DiscardList(m_list, m_kept);
            return;
        }
        m_list->FreeItems();
        delete m_list;
    }
    WorkList(const WorkList&) = delete;
    WorkList& operator=(const WorkList&) = delete;
    CPdfList* Get() const { return m_list; }
    void HandOver() { m_handedOver = true; }

private:
    CPdfList* m_list;
    const Originals& m_kept;
    bool m_handedOver = false;
};

}  // namespace

void CPdfPage::SnapLineTops() {
    AVDevCoord referenceTop = 0;
    AVDevCoord referenceBottom = 0;
    for (int i = 0; i < m_words->GetCount(); ++i) {
        AVRect* box = static_cast<pdfwordstr*>(m_words->GetAt(i))->m_box;
        if (std::abs(box->top - referenceTop) > 3) {
            referenceTop = box->top;
            referenceBottom = box->bottom;
        } else {
            box->top = referenceTop;
            box->bottom = referenceBottom;
        }
    }
}

void CPdfPage::SortWordsByTop() { SortWordListByTop(m_words); }

void SortWordsByLeft(CPdfList* words) { SortWordListByLeft(words); }

void CPdfPage::NormalizeLines() {
    SnapLineTops();
    SortWordsByTop();
    SnapLineTops();
}

void OrderWordsInLines(CPdfList* words) {
    const int n = words->GetCount();
    if (n == 0)
        return;
    // A memory exception of the ordinary heap passes on with the page's list
    // as it was: every original is still in it until the end.
    Originals kept;
    WorkList result(new CPdfList, kept);
    WorkList run(new CPdfList, kept);
    auto flushRun = [&]() {
        SortWordsByLeft(run.Get());
        MoveWords(result.Get(), run.Get(), kept);
        run.Get()->RemoveAll();
    };

    AVDevCoord runTop = static_cast<pdfwordstr*>(words->GetAt(0))->m_box->top;
    for (int i = 0; i < n; ++i) {
        pdfwordstr* word = static_cast<pdfwordstr*>(words->GetAt(i));
        if (word->m_box->top != runTop) {
            flushRun();
            runTop = word->m_box->top;
        }
        pdfwordstr* copy = CopyWord(word);
        if (!copy) {
            kept.insert(word);
            copy = word;
        }
        const int before = run.Get()->GetCount();
        if (run.Get()->Add(copy) == before)
            DropWord(copy, kept);
    }
    flushRun();
    run.HandOver();
    result.HandOver();

    for (int i = 0; i < n; ++i) {
        void* item = words->GetAt(i);
        if (!kept.count(item))
            delete static_cast<pdfwordstr*>(item);
    }
    words->RemoveAll();
    // Every item of `result` belongs to `words` now.
    kept.clear();
    MoveWords(words, result.Get(), kept);
}

void CPdfPage::BuildTextLines() {
    if (m_words->GetCount() == 0)
        return;
    NormalizeLines();
    OrderWordsInLines(m_words);

    std::string line;
    bool started = false;
    int previousTop = 0, previousLeft = 0, previousRight = 0;
    int lineFontSize = 0;
    for (int i = 0; i < m_words->GetCount(); ++i) {
        const pdfwordstr* w = static_cast<pdfwordstr*>(m_words->GetAt(i));
        const int left = w->m_box->left, top = w->m_box->top;
        const int right = w->m_box->right, bottom = w->m_box->bottom;
        if (!started) {
            m_lines->Add(kBlankEntry);
            m_lines->Add(kBlankEntry);
            line.clear();
            AppendSpaces(line, Column(left));
            line += w->m_text;
            lineFontSize = w->m_fontSize;
            started = true;
        } else if (top != previousTop) {
            m_lines->Add(line.c_str());
            // A line font size of 0 (a first word under about 0.78 point) has
            // no blank-line height: it adds no blank entries.
            const int divisor = 3 * lineFontSize;
            const int k = divisor != 0 ? (previousTop - bottom) / divisor : 0;
            for (int b = 0; b < k; ++b)
                m_lines->Add(kBlankEntry);
            line.clear();
            AppendSpaces(line, Column(left));
            line += w->m_text;
            lineFontSize = w->m_fontSize;
        } else {
            if (left == previousLeft || right == previousRight || left == previousRight) {
                line += w->m_text;
            } else {
                AppendSpaces(line, SpacesBefore(left, previousRight, line.size()));
                line += w->m_text;
            }
        }
        previousTop = top;
        previousLeft = left;
        previousRight = right;
    }
    // Words that the host allocator could not copy may leave none: then the
    // page adds nothing, as a page without words.
    if (started)
        m_lines->Add(line.c_str());
}

void CPdfPage::WriteTextLines(FILE* file) {
    for (int i = 0; i < m_lines->GetSize(); ++i) {
        // A reference keeps the entry alive whether the array hands out a
        // reference or a copy.
        const CString& entry = m_lines->GetAt(i);
        const size_t length = static_cast<size_t>(entry.GetLength());
        // A failed write leaves the stream's error flag set for the export
        // command, which reports it; the rest would fail the same way.
        if (std::fwrite(static_cast<const char*>(entry), 1, length, file) != length ||
            std::fwrite("\r\n", 1, 2, file) != 2)
            return;
    }
}
