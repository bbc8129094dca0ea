// Windows paths, the save dialog and CFileDialog.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "afxdlgs.h"
#include "win32_driver.h"
#include "win32_paths.h"

namespace {

namespace drv = win32::driver;

// Checks the translation between Windows and Unix paths and the save dialog built on it, using
// real folders on disk. Each test runs inside a fresh temporary directory that is also the current
// directory, because relative names resolve against it and a successful save moves it to the
// chosen folder. Dialogs are answered by a script: its steps are queued and handed over as the
// agent before the modal call, which then runs them against the dialog or message box that is
// open. Tests that open several dialogs depend on the current directory being back at the root
// each time.
std::string Cwd() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        drv::ResetForTests();
        // The old directory has to be noted before chdir below, since TearDown returns to it.
        before = Cwd();
        // mkdtemp writes the generated name over the X's, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/orvane-filedlg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(mkdir((root + "/Docs").c_str(), 0755), 0);
        // The mixed case of Docs and Sub lets the tests tell a folder matched without regard to
        // case from one copied as typed.
        ASSERT_EQ(mkdir((root + "/Docs/Sub").c_str(), 0755), 0);
        ASSERT_EQ(chdir(root.c_str()), 0);
    }
    void TearDown() override {
        drv::ResetForTests();
        // Leaves the temporary tree before it is deleted. An empty name means the old directory
        // could not be read, and then there is nowhere to return to.
        if (!before.empty() && chdir(before.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << before;
        std::string command = "rm -rf '" + root + "'";
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
    }
    std::string Windows(const std::string& unixPath) { return win32::UnixPathToWindows(unixPath); }
    void Touch(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "wb");
        // A failed assertion here ends only this helper; the calling test carries on.
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::string before, root;
};

TEST_F(FileDialogTest, WindowsPathsOnTheUnixFileSystem) {
    struct Case {
        const char* probe;
        std::string windows;
        bool ok;
        std::string unixPath;
    };
    const std::string w = Windows(root);
    // Existing folders take their spelling from the disk, while a name that is not found keeps the
    // case typed: "DOCS\sub\A.TXT" becomes "Docs/Sub/A.TXT". Dot parts are resolved along the way,
    // so "docs\..\Docs\.\c" ends as "Docs/c".
    const Case cases[] = {
        {"drive Z: is the root", w + "\\Docs\\a.txt", true, root + "/Docs/a.txt"},
        {"folders match without regard to case", w + "\\DOCS\\sub\\A.TXT", true, root + "/Docs/Sub/A.TXT"},
        {"forward slashes separate too", w + "/docs/b.txt", true, root + "/Docs/b.txt"},
        {"lower-case drive letter", "z:" + w.substr(2) + "\\x", true, root + "/x"},
        {"a bare name is in the current directory", "report.txt", true, root + "/report.txt"},
        {"a relative folder", "docs\\..\\Docs\\.\\c", true, root + "/Docs/c"},
        {"a folder that does not exist keeps its case", "New\\d", true, root + "/New/d"},
        {"rooted without a drive", "\\tmp", true, "/tmp"},
        {"another drive does not exist", "C:\\Docs\\a.txt", false, ""},
        {"above the root", "Z:\\..\\a", false, ""},
        {"empty", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        // The preset text shows that a refused path leaves the output string as it was.
        std::string out = "untouched";
        EXPECT_EQ(win32::WindowsPathToUnix(c.windows, &out), c.ok);
        EXPECT_EQ(out, c.ok ? c.unixPath : std::string("untouched"));
    }
    EXPECT_EQ(win32::UnixPathToWindows("/home/ann/a.txt"), "Z:\\home\\ann\\a.txt");
    EXPECT_EQ(win32::UnixPathToWindows("/"), "Z:\\");
}

TEST_F(FileDialogTest, SaveChoosesAFolderAndLeavesTheCurrentDirectoryThere) {
    drv::Script script;
    script.Then([](HWND dialog) {
        EXPECT_EQ(drv::Text(dialog), "Save As");
        HWND name = GetDlgItem(dialog, IDC_FILEDLG_NAME);
        EXPECT_EQ(drv::Text(name), "C:\\DOCS\\REPORT.TXT") << "the initial name is offered";
        EXPECT_EQ(GetFocus(), name);
        EXPECT_EQ(drv::ComboItems(GetDlgItem(dialog, IDC_FILEDLG_TYPE)), std::vector<std::string>{"*.txt"});
        // Ctrl+A selects the offered name, so the typed path replaces it instead of being added to
        // it.
        drv::PressKey('A', false, true);
        drv::Type("docs\\sub\\Report");
        drv::ClickButton(dialog, "Save");
    });
    drv::SetAgent(script.AsAgent());
    // The filter is a list of description and pattern pairs split by bars and closed by a double
    // bar. The type box lists the descriptions, here the single "*.txt".
    CFileDialog dlg(FALSE, "txt", "C:\\DOCS\\REPORT.TXT", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "*.txt|*.txt||");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.GetFileName()), "Report.txt") << "the default extension is added";
    EXPECT_EQ(std::string(dlg.GetFileExt()), "txt");
    EXPECT_EQ(std::string(dlg.GetFileTitle()), "Report");
    EXPECT_EQ(std::string(dlg.GetPathName()), Windows(root + "/Docs/Sub/Report.txt"));
    // The name was typed as docs\sub, yet the directory is reported with the spelling on disk.
    EXPECT_EQ(Cwd(), root + "/Docs/Sub");
}

