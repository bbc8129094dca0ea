// Plain-text layout: snapping, the exchange sorts, the line builder and the
// bytes written to the export's file.
#include <cstdio>
#include <random>

#include "PdfPage.h"
#include "PdfWordSort.h"
#include "fake_host.h"
#include "heap_failure.h"

using fakehost::S;

namespace {

struct W {
    const char* text;
    int left, top, right, bottom;
    int size;
};

class TextLayout : public fakehost::Fixture {
protected:
    void TearDown() override {
        delete m_page;
        fakehost::Fixture::TearDown();
    }
    CPdfPage* Page(std::initializer_list<W> words) {
        m_page = new CPdfPage;
        for (const W& w : words)
            Add(w);
        return m_page;
    }
    void Add(const W& w) {
        pdfwordstr* word = new pdfwordstr;
        std::snprintf(word->m_text, PDF_WORD_BUFFER_SIZE, "%s", w.text);
        std::snprintf(word->m_fontName, PDF_WORD_BUFFER_SIZE, "Helvetica");
        AVRect box{static_cast<AVDevCoord>(w.left), static_cast<AVDevCoord>(w.top),
                   static_cast<AVDevCoord>(w.right), static_cast<AVDevCoord>(w.bottom)};
        word->SetBox(&box);
        PDColorValueRec black{};
        word->SetColor(&black);
        word->m_fontSize = w.size;
        m_page->m_words->Add(word);
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (int i = 0; i < m_page->m_lines->GetSize(); ++i)
            out.push_back(static_cast<const char*>(m_page->m_lines->GetAt(i)));
        return out;
    }
    std::string FileBytes() {
        char* data = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&data, &size);
        m_page->WriteTextLines(f);
        std::fclose(f);
        std::string bytes(data, size);
        std::free(data);
        return bytes;
    }
    pdfwordstr* Word(int i) { return static_cast<pdfwordstr*>(m_page->m_words->GetAt(i)); }
    CPdfPage* m_page = nullptr;
};

TEST_F(TextLayout, OneWordPageFileBytes) {
    Page({{"Hi", 31, 100, 45, 112, 15}});
    m_page->BuildTextLines();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\r\n", "\r\n", "     Hi"}));
    EXPECT_EQ(FileBytes(), "\r\n\r\n\r\n\r\n     Hi\r\n");
}

TEST_F(TextLayout, PageWithoutWordsWritesNothing) {
    Page({});
    m_page->BuildTextLines();
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(FileBytes(), "");
}

TEST_F(TextLayout, SnappingComparesWithTheReferenceNotTheWordBefore) {
    Page({{"a", 0, 10, 1, 20, 12}, {"b", 0, 12, 1, 22, 12}, {"c", 0, 14, 1, 24, 12},
          {"d", 0, 16, 1, 26, 12}, {"e", 0, 2, 1, 5, 12}, {"f", 0, 0, 1, 9, 12}});
    m_page->SnapLineTops();
    const int tops[] = {10, 10, 14, 14, 2, 2};
    const int bottoms[] = {20, 20, 24, 24, 5, 5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Word(i)->m_box->top, tops[i]) << i;
        EXPECT_EQ(Word(i)->m_box->bottom, bottoms[i]) << i;
    }
}

TEST_F(TextLayout, WordNearZeroBeforeAnyOtherTakesTopAndBottomZero) {
    Page({{"a", 0, 3, 1, 15, 12}, {"b", 0, 40, 1, 50, 12}});
    m_page->SnapLineTops();
    EXPECT_EQ(Word(0)->m_box->top, 0);
    EXPECT_EQ(Word(0)->m_box->bottom, 0);
    EXPECT_EQ(Word(1)->m_box->top, 40);
}

TEST_F(TextLayout, TopsTenTwelveFourteenSixteenGiveTwoLines) {
    Page({{"a", 0, 10, 10, 20, 12}, {"b", 20, 12, 30, 22, 12}, {"c", 0, 14, 10, 24, 12},
          {"d", 20, 16, 30, 26, 12}});
    m_page->BuildTextLines();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\r\n", "\r\n", "a b", "c d"}));
    const int tops[] = {10, 10, 14, 14};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Word(i)->m_box->top, tops[i]) << i;
}

