// The About box, driven as a person would: its labels' colours and fonts, the
// hand over the link, and clicks that open the web address with the opener.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "Aboutdlg.h"
#include "pdf_fixture.h"
#include "PlugInMain.h"
#include "win32_driver.h"
#include "win32_resource_registry.h"

namespace {

namespace drv = win32::driver;

// An opener that writes down how many arguments it got and the first one.
class RecordingOpener {
public:
    RecordingOpener() {
        std::ofstream(script_) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log_ << "'\n";
        chmod(script_.c_str(), 0755);
    }
    // What was opened, once `expected` lines are there or a few seconds passed:
    // the opener runs on its own.
    std::string Opened(size_t expected) const {
        std::string text;
        for (int i = 0; i < 200; ++i) {
            text = fixture::ReadFile(log_);
            if (Lines(text) >= expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // Anything more would come at once after.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return fixture::ReadFile(log_);
    }

private:
    static size_t Lines(const std::string& text) {
        size_t n = 0;
        for (char c : text) n += c == '\n';
        return n;
    }
    const std::string dir_ = fixture::TempDir("opener");
    const std::string log_ = dir_ + "/opened.log", script_ = dir_ + "/opener";
    fixture::ScopedEnv env_{"ORVANE_BROWSER", script_};
};

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override { drv::ResetForTests(); }
    void TearDown() override {
        drv::SetAgent(nullptr);
        drv::ResetForTests();
    }

    // Runs the box with `inside` as the person's one action, then OK.
    void Run(std::function<void(HWND)> inside) {
        drv::Script script;
        script.Then([&](HWND d) { inside(d); });
        script.Then([](HWND d) { drv::ClickButton(d, "OK"); });
        drv::SetAgent(script.AsAgent());
        Aboutdlg box;
        EXPECT_EQ(box.DoModal(), IDOK);
        drv::SetAgent(nullptr);
    }

    static RECT LinkRect(HWND d) {
        RECT r;
        GetWindowRect(GetDlgItem(d, IDC_ABOUT_LINK), &r);
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
};

TEST_F(AboutBox, AboutCommandShowsTheBoxUntilOk) {
    std::string caption, labels;
    drv::Script script;
    script.Then([&](HWND d) {
        caption = drv::Text(d);
        for (int id : {IDC_ABOUT_PRODUCT, IDC_ABOUT_EDITION, IDC_ABOUT_LINK}) labels += drv::Text(GetDlgItem(d, id)) + ";";
        drv::ClickButton(d, "OK");
    });
    drv::SetAgent(script.AsAgent());
    AboutCommand(nullptr);
    EXPECT_EQ(caption, "About Orvane 1.7");
    EXPECT_EQ(labels, "Orvane;" ORVANE_EDITION ";" ORVANE_WEB_ADDRESS ";");
    EXPECT_TRUE(script.Empty());
    EXPECT_TRUE(drv::TopLevelWindows().empty()) << "closed by OK";
}

// The link blue, underlined and thin; the edition red at the normal weight;
// the name in the dialog's own colour, thin. All three "Arial" 20 x 10, modern.
TEST_F(AboutBox, LabelsPaintInTheirColoursAndFonts) {
    struct Case {
        int id;
        COLORREF colour;
        LONG weight;
        BYTE underline;
    } cases[] = {
        {IDC_ABOUT_LINK, RGB(0, 0, 255), 200, 1},
        {IDC_ABOUT_EDITION, RGB(255, 0, 0), 400, 0},
        {IDC_ABOUT_PRODUCT, GetSysColor(COLOR_WINDOWTEXT), 200, 0},
    };
    Run([&](HWND d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            drv::PaintedLook look = drv::LastPaint(GetDlgItem(d, c.id));
            EXPECT_GT(look.paints, 0);
            EXPECT_EQ(look.textColor, c.colour);
            LOGFONTA f;
            ASSERT_TRUE(drv::FontAttributes(look.font, &f));
            EXPECT_EQ(look.font, reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(d, c.id), WM_GETFONT, 0, 0)));
            EXPECT_STREQ(f.lfFaceName, "Arial");
            EXPECT_EQ(f.lfHeight, 20);
            EXPECT_EQ(f.lfWidth, 10);
            EXPECT_EQ(f.lfWeight, c.weight);
            EXPECT_EQ(f.lfUnderline, c.underline);
            EXPECT_EQ(f.lfItalic, 0);
            EXPECT_EQ(f.lfStrikeOut, 0);
            EXPECT_EQ(f.lfCharSet, ANSI_CHARSET);
            EXPECT_EQ(f.lfPitchAndFamily, DEFAULT_PITCH | FF_MODERN);
        }
    });
}

