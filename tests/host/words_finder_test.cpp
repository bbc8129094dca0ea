// The PDModel word finder procedures over a fixture document.
#include <cstring>

#include "host.h"
#include "win32_codepage.h"
#include "word_finder.h"
#include "words_fixture.h"

using namespace orvane::host;
using wordsfixture::ContentPage;
using wordsfixture::OpenDoc;

namespace {

// The counts are checked after each test body, so a test that leaves a finder or a word list
// behind fails here even if its own checks passed.
class WordsFinder : public ::testing::Test {
protected:
    void TearDown() override {
        orvane::win32::SetSystemCodePage(1252);
        EXPECT_EQ(LiveWordFinders(), 0);
        EXPECT_EQ(LiveWordLists(), 0);
    }
};

TEST_F(WordsFinder, AcquireReadReleaseDestroy) {
    fixture::Pdf pdf;
    pdf.pages.push_back(ContentPage("BT /F1 12 Tf 1 0 0 rg 72 700 Td (one two) Tj ET"));
    pdf.pages.push_back(ContentPage(""));
    OpenDoc doc(pdf);
    PDWordFinder finder = WordFinderCreate(doc.doc(), nullptr, nullptr, nullptr, 2, 0, nullptr);
    ASSERT_NE(finder, nullptr);
    PDWord array = nullptr, table = nullptr;
    ASInt32 count = -1;
    WordFinderAcquireWordList(finder, 0, &array, &table, false, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(LiveWordLists(), 1);

    PDWord word = WordFinderGetNthWord(finder, 1);
    ASSERT_NE(word, nullptr);
    // The list holds two words, so 2 is the first index past the end; it gives null, as does a
    // negative index.
    EXPECT_EQ(WordFinderGetNthWord(finder, 2), nullptr);
    EXPECT_EQ(WordFinderGetNthWord(finder, -1), nullptr);
    char text[256];
    // The buffers are filled with 0xAA before the calls, so that a missing terminator or a byte
    // written too far shows up.
    std::memset(text, 0xAA, sizeof text);
    WordGetString(word, text, 255);
    EXPECT_STREQ(text, "two");
    EXPECT_EQ(WordGetNumQuads(word), 1);
    Quad quad{};
    EXPECT_TRUE(WordGetNthQuad(word, 0, &quad));
    EXPECT_FALSE(WordGetNthQuad(word, 1, &quad));
    PDStyle style = WordGetNthCharStyle(finder, word, 0);
    ASSERT_NE(style, nullptr);
    // Sizes are 16.16 fixed numbers, so 12 points read as 12 * 65536.
    EXPECT_EQ(StyleGetFontSize(style), 12 * 65536);
    PDColorValueRec color{};
    StyleGetColor(style, &color);
    EXPECT_EQ(color.space, PDDeviceRGB);
    EXPECT_EQ(color.value[0], 0x10000);
    PDFont font = StyleGetFont(style);
    char name[30];
    std::memset(name, 0xAA, sizeof name);
    // The result is the length of the name without its terminator: "Helvetica" has 9 characters.
    EXPECT_EQ(FontGetName(font, name, 30), 9);
    EXPECT_STREQ(name, "Helvetica");
    std::memset(name, 0xAA, sizeof name);
    // A size of 5 leaves room for four characters and the terminator in bytes 0 to 4; byte 5 must
    // keep its 0xAA.
    FontGetName(font, name, 5);
    EXPECT_STREQ(name, "Helv");
    EXPECT_EQ(static_cast<unsigned char>(name[5]), 0xAA);
    ASInt16 widths[256];
    FontGetWidths(font, widths);
    EXPECT_EQ(widths[static_cast<unsigned char>('o')], 556);

    // Another page: the last acquired list answers.
    WordFinderAcquireWordList(finder, 1, &array, &table, false, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(WordFinderGetNthWord(finder, 0), nullptr);
    // The lists are released by page number and need not go in the order they were acquired.
    WordFinderReleaseWordList(finder, 1);
    WordFinderReleaseWordList(finder, 0);
    EXPECT_EQ(LiveWordLists(), 0);
    // Pages outside the document have no words.
    WordFinderAcquireWordList(finder, 7, &array, &table, false, &count);
    EXPECT_EQ(count, 0);
    WordFinderDestroy(finder);   // also drops the list left acquired
}

TEST_F(WordsFinder, LongWordsAreCutWithinTheBufferAtCharacterBoundaries) {
    // With x at 500 thousandths of 12 points, this word is about 1800 points wide. The count of 2
    // below shows that it still arrives as one word.
    std::string longWord(300, 'x');
    std::string cjk = "(";
    for (int i = 0; i < 10; ++i)
        cjk += "\xe9";   // e-acute: two bytes in code page 936
    cjk += ")";
    fixture::Pdf pdf;
    pdf.pages.push_back(ContentPage("BT /F1 12 Tf 72 700 Td (" + longWord + ") Tj ET BT /F1 12 Tf 72 600 Td " +
                                    cjk + " Tj ET"));
    OpenDoc doc(pdf);
    ASSERT_TRUE(orvane::win32::SetSystemCodePage(936));
    PDWordFinder finder = WordFinderCreate(doc.doc(), nullptr, nullptr, nullptr, 2, 0, nullptr);
    PDWord array = nullptr, table = nullptr;
    ASInt32 count = 0;
    WordFinderAcquireWordList(finder, 0, &array, &table, false, &count);
    ASSERT_EQ(count, 2);
    char text[300];
    std::memset(text, 0xAA, sizeof text);
    WordGetString(WordFinderGetNthWord(finder, 0), text, 255);
    // With a size of 255, 254 characters fit and the terminator goes into byte 254, so byte 255 is
    // untouched.
    EXPECT_EQ(std::strlen(text), 254u);
    EXPECT_EQ(static_cast<unsigned char>(text[255]), 0xAA);
    std::memset(text, 0xAA, sizeof text);
    WordGetString(WordFinderGetNthWord(finder, 1), text, 6);
    EXPECT_STREQ(text, "\xa8\xa6\xa8\xa6");   // a third character would need bytes 4 and 5
    // A size of 1 has room for the terminator alone, so the result is an empty string.
    WordGetString(WordFinderGetNthWord(finder, 1), text, 1);
    EXPECT_STREQ(text, "");
    WordFinderReleaseWordList(finder, 0);
    WordFinderDestroy(finder);
}

TEST_F(WordsFinder, NullHandlesAreHarmless) {
    EXPECT_EQ(WordFinderCreate(nullptr, nullptr, nullptr, nullptr, 2, 0, nullptr), nullptr);
    // The -1, the "abc" and the CMYK colour below are starting values that differ from the
    // expected results, so the checks prove that the calls wrote something even with a null
    // handle.
    ASInt32 count = -1;
    EXPECT_EQ(WordFinderAcquireWordList(nullptr, 0, nullptr, nullptr, false, &count), 0);
    EXPECT_EQ(count, 0);
    char text[4] = "abc";
    WordGetString(nullptr, text, 4);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(WordGetNumQuads(nullptr), 0);
    EXPECT_EQ(WordGetNthCharStyle(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(StyleGetFont(nullptr), nullptr);
    EXPECT_EQ(StyleGetFontSize(nullptr), 0);
    PDColorValueRec color{PDDeviceCMYK, {1, 1, 1, 1}};
    StyleGetColor(nullptr, &color);
    EXPECT_EQ(color.space, PDDeviceGray);
    // There is no result to check here; the call just has to return.
    WordFinderDestroy(nullptr);
}

}  // namespace
