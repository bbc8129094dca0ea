// Helpers for driving the plug-in's dialogs through the Win32 driver in tests.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pdf_fixture.h"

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

// A fresh folder as the current directory while it lives; then the one before.
class TempCurrentDir {
public:
    explicit TempCurrentDir(const std::string& name) : dir_(fixture::TempDir(name)) {
        char* cwd = getcwd(nullptr, 0);
        if (cwd) saved_ = cwd;
        std::free(cwd);
        EXPECT_EQ(chdir(dir_.c_str()), 0);
    }
    ~TempCurrentDir() { EXPECT_EQ(chdir(saved_.c_str()), 0); }
    TempCurrentDir(const TempCurrentDir&) = delete;
    TempCurrentDir& operator=(const TempCurrentDir&) = delete;
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_, saved_;
};

}  // namespace dialog_test