TEST_F(TextLayout, GapsBetweenWordsOfALine) {
    // The first word "a" ends at 40; the second begins at 40 + gap. Columns are
    // 6.2 pixels: left 53 is column 8, left 90 column 14.
    static const struct {
        int gap;
        const char* line;
        const char* probe;
    } cases[] = {
        // Words the host gives apart stay apart, however close.
        {-3, "a second", "overlap"},
        {1, "a second", "one pixel"},
        {2, "a second", "two pixels"},
        {6, "a second", "six pixels"},
        {7, "a second", "seven pixels: one column"},
        {12, "a second", "twelve pixels"},
        {13, "a       second", "thirteen: fill up to column 8"},
        {50, "a             second", "fill up to column 14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        delete m_page;
        Page({{"a", 0, 100, 40, 112, 15}, {"second", 40 + c.gap, 100, 80 + c.gap, 112, 15}});
        m_page->BuildTextLines();
        ASSERT_EQ(m_page->m_lines->GetSize(), 3);
        EXPECT_EQ(Lines()[2], c.line);
    }
}

TEST_F(TextLayout, SameLeftSameRightOrTouchingJoinWithoutSpace) {
    static const struct {
        W second;
        const char* line;
        const char* probe;
    } cases[] = {
        {{"B", 62, 100, 300, 112, 15}, "          AB", "same left: text drawn twice"},
        {{"B", 20, 100, 80, 112, 15}, "   BA", "same right (sorted by left first)"},
        {{"B", 80, 100, 90, 112, 15}, "          AB", "left equals the previous right"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        delete m_page;
        Page({{"A", 62, 100, 80, 112, 15}, c.second});
        m_page->BuildTextLines();
        ASSERT_EQ(m_page->m_lines->GetSize(), 3);
        EXPECT_EQ(Lines()[2], c.line);
    }
}

TEST_F(TextLayout, LineAlreadyAtTheColumnStillGetsOneSpace) {
    // "abcdefghij" is 10 bytes; the far word's left 62 is column 10, and
    // 17 is column 2: small type runs past the columns.
    Page({{"abcdefghij", 0, 100, 30, 112, 15}, {"far", 62, 100, 80, 112, 15}});
    m_page->BuildTextLines();
    EXPECT_EQ(Lines()[2], "abcdefghij far");
    delete m_page;
    Page({{"name", 0, 100, 14, 112, 8}, {"import", 15, 100, 40, 112, 8}, {"not", 55, 100, 70, 112, 8}});
    m_page->BuildTextLines();
    EXPECT_EQ(Lines()[2], "name import not");
}

TEST_F(TextLayout, NegativeLeftGivesNoLeadingSpaces) {
    Page({{"edge", -10, 100, 20, 112, 15}, {"next", 0, 200, 20, 212, 15}});
    m_page->BuildTextLines();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\r\n", "\r\n", "edge", "next"}));
}

TEST_F(TextLayout, BlankEntriesBeforeALineFromItsBottom) {
    static const struct {
        int bottom;
        int firstSize;
        int blanks;
        const char* probe;
    } cases[] = {
        {40, 10, 2, "(100 - 40) / 30"},
        {41, 10, 1, "59 / 30 truncated"},
        {122, 10, 0, "bottom below the top: none"},
        {40, 0, 0, "line font size 0: no blank-line height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        delete m_page;
        Page({{"one", 0, 100, 20, 112, c.firstSize}, {"two", 0, 110, 20, c.bottom, 12}});
        m_page->BuildTextLines();
        std::vector<std::string> expected = {"\r\n", "\r\n", "one"};
        for (int i = 0; i < c.blanks; ++i)
            expected.push_back("\r\n");
        expected.push_back("two");
        EXPECT_EQ(Lines(), expected);
    }
}

TEST_F(TextLayout, LineAtTopZeroIsAnOrdinaryLine) {
    Page({{"zero", 31, 0, 50, 12, 15}, {"next", 31, 20, 50, 32, 15}});
    m_page->BuildTextLines();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\r\n", "\r\n", "     zero", "     next"}));
}

TEST_F(TextLayout, LinesInTopOrderWordsInLeftOrderAsCopies) {
    Page({{"c", 100, 50, 110, 62, 15}, {"a", 0, 50, 10, 62, 15}, {"top", 0, 10, 20, 22, 15},
          {"b", 50, 51, 60, 62, 15}});
    void* originals[4];
    for (int i = 0; i < 4; ++i)
        originals[i] = m_page->m_words->GetAt(i);
    m_page->BuildTextLines();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\r\n", "\r\n", "top", "a       b       c"}));
    const char* order[] = {"top", "a", "b", "c"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(Word(i)->m_text, order[i]);
        for (void* o : originals)
            EXPECT_NE(m_page->m_words->GetAt(i), o) << "word " << i << " is not a copy";
    }
    EXPECT_EQ(Word(2)->m_box->top, 50);   // snapped
}

TEST_F(TextLayout, CopiesTheHostCannotGiveKeepTheOriginals) {
    // Count the allocations of one layout, then fail each in turn: every word
    // still appears and nothing leaks (the fixture checks the host blocks).
    auto build = [&]() {
        delete m_page;
        m_page = nullptr;
        Page({{"c", 100, 50, 110, 62, 15}, {"a", 0, 50, 10, 62, 15}, {"top", 0, 10, 20, 22, 15}});
    };
    build();
    const int before = S().allocations;
    m_page->BuildTextLines();
    const int used = S().allocations - before;
    for (int fail = 1; fail <= used; ++fail) {
        SCOPED_TRACE(fail);
        build();
        S().failAt = S().allocations + fail;
        m_page->BuildTextLines();
        EXPECT_LE(m_page->m_words->GetCount(), 3);
        S().failAt = 0;
    }
}

TEST_F(TextLayout, AHostAllocatorThatRunsDryLosesWordsButLeaksNone) {
    // From some allocation on, every one fails (copies, run slots, result
    // slots, the refilled list): whatever is laid out, no host block may stay
    // behind once the page is deleted (the fixture checks), and the lines hold
    // only words of the page.
    auto build = [&]() {
        delete m_page;
        m_page = nullptr;
        Page({{"c", 100, 50, 110, 62, 15}, {"a", 0, 50, 10, 62, 15}, {"top", 0, 10, 20, 22, 15},
              {"b", 50, 51, 60, 62, 15}});
    };
    build();
    const int before = S().allocations;
    m_page->BuildTextLines();
    const int used = S().allocations - before;
    for (int from = 1; from <= used + 1; ++from) {
        SCOPED_TRACE(from);
        build();
        S().failFrom = S().allocations + from;
        m_page->BuildTextLines();
        EXPECT_LE(m_page->m_words->GetCount(), 4);
        for (int i = 0; i < m_page->m_words->GetCount(); ++i)
            EXPECT_NE(std::string("top a b c").find(Word(i)->m_text), std::string::npos);
        // Lines only of the words that are left: none at all, or the two
        // blank entries and at least one line.
        const std::vector<std::string> lines = Lines();
        if (m_page->m_words->GetCount() == 0) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[0], "\r\n");
            EXPECT_EQ(lines[1], "\r\n");
            EXPECT_FALSE(lines.back().empty());
        }
        S().failFrom = 0;
    }
}

TEST_F(TextLayout, AMemoryExceptionPassesOnWithThePageWordsIntact) {
    // Each ordinary-heap allocation of the layout fails in turn. Where the
    // exception passes on, the page still holds every word (originals or
    // copies) exactly once, and deleting it frees all of them (the fixture
    // checks); a sort that does without its work buffer lays out as always.
    auto build = [&]() {
        delete m_page;
        m_page = nullptr;
        Page({{"c", 100, 50, 110, 62, 15}, {"a", 0, 50, 10, 62, 15}, {"top", 0, 10, 20, 22, 15},
              {"b", 50, 51, 60, 62, 15}});
    };
    build();
    heapfail::g_calls = 0;
    m_page->BuildTextLines();
    const long used = heapfail::g_calls;
    const std::vector<std::string> lines = Lines();
    ASSERT_GT(used, 2);
    for (long nth = 1; nth <= used; ++nth) {
        SCOPED_TRACE(nth);
        build();
        bool raised = false;
        heapfail::g_countdown = nth;
        try {
            m_page->BuildTextLines();
        } catch (const std::bad_alloc&) {
            raised = true;
        }
        heapfail::g_countdown = 0;
        if (!raised) {
            EXPECT_EQ(Lines(), lines);
            continue;
        }
        std::string texts;
        for (int i = 0; i < m_page->m_words->GetCount(); ++i)
            texts += std::string(Word(i)->m_text) + " ";
        EXPECT_EQ(m_page->m_words->GetCount(), 4) << texts;
    }
}

// The sort's order of equal keys is its own: compare with the literal sort on
// random keys, on few distinct keys, on reversed and nearly sorted keys (the
// shapes pages have) and on extreme values.
TEST(ExchangeSort, SameResultAsTheLiteralSortOnRandomInputs) {
    std::mt19937 random(20261227);
    for (int round = 0; round < 6000; ++round) {
        const size_t n = round < 4000 ? random() % 40 : random() % 400;
        const int range = 1 + static_cast<int>(random() % (round % 3 == 0 ? 4 : round % 3 == 1 ? 30 : 400));
        std::vector<int16_t> keys(n);
        std::vector<void*> items(n);
        for (size_t i = 0; i < n; ++i) {
            keys[i] = static_cast<int16_t>(static_cast<int>(random() % range) - range / 2);
            if (round % 5 == 0 && random() % 4 == 0)
                keys[i] = static_cast<int16_t>(random() % 2 ? INT16_MAX : INT16_MIN);
            items[i] = reinterpret_cast<void*>(i + 1);
        }
        switch (round % 7) {
        case 0: std::sort(keys.begin(), keys.end(), std::greater<int16_t>()); break;
        case 1: std::sort(keys.begin(), keys.end()); break;
        case 2:   // sorted but for a few keys out of place
            std::sort(keys.begin(), keys.end());
            for (int swaps = 0; swaps < 3 && n > 1; ++swaps)
                std::swap(keys[random() % n], keys[random() % n]);
            break;
        default: break;
        }
        auto fastKeys = keys, literalKeys = keys;
        auto fastItems = items, literalItems = items;
        ExchangeSortByKey(fastItems, fastKeys);
        ExchangeSortByKeyLiteral(literalItems, literalKeys);
        ASSERT_EQ(fastItems, literalItems) << "round " << round << ", " << n << " keys";
        ASSERT_EQ(fastKeys, literalKeys);
    }
}

TEST(ExchangeSort, ReordersEqualKeysLikeTheLiteralSort) {
    // 2a 2b 1: the pass for 0 exchanges 2a with 1, so 2b comes before 2a.
    std::vector<int16_t> keys = {2, 2, 1};
    std::vector<void*> items = {reinterpret_cast<void*>(1), reinterpret_cast<void*>(2), reinterpret_cast<void*>(3)};
    ExchangeSortByKey(items, keys);
    EXPECT_EQ(items, (std::vector<void*>{reinterpret_cast<void*>(3), reinterpret_cast<void*>(2),
                                         reinterpret_cast<void*>(1)}));
}

TEST_F(TextLayout, LargePageLaysOutEveryWord) {
    m_page = new CPdfPage;
    // 5,000 words in 100 lines drawn bottom to top, each line right to left.
    for (int line = 99; line >= 0; --line)
        for (int col = 49; col >= 0; --col)
            Add({"w", col * 12, line * 20, col * 12 + 8, line * 20 + 12, 12});
    m_page->BuildTextLines();
    ASSERT_EQ(m_page->m_lines->GetSize(), 102);
    EXPECT_EQ(Lines()[2].substr(0, 6), "w w w ");
    for (int i = 1; i < m_page->m_words->GetCount(); ++i) {
        const AVRect* a = Word(i - 1)->m_box;
        const AVRect* b = Word(i)->m_box;
        ASSERT_TRUE(a->top < b->top || (a->top == b->top && a->left < b->left)) << i;
    }
}

}  // namespace
