// Message boxes are dialogs of the same dialog manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32_driver.h"
#include "windows.h"

namespace {

namespace drv = win32::driver;

// The driver functions work on state shared by the whole process, so it is reset on both sides of
// each test and no test depends on what ran before it.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { drv::ResetForTests(); }
    void TearDown() override { drv::ResetForTests(); }
};

// Takes the direct children whose class is exactly "Button" and keeps their order, because the
// caller compares the result with an ordered list. Captions come back with their ampersands, so
// "&Yes" stays "&Yes".
std::vector<std::string> ButtonTexts(HWND box) {
    std::vector<std::string> out;
    for (HWND child : drv::Children(box))
        if (drv::ClassName(child) == "Button") out.push_back(drv::Text(child));
    return out;
}

TEST_F(MessageBoxTest, ButtonsEscapeAndTheUnansweredBox) {
    struct Case {
        const char* probe;
        UINT type;
        std::vector<std::string> buttons;
        int onEscape;       // 0: Escape leaves the box open
        int unanswered;     // the result when nobody answers
    };
    // Each case opens two boxes. The first has a script that checks the box and presses Escape;
    // the second has no agent, so it shows the result when nobody answers.
    const Case cases[] = {
        {"OK: Escape means OK", MB_OK, {"OK"}, IDOK, IDOK},
        {"OK and Cancel", MB_OKCANCEL, {"OK", "Cancel"}, IDCANCEL, IDCANCEL},
        {"Yes and No: Escape does nothing, the safe answer is No", MB_YESNO, {"&Yes", "&No"}, 0, IDNO},
        {"Yes, No, Cancel", MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}, IDCANCEL, IDCANCEL},
        {"Abort, Retry, Ignore", MB_ABORTRETRYIGNORE, {"&Abort", "&Retry", "&Ignore"}, 0, IDABORT},
        {"Retry and Cancel", MB_RETRYCANCEL, {"&Retry", "Cancel"}, IDCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        drv::Script script;
        script.Then([&c](HWND box) {
            EXPECT_TRUE(drv::IsMessageBox(box));
            EXPECT_EQ(drv::Text(box), "Title");
            EXPECT_EQ(drv::MessageBoxText(box), "Line one\nLine two");
            EXPECT_EQ(ButtonTexts(box), c.buttons);
            EXPECT_EQ(GetFocus(), drv::FindControl(box, c.buttons[0].c_str())) << "the first button is the default";
            // For MB_YESNO and MB_ABORTRETRYIGNORE this key closes nothing. The script has no
            // further step, so the box then counts as unanswered.
            drv::PressKey(VK_ESCAPE);
        });
        drv::SetAgent(script.AsAgent());
        int result = MessageBoxA(nullptr, "Line one\nLine two", "Title", c.type | MB_ICONEXCLAMATION);
        // The button ids are not zero, which leaves 0 free to mean that Escape has no effect. For
        // MB_YESNO onEscape is 0, so the expected result is the unanswered one, IDNO.
        EXPECT_EQ(result, c.onEscape ? c.onEscape : c.unanswered);
        drv::SetAgent(nullptr);
        EXPECT_EQ(MessageBoxA(nullptr, "x", "Title", c.type), c.unanswered);
    }
}

TEST_F(MessageBoxTest, AnswersDefaultButtonAndOwner) {
    HWND owner = CreateWindowExA(0, "#32770", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The focus starts on a child of the owner and not on the owner itself, so the check after the
    // first box shows that the exact window gets it back.
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
    SetFocus(edit);
    drv::Script script;
    script.Then([owner](HWND box) {
        EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner is disabled while the box is up";
        EXPECT_EQ(drv::Text(GetFocus()), "&No") << "MB_DEFBUTTON2";
        drv::PressKey(VK_RETURN);
        (void)box;
    });
    // The two steps serve the two boxes in order: the first box ends with Return on "&No", the
    // second with this click. The name is given without its ampersand.
    script.Then([](HWND box) { drv::ClickButton(box, "Yes"); });
    drv::SetAgent(script.AsAgent());
    EXPECT_EQ(MessageBoxA(owner, "Sure?", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetFocus(), edit) << "the focus comes back";
    EXPECT_EQ(MessageBoxA(owner, "Sure?", nullptr, MB_YESNO), IDYES);
    drv::SetAgent(nullptr);
    // Without a caption the box says "Error".
    HWND seen = nullptr;
    drv::Script look;
    // This step looks without answering, so the box ends by itself. The handle it keeps proves
    // afterwards that the step ran and that the window is gone once MessageBoxA has returned.
    look.Then([&seen](HWND box) {
        seen = box;
        EXPECT_EQ(drv::Text(box), "Error");
    });
    drv::SetAgent(look.AsAgent());
    MessageBoxA(nullptr, "", nullptr, MB_OK);
    drv::SetAgent(nullptr);
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
}

}  // namespace

namespace {

// The driver sees a box come and go like any window.
TEST(DriverEventsTest, AMessageBoxAppearsAndDisappears) {
    drv::ResetForTests();
    std::vector<std::string> events;
    HWND box = nullptr;
    // The first created window of the dialog class is taken as the box. That happens before the
    // second test, so its own Created event is recorded too. Events of the button inside it have
    // another window and are left out, as are moves and text changes.
    drv::AddObserver([&](const drv::Event& e) {
        if (!box && e.kind == drv::EventKind::Created && drv::ClassName(e.window) == "#32770") box = e.window;
        if (e.window == box && e.kind != drv::EventKind::Moved && e.kind != drv::EventKind::TextChanged)
            events.push_back(drv::EventKindName(e.kind));
    });
    drv::Script script;
    script.Then([&](HWND modal) {
        EXPECT_EQ(modal, box);
        EXPECT_EQ(drv::CurrentModal(), box);
        EXPECT_EQ(drv::FindTopLevel("Note"), box);
        EXPECT_NE(drv::FindControl(box, "OK", "button"), nullptr) << "classes compare without regard to case";
        EXPECT_EQ(drv::FindControl(box, "OK", "Static"), nullptr);
    });
    drv::SetAgent(script.AsAgent());
    EXPECT_EQ(MessageBoxA(nullptr, "Done", "Note", MB_OK), IDOK);
    // Closing hands the focus from the button to the box itself, then hides it.
    EXPECT_EQ(events, (std::vector<std::string>{"Created", "Shown", "FocusChanged", "Hidden", "Destroyed"}));
    EXPECT_EQ(drv::CurrentModal(), nullptr);
    drv::ResetForTests();
}

}  // namespace
