// "Export Pages", driven through the window system's driver only.
#include <gtest/gtest.h>

#include "ExportDlg.h"
#include "dialog_test_support.h"

namespace {

namespace drv = win32::driver;
using dialog_test::AnswerAnyBox;
using dialog_test::AnswerBox;
using dialog_test::BoxLog;
using dialog_test::ReplaceText;

// Compared with a box's text character for character. The 10 in it is the page count that SetUp
// gives the dialog, so changing one means changing the other.
const char kRefusal10[] = "Please enter a integer between 1 to 10";
// The prompt for text in a page field that cannot be read as an integer. It is a different message
// from the range refusal, and the tests use the difference to tell which check stopped the user.
const char kNotInteger[] = AFX_PROMPT_PARSE_INT;

// Holds one dialog and one script of steps. A test first queues steps with Then and ThenBox, then
// calls Run, which opens the dialog and plays the steps inside its modal loop. Only after Run
// returns does the test look at the members of dlg, which by then hold what the dialog gave back.
// A step queued after Run would not be played by that run.
class ExportDlgTest : public ::testing::Test {
protected:
    // Tests that loop over cases call this again by hand, because dlg is one object for the whole
    // test and still holds the last case's results. It does not empty the script, so those loops
    // also call script.Clear(), or steps left by a failed case would run in the next one.
    void SetUp() override {
        drv::ResetForTests();
        dlg.m_nFrom = 1;
        dlg.m_nTo = 10;
        dlg.m_nRange = PAGE_RANGE_ALL;
        dlg.m_bCompress = 1;
        dlg.m_nFormat = EXPORT_FORMAT_TEXT;
        // The upper limit for both page fields: 10 is accepted and 11 is refused. m_nTo starts at
        // this limit, so the dialog opens with a valid range.
        dlg.m_nPageCount = 10;
    }
    void TearDown() override { drv::ResetForTests(); }

    // DoModal does not return until the dialog closes, so the agent has to be set before it and
    // every step queued by then. The agent is removed afterwards so that no later window is driven
    // by this script.
    INT_PTR Run() {
        drv::SetAgent(script.AsAgent());
        INT_PTR result = dlg.DoModal();
        drv::SetAgent(nullptr);
        // Without this a dialog that closed too early would let a test pass with its remaining
        // steps, and the expectations inside them, never run.
        EXPECT_TRUE(script.Empty()) << script.Remaining() << " steps were never taken";
        return result;
    }
    // Steps run inside the dialog's modal loop; `dialog` is the open "Export Pages".
    void Then(std::function<void(HWND dialog)> step) {
        // The dialog is looked up when the step runs, not when it is queued, since no window
        // exists before DoModal. The step is captured by value because the parameter is gone by
        // then. Tests that ask whether the dialog is still open compare the handle with nullptr.
        script.Then([step](HWND) { step(drv::FindTopLevel("Export Pages")); });
    }
    // Hands the step the window the script reports, not the one captioned "Export Pages", so the
    // step can reach a message box that stands in front of the dialog.
    void ThenBox(std::function<void(HWND modal)> step) { script.Then(step); }

    static HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

