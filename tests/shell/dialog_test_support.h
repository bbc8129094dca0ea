// Helpers for driving the plug-in's dialogs through the Win32 driver in tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32_driver.h"
#include "windows.h"

namespace dialog_test {

namespace drv = win32::driver;

// Every message box shown, with its caption and text, in order.
class BoxLog {
public:
    BoxLog() {
        cookie_ = drv::AddObserver([this](const drv::Event& e) {
            if (e.kind == drv::EventKind::Shown && drv::IsMessageBox(e.window))
                boxes.push_back({drv::Text(e.window), drv::MessageBoxText(e.window)});
        });
    }
    ~BoxLog() { drv::RemoveObserver(cookie_); }
    struct Box {
        std::string caption;
        std::string text;
    };
    std::vector<Box> boxes;

private:
    int cookie_;
};

// Clicks the button `text` of the message box that is the current modal loop's
// dialog; a failed expectation when there is none.
inline void AnswerBox(HWND modal, const char* expectedText, const char* button = "OK") {
    ASSERT_TRUE(drv::IsMessageBox(modal)) << "expected a message box \"" << expectedText << "\", the current dialog is \""
                                          << drv::Text(modal) << "\"";
    EXPECT_EQ(drv::MessageBoxText(modal), expectedText);
    EXPECT_TRUE(drv::ClickButton(modal, button));
}

// Answers a message box if one is the current dialog; otherwise does nothing.
inline void AnswerAnyBox(HWND modal) {
    if (drv::IsMessageBox(modal)) drv::ClickButton(modal, "OK");
}

// Replaces the text of the focused edit as a user does: select all, type.
inline void ReplaceText(const std::string& text) {
    drv::PressKey('A', false, true);
    drv::Type(text);
}

}  // namespace dialog_test