// Only a point strictly inside the link's rectangle opens the address, once,
// as the opener's one argument.
TEST_F(AboutBox, OnlyAClickInsideTheLinkOpensTheAddress) {
    RecordingOpener opener;
    Run([](HWND d) {
        RECT r = LinkRect(d);
        LONG midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        const POINT nothing[] = {
            {r.left, midY}, {r.right, midY}, {midX, r.top}, {midX, r.bottom},   // its border
            {r.left - 1, midY}, {midX, r.bottom + 5}, {5, 5},                     // outside
        };
        for (POINT p : nothing) EXPECT_TRUE(drv::ClickAt(d, p)) << p.x << "," << p.y;
        EXPECT_TRUE(drv::ClickAt(d, POINT{r.left + 1, r.top + 1}));
    });
    EXPECT_EQ(opener.Opened(1), "1|" ORVANE_WEB_ADDRESS "\n");
}

TEST_F(AboutBox, TheHandShowsOverTheLinkOnly) {
    HCURSOR hand = LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_HAND_CURSOR));
    ASSERT_NE(hand, nullptr);
    drv::CursorPicture picture;
    ASSERT_TRUE(drv::GetCursorPicture(hand, &picture));
    EXPECT_EQ(picture.width, 32);
    EXPECT_EQ(picture.height, 32);
    EXPECT_EQ(picture.hotSpot.x, 15);
    EXPECT_EQ(picture.hotSpot.y, 15);
    EXPECT_EQ(picture.rows[15][15], '.') << "the hot spot is in the white palm";
    EXPECT_EQ(picture.rows[0][0], ' ') << "the corner is transparent";
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    Run([&](HWND d) {
        RECT r = LinkRect(d);
        struct Case {
            POINT at;
            HCURSOR expected;
        } cases[] = {
            {{r.left + 1, r.top + 1}, hand},
            {{r.left, r.top + 1}, arrow},
            {{r.right + 3, r.top + 1}, arrow},
            {{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, hand},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
            EXPECT_TRUE(drv::MoveMouse(d, c.at));
            EXPECT_EQ(drv::CurrentCursor(), c.expected);
        }
    });
}

// Without its cursor resource the box shows no cursor over the link.
TEST_F(AboutBox, NoCursorOverTheLinkWhenTheResourceIsMissing) {
    HMODULE module = AfxGetResourceHandle();
    HRSRC res = FindResourceA(module, MAKEINTRESOURCE(IDC_HAND_CURSOR), RT_GROUP_CURSOR);
    ASSERT_NE(res, nullptr);
    const void* data = LockResource(LoadResource(module, res));
    DWORD size = SizeofResource(module, res);
    win32::RegisterResource(module, RT_GROUP_CURSOR, MAKEINTRESOURCE(IDC_HAND_CURSOR), nullptr, 0);
    Run([](HWND d) {
        RECT r = LinkRect(d);
        EXPECT_TRUE(drv::MoveMouse(d, POINT{r.left + 1, r.top + 1}));
        EXPECT_EQ(drv::CurrentCursor(), nullptr);
    });
    win32::RegisterResource(module, RT_GROUP_CURSOR, MAKEINTRESOURCE(IDC_HAND_CURSOR), data, size);
}

// Every WM_SHOWWINDOW makes the three fonts again; the old ones are deleted,
// and the box takes its last three with it.
TEST_F(AboutBox, FontsAreMadeAgainOnEveryShowingWithoutLeaking) {
    int before = drv::LiveCreatedFonts();
    Run([&](HWND d) {
        HWND link = GetDlgItem(d, IDC_ABOUT_LINK);
        EXPECT_EQ(drv::LiveCreatedFonts(), before + 3);
        HFONT first = drv::LastPaint(link).font;
        ShowWindow(d, SW_HIDE);
        ShowWindow(d, SW_SHOW);
        HFONT second = drv::LastPaint(link).font;
        EXPECT_NE(second, first);
        EXPECT_FALSE(drv::FontAttributes(first, nullptr)) << "the old font is deleted";
        EXPECT_TRUE(drv::FontAttributes(second, nullptr));
        EXPECT_EQ(drv::LiveCreatedFonts(), before + 3);
        EXPECT_EQ(drv::LastPaint(link).textColor, RGB(0, 0, 255)) << "painted again in its colour";
    });
    EXPECT_EQ(drv::LiveCreatedFonts(), before);
}

}  // namespace
