// USER and common-dialog part of the Win32 stand-in: windows, messages, focus,
// dialogs built from templates, the standard controls, message boxes, the save
// and open dialogs, and the primary screen. One window tree per process: the
// host and the plug-in share it through the platform_win32 shared library.
//
// Everything runs on one thread (the host's user-interface thread). Handles are
// never reused, so a stale handle is simply not a window any more: every call
// given one fails quietly (FALSE, 0 or null) instead of touching freed memory.
#pragma once

#include "win32_types.h"

// ---------------------------------------------------------------- basic types
struct RECT {
    LONG left;
    LONG top;
    // By Win32 convention right and bottom lie just outside the rectangle, so left 10 and right 30
    // make it 20 wide.
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;
struct SIZE {
    LONG cx;
    LONG cy;
};
typedef short SHORT;
typedef intptr_t LONG_PTR;
typedef WORD ATOM;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Has the shape of a WNDPROC but a different contract: by Win32 convention it returns nonzero when
// it handled the message, and leaves the message's own result in the DWLP_MSGRESULT slot. A few
// messages, such as WM_INITDIALOG and WM_CTLCOLOR*, use the return value directly.
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    // Untyped, as is hbrBackground, because win32_types.h declares no icon or brush handle; HBRUSH
    // comes from win32_paint.h, which this header does not include.
    void* hIcon;
    HCURSOR hCursor;
    void* hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// LOWORD and HIWORD give unsigned halves: 0x00050003 splits into 3 and 5. A half that holds a
// signed number needs a further cast to short.
#define LOWORD(l) (static_cast<WORD>(static_cast<uintptr_t>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<uintptr_t>(l) >> 16) & 0xFFFF))
// Each half is cut to a WORD before joining, so the sign bits of a negative low half cannot spill
// into the high one: MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(lo, hi) \
    (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16)))
// The DWORD step in these three stops sign extension. MAKELONG(0, 0x8000) is a negative LONG;
// widened directly to 64 bits it would fill the upper half with ones, while through DWORD it stays
// 0x80000000.
#define MAKEWPARAM(lo, hi) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKELRESULT(lo, hi) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(lo, hi))))
// Going through short keeps negative coordinates, which occur left of or above the client area: a
// low word of 0xFFFB gives -5, where LOWORD alone would give 65531.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

// ---------------------------------------------------------------- messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_SETCURSOR 0x0020
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
// These seven run in the same order as the CTLCOLOR_* kinds in win32_paint.h, so subtracting
// WM_CTLCOLORMSGBOX gives the kind: 0x0138 - 0x0132 = 6, CTLCOLOR_STATIC. Renumbering one list
// alone would break that mapping.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
// From here numbers belong to the window's class and mean nothing without it: PBM_SETRANGE and
// DM_SETDEFID are both WM_USER + 1, 0x0401. Sending one to the wrong kind of window asks for
// something else.
#define WM_USER 0x0400

#define HTTRANSPARENT (-1)
#define HTCLIENT 1

#define MK_LBUTTON 0x0001
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

// ---------------------------------------------------------------- window styles
#define WS_OVERLAPPED 0x00000000L
// This is bit 31, so a style holding it is negative when kept in a signed LONG, the type
// GetWindowLongA returns. Test it with &, not with a greater-than-zero comparison.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
// Equals WS_BORDER | WS_DLGFRAME. A nonzero result of style & WS_CAPTION may therefore mean just a
// border; a caption needs both bits, so compare the result with WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// Marks the first control of a group, which by Win32 convention runs up to the next control with
// this style. Radio buttons that exclude each other depend on it, and so does arrow-key movement.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_STATICEDGE 0x00020000L

