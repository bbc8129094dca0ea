// The application object and the diagnostic dumps: the bookmark walk over a
// document's outline through the host, and the dump file's line appender.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DiagnosticDumps.h"
#include "MFCProgbarApp.h"
#include "host.h"
#include "pdf_fixture.h"
#include "PlugInMain.h"
#include "win32_driver.h"

namespace {

namespace host = orvane::host;
namespace drv = win32::driver;
using fixture::Bookmark;

class Dumps : public ::testing::Test {
protected:
    void SetUp() override {
        drv::ResetForTests();
        host::StartHost();
        host::SetWarningSink([](const std::string& w) { ADD_FAILURE() << w; });
        std::string error;
        ASSERT_TRUE(host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)", &error)) << error;
        drv::SetAgent([this](HWND modal) {
            if (!drv::IsMessageBox(modal)) return false;
            boxes.push_back(drv::MessageBoxText(modal));
            captions.push_back(drv::Text(modal));
            return drv::ClickButton(modal, "OK");
        });
    }
    void TearDown() override {
        drv::SetAgent(nullptr);
        host::StopHost();
        host::SetWarningSink(nullptr);
        drv::ResetForTests();
    }

    PDDoc Open(const std::vector<Bookmark>& outline) {
        fixture::Pdf pdf;
        pdf.pages.push_back(fixture::TextPage("page"));
        pdf.outline = outline;
        fixture::WritePdf(pdf, dir + "/outline.pdf");
        host::OpenResult opened = host::OpenDocument(dir + "/outline.pdf");
        EXPECT_NE(opened.doc, nullptr) << opened.error;
        return opened.doc ? host::DocumentOf(opened.doc) : nullptr;
    }

    static std::vector<Bookmark> Nested() {
        return {{"Chapter 1", {{"Section 1.1", {}}, {"Section 1.2", {}}}}, {"Chapter 2", {{"Section 2.1", {}}}}};
    }

    fixture::TempCurrentDir cwd{"dumps"};
    const std::string& dir = cwd.Dir();
    std::vector<std::string> boxes, captions;
};

TEST(Application, TheModuleCarriesItsApplicationObject) {
    EXPECT_EQ(AfxGetApp(), &g_app);
    EXPECT_NE(dynamic_cast<CMFCProgbarApp*>(AfxGetApp()), nullptr);
}

// Depth first, each bookmark before its children, the root (without a title)
// at level 0 and each level 4 deeper; one box captioned "OK" each.
TEST_F(Dumps, TheBookmarkWalkShowsEveryBookmarkWithItsLevel) {
    DumpDocumentBookmarks(Open(Nested()));
    const std::vector<std::string> expected = {"0->",           "4->Chapter 1", "8->Section 1.1",
                                               "8->Section 1.2", "4->Chapter 2", "8->Section 2.1"};
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(captions, std::vector<std::string>(expected.size(), "OK"));
    EXPECT_EQ(host::ExceptionFrameDepth(), 0);
}

// A raise ends the subtree whose frame catches it, without a message; its
// title buffer is freed all the same, and the walk goes on with the next sibling.
TEST_F(Dumps, ARaiseInsideTheWalkEndsThatSubtreeSilently) {
    struct Case {
        const char* op;
        int nth;
        std::vector<std::string> expected;
    } cases[] = {
        // The title of Chapter 1: its whole subtree goes.
        {"PDBookmarkGetTitle", 2, {"0->", "4->Chapter 2", "8->Section 2.1"}},
        // The first step to a sibling, inside Chapter 1: Section 1.2 goes.
        {"PDBookmarkGetNext", 1, {"0->", "4->Chapter 1", "8->Section 1.1", "4->Chapter 2", "8->Section 2.1"}},
        // The root's own test: nothing is shown.
        {"PDBookmarkIsValid", 1, {}},
    };
    PDDoc doc = Open(Nested());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.op << " #" << c.nth);
        boxes.clear();
        long blocks = host::LiveBlocks();
        host::RaiseInOperation(c.op, 1, c.nth);
        DumpDocumentBookmarks(doc);
        EXPECT_EQ(boxes, c.expected);
        EXPECT_EQ(host::ExceptionFrameDepth(), 0) << "one pop per push";
        EXPECT_EQ(host::LiveBlocks(), blocks) << "the title buffers are given back";
    }
}

// A title longer than the buffer is cut to it, and the box text to 255 characters.
TEST_F(Dumps, ALongTitleIsCutNeverOverrun) {
    std::string title(400, 'x');
    DumpDocumentBookmarks(Open({{title, {}}}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].size(), 255u);
    EXPECT_EQ(boxes[1], "4->" + std::string(252, 'x'));
}

TEST_F(Dumps, DumpLinesAreAppendedWithCrLf) {
    AppendDumpLine(nullptr, "first");
    AppendDumpLine(reinterpret_cast<void*>(0x1234), "second line");
    EXPECT_EQ(fixture::ReadFile("PDEObjectDump.txt"), "first\r\nsecond line\r\n");
    // A file that cannot be opened takes nothing, and nothing happens.
    ASSERT_EQ(unlink("PDEObjectDump.txt"), 0);
    ASSERT_EQ(mkdir("PDEObjectDump.txt", 0755), 0);
    AppendDumpLine(nullptr, "lost");
    rmdir("PDEObjectDump.txt");
}

}  // namespace
