// The host's bookmarks: the document outline as a tree of handles, titles in
// the system code page, cut to the caller's buffer.
#include <cstring>

#include "host_test_support.h"
#include "win32_codepage.h"

namespace {

using fixture::Bookmark;

class Bookmarks : public HostTest {
public:
    // Members are initialised after the HostTest base, so its setup in the constructor is done
    // before these lookups by table name and selector.
    PDDocGetBookmarkRootPROTO root = TableProc<PDDocGetBookmarkRootPROTO>("PDModel", PDDocGetBookmarkRootSEL);
    PDBookmarkIsValidPROTO isValid = TableProc<PDBookmarkIsValidPROTO>("PDModel", PDBookmarkIsValidSEL);
    PDBookmarkGetTitlePROTO getTitle = TableProc<PDBookmarkGetTitlePROTO>("PDModel", PDBookmarkGetTitleSEL);
    PDBookmarkHasChildrenPROTO hasChildren =
        TableProc<PDBookmarkHasChildrenPROTO>("PDModel", PDBookmarkHasChildrenSEL);
    PDBookmarkGetFirstChildPROTO firstChild =
        TableProc<PDBookmarkGetFirstChildPROTO>("PDModel", PDBookmarkGetFirstChildSEL);
    PDBookmarkGetNextPROTO next = TableProc<PDBookmarkGetNextPROTO>("PDModel", PDBookmarkGetNextSEL);

    // Puts back the code page that the title tests change, also after a failed ASSERT.
    ~Bookmarks() override { orvane::win32::SetSystemCodePage(1252); }

    // A test that opens several documents passes its own name for each file. The result is null if
    // the document does not open.
    PDDoc OpenWithOutline(const std::vector<Bookmark>& outline, const std::string& name = "outline.pdf") {
        fixture::Pdf pdf;
        pdf.pages.push_back(fixture::TextPage("page"));
        pdf.outline = outline;
        AVDoc doc = Open(Write(pdf, name));
        return doc ? orvane::host::DocumentOf(doc) : nullptr;
    }

    std::string Title(PDBookmark b) {
        // Not initialised, so the returned string depends on getTitle writing a NUL even for a
        // handle that is no bookmark.
        char buffer[256];
        getTitle(b, buffer, sizeof buffer);
        return buffer;
    }

