// A test fixture on the default 32-bit screen that fails a test which leaves a
// GDI object or a device context behind, and puts the screen back afterwards
// (tests change its depth); and the memory bitmap such tests draw on.
#pragma once

#include <gtest/gtest.h>

#include "win32_screen.h"
#include "win32_test_hooks.h"
#include "windows.h"

class GdiBalanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::SetScreen(1024, 768, 32);
        objects = win32::LiveGdiObjects();
        contexts = win32::LiveDeviceContexts();
    }
    void TearDown() override {
        EXPECT_EQ(win32::LiveGdiObjects(), objects) << "a GDI object was not deleted";
        EXPECT_EQ(win32::LiveDeviceContexts(), contexts) << "a device context was not deleted";
        win32::SetScreen(1024, 768, 32);
    }
    int objects = 0, contexts = 0;
};

// A memory context with a bitmap of the screen's depth selected, both deleted
// with the object.
struct MemoryBitmap {
    MemoryBitmap(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, GetDeviceCaps(dc, PLANES), GetDeviceCaps(dc, BITSPIXEL), nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~MemoryBitmap() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};
