/*
 * Writes small PDFs, sound, damaged or encrypted, under Dir() and checks what the host makes of
 * them. A path goes to OpenDocument, which answers a document or a one-line error, or to the
 * fixture's Open; DocumentOf then turns the AVDoc into the PDDoc that the calls fetched with
 * TableProc work on. The orvane::host functions read the state behind those calls, such as open
 * documents and acquired pages. Misuse shows up in the shared warnings list, which tests count, so
 * one more call that warns breaks them. An acquired page has to be released before its document
 * closes, or the close itself warns.
 */
#include "host_test_support.h"

#include <fstream>

#include "host_document.h"
#include "raw_pdf.h"

namespace {

using orvane::host::OpenDocument;

using fixture::WriteBytes;

// The member initialisers run after the HostTest constructor and before SetUp, so the host's
// tables have to be there by the end of that constructor.
class Documents : public HostTest {
public:
    PDDocAcquirePagePROTO acquire = TableProc<PDDocAcquirePagePROTO>("PDModel", PDDocAcquirePageSEL);
    PDPageReleasePROTO release = TableProc<PDPageReleasePROTO>("PDModel", PDPageReleaseSEL);
    PDDocGetPermissionsPROTO permissions =
        TableProc<PDDocGetPermissionsPROTO>("PDModel", PDDocGetPermissionsSEL);
    PDDocGetNumPagesPROTO numPages = TableProc<PDDocGetNumPagesPROTO>("PDModel", PDDocGetNumPagesSEL);

    // Writes a one-page encrypted PDF and returns its path. perms is a bit mask: -1 sets every
    // bit, ~0x10 clears just one. With an empty userPassword the document opens without one. The
    // tests that give "owner" rely on the fixture's default owner password, since none is set
    // here.
    std::string Encrypted(int perms, const std::string& userPassword, const std::string& name) {
        fixture::Pdf pdf;
        pdf.pages.push_back(fixture::TextPage("secret"));
        pdf.encryption.enabled = true;
        pdf.encryption.permissions = perms;
        pdf.encryption.userPassword = userPassword;
        return Write(pdf, name);
    }
};

// Each failure must give a null doc and an error that names the path. In these cases content
// without a %PDF header is "not a PDF file", while a header with nothing usable behind it is
// "damaged".
TEST_F(Documents, FilesThatCannotBeOpenedGiveAOneLineReason) {
    struct Case {
        const char* what;
        std::string content;   // written to the file unless null-like
        bool create;
        const char* password;
        const char* expect;    // a part of the message
    };
    const Case cases[] = {
        {"a text file", "just some words\n", true, "", "is not a PDF file"},
        {"an empty file", "", true, "", "is not a PDF file"},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0'), true, "",
         "is not a PDF file"},
        {"no such file", "", false, "", "No such file or directory"},
        {"a header and nothing else", "%PDF-1.4\n", true, "", "damaged"},
        {"a header and garbage", "%PDF-1.7\n" + std::string(2000, 'z'), true, "", "damaged"},
        {"objects without pages", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n", true,
         "", "damaged"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number goes up for the case that writes no file too, so bad3.pdf is a name no other
        // case creates and the open meets a missing file.
        std::string path = Dir() + "/bad" + std::to_string(n++) + ".pdf";
        if (c.create) WriteBytes(path, c.content);
        orvane::host::OpenResult r = OpenDocument(path, c.password);
        EXPECT_EQ(r.doc, nullptr);
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(path), std::string::npos) << "names the file: " << r.error;
    }
    orvane::host::OpenResult folder = OpenDocument(Dir());
    EXPECT_EQ(folder.doc, nullptr);
    EXPECT_NE(folder.error.find("is a folder"), std::string::npos) << folder.error;
    EXPECT_EQ(orvane::host::OpenDocumentCount(), 0);
}

TEST_F(Documents, ATruncatedFileIsRepaired) {
    std::string path = WritePages({fixture::TextPage("one"), fixture::TextPage("two")}, "cut.pdf");
    std::string bytes = fixture::ReadFile(path);
    size_t xref = bytes.rfind("xref");
    // With npos, substr would return the whole file and the test would pass on a document that was
    // never cut.
    ASSERT_NE(xref, std::string::npos);
    WriteBytes(path, bytes.substr(0, xref));   // no cross-reference table, no trailer
    AVDoc doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(numPages(orvane::host::DocumentOf(doc)), 2);
}

