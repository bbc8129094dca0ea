// The class-library stand-in: strings, arrays, object allocation, message maps.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "afxcoll.h"
#include "afxwin.h"
#include "template_builder.h"
#include "win32_codepage.h"
#include "win32_driver.h"
#include "win32_resource_registry.h"

namespace {

namespace drv = win32::driver;

// Registers the template `b` builds as the application's dialog resource
// `name`. The bytes are kept for the rest of the run, as a module's would be.
void RegisterDialog(const char* name, const test_template::Builder& b) {
    static std::map<std::string, std::vector<BYTE>> kept;
    // A std::map does not move its elements, so adding another dialog leaves the bytes of earlier
    // ones where they are. Registering the same name again replaces its bytes, so the old
    // registration must be gone by then; the tests unregister the module's resources when they
    // finish.
    std::vector<BYTE>& bytes = kept[name];
    bytes = b.Bytes();
    win32::RegisterResource(AfxGetResourceHandle(), RT_DIALOG, name, bytes.data(), static_cast<DWORD>(bytes.size()));
}

TEST(CStringTest, SearchesAndSlices) {
    // The dots are at 6 and 12, "final" starts at 7 and "png" at 13. Starting points beyond the
    // end are answered with -1, an empty string or a NUL.
    CString s("report.final.png");
    EXPECT_EQ(s.Find('.'), 6);
    EXPECT_EQ(s.ReverseFind('.'), 12);
    EXPECT_EQ(s.Find("final"), 7);
    EXPECT_EQ(s.Find("final", 8), -1);
    EXPECT_EQ(s.Find('.', 100), -1);
    // An empty search text is found right where the search starts.
    EXPECT_EQ(s.Find("", 3), 3);
    EXPECT_EQ(std::string(s.Left(6)), "report");
    EXPECT_EQ(std::string(s.Mid(13)), "png");
    EXPECT_EQ(std::string(s.Mid(40)), "");
    EXPECT_EQ(std::string(s.Right(3)), "png");
    EXPECT_EQ(s.GetAt(99), '\0');
}

TEST(CStringTest, UpperCasingChangesOnlyAsciiLetters) {
    // In code page 1252 both high bytes are lower-case letters with capitals of their own, so
    // their staying as they are shows that the code page is not consulted.
    CString s("caf\xE9 a-z \xE0");
    s.MakeUpper();
    EXPECT_EQ(std::string(s), "CAF\xE9 A-Z \xE0");
}

TEST(CStringTest, FormatAndBuffers) {
    CString s;
    s.Format("%s-%04d.html", "REPORT", 7);
    EXPECT_EQ(std::string(s), "REPORT-0007.html");
    // Far longer than a small fixed buffer would hold, so Format has to size its result from the
    // arguments.
    std::string longText(5000, 'x');
    s.Format("%s", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5000);
    char* buffer = s.GetBuffer(10);
    std::strcpy(buffer, "abc");
    // Without a length, ReleaseBuffer measures up to the NUL that strcpy wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(std::string(s), "abc");
    buffer = s.GetBuffer(4);
    std::memcpy(buffer, "wxyz", 4);   // no NUL inside the buffer
    // The four characters have no NUL of their own, so the length has to be given; 2 also cuts the
    // text to "wx".
    s.ReleaseBuffer(2);
    EXPECT_EQ(std::string(s), "wx");
    CString filter("*.txt|*.txt||");
    EXPECT_EQ(filter.Replace('|', '\0'), 3);
    // The string now holds NULs, at which a C string comparison would stop. The 14 bytes are the
    // 13 characters plus the closing NUL, which the literal also has.
    EXPECT_EQ(std::memcmp(filter.GetString(), "*.txt\0*.txt\0\0", 14), 0);
}

// Code page 936: 0x81 leads a two-byte character whose trail 0x5C is a
// backslash in ASCII; a search must not find it.
TEST(CStringTest, SearchesStepOverDoubleByteCharacters) {
    ASSERT_TRUE(orvane::win32::SetSystemCodePage(936));
    // Byte 1 is a trail, byte 2 the real backslash, byte 3 the x, and bytes 4 and 5 another
    // double-byte character. ReverseFind must therefore answer 2 and not 5, and a search from 3
    // finds nothing.
    CString s("\x81\x5C\\x\x81\x5C");
    EXPECT_EQ(s.Find('\\'), 2);
    EXPECT_EQ(s.Find("\\x"), 2);
    EXPECT_EQ(s.ReverseFind('\\'), 2);
    EXPECT_EQ(s.Find('\x5C', 3), -1);
    CString lower("\x81\x61 a");
    lower.MakeUpper();
    EXPECT_EQ(std::string(lower), "\x81\x61 A") << "a trail byte is no letter";
    // The code page is shared by the whole process, so it is set back for the tests that follow.
    // The checks above are EXPECTs, which do not leave the function early.
    orvane::win32::SetSystemCodePage(1252);
}

TEST(ArraysTest, StringAndPointerArrays) {
    CStringArray names;
    EXPECT_EQ(names.Add("a"), 0);
    names.Add(CString("b"));
    names.InsertAt(1, "m");
    EXPECT_EQ(names.GetSize(), 3);
    EXPECT_EQ(std::string(names[1]), "m");
    // Asks for ten elements where three are left; the count is cut to what is there.
    names.RemoveAt(0, 10);
    EXPECT_TRUE(names.IsEmpty());
    names.RemoveAt(5);   // nothing there
    CPtrArray items;
    int x = 0;
    // Index 3 of an empty array makes it four long, and the skipped places are filled with null.
    items.SetAtGrow(3, &x);
    EXPECT_EQ(items.GetSize(), 4);
    EXPECT_EQ(items[0], nullptr);
    EXPECT_EQ(items[3], &x);
}

int g_hookCalls = 0;
// Refuses just the second allocation it sees. The counter is never reset, so the hook serves one
// test in one run of the process.
BOOL FailSecond(size_t, BOOL, LONG) {
    return ++g_hookCalls != 2;
}

TEST(CObjectTest, AllocationRaisesTheMemoryExceptionInsteadOfReturningNull) {
    AFX_ALLOC_HOOK old = AfxSetAllocHook(&FailSecond);
    CObject* first = new CStringArray;
    CObject* second = nullptr;
    bool raised = false;
    try {
        // The second call of the hook returns FALSE, so new throws before the assignment and
        // second stays null.
        second = new CStringArray;
    } catch (CMemoryException* e) {
        raised = true;
        char text[64];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        EXPECT_STREQ(text, "Out of memory.");
        // Class-library exceptions are caught by pointer, and the handler that keeps one is
        // responsible for deleting it.
        e->Delete();
    }
    // Taken out before the checks so that no later allocation runs through the hook.
    AfxSetAllocHook(old);
    EXPECT_TRUE(raised);
    EXPECT_EQ(second, nullptr);
    delete first;
}

// A dialog with a map of its own: a handler per notification, and the base map
// behind it (IDCANCEL reaches CDialog::OnCancel).
class Counter : public CDialog {
public:
    Counter() : CDialog("COUNTER") {}
    int clicks = 0;
    int changes = 0;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        return TRUE;
    }

protected:
    void OnPlus() { ++clicks; }
    void OnChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Counter, CDialog)
    ON_BN_CLICKED(10, OnPlus)
    ON_EN_CHANGE(11, OnChange)
