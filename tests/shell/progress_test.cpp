// The progress monitor and its dialog "DG_COUNTER", driven through the record's
// callback handles as the export command drives them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Progress.h"
#include "host_calls.h"
#include "win32_driver.h"
#include "win32_screen.h"

namespace {

namespace drv = win32::driver;

// Runs the progress monitor through export runs from begin to end and checks both what the
// record's getters report and what the dialog's windows show. FakeCallbackCreate hands back the
// procedure it is given, so the handles that InitProgressMonitor leaves in g_progressMonitor are
// plain function addresses, which the small wrappers cast and call. The fixture puts a fake core
// table in place before that initialisation and takes it away after the test. The calls share
// global state: g_progressDialog stands for the run between Begin and End, and g_savedFocus keeps
// the focus window that Begin found.
ASCallback FakeCallbackCreate(ASExtension, void* proc) {
    return proc;
}

// Only the ASCallbackCreateSEL slot gets filled. The others stay null through static
// initialisation, so a test that reaches another core function has to put a fake here first.
void* g_coreProcs[32];
const HostFunctionTable g_fakeCore = {"Core", HFT_VERSION, 32, g_coreProcs};

void Begin() {
    reinterpret_cast<ProgressBeginEndProc>(g_progressMonitor.beginOperation)(nullptr);
}
void End() {
    reinterpret_cast<ProgressBeginEndProc>(g_progressMonitor.endOperation)(nullptr);
}
void SetDuration(ASInt32 v) {
    reinterpret_cast<ProgressSetProc>(g_progressMonitor.setDuration)(v, nullptr);
}
void SetValue(ASInt32 v) {
    reinterpret_cast<ProgressSetProc>(g_progressMonitor.setCurrValue)(v, nullptr);
}
ASInt32 GetDuration() {
    return reinterpret_cast<ProgressGetProc>(g_progressMonitor.getDuration)(nullptr);
}
ASInt32 GetValue() {
    return reinterpret_cast<ProgressGetProc>(g_progressMonitor.getCurrValue)(nullptr);
}

// Gives an empty text when no run is open, so a missing dialog fails a comparison instead of
// dereferencing null.
std::string Caption() {
    return g_progressDialog ? drv::Text(g_progressDialog->m_caption.m_hWnd) : std::string();
}

struct Bar {
    int low, high, pos;
};
Bar BarState() {
    // No test expects -1 as a limit or position, so a state that was not filled in cannot pass for
    // a real one.
    Bar b{-1, -1, -1};
    drv::ProgressState(g_progressDialog->m_progressBar.m_hWnd, &b.low, &b.high, &b.pos);
    return b;
}

// Builds the expected caption apart from the dialog's own text, trailing space included. Two
// INT_MIN values give 17 + 11 + 4 + 11 + 1 = 44 characters and a NUL, which fit the 64 bytes.
std::string Format(int v, int total) {
    char text[64];
    std::snprintf(text, sizeof text, "Progressing page %d of %d ", v, total);
    return text;
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        drv::ResetForTests();
        savedCore = Core;
        savedExtension = g_extensionId;
        // The slot, Core and the extension id must be set before InitProgressMonitor, which
        // obtains its callback handles through them.
        g_coreProcs[ASCallbackCreateSEL] = reinterpret_cast<void*>(&FakeCallbackCreate);
        Core = &g_fakeCore;
        g_extensionId = reinterpret_cast<ASExtension>(0x5A5A);
        // A failure here skips the test body, but TearDown still runs and restores the saved
        // globals.
        ASSERT_EQ(InitProgressMonitor(), 1);
    }
    void TearDown() override {
        // A failed ASSERT can leave a test in the middle of a run. Ending it here, before the core
        // table and the driver are reset, lets the next test start without a dialog.
        if (g_progressDialog) End();
        Core = savedCore;
        g_extensionId = savedExtension;
        drv::ResetForTests();
    }
    HFT savedCore = nullptr;
    ASExtension savedExtension = nullptr;
};

TEST_F(ProgressTest, TheRecordHoldsSizeAndTheSixProcedures) {
    // 28 bytes are seven fields of four bytes: the size itself and six procedure handles.
    EXPECT_EQ(g_progressMonitor.size, 28u);
    EXPECT_EQ(g_progressMonitor.beginOperation, reinterpret_cast<void*>(&ProgressBegin));
    EXPECT_EQ(g_progressMonitor.endOperation, reinterpret_cast<void*>(&ProgressEnd));
    EXPECT_EQ(g_progressMonitor.setDuration, reinterpret_cast<void*>(&ProgressSetDuration));
    EXPECT_EQ(g_progressMonitor.setCurrValue, reinterpret_cast<void*>(&ProgressSetValue));
    EXPECT_EQ(g_progressMonitor.getDuration, reinterpret_cast<void*>(&ProgressGetDuration));
    EXPECT_EQ(g_progressMonitor.getCurrValue, reinterpret_cast<void*>(&ProgressGetValue));
}