// In a template this bit says that a font size and face name follow the title. A reader that
// ignores it would look for the first item record at the wrong offset.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
// Two bits, 0x48 together. A template with DS_SETFONT alone also gives a nonzero result under this
// mask, so compare with the whole value.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define BS_PUSHBUTTON 0x0000L
#define BS_DEFPUSHBUTTON 0x0001L
#define BS_CHECKBOX 0x0002L
#define BS_AUTOCHECKBOX 0x0003L
#define BS_RADIOBUTTON 0x0004L
#define BS_3STATE 0x0005L
#define BS_AUTO3STATE 0x0006L
#define BS_GROUPBOX 0x0007L
#define BS_AUTORADIOBUTTON 0x0009L
// The low four bits hold a type number, not separate flags: BS_AUTOCHECKBOX is 3, which also
// contains the bits of BS_DEFPUSHBUTTON and BS_CHECKBOX. Mask with this first, then compare for
// equality.
#define BS_TYPEMASK 0x000FL
#define BS_LEFTTEXT 0x0020L
#define BS_NOTIFY 0x4000L

#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_PASSWORD 0x0020L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#define ES_NUMBER 0x2000L

#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// Equals CBS_SIMPLE | CBS_DROPDOWN, so the combo kind is a two-bit number. Testing for
// CBS_DROPDOWN with & alone would match a drop-down list as well.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L

#define SS_LEFT 0x0000L
#define SS_CENTER 0x0001L
#define SS_RIGHT 0x0002L
#define SS_ICON 0x0003L
#define SS_NOPREFIX 0x0080L
#define SS_NOTIFY 0x0100L

#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

// ---------------------------------------------------------------- control messages
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
// From here the values are bits added to the check state, which takes the low two. A BM_GETSTATE
// answer for a checked and pressed box is 0x0005, so mask with 3 before comparing it with
// BST_CHECKED.
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
// Notification codes travel in the high word of WM_COMMAND's wParam, with the control's id in the
// low word and its handle in lParam. Codes repeat across classes, as BN_CLICKED and STN_CLICKED
// are both 0, so settle which control sent it before reading the code.
#define BN_CLICKED 0
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

#define EM_GETSEL 0x00B0
// By Win32 convention wParam is the start and lParam the end of the selection; 0 and -1 select the
// whole text.
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
// The same number as EM_LIMITTEXT, so a switch that lists both as cases will not compile.
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// Index 0 is a valid item, so compare results with CB_ERR instead of testing for zero.
// CB_SETCURSEL with -1 clears the selection and by Win32 convention also answers CB_ERR, although
// nothing failed.
#define CB_ERR (-1)
#define CB_GETEDITSEL 0x0140
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
// The message has room for an index and a buffer address but not for a buffer size. Ask
// CB_GETLBTEXTLEN first and provide that length plus one for the NUL.
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CBN_SELCHANGE 1
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9

#define STN_CLICKED 0

// Packs both limits into lParam as 16-bit halves: 0 to 100 is MAKELPARAM(0, 100), 0x00640000. A
// limit above 65535 needs PBM_SETRANGE32, which takes the low limit in wParam and the high one in
// lParam.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
struct PBRANGE {
    int iLow;
    int iHigh;
};
#define PROGRESS_CLASSA "msctls_progress32"
#define PROGRESS_CLASS PROGRESS_CLASSA

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Goes in the high word of the DM_GETDEFID answer, above the button's id: default button 1 gives
// 0x534B0001. Check the high word before using the low one, since an answer of 0 means no default
// button.
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
// The same bit as DLGC_WANTMESSAGE. These flags are a control's answer to WM_GETDLGCODE, by which
// the dialog manager learns which keys to leave to the control instead of using them for
// navigation.
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// ---------------------------------------------------------------- dialog results, boxes
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
// Stored in the WORD id of a DLGITEMTEMPLATE this becomes 0xFFFF, so an id read from there
// compares equal to 65535 and not to -1. Several statics may share it, which makes it useless for
// finding one of them with GetDlgItem.
#define IDC_STATIC (-1)

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
// A box type is made of separate number fields: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is
// 0x124, which the three masks split into 4, 0x20 and 0x100. Combine one value from each field;
// MB_OKCANCEL | MB_ABORTRETRYIGNORE would turn into MB_YESNOCANCEL.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L

