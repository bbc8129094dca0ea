// Painting in the headless window system: a window paints at once when it is
// shown, invalidated or given a font with redraw, and nothing reaches a screen.
// What a control paints with (its text colour and font) is kept for the driver
// to read. The device context here is a window's, carrying the colours a
// WM_CTLCOLOR* handler sets; it draws nothing.
#pragma once

#include "win32_types.h"

struct HBRUSH__;
typedef HBRUSH__* HBRUSH;

#define RGB(r, g, b) \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c) & 0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))
#define CLR_INVALID 0xFFFFFFFF

// The kinds of WM_CTLCOLOR, as the class library numbers them.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_BTNFACE 15

extern "C" {

// A device context for painting `hwnd`'s client area, or with no window the
// screen's (a GDI context, win32_gdi.h); null for a handle that is no window.
WIN32_API HDC GetDC(HWND hwnd);
WIN32_API int ReleaseDC(HWND hwnd, HDC dc);
// These return the previous colour, CLR_INVALID for a handle that is no DC
// (a window's, the screen's or a memory one).
WIN32_API COLORREF SetTextColor(HDC dc, COLORREF color);
WIN32_API COLORREF GetTextColor(HDC dc);
WIN32_API COLORREF SetBkColor(HDC dc, COLORREF color);
WIN32_API COLORREF GetBkColor(HDC dc);
WIN32_API DWORD GetSysColor(int index);

}  // extern "C"
