// Word extraction against a fake word finder whose words the tests give.
#include <cstdlib>
#include <new>

#include "ExportCommand.h"
#include "PageWriters.h"
#include "PdfPage.h"
#include "fake_host.h"
#include "heap_failure.h"
#include "win32_codepage.h"

using fakehost::S;
using fakehost::WordAt;

namespace heapfail {
// Zero leaves the heap alone. A value n above zero makes the nth counted allocation from then on
// throw; the countdown is zero again at that moment, so one setting fails one allocation and the
// handlers that run afterwards can allocate normally.
long g_countdown = 0;
// Tests set this to 0, run once without a failure and use the total as the last n to try. The
// request that is made to throw is counted too.
long g_calls = 0;
}  // namespace heapfail

// The whole family is replaced, so every block of this program comes from
// malloc and goes back to free, whichever form made it. The deletes stay out of
// line, so the compiler does not pair an inlined free() with a new expression.
void* operator new(std::size_t size) {
    // Requests made while g_inHost is nonzero are neither counted nor failed, so they cannot shift
    // the numbering that the tests step through.
    if (fakehost::g_inHost == 0) {
        ++heapfail::g_calls;
        if (heapfail::g_countdown > 0 && --heapfail::g_countdown == 0)
            throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like an exhausted heap here, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// Built on the throwing form so that the countdown reaches nothrow requests as well; the forced
// failure then becomes the null their callers test for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

class WordExtraction : public fakehost::Fixture {
protected:
    void TearDown() override {
        // The code page is not part of the fixture object, so a test that switched to 936 would
        // otherwise hand it on to the next test. TearDown also runs after a failed ASSERT.
        orvane::win32::SetSystemCodePage(1252);
        fakehost::Fixture::TearDown();
    }
    // A page initialised over the fake words; the caller deletes it.
    CPdfPage* Collect() {
        // The 2 passed to Init is the page number that the fake finder logs as "acquire 2" and
        // "release 2".
        CPdfPage* page = new CPdfPage;
        if (page)
            page->Init(nullptr, 2, nullptr, nullptr);
        return page;
    }
    static pdfwordstr* Word(CPdfPage* page, int i) { return static_cast<pdfwordstr*>(page->m_words->GetAt(i)); }
};

std::string Normalized(std::string text) {
    // The bytes are changed in place on the by-value copy. For an empty string &text[0] is its
    // terminating NUL, so the function still gets a valid C string.
    NormalizeQuotes(&text[0]);
    return text;
}

TEST(NormalizeQuotes, Table) {
    // Literals such as "\x93" "A" are split because a hex escape swallows the hex digits after it:
    // "\x93A" would be read as one oversized character. Letters like H or P need no split.
    static const struct {
        const char* in;
        const char* out;
        const char* probe;
    } cases[] = {
        {"\x93Hello\x94", "\"Hello\"", "closing and opening double quotes"},
        {"don\x92t", "don't", "apostrophe before t"},
        {"cat\x92s", "cat's", "apostrophe before s"},
        {"cat\x92", "cat'", "closing single quote"},
        {"\x91" "Apple", "'Apple", "opening single quote before A"},
        {"\x91" "Bee", "\x91" "Bee", "opening single quote before other letters stays"},
        {"\x93", "\x93", "one byte: no first-two-bytes rule"},
        {"\x93P", "\"P", "two bytes"},
        {"\x93T\x93Y\x93O", "\"T\x93Y\x93O", "inside a word nothing changes"},
        {"\x93Z", "\x93Z", "opening double quote before Z stays"},
        {"\x93y", "\x93y", "lower case letters are not in the table"},
        {"ab\x92x", "ab\x92x", "0x92 before other letters inside"},
        {"", "", "empty"},
        {"\x93Y\x94", "\"Y\"", "Y"}, {"\x93O", "\"O", "O"}, {"\x93" "A", "\"A", "A"},
        {"\x93" "C", "\"C", "C"}, {"\x93H", "\"H", "H"}, {"\x93" "D", "\"D", "D"},
        {"a\x94\x92", "a\x94'", "only the last byte is a closing quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe);
        EXPECT_EQ(Normalized(c.in), c.out);
    }
}

TEST_F(WordExtraction, EveryWordInFinderOrderWithItsStyle) {
    S().words.push_back(WordAt("\x93Hi\x94", 31, 100, 45, 112, 12));
    // A word without text still takes its place in the list, so list indexes match finder indexes.
    S().words.push_back(WordAt("", 50, 100, 50, 112, 10));
    // This word lies highest on the page (top 10 against 100) but must stay third: extraction
    // keeps the finder's order and leaves sorting to the layout.
    S().words.push_back(WordAt("third", 10, 10, 20, 20, 9));
    S().words[0].color = PDColorValueRec{PDDeviceCMYK, {1, 2, 3, 4}};
    // Longer than the font name field: 29 characters and the NUL are kept.
    S().words[0].font = std::string(40, 'F');
    S().words[2].size = 50999;
    CPdfPage* page = Collect();
    ASSERT_EQ(page->m_words->GetCount(), 3);
    EXPECT_STREQ(Word(page, 0)->m_text, "\"Hi\"");
    EXPECT_STREQ(Word(page, 1)->m_text, "");
    EXPECT_STREQ(Word(page, 2)->m_text, "third");
    EXPECT_EQ(Word(page, 0)->m_color->space, PDDeviceCMYK);
    EXPECT_EQ(Word(page, 0)->m_color->value[3], 4);
    EXPECT_EQ(std::string(Word(page, 0)->m_fontName), std::string(29, 'F'));
    // Pixels are points * 65536 / 51000, truncated.
    EXPECT_EQ(Word(page, 0)->m_fontSize, 15);
    // 10 points are 655360 in 16.16 fixed point, and 655360 / 51000 = 12.85 gives 12. The third
    // word's 50999 falls just short of one pixel and gives 0.
    EXPECT_EQ(Word(page, 1)->m_fontSize, 12);
    EXPECT_EQ(Word(page, 2)->m_fontSize, 0);
    const AVRect* box = Word(page, 0)->m_box;
    EXPECT_EQ(box->left, 31);
    EXPECT_EQ(box->top, 100);
    EXPECT_EQ(box->right, 45);
    EXPECT_EQ(box->bottom, 112);
    delete page;
    // Comparing the whole log checks the order as well: the word list goes back before the finder
    // that made it is destroyed, and nothing is acquired twice.
    const std::vector<std::string> calls = {"create v2 f0", "acquire 2", "release 2", "destroy"};
    EXPECT_EQ(S().calls, calls);
    EXPECT_EQ(S().liveFinders, 0);
    EXPECT_EQ(S().liveLists, 0);
}

TEST_F(WordExtraction, FontSizesFromPoints) {
    // The sizes are raw fixed-point values. 51000 and 50999 sit on either side of one pixel, and 9
    // points give 589824 / 51000 = 11.56, so 11: rounding to nearest would fail here.
    static const struct { ASFixed size; int pixels; } cases[] = {
        {12 * 65536, 15}, {10 * 65536, 12}, {9 * 65536, 11}, {51000, 1}, {50999, 0}, {0, 0}, {-51000, -1},
    };
    for (const auto& c : cases) {
        fakehost::FakeWord w = WordAt("x", 0, 0, 1, 1);
        w.size = c.size;
        S().words.push_back(w);
    }
    CPdfPage* page = Collect();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(Word(page, static_cast<int>(i))->m_fontSize, cases[i].pixels) << cases[i].size;
    delete page;
}

TEST_F(WordExtraction, BoxIsTheLastQuadAloneAndEmptyWithoutQuads) {
    fakehost::FakeWord hyphenated = WordAt("hyphen-ated", 300, 100, 380, 112);
    // The second quad stands for the part after the line break. Quads have y growing upwards on a
    // page 792 high, so its upper edge 678 becomes top 792 - 678 = 114. A union with the first
    // quad would give left 72 but right 380.
    hyphenated.quads.push_back(fakehost::QuadOf(72, 792 - 126, 110, 792 - 114));
    // A skewed quad: the extremes of all four corners count.
    Quad skew;
    // Left comes from bl (10), right and top from tr (40 and 705), bottom from bl (690). Taking
    // only two opposite corners such as tl and br would give 12 and 38 instead.
    skew.tl = {fakehost::Fx(12), fakehost::Fx(700)};
    skew.tr = {fakehost::Fx(40), fakehost::Fx(705)};
    skew.bl = {fakehost::Fx(10), fakehost::Fx(690)};
    skew.br = {fakehost::Fx(38), fakehost::Fx(695)};
    fakehost::FakeWord skewed = WordAt("skew", 0, 0, 0, 0);
    skewed.quads = {skew};
    fakehost::FakeWord none = WordAt("none", 0, 0, 0, 0);
    // Without a quad the box is all zeros, yet the word is kept with its text.
    none.quads.clear();
    S().words = {hyphenated, skewed, none};
    CPdfPage* page = Collect();
    const AVRect* a = Word(page, 0)->m_box;
    EXPECT_EQ(a->left, 72);
    EXPECT_EQ(a->top, 114);
    EXPECT_EQ(a->right, 110);
    EXPECT_EQ(a->bottom, 126);
    const AVRect* b = Word(page, 1)->m_box;
    EXPECT_EQ(b->left, 10);
    EXPECT_EQ(b->top, 792 - 705);
    EXPECT_EQ(b->right, 40);
    EXPECT_EQ(b->bottom, 792 - 690);
    const AVRect* c = Word(page, 2)->m_box;
    EXPECT_EQ(c->left, 0);
    EXPECT_EQ(c->top, 0);
    EXPECT_EQ(c->right, 0);
    EXPECT_EQ(c->bottom, 0);
    EXPECT_STREQ(Word(page, 2)->m_text, "none");
    delete page;
}

TEST_F(WordExtraction, NoWordsLeavesTheListEmptyButRunsTheFinder) {
    CPdfPage* page = Collect();
    EXPECT_EQ(page->m_words->GetCount(), 0);
    delete page;
    // Create, acquire, release and destroy: an empty list has to be given back like a full one.
    EXPECT_EQ(S().calls.size(), 4u);
    EXPECT_EQ(S().liveLists, 0);
    EXPECT_EQ(S().liveFinders, 0);
}

TEST_F(WordExtraction, LeadByteWordKeepsItsBytesUnderADoubleByteCodePage) {
    // Must come before Collect, because the quotes are normalised while the page is initialised.
    // In 936 a word whose first byte is a lead byte is left alone, even if its last byte looks
    // like a closing quote.
    ASSERT_TRUE(orvane::win32::SetSystemCodePage(936));
    S().words.push_back(WordAt("\xB2\xE2\x94", 0, 0, 1, 1));   // lead byte first
    S().words.push_back(WordAt("ab\x92", 0, 0, 1, 1));          // single-byte start
    S().words.push_back(WordAt("\x93" "A\xB2\xE2\x92", 0, 0, 1, 1));
    // A single-byte start: the last byte is tested as a byte, even where it
    // is the trail byte of a double-byte character (0xB2 0x94).
    S().words.push_back(WordAt("a\xB2\x94", 0, 0, 1, 1));
    CPdfPage* page = Collect();
    EXPECT_STREQ(Word(page, 0)->m_text, "\xB2\xE2\x94");
    EXPECT_STREQ(Word(page, 1)->m_text, "ab'");
    // 0x93 is a lead byte in 936 as well: the whole word stays.
    EXPECT_STREQ(Word(page, 2)->m_text, "\x93" "A\xB2\xE2\x92");
    EXPECT_STREQ(Word(page, 3)->m_text, "a\xB2\"");
    delete page;

    // The same three bytes under a single-byte code page: 0xB2 is no lead byte now, so the final
    // 0x94 becomes a plain quote.
    ASSERT_TRUE(orvane::win32::SetSystemCodePage(1252));
    S().words = {WordAt("\xB2\xE2\x94", 0, 0, 1, 1)};
    page = Collect();
    EXPECT_STREQ(Word(page, 0)->m_text, "\xB2\xE2\"");
    delete page;
}

TEST_F(WordExtraction, WordsTheHostAllocatorCannotHoldAreLeftOut) {
    for (int i = 0; i < 3; ++i)
        S().words.push_back(WordAt("w" + std::to_string(i), 0, 0, 1, 1));
    // Count the allocations of a run, then fail each one in turn.
    CPdfPage* page = Collect();
    delete page;
    const int total = S().allocations;
    for (int fail = 1; fail <= total; ++fail) {
        SCOPED_TRACE(fail);
        // Restarting the count makes failAt the position within this run.
        S().allocations = 0;
        S().failAt = fail;
        page = Collect();
        if (!page)
            continue;   // the page object itself
        // One failed host allocation may cost the word it belonged to, but not its neighbours.
        EXPECT_GE(page->m_words->GetCount(), 2);
        // A word that is in the list has its text; a half-filled one would show up here.
        for (int i = 0; i < page->m_words->GetCount(); ++i)
            EXPECT_EQ(Word(page, i)->m_text[0], 'w');
        delete page;
        EXPECT_EQ(S().liveLists, 0);
    }
}

TEST_F(WordExtraction, AMemoryExceptionStillReleasesTheWordListAndFreesTheHalfMadeWord) {
    for (int i = 0; i < 3; ++i)
        S().words.push_back(WordAt("w" + std::to_string(i), 0, 0, 1, 1));
    // Count the ordinary-heap allocations of a page and its words, then let
    // each one fail in turn.
    heapfail::g_calls = 0;
    delete Collect();
    const long used = heapfail::g_calls;
    ASSERT_GT(used, 6);   // six containers, then per word its two records and a colour
    for (long nth = 1; nth <= used; ++nth) {
        SCOPED_TRACE(nth);
        // Declared outside the try so that a page whose Init throws can still be deleted. If the
        // constructor throws, the pointer stays null and the delete below does nothing. Collect
        // would lose the pointer in the first case.
        CPdfPage* page = nullptr;
        bool raised = false;
        // Armed after SCOPED_TRACE, whose own allocations would otherwise use up the count.
        heapfail::g_countdown = nth;
        try {
            page = new CPdfPage;
            page->Init(nullptr, 2, nullptr, nullptr);
        } catch (const std::bad_alloc&) {
            raised = true;
        }
        // Disarms a countdown that was not reached, so that it cannot fire inside the checks
        // below.
        heapfail::g_countdown = 0;
        EXPECT_TRUE(raised);
        // Checked before the page is deleted: the unwinding itself has to release the list, not
        // the page's destructor.
        EXPECT_EQ(S().liveLists, 0);
        EXPECT_EQ(S().liveFinders, 0);
        delete page;
        EXPECT_TRUE(S().live.empty()) << S().live.size() << " host blocks left";
    }
}

// The text page writer under the same failures: the exception goes on, and the
// page it acquired and the model's host memory are given back on the way.
TEST_F(WordExtraction, AWriterWhosePageModelThrowsReleasesItsPage) {
    for (int i = 0; i < 3; ++i)
        S().words.push_back(WordAt("w" + std::to_string(i), 0, 0, 1, 1));
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The writer's output goes through this global, so it has to be set before the first call.
    g_textFile = file;
    heapfail::g_calls = 0;
    // An undisturbed run that measures how many allocations there are to fail.
    ExportTextPage(nullptr, nullptr, 0, "unused");
    const long used = heapfail::g_calls;
    ASSERT_EQ(S().livePages, 0);
    for (long nth = 1; nth <= used; ++nth) {
        SCOPED_TRACE(nth);
        bool raised = false;
        heapfail::g_countdown = nth;
        try {
            ExportTextPage(nullptr, nullptr, 0, "unused");
        } catch (const std::bad_alloc&) {
            raised = true;
        } catch (CMemoryException* e) {
            raised = true;
            // MFC throws its exceptions as pointers, and the handler that ends one disposes of it
            // through Delete.
            e->Delete();
        }
        heapfail::g_countdown = 0;
        EXPECT_TRUE(raised);
        EXPECT_EQ(S().livePages, 0);
        EXPECT_EQ(S().liveLists, 0);
        EXPECT_TRUE(S().live.empty()) << S().live.size() << " host blocks left";
    }
    // Cleared before the file is closed, so the global does not keep a dangling FILE pointer for
    // later tests.
    g_textFile = nullptr;
    std::fclose(file);
}

TEST_F(WordExtraction, TextWidthSumsTheWidthsOfTheBytes) {
    // The fake font's width of byte b is b thousandths.
    EXPECT_DOUBLE_EQ(GetTextWidth(nullptr, nullptr, 3, 10), 0.0);
    EXPECT_DOUBLE_EQ(GetTextWidth(nullptr, "", 3, 10), 0.0);
    // The count 5 exceeds the text, so the sum stops at the NUL: (65 + 66) thousandths times size
    // 10 is 1.31. In the next check the count 1 is the limit.
    EXPECT_NEAR(GetTextWidth(nullptr, "AB", 5, 10), (65 + 66) * 10 * 0.001, 1e-9);
    EXPECT_NEAR(GetTextWidth(nullptr, "AB", 1, 10), 65 * 10 * 0.001, 1e-9);
    // As a signed char this byte would be -1 and index before the width table.
    EXPECT_NEAR(GetTextWidth(nullptr, "\xFF", 1, 1), 0.255, 1e-9);   // unsigned index
}

TEST(MatrixScaleLength, MapsTheScaledSecondColumn) {
    MatrixScaleRecord m{2, 0, 0, 2};
    MatrixScaleRecord v{0, 0, 3, 4};
    // The vector is the record's last two values: (2 * 3, 2 * 4) = (6, 8), length 10.
    EXPECT_EQ(MatrixScaleLength(&m, &v, 1), 10);
    MatrixScaleRecord shear{1, 1, 0, 1};
    MatrixScaleRecord w{0, 0, 1, 0};
    // The shear maps (1, 0) to (1, 1). The transposed product would give (1, 0) and length 3, and
    // so would truncating 1.41 before scaling by 3.
    EXPECT_EQ(MatrixScaleLength(&shear, &w, 3), 4);   // (3, 3): 4.24 truncated
}

}  // namespace