TEST_F(ProgressTest, BeginShowsTheDialogCentredWithItsFirstCaption) {
    Begin();
    ASSERT_NE(g_progressDialog, nullptr);
    HWND dialog = g_progressDialog->m_hWnd;
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog));
    // Before any SetDuration call the caption already counts page 1, while the total is still 0.
    EXPECT_EQ(Caption(), "Progressing page 1 of 0 ");
    EXPECT_EQ(GetFocus(), nullptr) << "the dialog takes no focus";
    // 220 x 55 units of an 8-point font (6 x 13 base units) and a 3-pixel frame.
    RECT r;
    GetWindowRect(dialog, &r);
    // The width is 220 * 6 / 4 = 330 plus two frames of 3, so 336. The height is 55 * 13 / 8 = 89,
    // truncated, plus 6, so 95.
    EXPECT_EQ(r.right - r.left, 336);
    EXPECT_EQ(r.bottom - r.top, 95);
    EXPECT_EQ(r.left, (1024 - 336) / 2);
    EXPECT_EQ(r.top, (768 - 95) / 2);
    // The caption uses the dialog's font; the bar has none.
    EXPECT_EQ(SendMessageA(g_progressDialog->m_caption.m_hWnd, WM_GETFONT, 0, 0), SendMessageA(dialog, WM_GETFONT, 0, 0));
    EXPECT_NE(SendMessageA(dialog, WM_GETFONT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(g_progressDialog->m_progressBar.m_hWnd, WM_GETFONT, 0, 0), 0);
}

// The member controls lie over the template's own 1000 and 1004, which are
// never updated.
TEST_F(ProgressTest, TheTemplateControlsStayAsTheyWere) {
    Begin();
    SetDuration(4);
    SetValue(2);
    HWND dialog = g_progressDialog->m_hWnd;
    std::vector<HWND> bars, statics;
    // Each id occurs twice among the children, so a lookup by id could not tell the pair apart.
    // The loop collects both, and the member's window handle then singles out the template's own
    // control.
    for (HWND child : drv::Children(dialog)) {
        if (GetDlgCtrlID(child) == IDC_COUNTER_PROGRESS) bars.push_back(child);
        if (GetDlgCtrlID(child) == IDC_COUNTER_CAPTION) statics.push_back(child);
    }
    ASSERT_EQ(bars.size(), 2u);
    ASSERT_EQ(statics.size(), 2u);
    HWND templateBar = bars[0] == g_progressDialog->m_progressBar.m_hWnd ? bars[1] : bars[0];
    HWND templateText = statics[0] == g_progressDialog->m_caption.m_hWnd ? statics[1] : statics[0];
    EXPECT_EQ(drv::Text(templateText), "Static");
    int low, high, pos;
    drv::ProgressState(templateBar, &low, &high, &pos);
    // 100 is a progress bar's default upper limit. Had SetDuration(4) reached this bar, it would
    // be 3.
    EXPECT_EQ(high, 100);
    EXPECT_EQ(pos, 0);
    RECT a, b;
    GetWindowRect(templateBar, &a);
    GetWindowRect(g_progressDialog->m_progressBar.m_hWnd, &b);
    EXPECT_TRUE(EqualRect(&a, &b)) << "the new bar takes the template bar's rectangle";
    EXPECT_EQ(GetWindowLongA(g_progressDialog->m_progressBar.m_hWnd, GWL_STYLE) & WS_BORDER, 0) << "without border";
}

TEST_F(ProgressTest, AnExportOfFourPages) {
    Begin();
    SetDuration(4);
    EXPECT_EQ(GetDuration(), 4);
    Bar b = BarState();
    EXPECT_EQ(b.low, 0);
    // The range ends one below the duration, so four pages give the positions 0 to 3.
    EXPECT_EQ(b.high, 3);
    struct Step {
        int value, barPos, current;
    };
    // The last step separates the two counters: value 4 is kept as the current value, but the bar
    // stops at 3.
    const Step steps[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 3, 4}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        SetValue(s.value);
        EXPECT_EQ(Caption(), Format(s.value, 4));
        EXPECT_EQ(BarState().pos, s.barPos);
        EXPECT_EQ(GetValue(), s.current);
    }
}