TEST_F(FileDialogTest, TheOverwritePromptIsAMessageBox) {
    // The file must exist beforehand, or saving under its name would bring up no prompt.
    Touch(root + "/Docs/out.html");
    struct Case {
        const char* answer;
        int result;
    };
    for (Case c : {Case{"No", IDCANCEL}, Case{"Yes", IDOK}}) {
        SCOPED_TRACE(c.answer);
        drv::Script script;
        script.Then([](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_FILEDLG_NAME, "Docs\\out.html");
            drv::PressKey(VK_RETURN);
        });
        script.Then([&c](HWND box) {
            ASSERT_TRUE(drv::IsMessageBox(box));
            EXPECT_EQ(drv::MessageBoxText(box), "out.html already exists.\nDo you want to replace it?");
            drv::ClickButton(box, c.answer);
        });
        // This step acts only after "No", where the dialog is still open and has to be cancelled
        // for DoModal to return. For "Yes" it does nothing.
        script.Then([&c](HWND dialog) {
            if (c.result == IDCANCEL) {
                EXPECT_EQ(drv::Text(dialog), "Save As") << "No keeps the dialog open";
                drv::ClickButton(dialog, "Cancel");
            }
        });
        drv::SetAgent(script.AsAgent());
        CFileDialog dlg(FALSE, "html", "x.html", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "*.HTML|*.HTML||");
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(Cwd(), c.result == IDOK ? root + "/Docs" : root);
        // "Yes" has moved the current directory into Docs, where the relative name Docs\out.html
        // would no longer be found.
        ASSERT_EQ(chdir(root.c_str()), 0);
    }
}

TEST_F(FileDialogTest, RefusedNamesAndTheUnansweredDialog) {
    struct Case {
        const char* probe;
        const char* typed;
        const char* message;
    };
    // Each message starts with the name exactly as typed. A trailing backslash names an existing
    // folder but no file, so it gets a different text from a missing path.
    const Case cases[] = {
        {"a missing folder", "Nowhere\\a.txt", "Nowhere\\a.txt\nThe path does not exist.\nCheck the path and try again."},
        {"another drive", "C:\\a.txt", "C:\\a.txt\nThe path does not exist.\nCheck the path and try again."},
        {"a folder", "Docs\\", "Docs\\\nThe file name is not valid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        drv::Script script;
        script.Then([&c](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_FILEDLG_NAME, c.typed);
            drv::ClickButton(dialog, "Save");
        });
        script.Then([&c](HWND box) {
            ASSERT_TRUE(drv::IsMessageBox(box));
            EXPECT_EQ(drv::MessageBoxText(box), c.message);
            drv::ClickButton(box, "OK");
        });
        drv::SetAgent(script.AsAgent());
        CFileDialog dlg(FALSE, "txt", "a.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "*.txt|*.txt||");
        // The script is used up once the message box is closed, and a modal loop with nothing left
        // to do cancels.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << "nobody answers after the refusal";
        EXPECT_EQ(Cwd(), root);
    }
    // A buffer too small for the choice fails and says how much it needs.
    drv::Script script;
    script.Then([](HWND dialog) { drv::ClickButton(dialog, "Save"); });
    drv::SetAgent(script.AsAgent());
    // The initial name fits in 8 bytes, but the full path of the choice does not.
    char small[8] = "a.txt";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    // On this failure the first two bytes of the buffer hold the required size, low byte first.
    // The unsigned casts keep a byte above 127 from turning negative. The full path here has 34
    // characters, so 35 is expected with the terminator.
    size_t need = static_cast<unsigned char>(small[0]) | (static_cast<unsigned char>(small[1]) << 8);
    EXPECT_EQ(need, Windows(root + "/a.txt").size() + 1);
}

}  // namespace