END_MESSAGE_MAP()

TEST(MessageMapTest, HandlersAndTheBaseMap) {
    drv::ResetForTests();
    test_template::Builder b("Counter", 100, 50);
    // The control numbers 10 and 11 must match the entries of Counter's message map. Cancel has no
    // entry there, so its click is left to the base map.
    b.Add({"Button", "Plus", 10, BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14})
        .Add({"Edit", "", 11, WS_TABSTOP | WS_BORDER, 5, 25, 40, 12})
        .Add({"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 50, 5, 40, 14});
    RegisterDialog("COUNTER", b);
    Counter dlg;
    drv::Script script;
    // The steps are only queued here. They run once DoModal has the window up, which is why the
    // agent is set before that call.
    script.Then([&dlg](HWND d) {
        EXPECT_EQ(CWnd::FromHandlePermanent(d), &dlg);
        EXPECT_EQ(CWnd::FromHandle(GetDlgItem(d, 10)), CWnd::FromHandle(GetDlgItem(d, 10))) << "one wrapper per window";
        drv::ClickButton(d, "Plus");
        drv::ClickButton(d, "Plus");
        // The click puts the focus in the edit field, where the typed keys then go. Two characters
        // make two change notifications.
        drv::Click(GetDlgItem(d, 11));
        drv::Type("ab");
    });
    script.Then([](HWND) { drv::PressKey(VK_ESCAPE); });
    drv::SetAgent(script.AsAgent());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    drv::SetAgent(nullptr);
    EXPECT_EQ(dlg.clicks, 2);
    EXPECT_EQ(dlg.changes, 2);
    // The dialog object outlives its window and must not keep the dead handle.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(CDialog("MISSING").DoModal(), -1) << "no such template";
    win32::UnregisterModuleResources(AfxGetResourceHandle());
    drv::ResetForTests();
}

TEST(ModuleStateTest, TheModuleIsThisExecutable) {
    HMODULE module = nullptr;
    // Any address inside this executable would do; the function serves just to find the module
    // that contains it.
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&FailSecond), &module));
    EXPECT_EQ(AfxGetResourceHandle(), module);
    EXPECT_EQ(AfxGetInstanceHandle(), module);
    EXPECT_STREQ(AfxGetAppName(), "platform_tests") << "no application object: the module's name";
}

}  // namespace

