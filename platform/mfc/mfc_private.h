// Shared by the files of the class-library stand-in only.
#pragma once

#include "afxwin.h"

namespace mfc {

// The message a handler is processing, for CWnd::Default.
struct CurrentMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CurrentMessage* outer;
};
extern CurrentMessage* g_current;

// The message that CWnd::DefWindowProc hands back to the dialog manager: the
// dialog procedure lets that one exact message through to the default handling.
struct DefaultFrame {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    DefaultFrame* outer;
    bool consumed = false;
};
extern DefaultFrame* g_default;

void MapPermanent(HWND hwnd, CWnd* wnd);
void UnmapPermanent(HWND hwnd);

}  // namespace mfc