    ExportDlg dlg;
    drv::Script script;
};

TEST_F(ExportDlgTest, OpensWithTheFieldsTheCallerSet) {
    Then([](HWND d) {
        // A failed ASSERT leaves only this lambda. The steps after it and the rest of the test
        // still run.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_RANGE_ALL)), BST_CHECKED);
        EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_RANGE_CURRENT)), BST_UNCHECKED);
        EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_RANGE_FROM_TO)), BST_UNCHECKED);
        EXPECT_EQ(drv::Text(Item(d, IDC_EXPORT_FROM)), "1");
        EXPECT_EQ(drv::Text(Item(d, IDC_EXPORT_TO)), "10");
        EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_COMPRESS)), BST_CHECKED);
        EXPECT_TRUE(IsWindowEnabled(Item(d, IDC_EXPORT_COMPRESS)));
        // The order matters as well as the names: the EXPORT_FORMAT values are compared with the
        // selected index, so moving an item would change which format a choice returns.
        EXPECT_EQ(drv::ComboItems(Item(d, IDC_EXPORT_FORMAT)),
                  (std::vector<std::string>{"Plain Text", "HTML", "BMP", "PNG"}));
        EXPECT_EQ(drv::ComboSelection(Item(d, IDC_EXPORT_FORMAT)), EXPORT_FORMAT_TEXT);
        EXPECT_EQ(drv::Text(Item(d, IDC_EXPORT_FORMAT_LABEL)), "Text Export");
        EXPECT_EQ(GetFocus(), Item(d, IDOK)) << "the first tab stop has the focus";
        // The fields as a person finds them: by their labels.
        EXPECT_EQ(drv::FindLabelled(d, "From"), Item(d, IDC_EXPORT_FROM));
        EXPECT_EQ(drv::FindLabelled(d, "To"), Item(d, IDC_EXPORT_TO));
        EXPECT_EQ(drv::FindLabelled(d, "Text Export"), Item(d, IDC_EXPORT_FORMAT));
        EXPECT_EQ(drv::FindControl(d, "Page Range", "Button"), Item(d, IDC_EXPORT_RANGE_GROUP)) << "the group box comes first";
        // 212 x 135 units of a 9-point font (7 x 15 base units), plus frame and caption.
        RECT client;
        GetClientRect(d, &client);
        // Horizontal units are quarters of the base width and vertical units eighths of the base
        // height: 212 x 7 / 4 = 371, and 135 x 15 / 8 = 253.125, which becomes 253.
        EXPECT_EQ(client.right, 371);
        EXPECT_EQ(client.bottom, 253);
    });
    EXPECT_EQ(Run(), IDCANCEL) << "a loop with no action left cancels";
}

TEST_F(ExportDlgTest, ClickingIntoAPageFieldChoosesPageRangeAtOnce) {
    for (int field : {IDC_EXPORT_FROM, IDC_EXPORT_TO}) {
        SCOPED_TRACE(field);
        SetUp();
        script.Clear();
        Then([field](HWND d) { ASSERT_TRUE(drv::Click(Item(d, field))); });
        Then([field](HWND d) {
            EXPECT_EQ(GetFocus(), Item(d, field));
            EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_RANGE_FROM_TO)), BST_CHECKED);
            EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_RANGE_ALL)), BST_UNCHECKED);
        });
        Then([](HWND d) { drv::ClickButton(d, "OK"); });
        EXPECT_EQ(Run(), IDOK);
        // No range button was clicked. SetUp chose PAGE_RANGE_ALL, so this value can only come
        // from the focus entering the page field, and it must survive the reading of the controls
        // on OK.
        EXPECT_EQ(dlg.m_nRange, PAGE_RANGE_FROM_TO);
        EXPECT_EQ(dlg.m_nFrom, 1);
        EXPECT_EQ(dlg.m_nTo, 10);
    }
}

// Template order is the tab order; the range buttons are one stop, at the
// checked one, which a page field's focus has just made "Page Range".
TEST_F(ExportDlgTest, TabWalksTheTemplateOrder) {
    BoxLog log;
    Then([](HWND d) {
        struct Hop {
            bool back;
            int to;
        };
        // Seven hops forward go once round and wrap from the format list to OK. Six hops back stop
        // at Cancel, where the next step needs the focus. The range buttons are entered at "all"
        // on the way forward but at "from to" on the way back, because From and To had the focus
        // in between.
        const Hop hops[] = {
            {false, IDCANCEL},
            {false, IDC_EXPORT_RANGE_ALL},
            {false, IDC_EXPORT_FROM},
            {false, IDC_EXPORT_TO},
            {false, IDC_EXPORT_COMPRESS},
            {false, IDC_EXPORT_FORMAT},
            {false, IDOK},
            {true, IDC_EXPORT_FORMAT},
            {true, IDC_EXPORT_COMPRESS},
            {true, IDC_EXPORT_TO},
            {true, IDC_EXPORT_FROM},
            {true, IDC_EXPORT_RANGE_FROM_TO},
            {true, IDCANCEL},
        };
        EXPECT_EQ(GetFocus(), Item(d, IDOK));
        for (const Hop& h : hops) {
            drv::PressKey(VK_TAB, h.back);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), h.to) << (h.back ? "Shift+Tab" : "Tab") << " to " << h.to;
        }
        EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_RANGE_FROM_TO)), BST_CHECKED);
    });
    Then([](HWND) { drv::PressKey(VK_RETURN); });   // the focused Cancel button
    EXPECT_EQ(Run(), IDCANCEL);
    // Tabbing through From and To runs their checks on leaving. With 1 and 10 unchanged, none of
    // them may show a box.
    EXPECT_TRUE(log.boxes.empty());
}