    // The tree below `b`, one "title(children)" per bookmark, siblings by commas.
    std::string Tree(PDBookmark b) {
        std::string out;
        if (!hasChildren(b)) return out;
        // The walk ends only when next gives an invalid handle and has no guard of its own: an
        // outline loop that the host did not cut would keep it running forever.
        for (PDBookmark c = firstChild(b); isValid(c); c = next(c)) {
            if (!out.empty()) out += ",";
            out += Title(c);
            std::string below = Tree(c);
            if (!below.empty()) out += "(" + below + ")";
        }
        return out;
    }
};

TEST_F(Bookmarks, TheOutlineIsATreeUnderATitleLessRoot) {
    // Each entry is a title and its children, so Detail lies three levels below the root.
    PDDoc doc = OpenWithOutline({{"Intro", {}}, {"Body", {{"Part 1", {}}, {"Part 2", {{"Detail", {}}}}}}, {"End", {}}});
    PDBookmark r = root(doc);
    EXPECT_TRUE(isValid(r));
    EXPECT_EQ(Title(r), "");
    EXPECT_EQ(Tree(r), "Intro,Body(Part 1,Part 2(Detail)),End");
    // The last sibling's next and a leaf's first child are no bookmarks.
    PDBookmark intro = firstChild(r);
    EXPECT_FALSE(hasChildren(intro));
    EXPECT_FALSE(isValid(firstChild(intro)));
    // Three steps from Intro: Body, End, then nothing.
    EXPECT_FALSE(isValid(next(next(next(intro)))));
    EXPECT_FALSE(isValid(PDBookmark{0, 0}));
    // Takes the root's own gen, so that the row is the only thing wrong with the handle.
    EXPECT_FALSE(isValid(PDBookmark{99, r.gen})) << "a row the outline does not have";
}

TEST_F(Bookmarks, ADocumentWithoutOutlineHasAChildlessRoot) {
    PDDoc doc = OpenWithOutline({});
    PDBookmark r = root(doc);
    // The root is valid even here, so hasChildren and not isValid tells whether there is an
    // outline.
    EXPECT_TRUE(isValid(r));
    EXPECT_FALSE(hasChildren(r));
    EXPECT_FALSE(isValid(firstChild(r)));
}

TEST_F(Bookmarks, AClosedDocumentsBookmarksAreNoBookmarksAnyMore) {
    fixture::Pdf pdf;
    pdf.pages.push_back(fixture::TextPage("page"));
    pdf.outline = {{"Only", {}}};
    // Opened by hand rather than through OpenWithOutline, because closing needs the AVDoc.
    AVDoc doc = Open(Write(pdf));
    PDBookmark only = firstChild(root(orvane::host::DocumentOf(doc)));
    ASSERT_TRUE(isValid(only));
    orvane::host::CloseDocument(doc);
    // The handle is a plain value that outlives the document; asking for its title or its next
    // must give an empty answer, not reach into freed data.
    EXPECT_FALSE(isValid(only));
    EXPECT_EQ(Title(only), "");
    EXPECT_FALSE(isValid(next(only)));
}

// Titles come in the system code page; a character it cannot hold is '?'.
TEST_F(Bookmarks, TitlesAreInTheSystemCodePage) {
    struct Case {
        UINT codePage;
        const char* utf8;
        const char* expected;
    } cases[] = {
        {1252, "\xC3\x9C" "bersicht", "\xDC" "bersicht"},
        {936, "\xE7\x9B\xAE\xE5\xBD\x95", "\xC4\xBF\xC2\xBC"},   // two GBK characters
        {1252, "\xE7\x9B\xAE", "?"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        ASSERT_TRUE(orvane::win32::SetSystemCodePage(c.codePage));
        // The documents of earlier cases are not closed here, so each case writes a file of its
        // own.
        PDDoc doc = OpenWithOutline({{c.utf8, {}}}, "cp" + std::to_string(n++) + ".pdf");
        EXPECT_EQ(Title(firstChild(root(doc))), c.expected);
    }
}

// The title is cut to the buffer with its NUL, nothing is written past it, and
// a double-byte character is never cut in two.
TEST_F(Bookmarks, ATitleIsCutToTheBuffer) {
    ASSERT_TRUE(orvane::win32::SetSystemCodePage(936));
    PDDoc doc = OpenWithOutline({{"ab\xE7\x9B\xAE", {}}});   // "ab" and one GBK character: 4 bytes
    PDBookmark b = firstChild(root(doc));
    struct Case {
        int size;
        const char* expected;
    } cases[] = {{0, ""}, {1, ""}, {3, "ab"}, {4, "ab"}, {5, "ab\xC4\xBF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[8];
        std::memset(buffer, 0xAA, sizeof buffer);
        ASInt32 n = getTitle(b, buffer, c.size);
        EXPECT_EQ(n, static_cast<ASInt32>(std::strlen(c.expected)));
        // With size 0 not even a NUL is written, and reading the buffer as a string would run past
        // its end.
        if (c.size > 0) {
            EXPECT_STREQ(buffer, c.expected);
        }
        // The first byte after the permitted size must still have the fill value. The largest size
        // is 5, so the index stays inside the 8 bytes.
        EXPECT_EQ(static_cast<unsigned char>(buffer[c.size]), 0xAA) << "nothing written past the buffer";
    }
}

// A damaged outline whose links come back to items already read ends there.
TEST_F(Bookmarks, LoopsInTheOutlineEndTheLoopingChain) {
    std::string path = Dir() + "/loop.pdf";
    // Written as raw objects because nested fixture bookmarks cannot link back. Two points to One
    // as its next, Inner to itself as next and to the outline dictionary as first child.
    fixture::WriteBytes(path, "%PDF-1.4\n"
        "1 0 obj << /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
        "4 0 obj << /Type /Outlines /First 5 0 R >> endobj\n"
        "5 0 obj << /Title (One) /Next 6 0 R /First 7 0 R >> endobj\n"
        "6 0 obj << /Title (Two) /Next 5 0 R >> endobj\n"
        "7 0 obj << /Title (Inner) /First 4 0 R /Next 7 0 R >> endobj\n"
        "trailer << /Root 1 0 R >>\n%%EOF\n");
    AVDoc doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // Each link back counts as no link: Inner has neither child nor sibling, and the chain One,
    // Two stops instead of returning to One.
    EXPECT_EQ(Tree(root(orvane::host::DocumentOf(doc))), "One(Inner),Two");
}

}  // namespace