TEST_F(Documents, PageCountIsWhatThePageTreeHolds) {
    // The tree claims a billion pages and holds one (no xref either: repaired).
    std::string path = Dir() + "/lies.pdf";
    // /Kids has one entry against a /Count of 1000000000. A loop or an allocation sized by /Count
    // would run very long or fail, so the count has to come from the pages really found.
    WriteBytes(path,
               "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
               "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1000000000 >> endobj\n"
               "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >> endobj\n"
               "trailer << /Root 1 0 R >>\n%%EOF\n");
    AVDoc doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(numPages(orvane::host::DocumentOf(doc)), 1);
}

// A tree whose /Count lies is rebuilt flat; its pages keep what they inherit.
TEST_F(Documents, ARebuiltPageTreeKeepsInheritedBoxesAndRotation) {
    std::string path = Dir() + "/inherit.pdf";
    // Node 4 comes first in /Kids, so object 5 is page 0 and object 3 is page 1. The root claims 7
    // pages and has two. Object 5 has no box or rotation of its own: both sit on node 4 and would
    // be lost if the page were hung under the root without them.
    WriteBytes(path,
               "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
               "2 0 obj << /Type /Pages /Kids [4 0 R 3 0 R] /Count 7 >> endobj\n"
               "4 0 obj << /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1"
               " /MediaBox [0 0 200 100] /Rotate 90 >> endobj\n"
               "5 0 obj << /Type /Page /Parent 4 0 R >> endobj\n"
               "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >> endobj\n"
               "trailer << /Root 1 0 R >>\n%%EOF\n");
    AVDoc doc = Open(path);
    ASSERT_NE(doc, nullptr);
    PDDoc pd = orvane::host::DocumentOf(doc);
    ASSERT_EQ(numPages(pd), 2);
    auto layout = TableProc<PDPageGetLayoutBoxPROTO>("PDModel", PDPageGetLayoutBoxSEL);
    // Width and height in points. The layout box is not turned, so page 0 stays 200 by 100 despite
    // its /Rotate 90. ASFixed has 16 fraction bits, hence the factor 65536: 200 points read
    // 13107200.
    const int expected[][2] = {{200, 100}, {300, 400}};
    for (int i = 0; i < 2; ++i) {
        PDPage page = acquire(pd, i);
        ASSERT_NE(page, nullptr);
        ASFixedRect box{};
        layout(page, &box);
        EXPECT_EQ(box.right, expected[i][0] * 65536) << i;
        EXPECT_EQ(box.top, expected[i][1] * 65536) << i;
        release(page);
    }
    // The displayed first page is turned a quarter: 100 points wide.
    EXPECT_NEAR(orvane::host::ViewWidthOf(orvane::host::PageViewOf(doc)), 100 * 65536.0 / 51000,
                1e-6);
    EXPECT_EQ(orvane::host::LiveAcquiredPages(), 0);
}

// A fuzzer's find: after repair the page tree holds an inline node whose kids
// are all null; MuPDF's own page lookup never returns on it.
TEST_F(Documents, ADamagedPageTreeGivesNoPagesAndNoHang) {
    static const char kBytes[] =
        "\x25\x50\x44\x46\x2d\x31\x2e\x64\xb6\x0a\x0a\x31\x20\x30\x20\x6f\x62\x6a\x0a\x3c\x3c\x2f\x54\x79"
        "\x70\x65\x2f\x43\x61\x74\x61\x6c\x6f\x67\x2f\x50\x61\x67\x65\x73\x20\x32\x20\x30\x20\x52\x3e\x3e"
        "\x62\x6a\x0a\x0a\x32\x20\x30\x20\x6f\x62\x6a\x0a\x3c\x3c\x2f\x54\x79\x04\x00\x65\x73\x7f\x13\x2f"
        "\x43\x6f\x75\x6e\x74\x20\x39\x2f\x4b\x69\x64\x73\x5b\x31\x31\x01\x00\x7f\xfc\x7b\x72\x03\xc0\x36"
        "\x20\x30\x44\x46\x2d\x31\x2e\xc2\xc2\xb6\x0a\x6a\x0a\x3c\x3c\x2f\x54\x79\x04\x00\x65\x73\x7f\x13"
        "\x2f\x43\x6f\x75\x6e\x74\x20\x39\x2f\x4b\x69\x64\x73\x5b\x31\x31\x01\x00\x7f\xfc\x7b\x72\x03\xc0"
        "\x36\x20\x30\x44\x46\x2d\x31\x2e\xc2\xc2\xb6\x0a\x3e\x0a\x62\x6a\x0a\x65\x6e\x64\xff\x52\x5d\x3e"
        "\x3e\x65\x21\x3e\x0a\x62\x6a\x0a\x65\x6e\x64\xff\x52\x5d\x3e\x3e\x65\x21\x6e\x73";
    std::string path = Dir() + "/loop.pdf";
    // The explicit length keeps the zero bytes inside the array, where a conversion from const
    // char* would stop; the minus one leaves out the literal's terminator.
    WriteBytes(path, std::string(kBytes, sizeof kBytes - 1));
    orvane::host::OpenResult r = OpenDocument(path);
    // Both outcomes pass: a document whose pages can be walked to the end, or a refusal as
    // damaged. A call that never returns would show as a hang, not as a failed check.
    if (r.doc) {
        PDDoc pd = orvane::host::DocumentOf(r.doc);
        for (int i = 0; i < numPages(pd); ++i) {
            PDPage page = acquire(pd, i);
            if (page) release(page);
        }
    } else {
        EXPECT_NE(r.error.find("damaged"), std::string::npos) << r.error;
    }
    EXPECT_EQ(orvane::host::LiveAcquiredPages(), 0);
}