// The check box has no handler, so its change is not read before the page
// field's focus handler writes every field back.
TEST_F(ExportDlgTest, FieldFocusUndoesAnUnreadCheckBoxChange) {
    Then([](HWND d) { drv::Click(Item(d, IDC_EXPORT_COMPRESS)); });
    // Proves that the click did clear the box. Otherwise the checked state seen after the click
    // into From could simply mean that nothing had ever changed.
    Then([](HWND d) { EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_COMPRESS)), BST_UNCHECKED); });
    Then([](HWND d) { drv::Click(Item(d, IDC_EXPORT_FROM)); });
    Then([](HWND d) { EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_COMPRESS)), BST_CHECKED); });
    Then([](HWND d) { drv::ClickButton(d, "OK"); });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(dlg.m_bCompress, 1);
}

// One row is one full run of the dialog: what is typed, how the field is left and what the user
// then sees. The number of boxes is exact, so a second refusal that follows the first fails the
// case.
struct Refusal {
    const char* probe;
    const char* from;   // typed into From first, when set
    int field;          // the field checked
    const char* value;
    bool backwards;     // leave with Shift+Tab (to the range buttons) instead of Tab
    size_t boxes;       // refusals shown
    int focusField;     // where the focus ends
};

TEST_F(ExportDlgTest, PageNumbersOutsideTheDocumentAreRefused) {
    const Refusal cases[] = {
        {"From below 1", nullptr, IDC_EXPORT_FROM, "0", true, 1, IDC_EXPORT_FROM},
        {"From above the page count", nullptr, IDC_EXPORT_FROM, "11", true, 1, IDC_EXPORT_FROM},
        {"From far negative", nullptr, IDC_EXPORT_FROM, "-2147483648", true, 1, IDC_EXPORT_FROM},
        {"From 0, Tab into To", nullptr, IDC_EXPORT_FROM, "0", false, 1, IDC_EXPORT_FROM},
        // The refusal's own focus moves leave To (10, below 11) again: its check
        // does not run then, or the two checks would refuse each other for ever.
        {"From 11, Tab into To: one refusal, no ping-pong", nullptr, IDC_EXPORT_FROM, "11", false, 1, IDC_EXPORT_FROM},
        {"To above the page count", nullptr, IDC_EXPORT_TO, "11", false, 1, IDC_EXPORT_TO},
        {"To below From (the text names only the page count)", "5", IDC_EXPORT_TO, "3", false, 1, IDC_EXPORT_TO},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.probe);
        SetUp();
        script.Clear();
        // A new log for each case, so that its first entry is this case's own refusal.
        BoxLog log;
        // From is filled in first and is checked when the click moves on to To. It must pass
        // there, or an extra box would upset the count: 5 lies within 1 to 10, and only then is 3
        // in To refused for being below 5.
        if (c.from) {
            Then([](HWND d) { drv::Click(Item(d, IDC_EXPORT_FROM)); });
            // Capturing the row by reference is sound because the step runs inside Run, further
            // down in the same pass of the loop, while the row still exists.
            Then([&c](HWND) { ReplaceText(c.from); });
        }
        Then([&c](HWND d) { drv::Click(Item(d, c.field)); });
        Then([&c](HWND) { ReplaceText(c.value); });
        Then([&c](HWND) { drv::PressKey(VK_TAB, c.backwards); });   // the focus leaves: the check runs
        for (size_t k = 0; k < c.boxes; ++k)
            ThenBox([](HWND box) {
                AnswerBox(box, kRefusal10);
                EXPECT_EQ(drv::Text(box), "Error");
            });
        Then([&c, &log](HWND d) {
            ASSERT_NE(d, nullptr) << "the dialog stays open";
            EXPECT_EQ(GetFocus(), Item(d, c.focusField)) << "the focus is back in the field";
            EXPECT_EQ(log.boxes.size(), c.boxes);
        });
        Then([](HWND d) { drv::ClickButton(d, "Cancel"); });
        // These steps are clean-up. Run demands that all three be taken, but the result of the
        // dialog is left unchecked because it is not what the case is about.
        for (int k = 0; k < 3; ++k) ThenBox(AnswerAnyBox);   // the Cancel click meets the check again
        Run();
        // At least one, not exactly one: the click on Cancel may have added more boxes since the
        // exact count was checked in the step above. The ASSERT also protects the access to the
        // first entry.
        ASSERT_GE(log.boxes.size(), 1u);
        EXPECT_EQ(log.boxes[0].caption, "Error");
        EXPECT_EQ(log.boxes[0].text, kRefusal10);
    }
}