// ---------------------------------------------------------------- keys
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
// Key codes are not characters: 0x2E is also the code of '.', and VK_LEFT is that of '%'. Compare
// VK_ values with the wParam of WM_KEYDOWN and WM_KEYUP; WM_CHAR carries a character there.
#define VK_DELETE 0x2E
#define VK_F4 0x73

// ---------------------------------------------------------------- window access
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_ID GWLP_ID
// Offsets into a dialog's extra bytes, spaced for 8-byte pointers: result at 0, procedure at 8,
// user value at 16. The negative indexes above name fields of the window itself instead.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8

// The SWP_NO flags switch parts of SetWindowPos off, so leaving one out means its arguments take
// effect. To move a window and nothing more, pass SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
// 0x15; without SWP_NOSIZE a cx and cy of 0 would be applied as its size.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46

#define MAX_PATH 260

// The cast makes this the lowest int, -2147483648, so it matches the signed x, y, width and height
// parameters and cannot be mistaken for a real coordinate.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// ---------------------------------------------------------------- dialog templates
// The classic layouts. Both are followed by WORD-aligned variable parts (menu,
// class, title, font) and DWORD-aligned item records.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    // The number of item records after the header. A template has no end marker, so a count that
    // disagrees with the records makes a reader stop early or run past the data.
    WORD cdit;
    // Positions and sizes are in dialog units, not pixels: a quarter of the base width across and
    // an eighth of the base height down. With a base width of 6, x = 40 becomes 40 * 6 / 4 = 60
    // pixels. MapDialogRect is the call for this conversion.
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
// Each structure is two DWORDs and five 16-bit fields, 18 bytes. Without the two-byte packing the
// size would round up to 20, and whatever follows the structure would be read two bytes late.
static_assert(sizeof(DLGTEMPLATE) == 18, "DLGTEMPLATE");
static_assert(sizeof(DLGITEMTEMPLATE) == 18, "DLGITEMTEMPLATE");
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;

// Dialog initialisation data (type 240): records of control id, message, byte
// count and bytes, ended by a zero id.
#define RT_DLGINIT MAKEINTRESOURCE(240)

// ---------------------------------------------------------------- common dialogs
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