// What MuPDF does when it finds an object that is not where the table says.
bool Repair(PDDoc pd) {
    fz_context* ctx = orvane::host::HostContext();
    // fz_try is built on setjmp and its block must run to its end, so the result is returned after
    // the catch and not from inside the try. A repair that throws gives false, and the caller's
    // ASSERT_TRUE ends the test.
    fz_try(ctx) pdf_repair_xref(ctx, pd->pdf);
    fz_catch(ctx) return false;
    return pdf_was_repaired(ctx, pd->pdf);
}

// A repair reads every object again from the file and so drops the flat tree
// the host rebuilt in memory; the pages stay the ones found at open. Here the
// file's own tree, whose first node claims one page of its two and whose root
// claims two pages of three, would give the third page for the second and no
// third page at all.
TEST_F(Documents, PagesFoundAtOpenOutliveARepair) {
    // The indexes are object numbers, so "12 0 R" leads to objects[12]. In reading order the pages
    // are 10, 11 and 12; their widths of 100, 200 and 300 points differ, so box.right alone tells
    // which page an index gave.
    fixture::RawPdf raw;
    raw.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    raw.objects[2] = "<< /Type /Pages /Kids [3 0 R 12 0 R] /Count 2 >>";
    raw.objects[3] = "<< /Type /Pages /Parent 2 0 R /Kids [10 0 R 11 0 R] /Count 1 >>";
    raw.objects[10] = "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] >>";
    raw.objects[11] = "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 200 100] >>";
    raw.objects[12] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] >>";
    auto layout = TableProc<PDPageGetLayoutBoxPROTO>("PDModel", PDPageGetLayoutBoxSEL);
    struct Case {
        const char* what;
        std::string tail;             // what the repair finds after the objects
        std::vector<int> widths;      // of pages 1 to 3; 0: cannot be read
    };
    const Case cases[] = {
        {"every page still in the file", "", {100, 200, 300}},
        // A later definition of the same object is what the repair keeps.
        {"the third page gone", "12 0 obj null endobj\n", {100, 200, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw.tail = c.tail;
        std::string path = Dir() + "/repaired" + std::to_string(n++) + ".pdf";
        WriteBytes(path, raw.Bytes());
        AVDoc doc = Open(path);
        ASSERT_NE(doc, nullptr);
        PDDoc pd = orvane::host::DocumentOf(doc);
        // Checked before the repair, in the second case as well: the null definition of object 12
        // in the tail has not yet taken its page out of the count.
        ASSERT_EQ(numPages(pd), 3);
        ASSERT_TRUE(Repair(pd));
        // Opening and repairing may have warned already; what is counted below must come from the
        // loop alone, one warning for each unreadable page.
        warnings.clear();
        std::vector<int> unreadable;
        for (int i = 0; i < 3; ++i) {
            // With the third page gone, index 2 alone gives null, so unreadable becomes {2} and
            // one warning is expected. Pages 0 and 1 keep their indexes and widths.
            PDPage page = acquire(pd, i);
            EXPECT_EQ(page != nullptr, c.widths[i] != 0) << i;
            if (!page) {
                unreadable.push_back(i);
                continue;
            }
            ASFixedRect box{};
            layout(page, &box);
            EXPECT_EQ(box.right, c.widths[i] * 65536) << i;
            release(page);
        }
        EXPECT_EQ(orvane::host::UnreadablePages(pd), unreadable);
        EXPECT_EQ(warnings.size(), unreadable.size());
        orvane::host::CloseDocument(doc);
    }
}

TEST_F(Documents, PasswordsAndPermissions) {
    std::string locked = Encrypted(-1, "sesame", "locked.pdf");
    orvane::host::OpenResult r = OpenDocument(locked, "");
    EXPECT_EQ(r.doc, nullptr);
    EXPECT_NE(r.error.find("needs a password"), std::string::npos) << r.error;
    r = OpenDocument(locked, "wrong");
    EXPECT_EQ(r.doc, nullptr);
    EXPECT_NE(r.error.find("password"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("wrong"), std::string::npos) << "never echoes the password";
    r = OpenDocument(locked, "sesame");
    ASSERT_NE(r.doc, nullptr) << r.error;
    EXPECT_TRUE(permissions(orvane::host::DocumentOf(r.doc)) & pdPermCopy);

    struct Case {
        const char* what;
        bool encrypt;
        int perms;
        bool copy;
    };
    // In these files 0x10 is the bit that allows copying. One row clears it and leaves the rest
    // set, another sets nothing else, so together they show that the answer hangs on that bit
    // alone. The unencrypted row ignores perms.
    const Case cases[] = {
        {"not encrypted", false, -1, true},
        {"encrypted, everything allowed", true, -1, true},
        {"copying forbidden", true, ~0x10, false},
        {"only copying allowed", true, 0x10, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "perm" + std::to_string(n++) + ".pdf";
        std::string path = c.encrypt ? Encrypted(c.perms, "", name)
                                     : WritePages({fixture::TextPage("open")}, name);
        AVDoc doc = Open(path);
        ASSERT_NE(doc, nullptr);
        ASUns32 bits = permissions(orvane::host::DocumentOf(doc));
        EXPECT_TRUE(bits & pdPermOpen);
        EXPECT_EQ((bits & pdPermCopy) != 0, c.copy) << std::hex << bits;
    }
}

// The owner's password grants every right, whatever the document's bits; a
// password given for a document that opens without one is tried as the owner's.
TEST_F(Documents, TheOwnerPasswordGrantsEveryRight) {
    const ASUns32 all =
        pdPermOpen | pdPermSecure | pdPermPrint | pdPermEdit | pdPermCopy | pdPermEditNotes;
    struct Case {
        const char* what;
        std::string userPassword;    // "" for a document that opens without one
        const char* given;
        bool everything;             // or copying still forbidden
    };
    // In the second row "guess" is wrong, yet the open succeeds because the file needs no
    // password, and the rights stay limited. In the last row the password is right but is the
    // user's, so the limits hold too.
    const Case cases[] = {
        {"owner's password, document opens without one", "", "owner", true},
        {"another password, document opens without one", "", "guess", false},
        {"owner's password instead of the user's", "sesame", "owner", true},
        {"user's password", "sesame", "sesame", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "owner" + std::to_string(n++) + ".pdf";
        // Neither copying nor printing allowed.
        std::string path = Encrypted(~(0x10 | 0x04), c.userPassword, name);
        AVDoc doc = Open(path, 0, c.given);
        ASSERT_NE(doc, nullptr);
        ASUns32 bits = permissions(orvane::host::DocumentOf(doc));
        if (c.everything)
            EXPECT_EQ(bits, all) << std::hex << bits;
        else
            EXPECT_EQ(bits & (pdPermCopy | pdPermPrint), 0u) << std::hex << bits;
    }
    // A document without security takes any password and keeps every right.
    AVDoc plain = Open(WritePages({fixture::TextPage("open")}, "plain.pdf"), 0, "anything");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(permissions(orvane::host::DocumentOf(plain)), all);
}

// Acquiring a page twice gives the same PDPage, and each acquire needs its own release: two calls
// for page 0 and one for page 1 make three live pages in a two-page document.
TEST_F(Documents, PagesAreCountedWhileAcquired) {
    AVDoc doc = Open(WritePages({fixture::TextPage("a"), fixture::TextPage("b")}));
    PDDoc pd = orvane::host::DocumentOf(doc);
    EXPECT_EQ(numPages(pd), 2);
    PDPage a = acquire(pd, 0);
    PDPage again = acquire(pd, 0);
    PDPage b = acquire(pd, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a, again);
    EXPECT_EQ(a->index, 0);
    EXPECT_NE(a->pdfPage, nullptr);
    EXPECT_EQ(orvane::host::LiveAcquiredPages(), 3);
    release(a);
    release(again);
    release(b);
    EXPECT_EQ(orvane::host::LiveAcquiredPages(), 0);
    EXPECT_TRUE(warnings.empty());
    release(b);   // released once too often
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(Documents, PageIndexOutsideTheDocumentIsNoPage) {
    AVDoc doc = Open(WritePages({fixture::TextPage("a")}));
    PDDoc pd = orvane::host::DocumentOf(doc);
    for (int index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(acquire(pd, index), nullptr);
    }
    EXPECT_EQ(acquire(nullptr, 0), nullptr);
    // Three bad indexes and the null document. The count is taken before the layout call below, so
    // whether that one warns is left open.
    EXPECT_EQ(warnings.size(), 4u);
    // Filled with ones first, so a zero afterwards proves that the call wrote the box even for a
    // null page.
    ASFixedRect box{1, 1, 1, 1};
    TableProc<PDPageGetLayoutBoxPROTO>("PDModel", PDPageGetLayoutBoxSEL)(nullptr, &box);
    EXPECT_EQ(box.right, 0);
    EXPECT_EQ(orvane::host::LiveAcquiredPages(), 0);
}

TEST_F(Documents, ClosingADocumentDropsItsPages) {
    AVDoc doc = Open(WritePages({fixture::TextPage("a")}));
    // The page stays acquired, so the close has to take it back and warn once.
    ASSERT_NE(acquire(orvane::host::DocumentOf(doc), 0), nullptr);
    orvane::host::CloseDocument(doc);
    EXPECT_EQ(orvane::host::LiveAcquiredPages(), 0);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(orvane::host::OpenDocumentCount(), 0);
}

// Opening a document makes it the active one. Clearing the active document closes nothing: both
// stay counted until CloseDocument.
TEST_F(Documents, WindowsAndTheActiveDocument) {
    auto active = TableProc<AVAppGetActiveDocPROTO>("AcroView", AVAppGetActiveDocSEL);
    auto count = TableProc<AVAppGetNumDocsPROTO>("AcroView", AVAppGetNumDocsSEL);
    auto pdDoc = TableProc<AVDocGetPDDocPROTO>("AcroView", AVDocGetPDDocSEL);
    auto view = TableProc<AVDocGetPageViewPROTO>("AcroView", AVDocGetPageViewSEL);
    EXPECT_EQ(active(), nullptr);
    EXPECT_EQ(count(), 0);
    AVDoc a = Open(WritePages({fixture::TextPage("a")}, "a.pdf"));
    AVDoc b = Open(WritePages({fixture::TextPage("b")}, "b.pdf"));
    EXPECT_EQ(active(), b);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(pdDoc(a), orvane::host::DocumentOf(a));
    EXPECT_EQ(view(a), orvane::host::PageViewOf(a));
    EXPECT_NE(view(a), view(b));
    orvane::host::SetActiveDocument(nullptr);
    EXPECT_EQ(active(), nullptr);
    EXPECT_EQ(count(), 2);
    orvane::host::CloseDocument(b);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(pdDoc(b), nullptr);
}

// A device path is the real path with /Z in front: /tmp/report.pdf reads /Z/tmp/report.pdf. The
// file object comes back the same on each call and is not released here, while the path object is
// acquired and has to be released.
TEST_F(Documents, DevicePathsUseDriveZAndBelongToThePathObject) {
    std::string path = WritePages({fixture::TextPage("a")}, "report.pdf");
    AVDoc doc = Open(path);
    auto getFile = TableProc<PDDocGetFilePROTO>("PDModel", PDDocGetFileSEL);
    auto acquirePath = TableProc<ASFileAcquirePathNamePROTO>("AcroSupport", ASFileAcquirePathNameSEL);
    auto defaultFs = TableProc<ASGetDefaultFileSysPROTO>("AcroSupport", ASGetDefaultFileSysSEL);
    auto diPath = TableProc<ASFileSysDIPathFromPathPROTO>("AcroSupport", ASFileSysDIPathFromPathSEL);
    auto releasePath = TableProc<ASFileSysReleasePathPROTO>("AcroSupport", ASFileSysReleasePathSEL);

    ASFile file = getFile(orvane::host::DocumentOf(doc));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(getFile(orvane::host::DocumentOf(doc)), file);
    ASPathName name = acquirePath(file);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(orvane::host::LivePathObjects(), 1);
    ASFileSys fs = defaultFs();
    const char* text = diPath(fs, name, nullptr);
    ASSERT_NE(text, nullptr);
    // realpath resolves links, so the comparison holds when Dir() passes through one. Given a null
    // buffer it allocates the result, which is why free follows.
    char* real = realpath(path.c_str(), nullptr);
    EXPECT_EQ(std::string(text), "/Z" + std::string(real));
    std::free(real);
    long blocks = orvane::host::LiveBlocks();
    releasePath(fs, name);
    EXPECT_EQ(orvane::host::LivePathObjects(), 0);
    EXPECT_EQ(orvane::host::LiveBlocks(), blocks);
    EXPECT_TRUE(warnings.empty());
    releasePath(fs, name);   // not held any more
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