TEST_F(ExportDlgTest, AValidPageNumberPassesItsCheck) {
    BoxLog log;
    Then([](HWND d) { drv::Click(Item(d, IDC_EXPORT_FROM)); });
    Then([](HWND) { ReplaceText("3"); });
    Then([](HWND d) { drv::Click(Item(d, IDC_EXPORT_TO)); });
    // The same number in both fields is a range of one page and is accepted; To is refused only
    // when it is below From. From's 3 was checked by the click into To, and To's 3 is checked by
    // the click on OK.
    Then([](HWND) { ReplaceText("3"); });
    Then([](HWND d) { drv::ClickButton(d, "OK"); });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_TRUE(log.boxes.empty());
    EXPECT_EQ(dlg.m_nFrom, 3);
    EXPECT_EQ(dlg.m_nTo, 3);
    EXPECT_EQ(dlg.m_nRange, PAGE_RANGE_FROM_TO);
}

// A mouse click on Cancel while a refused number is in its field: the check
// takes the focus back at the button-down, so the button is not pressed.
TEST_F(ExportDlgTest, ARefusalKeepsTheDialogOpenAgainstAClickOnCancel) {
    Then([](HWND d) { drv::Click(Item(d, IDC_EXPORT_FROM)); });
    Then([](HWND) { ReplaceText("0"); });
    Then([](HWND d) { drv::ClickButton(d, "Cancel"); });
    ThenBox([](HWND box) { AnswerBox(box, kRefusal10); });
    Then([](HWND d) {
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_EQ(GetFocus(), Item(d, IDC_EXPORT_FROM));
    });
    // The typing goes to whatever has the focus, so this also relies on the refusal having put the
    // focus back into From. With 2 there, the same kind of click that failed on Cancel now gets
    // through to OK.
    Then([](HWND) { ReplaceText("2"); });
    Then([](HWND d) { drv::ClickButton(d, "OK"); });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(dlg.m_nFrom, 2);
}