#define FNERR_BUFFERTOOSMALL 0x3003
#define FNERR_INVALIDFILENAME 0x3002
#define CDERR_STRUCTSIZE 0x0001

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
struct OPENFILENAMEA {
    // Set to sizeof(OPENFILENAMEA) after zeroing the whole structure, so that unused pointers are
    // null and unused flags clear.
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;        // pairs of NUL-ended description and pattern, then a NUL
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;        // 1-based
    // Read as well as written, so start it with a NUL when there is no name to propose. nMaxFile
    // is its capacity with the final NUL: MAX_PATH leaves 259 characters.
    LPSTR lpstrFile;           // in: initial name; out: the chosen full Windows path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    // By Win32 convention this and nFileExtension are indexes into lpstrFile: for C:\dir\a.txt the
    // name starts at 7 and the extension, past its dot, at 9.
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
typedef OPENFILENAMEA* LPOPENFILENAMEA;
typedef OPENFILENAMEA OPENFILENAME;

// The file dialog's own controls, found by the driver by id or by text.
#define IDC_FILEDLG_NAME 0x0480     // edit "File name:"
#define IDC_FILEDLG_TYPE 0x0470     // combo "Save as type:"

extern "C" {

// ---------------------------------------------------------------- classes and windows
WIN32_API ATOM RegisterClassA(const WNDCLASSA* wc);
// By Win32 convention WM_NCCREATE and WM_CREATE reach the window procedure before this returns, so
// the procedure must not rely on a handle the caller has yet to store; `param` is how it receives
// data that early. For a child window `menu` carries the control id, cast to a handle.
WIN32_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                               int x, int y, int width, int height, HWND parent, HMENU menu,
                               HINSTANCE instance, LPVOID param);
WIN32_API BOOL DestroyWindow(HWND hwnd);
WIN32_API BOOL IsWindow(HWND hwnd);
WIN32_API BOOL IsWindowVisible(HWND hwnd);
WIN32_API BOOL IsWindowEnabled(HWND hwnd);
WIN32_API BOOL EnableWindow(HWND hwnd, BOOL enable);   // returns TRUE if it was disabled
WIN32_API BOOL ShowWindow(HWND hwnd, int cmd);         // returns TRUE if it was visible
WIN32_API HWND GetParent(HWND hwnd);
WIN32_API HWND GetWindow(HWND hwnd, UINT cmd);
WIN32_API BOOL IsChild(HWND parent, HWND hwnd);
WIN32_API HWND GetDlgItem(HWND dialog, int id);
WIN32_API int GetDlgCtrlID(HWND hwnd);
// `size` counts the NUL, so a full copy needs GetWindowTextLengthA plus one.
WIN32_API int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
WIN32_API int GetWindowTextLengthA(HWND hwnd);
WIN32_API BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
WIN32_API int GetClassNameA(HWND hwnd, LPSTR buffer, int size);
// Returns 32 bits, which suits styles and ids. Read pointer values, such as GWLP_WNDPROC or an
// address in GWLP_USERDATA, through GetWindowLongPtrA, or a 64-bit build loses their upper half.
WIN32_API LONG GetWindowLongA(HWND hwnd, int index);
WIN32_API LONG SetWindowLongA(HWND hwnd, int index, LONG value);
WIN32_API LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
// Returns the previous value. When replacing GWLP_WNDPROC, keep that value and hand unhandled
// messages to it through CallWindowProcA, or the control loses its built-in behaviour.
WIN32_API LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
WIN32_API BOOL GetWindowRect(HWND hwnd, LPRECT rect);
// Client coordinates start at 0,0, so right and bottom are the width and height. GetWindowRect
// answers in screen coordinates; convert before mixing the two.
WIN32_API BOOL GetClientRect(HWND hwnd, LPRECT rect);
WIN32_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
WIN32_API BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
WIN32_API BOOL ScreenToClient(HWND hwnd, LPPOINT point);
WIN32_API BOOL ClientToScreen(HWND hwnd, LPPOINT point);
// A RECT has the layout of two POINTs, four LONGs in a row, so one can be converted by passing its
// address cast to LPPOINT with a count of 2.
WIN32_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
WIN32_API BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
WIN32_API BOOL UpdateWindow(HWND hwnd);

// ---------------------------------------------------------------- messages
WIN32_API LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message and returns before it is handled, so lParam must not point to a local
// variable of the caller. SendMessageA returns after handling and can take such an address.
WIN32_API BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WIN32_API BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
// Call before DispatchMessageA: by Win32 convention this is the step that turns WM_KEYDOWN into
// WM_CHAR, without which an edit control receives no typed text.
WIN32_API BOOL TranslateMessage(const MSG* msg);
WIN32_API LRESULT DispatchMessageA(const MSG* msg);
WIN32_API LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WIN32_API LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The high bit means the key is down, which makes the SHORT negative: test for < 0. The low bit is
// the toggle state, so a plain nonzero test can also hit for a released key.
WIN32_API SHORT GetKeyState(int virtualKey);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ---------------------------------------------------------------- focus
// SetFocus sends WM_KILLFOCUS to the old window and then WM_SETFOCUS to the new
// one, unless the focus moved elsewhere meanwhile. Returns the previous focus.
WIN32_API HWND SetFocus(HWND hwnd);
WIN32_API HWND GetFocus(void);
WIN32_API HWND GetActiveWindow(void);

// ---------------------------------------------------------------- dialogs
WIN32_API HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                                  DLGPROC proc, LPARAM param);
WIN32_API HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate,
                                          HWND parent, DLGPROC proc, LPARAM param);
// Returns after the dialog has ended, with the value given to EndDialog, whereas the CreateDialog
// calls return a window handle at once. End a dialog from here with EndDialog, and one from
// CreateDialog with DestroyWindow.
WIN32_API INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                                  DLGPROC proc, LPARAM param);
WIN32_API INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate,
                                          HWND parent, DLGPROC proc, LPARAM param);