namespace {

// A handler that asks for the default processing of its message gets it once,
// without coming back into itself.
class Shower : public CDialog {
public:
    Shower() : CDialog("SHOWER") {}
    std::vector<BOOL> shows;

protected:
    void OnShowWindow(BOOL show, UINT) {
        // Runs before the message is recorded. If Default came back into this handler, one message
        // would leave more than one entry.
        Default();
        shows.push_back(show);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Shower, CDialog)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

TEST(MessageMapTest, DefaultRunsTheDefaultProcessingOnce) {
    drv::ResetForTests();
    test_template::Builder b("Shower", 60, 30);
    b.Add({"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14});
    RegisterDialog("SHOWER", b);
    Shower dlg;
    drv::Script script;
    script.Then([](HWND d) { drv::ClickButton(d, "OK"); });
    drv::SetAgent(script.AsAgent());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    drv::SetAgent(nullptr);
    // One TRUE for the dialog appearing and one FALSE for its being hidden when it closes.
    EXPECT_EQ(dlg.shows, (std::vector<BOOL>{TRUE, FALSE}));
    win32::UnregisterModuleResources(AfxGetResourceHandle());
    drv::ResetForTests();
}

}  // namespace

namespace {

// Two integer fields whose focus and change notifications are counted.
class Exchanger : public CDialog {
public:
    Exchanger() : CDialog("EXCHANGER") {}
    int m_a = 1;
    int m_b = 2;
    int focusIn = 0;
    int focusOut = 0;
    int changes = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        // Field 20 is exchanged first, so bad text in it ends the reading before field 21 is
        // reached.
        DDX_Text(dx, 20, m_a);
        DDX_Text(dx, 21, m_b);
    }
    void OnFocusIn() { ++focusIn; }
    void OnFocusOut() { ++focusOut; }
    void OnChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

// Both fields share the three handlers, so each counter is a sum over the two.
BEGIN_MESSAGE_MAP(Exchanger, CDialog)
    ON_EN_SETFOCUS(20, OnFocusIn)
    ON_EN_SETFOCUS(21, OnFocusIn)
    ON_EN_KILLFOCUS(20, OnFocusOut)
    ON_EN_KILLFOCUS(21, OnFocusOut)
    ON_EN_CHANGE(20, OnChange)
    ON_EN_CHANGE(21, OnChange)
END_MESSAGE_MAP()

// While a dialog exchanges its data, its controls' notifications are not
// dispatched to it: the failed field takes the focus and keeps its text, and no
// handler runs a second exchange inside the first.
TEST(DataExchangeTest, NotificationsWaitWhileTheDialogExchanges) {
    drv::ResetForTests();
    test_template::Builder b("Exchanger", 100, 50);
    b.Add({"Edit", "", 20, WS_TABSTOP | WS_BORDER, 5, 5, 40, 12})
        .Add({"Edit", "", 21, WS_TABSTOP | WS_BORDER, 5, 25, 40, 12})
        .Add({"Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 50, 5, 40, 14});
    RegisterDialog("EXCHANGER", b);
    Exchanger dlg;
    drv::Script script;
    // This step is still running when the next one does: the failed UpdateData opens a message box
    // and returns only after the second step has clicked it away.
    script.Then([&dlg](HWND d) {
        HWND a = GetDlgItem(d, 20), bEdit = GetDlgItem(d, 21);
        EXPECT_EQ(drv::Text(a), "1");
        EXPECT_EQ(GetFocus(), a);
        // The focus is moved to the second field so that the failing exchange has to bring it back
        // to the first.
        SetFocus(bEdit);
        // Opening the dialog and moving the focus have already been counted, so counting starts
        // afresh here.
        dlg.focusIn = dlg.focusOut = dlg.changes = 0;
        dlg.m_b = 7;
        // Writing the fields sends EN_CHANGE for the text that changes: waits.
        EXPECT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_EQ(drv::Text(bEdit), "7");
        EXPECT_EQ(dlg.changes, 0);
        SetWindowTextA(a, "1x");
        // SetWindowTextA ran outside an exchange, so its change may have been counted and is
        // dropped.
        dlg.changes = 0;
        // Reading fails at the first field, which takes the focus from the second.
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        EXPECT_EQ(GetFocus(), a);
        EXPECT_EQ(drv::Text(a), "1x") << "the failed text stays for the user to correct";
        int start = -1, end = -1;
        drv::EditSelection(a, &start, &end);
        EXPECT_EQ(start, 0);
        // The whole text "1x" is selected, from 0 to 2, ready to be typed over.
        EXPECT_EQ(end, 2);
        // The failed conversion leaves the member at its earlier value.
        EXPECT_EQ(dlg.m_a, 1);
        EXPECT_EQ(dlg.focusIn + dlg.focusOut + dlg.changes, 0);
        // Outside the exchange they are dispatched again.
        drv::Click(bEdit);
        // The click takes the focus from one field to the other: one loss and one gain.
        EXPECT_EQ(dlg.focusOut, 1);
        EXPECT_EQ(dlg.focusIn, 1);
    });
    script.Then([](HWND box) {
        ASSERT_TRUE(drv::IsMessageBox(box));
        EXPECT_EQ(drv::MessageBoxText(box), AFX_PROMPT_PARSE_INT);
        drv::ClickButton(box, "OK");
    });
    script.Then([](HWND d) { drv::ClickButton(d, "Cancel"); });
    drv::SetAgent(script.AsAgent());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    drv::SetAgent(nullptr);
    // An empty script shows that all three steps ran, the message box among them.
    EXPECT_TRUE(script.Empty());
    win32::UnregisterModuleResources(AfxGetResourceHandle());
    drv::ResetForTests();
}

}  // namespace