// Runs once with the box checked and once unchecked, to show that disabling the box leaves its
// state alone and that the state is still there when Plain Text enables it again.
TEST_F(ExportDlgTest, OnlyPlainTextEnablesCompressBlankLine) {
    struct Case {
        const char* probe;
        bool uncheckFirst;
    };
    for (Case c : {Case{"checked", false}, Case{"unchecked", true}}) {
        SCOPED_TRACE(c.probe);
        SetUp();
        script.Clear();
        int expected = c.uncheckFirst ? BST_UNCHECKED : BST_CHECKED;
        // This change is not lost as in FieldFocusUndoesAnUnreadCheckBoxChange, because no page
        // field gets the focus here. It lasts through the format changes and comes back as 0 on
        // OK.
        if (c.uncheckFirst) Then([](HWND d) { drv::Click(Item(d, IDC_EXPORT_COMPRESS)); });
        for (const char* format : {"HTML", "BMP", "PNG"}) {
            Then([format](HWND d) { ASSERT_TRUE(drv::ChooseComboItem(Item(d, IDC_EXPORT_FORMAT), format)); });
            Then([format, expected](HWND d) {
                SCOPED_TRACE(format);
                EXPECT_FALSE(IsWindowEnabled(Item(d, IDC_EXPORT_COMPRESS)));
                EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_COMPRESS)), expected);
                // The label is expected to keep its text for each of the three other formats; only
                // the check box reacts to the choice.
                EXPECT_EQ(drv::Text(Item(d, IDC_EXPORT_FORMAT_LABEL)), "Text Export");
            });
        }
        // If the disabled box did take the click, its state would differ from the expected one in
        // the step after Plain Text is chosen.
        Then([](HWND d) { drv::Click(Item(d, IDC_EXPORT_COMPRESS)); });   // disabled: nothing happens
        Then([](HWND d) { ASSERT_TRUE(drv::ChooseComboItem(Item(d, IDC_EXPORT_FORMAT), "Plain Text")); });
        Then([expected](HWND d) {
            EXPECT_TRUE(IsWindowEnabled(Item(d, IDC_EXPORT_COMPRESS)));
            EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_COMPRESS)), expected);
        });
        Then([](HWND d) { drv::ClickButton(d, "OK"); });
        EXPECT_EQ(Run(), IDOK);
        EXPECT_EQ(dlg.m_nFormat, EXPORT_FORMAT_TEXT);
        EXPECT_EQ(dlg.m_bCompress, c.uncheckFirst ? 0 : 1);
    }
}

TEST_F(ExportDlgTest, TheChosenFormatComesBack) {
    Then([](HWND d) { drv::ChooseComboItem(Item(d, IDC_EXPORT_FORMAT), "PNG"); });
    // Comes last and no page field is entered after it, since that would switch the range to
    // PAGE_RANGE_FROM_TO. The focus is then on a range button, so Enter goes to the default
    // button, OK.
    Then([](HWND d) { drv::Click(Item(d, IDC_EXPORT_RANGE_CURRENT)); });
    Then([](HWND) { drv::PressKey(VK_RETURN); });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(dlg.m_nFormat, EXPORT_FORMAT_PNG);
    EXPECT_EQ(dlg.m_nRange, PAGE_RANGE_CURRENT);
}