WIN32_API BOOL EndDialog(HWND dialog, INT_PTR result);
WIN32_API LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Offer a message to this before TranslateMessage and DispatchMessageA, and skip both when it
// returns TRUE; otherwise a key used for navigation would be processed twice.
WIN32_API BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
WIN32_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
WIN32_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
WIN32_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
WIN32_API LONG GetDialogBaseUnits(void);
WIN32_API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
WIN32_API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
// A result of 0 can be a real zero or text that is no number, and `translated` tells them apart.
// With isSigned a negative value comes back in the UINT, so cast the result to int.
WIN32_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
WIN32_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
WIN32_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
WIN32_API UINT IsDlgButtonChecked(HWND dialog, int id);
// Works on the id range first to last, so the buttons of one group need consecutive ids; an
// unrelated control numbered in between would fall inside the range.
WIN32_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
WIN32_API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

// A message box is an ordinary modal dialog (title, text static with id 0xFFFF,
// buttons with the IDOK.. ids) run by the same dialog manager.
WIN32_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
WIN32_API BOOL MessageBeep(UINT type);

// The save and open dialogs are modal dialogs of this window system ("Save As" /
// "Open", a name edit, a type combo, a Save/Open and a Cancel button).
WIN32_API BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
WIN32_API BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
// By Win32 convention the file dialogs return FALSE both on cancel and on failure. Ask here
// straight afterwards: 0 means the user cancelled, otherwise the value is a CDERR_ or FNERR_ code.
WIN32_API DWORD CommDlgExtendedError(void);

// ---------------------------------------------------------------- screen, rectangles
WIN32_API int GetSystemMetrics(int index);
WIN32_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
WIN32_API BOOL SetRectEmpty(LPRECT rect);
WIN32_API BOOL CopyRect(LPRECT dst, LPCRECT src);
WIN32_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
WIN32_API BOOL InflateRect(LPRECT rect, int dx, int dy);
WIN32_API BOOL IsRectEmpty(LPCRECT rect);
WIN32_API BOOL PtInRect(LPCRECT rect, POINT point);
WIN32_API BOOL EqualRect(LPCRECT a, LPCRECT b);
// The overlap of left 0, right 10 with left 5, right 20 is left 5, right 10. By Win32 convention,
// rectangles that merely touch do not overlap: the result is FALSE and dst is set empty.
WIN32_API BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
WIN32_API BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
// By Win32 convention the product is held in 64 bits and the quotient rounded to the nearest
// integer, so MulDiv(7, 3, 2) is 11, where 7 * 3 / 2 gives 10. A zero denominator or a result that
// overflows gives -1.
WIN32_API int MulDiv(int number, int numerator, int denominator);

}  // extern "C"

#define CreateWindowEx CreateWindowExA
// Function-like, so it needs its argument list; take the address of CreateWindowExA when a
// function pointer is wanted.
#define CreateWindowA(cls, name, style, x, y, w, h, parent, menu, inst, param) \
    CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
#define CreateWindow CreateWindowA
#define RegisterClass RegisterClassA
#define WNDCLASS WNDCLASSA
// These names are replaced as bare tokens in any code after the include, class members too: a
// method called GetWindowText becomes GetWindowTextA. Its declaration and its callers must agree
// on including this header, or they end up with different names.
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define SetWindowText SetWindowTextA
#define GetClassName GetClassNameA
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define DefWindowProc DefWindowProcA
#define CallWindowProc CallWindowProcA
#define CreateDialogParam CreateDialogParamA
#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define DialogBoxParam DialogBoxParamA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define DefDlgProc DefDlgProcA
#define IsDialogMessage IsDialogMessageA
#define GetDlgItemText GetDlgItemTextA
#define SetDlgItemText SetDlgItemTextA
#define SendDlgItemMessage SendDlgItemMessageA
#define MessageBox MessageBoxA
#define GetSaveFileName GetSaveFileNameA
#define GetOpenFileName GetOpenFileNameA