TEST_F(ProgressTest, DurationsAndTheBarRange) {
    struct Case {
        const char* probe;
        int duration;
        int total;
        int barHigh;
    };
    // The bar's upper limit is the low 16 bits of the duration minus 1. For 65537 that is 0x10000,
    // which leaves 0; for -3 it is -4, or 0xFFFC, which is 65532. A duration of 0 is replaced by
    // 100 in the total only, as the bar still gets -1 and so 65535.
    const Case cases[] = {
        {"0 gives a total of 100 and the widest range", 0, 100, 65535},
        {"1: the range 0 to 0", 1, 1, 0},
        {"3", 3, 3, 2},
        {"65535", 65535, 65535, 65534},
        {"65536: the 16-bit maximum", 65536, 65536, 65535},
        {"one above 65536 wraps to 0", 65537, 65537, 0},
        {"negative", -3, -3, 65532},
        {"the smallest int does not overflow", INT_MIN, INT_MIN, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        Begin();
        // Leaves a current value other than 0, so that the check after SetDuration proves a reset.
        SetValue(2);
        SetDuration(c.duration);
        EXPECT_EQ(GetDuration(), c.total);
        EXPECT_EQ(GetValue(), 0) << "a new duration starts at 0";
        Bar b = BarState();
        EXPECT_EQ(b.low, 0);
        EXPECT_EQ(b.high, c.barHigh);
        End();
    }
}

TEST_F(ProgressTest, AValueAboveTheDurationIsClampedButShown) {
    Begin();
    SetDuration(3);
    // Recording starts after SetDuration, so the list holds just the messages that SetValue(7)
    // causes.
    drv::StartRecording();
    SetValue(7);
    std::vector<WPARAM> sentPositions;
    for (const drv::MessageRecord& m : drv::StopRecording())
        if (m.message == PBM_SETPOS && m.hwnd == g_progressDialog->m_progressBar.m_hWnd) sentPositions.push_back(m.wParam);
    EXPECT_EQ(sentPositions, std::vector<WPARAM>{7}) << "the bar is sent the value itself";
    EXPECT_EQ(GetValue(), 3);
    EXPECT_EQ(BarState().pos, 2) << "the bar stays at its end";
    EXPECT_EQ(Caption(), "Progressing page 7 of 3 ");
    // The value is limited at the top only: -4 is stored as it is, and it is the bar that stops at
    // its lower end.
    SetValue(-4);
    EXPECT_EQ(GetValue(), -4);
    EXPECT_EQ(BarState().pos, 0);
    EXPECT_EQ(Caption(), "Progressing page -4 of 3 ");
    // The widest texts still fit their buffer.
    SetDuration(INT_MIN);
    SetValue(INT_MIN);
    EXPECT_EQ(Caption(), Format(INT_MIN, INT_MIN));
}

// Pages 5 to 7: the duration is the page count, the values the page numbers.
TEST_F(ProgressTest, EndShowsTheTotalTwiceThenTheDialogIsGone) {
    struct Case {
        int duration;
        const char* last;
    };
    // With 5 and 0 no value is set at all, so the last caption comes from End alone; 0 shows the
    // replacement total of 100.
    for (Case c : {Case{5, "Progressing page 5 of 5 "}, Case{0, "Progressing page 100 of 100 "},
                   Case{3, "Progressing page 3 of 3 "}}) {
        SCOPED_TRACE(c.duration);
        Begin();
        SetDuration(c.duration);
        // Pages 5 to 7 leave the caption at "7 of 3", so the expected "3 of 3" can only be written
        // by End.
        if (c.duration == 3)
            for (int page : {5, 6, 7}) SetValue(page);
        // End clears g_progressDialog, so the window handles are copied while the run is still
        // open.
        HWND dialog = g_progressDialog->m_hWnd;
        HWND caption = g_progressDialog->m_caption.m_hWnd;
        HWND bar = g_progressDialog->m_progressBar.m_hWnd;
        std::string lastText;
        std::vector<std::string> order;
        // The caption window is gone when End returns. Its last text has to be caught at the
        // moment it changes, and the order of destruction is noted on the way.
        int cookie = drv::AddObserver([&](const drv::Event& e) {
            if (e.kind == drv::EventKind::TextChanged && e.window == caption) lastText = drv::Text(caption);
            if (e.kind == drv::EventKind::Destroyed && (e.window == caption || e.window == bar || e.window == dialog))
                order.push_back(e.window == caption ? "caption" : e.window == bar ? "bar" : "dialog");
        });
        End();
        // The observer refers to locals of this loop pass, so it must be removed before they go
        // out of scope.
        drv::RemoveObserver(cookie);
        EXPECT_EQ(lastText, c.last);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(g_progressDialog, nullptr);
        EXPECT_EQ(order, (std::vector<std::string>{"caption", "bar", "dialog"}))
            << "the members go before the dialog window, the caption first";
    }
}

TEST_F(ProgressTest, EndGivesTheFocusBack) {
    HWND owner = CreateWindowExA(0, "#32770", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 12, owner, nullptr, nullptr, nullptr);
    SetFocus(edit);
    Begin();
    EXPECT_EQ(g_savedFocus, edit);
    EXPECT_EQ(GetWindow(g_progressDialog->m_hWnd, GW_OWNER), owner) << "the focus window's top level owns it";
    // Takes the focus away from the edit, so that End has something to give back.
    SetFocus(g_progressDialog->m_hWnd);
    End();
    EXPECT_EQ(GetFocus(), edit);

    // Nothing had the focus: nothing has it afterwards.
    SetFocus(nullptr);
    Begin();
    EXPECT_EQ(g_savedFocus, nullptr);
    // The edit has the focus when End runs. End puts back the saved null and does not keep the
    // current focus.
    SetFocus(edit);
    End();
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(ProgressTest, CentringOnOtherScreens) {
    struct Case {
        const char* probe;
        int width, height;
        int x, y;
    };
    // The position is (screen - window) / 2 in integer division. A width of 301 gives -35 / 2 =
    // -17, and a height of 94 gives -1 / 2 = 0; rounding down would give -18 and -1.
    const Case cases[] = {
        {"odd sizes truncate", 1025, 769, 344, 337},
        {"a screen narrower than the dialog: toward zero", 301, 94, -17, 0},
        {"800 x 600", 800, 600, 232, 252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        // The screen size has to change before Begin, because the dialog is centred while it is
        // being opened.
        win32::SetScreen(c.width, c.height, 32);
        Begin();
        RECT r;
        GetWindowRect(g_progressDialog->m_hWnd, &r);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.right - r.left, 336) << "the size is kept";
        End();
    }
    CenterWindowOnScreen(nullptr);   // nothing for no window
}

// Outside a run the procedures have no dialog to work on and do nothing.
TEST_F(ProgressTest, CallsOutsideARunDoNothing) {
    Begin();
    End();
    // The second End finds no dialog and must return without touching one.
    End();
    SetDuration(3);
    SetValue(2);
    EXPECT_EQ(GetValue(), 0);
    EXPECT_EQ(GetDuration(), 0);
}

TEST_F(ProgressTest, WithoutItsTemplateTheDialogStillCounts) {
    HINSTANCE real = AfxGetResourceHandle();
    // A module handle without resources makes the template lookup fail, so no window is created.
    AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(0x1000));
    size_t before = drv::TopLevelWindows().size();
    Begin();
    // Restored ahead of the first ASSERT, which could otherwise leave the wrong handle to later
    // tests.
    AfxSetResourceHandle(real);
    ASSERT_NE(g_progressDialog, nullptr);
    EXPECT_EQ(g_progressDialog->m_hWnd, nullptr);
    EXPECT_EQ(drv::TopLevelWindows().size(), before);
    SetDuration(3);
    SetValue(5);
    // The dialog object counts without a window: 5 is still limited to the duration of 3.
    EXPECT_EQ(GetValue(), 3);
    EXPECT_EQ(GetDuration(), 3);
    End();
}

// An allocation hook that returns FALSE makes the MFC allocator fail the request.
BOOL RefuseEverything(size_t, BOOL, LONG) {
    return FALSE;
}

TEST_F(ProgressTest, AFailedObjectAllocationRaisesTheMemoryException) {
    AFX_ALLOC_HOOK old = AfxSetAllocHook(&RefuseEverything);
    bool raised = false;
    try {
        Begin();
    } catch (CMemoryException* e) {
        raised = true;
        // MFC exceptions are caught by pointer and freed through their own Delete.
        e->Delete();
    }
    // The hook goes back before the checks, so that it cannot refuse allocations made later.
    AfxSetAllocHook(old);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(drv::TopLevelWindows().empty());
    // TearDown then sees no dialog and skips End.
    g_progressDialog = nullptr;
}

}  // namespace