// Enter presses OK without moving the focus; OK does not check the page fields.
// The field's own check still runs as the dialog takes the focus on closing, as
// on Windows, but the dialog closes all the same.
TEST_F(ExportDlgTest, EnterInAPageFieldClosesWithTheValueUnchecked) {
    struct Case {
        const char* probe;
        int field;
        const char* value;
        bool refusalShown;
    };
    const Case cases[] = {
        {"a To within the document", IDC_EXPORT_TO, "7", false},
        {"a From of 0", IDC_EXPORT_FROM, "0", true},
        {"a To below From", IDC_EXPORT_TO, "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        SetUp();
        script.Clear();
        BoxLog log;
        Then([&c](HWND d) { drv::Click(Item(d, c.field)); });
        Then([&c](HWND) { ReplaceText(c.value); });
        Then([](HWND d) {
            // Recording covers only the key press. The order of the messages is the point: the
            // loop stops at the first focus change, so the flag is set only if the dialog received
            // the OK command before that.
            drv::StartRecording();
            drv::PressKey(VK_RETURN);
            std::vector<drv::MessageRecord> sent = drv::StopRecording();
            bool commandFirst = false;
            for (const drv::MessageRecord& m : sent) {
                if (m.message == WM_SETFOCUS || m.message == WM_KILLFOCUS) break;
                if (m.hwnd == d && m.message == WM_COMMAND && LOWORD(m.wParam) == IDOK) {
                    commandFirst = true;
                    break;
                }
            }
            EXPECT_TRUE(commandFirst) << "OK runs before the focus moves";
        });
        if (c.refusalShown) ThenBox([](HWND box) { AnswerBox(box, kRefusal10); });
        EXPECT_EQ(Run(), IDOK);
        // A refusal may appear and the result is still IDOK. The exact count also shows that
        // closing runs the field's check once and not twice.
        EXPECT_EQ(log.boxes.size(), c.refusalShown ? 1u : 0u);
        // The typed number comes back even when it was refused: 0 in From gives m_nFrom 0. A
        // caller of this dialog therefore cannot take IDOK as proof that the pages are within the
        // document.
        EXPECT_EQ(c.field == IDC_EXPORT_FROM ? dlg.m_nFrom : dlg.m_nTo, std::atoi(c.value));
        EXPECT_EQ(dlg.m_nRange, PAGE_RANGE_FROM_TO);
    }
}

TEST_F(ExportDlgTest, ANonIntegerKeepsTheDialogOpen) {
    BoxLog log;
    Then([](HWND d) { drv::Click(Item(d, IDC_EXPORT_FROM)); });
    Then([](HWND) { ReplaceText("abc"); });
    Then([](HWND d) { drv::ClickButton(d, "OK"); });   // the kill-focus read fails first
    ThenBox([](HWND box) { AnswerBox(box, kNotInteger); });
    Then([&log](HWND d) {
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_EQ(GetFocus(), Item(d, IDC_EXPORT_FROM));
        int start = -1, end = -1;
        drv::EditSelection(Item(d, IDC_EXPORT_FROM), &start, &end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, static_cast<int>(drv::Text(Item(d, IDC_EXPORT_FROM)).size())) << "its text is selected";
        EXPECT_EQ(log.boxes.size(), 1u) << "the previous value passed its check";
    });
    // The failed read left "abc" selected in From, so the new text takes its place. It still ends
    // in a digit, but a leading letter is enough to make the read fail.
    Then([](HWND) { ReplaceText("x7"); });
    Then([](HWND) { drv::PressKey(VK_RETURN); });   // OK's own read fails too
    for (int i = 0; i < 4; ++i) ThenBox(AnswerAnyBox);
    Then([](HWND d) {
        ASSERT_NE(d, nullptr) << "still open after OK";
        EXPECT_TRUE(IsWindowVisible(d));
    });
    // IDCANCEL does not tell whether the click got through, because a loop that has run out of
    // steps cancels as well. What this test proves is that OK did not close the dialog.
    Then([](HWND d) { drv::ClickButton(d, "Cancel"); });
    EXPECT_EQ(Run(), IDCANCEL);
    // A failed read leaves m_nFrom at its last value, 1, which is within range. So none of the
    // boxes, however many there were, may be the range refusal.
    for (const BoxLog::Box& b : log.boxes) EXPECT_EQ(b.text, kNotInteger);
}

// Leaving a page field that holds no integer: the prompt, then the field has
// the focus back with the very text the user typed, selected for correcting.
TEST_F(ExportDlgTest, ANonIntegerStaysInItsFieldForCorrecting) {
    struct Case {
        const char* probe;
        int field;
        const char* text;
        bool byTab;    // leave with Tab, else with a click into the other field
    };
    // The texts fail in different ways: letters only, a digit followed by a letter, a fraction and
    // a single space. None is accepted in part, so 4x does not become 4 and 1.5 does not become 1.
    const Case cases[] = {
        {"From, Tab into To", IDC_EXPORT_FROM, "abc", true},
        {"From, a click into To", IDC_EXPORT_FROM, "4x", false},
        {"To, Tab into the check box", IDC_EXPORT_TO, "1.5", true},
        {"To, a click into From", IDC_EXPORT_TO, " ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        SetUp();
        script.Clear();
        BoxLog log;
        int other = c.field == IDC_EXPORT_FROM ? IDC_EXPORT_TO : IDC_EXPORT_FROM;
        Then([&c](HWND d) { drv::Click(Item(d, c.field)); });
        Then([&c](HWND) { ReplaceText(c.text); });
        Then([&c, other](HWND d) {
            if (c.byTab)
                drv::PressKey(VK_TAB);
            else
                drv::Click(Item(d, other));
        });
        ThenBox([](HWND box) { AnswerBox(box, kNotInteger); });
        Then([&c, &log](HWND d) {
            ASSERT_NE(d, nullptr);
            HWND field = Item(d, c.field);
            EXPECT_EQ(GetFocus(), field);
            EXPECT_EQ(drv::Text(field), c.text) << "what the user typed is still there";
            int start = -1, end = -1;
            drv::EditSelection(field, &start, &end);
            EXPECT_EQ(start, 0);
            // The selection has to cover the whole text, 0 to 3 for "abc" and 0 to 1 for the
            // single space, so that the next key typed replaces it.
            EXPECT_EQ(end, static_cast<int>(std::string(c.text).size()));
            EXPECT_EQ(log.boxes.size(), 1u) << "one prompt; the previous value passed its check";
        });
        // Escape cancels without a click, so the focus is still in the field when the dialog
        // begins to close.
        Then([](HWND) { drv::PressKey(VK_ESCAPE); });
        ThenBox(AnswerAnyBox);   // closing takes the focus from the field: its read fails again
        EXPECT_EQ(Run(), IDCANCEL);
        // Both numbers are as SetUp left them: the bad text was never stored, and the other field
        // was not changed.
        EXPECT_EQ(dlg.m_nFrom, 1);
        EXPECT_EQ(dlg.m_nTo, 10);
    }
}

// A failed read stops at the failing field: that field and the ones after it
// keep their previous values.
TEST_F(ExportDlgTest, AFailedReadKeepsTheFieldsFromTheFailingOneOn) {
    Then([this](HWND d) {
        // The controls are changed directly, not by clicks or keys, so no focus handler runs in
        // between and writes the old values back before the read.
        SetWindowTextA(Item(d, IDC_EXPORT_FROM), "4");
        SetWindowTextA(Item(d, IDC_EXPORT_TO), "1.5");
        SendMessageA(Item(d, IDC_EXPORT_FORMAT), CB_SETCURSEL, EXPORT_FORMAT_BMP, 0);
        CheckRadioButton(d, IDC_EXPORT_RANGE_ALL, IDC_EXPORT_RANGE_FROM_TO, IDC_EXPORT_RANGE_CURRENT);
        // The read goes through the controls in a fixed order. From is stored as 4, To fails on
        // "1.5", and the format and range, which come after To, are not reached, although both
        // controls already show something new.
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_nFrom, 4);
        EXPECT_EQ(dlg.m_nTo, 10);
        EXPECT_EQ(dlg.m_nFormat, EXPORT_FORMAT_TEXT);
        EXPECT_EQ(dlg.m_nRange, PAGE_RANGE_ALL);
        // The failed field gets the focus with its text selected. Its focus
        // handler does not run inside the exchange, so nothing is written back
        // over what the user typed.
        EXPECT_EQ(GetFocus(), Item(d, IDC_EXPORT_TO));
        EXPECT_EQ(drv::Text(Item(d, IDC_EXPORT_TO)), "1.5");
        int start = -1, end = -1;
        drv::EditSelection(Item(d, IDC_EXPORT_TO), &start, &end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 3);
        // The failed read changes only members, never controls: the list still shows BMP and the
        // range button the current page, while m_nFormat and m_nRange hold the old choice.
        EXPECT_EQ(drv::ComboSelection(Item(d, IDC_EXPORT_FORMAT)), EXPORT_FORMAT_BMP);
        EXPECT_EQ(drv::CheckState(Item(d, IDC_EXPORT_RANGE_CURRENT)), BST_CHECKED);
    });
    // The prompt opens inside the UpdateData call of the step above. This step answers it while
    // that one is still waiting, and only then do the checks after UpdateData go on.
    ThenBox([](HWND box) { AnswerBox(box, kNotInteger); });
    Run();
}

// What one click into From sends, in order (messages of interest only).
TEST_F(ExportDlgTest, ClickIntoFromMessageSequence) {
    struct Expected {
        int id;   // 0: the dialog
        UINT message;
        WPARAM wParam;
    };
    // The click first moves the focus from OK to From. The edit control then notifies the dialog,
    // whose handler writes the fields back: three range buttons with only the last one checked,
    // the check box, and the list at index 0, Plain Text. All of this happens before the button
    // comes up.
    static const Expected kSequence[] = {
        {IDC_EXPORT_FROM, WM_LBUTTONDOWN, MK_LBUTTON},
        {IDOK, WM_KILLFOCUS, 0},
        {IDC_EXPORT_FROM, WM_SETFOCUS, 0},
        {0, WM_COMMAND, MAKEWPARAM(IDC_EXPORT_FROM, EN_SETFOCUS)},
        {IDC_EXPORT_RANGE_ALL, BM_SETCHECK, BST_UNCHECKED},
        {IDC_EXPORT_RANGE_CURRENT, BM_SETCHECK, BST_UNCHECKED},
        {IDC_EXPORT_RANGE_FROM_TO, BM_SETCHECK, BST_CHECKED},
        {IDC_EXPORT_COMPRESS, BM_SETCHECK, BST_CHECKED},
        {IDC_EXPORT_FORMAT, CB_SETCURSEL, 0},
        {IDC_EXPORT_FROM, WM_LBUTTONUP, 0},
    };
    Then([](HWND d) {
        drv::StartRecording();
        drv::Click(Item(d, IDC_EXPORT_FROM));
        std::vector<drv::MessageRecord> got;
        // WM_SETTEXT passes the filter although the expected sequence has none. From and To
        // already show 1 and 10, so writing them back must not set their text again; if it did,
        // the extra messages would fail the test.
        for (const drv::MessageRecord& m : drv::StopRecording())
            if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP || m.message == WM_SETFOCUS ||
                m.message == WM_KILLFOCUS || m.message == WM_COMMAND || m.message == WM_SETTEXT ||
                m.message == BM_SETCHECK || m.message == CB_SETCURSEL)
                got.push_back(m);
        auto describe = [d](HWND h, UINT msg, WPARAM wp) {
            return std::string(drv::MessageName(msg)) + " to " + (h == d ? std::string("dialog") : std::to_string(GetDlgCtrlID(h))) +
                   " wParam " + std::to_string(wp);
        };
        // The sizes are compared first, so the loop below can index both lists with the same
        // number.
        bool same = got.size() == std::size(kSequence);
        for (size_t i = 0; same && i < got.size(); ++i) {
            HWND want = kSequence[i].id ? Item(d, kSequence[i].id) : d;
            // For focus messages wParam is the handle of the other window, which differs from run
            // to run, so the 0 in the table is not compared.
            bool wpMatters = kSequence[i].message != WM_KILLFOCUS && kSequence[i].message != WM_SETFOCUS;
            same = got[i].hwnd == want && got[i].message == kSequence[i].message &&
                   (!wpMatters || got[i].wParam == kSequence[i].wParam);
        }
        // A mismatch prints both sequences in full, because one missing message shifts all those
        // after it and the first difference alone would say little.
        if (!same) {
            std::string report = "expected:\n";
            for (const Expected& e : kSequence) report += "  " + describe(e.id ? Item(d, e.id) : d, e.message, e.wParam) + "\n";
            report += "got:\n";
            for (const drv::MessageRecord& m : got) report += "  " + describe(m.hwnd, m.message, m.wParam) + "\n";
            ADD_FAILURE() << report;
        }
    });
    Run();
}

}  // namespace
