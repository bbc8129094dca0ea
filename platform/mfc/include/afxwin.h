// The class-library stand-in, windows: message maps, CCmdTarget, CWnd, CDialog,
// dialog data exchange, CWinApp and the module state, CStatic.
#pragma once

#include "afx.h"
#include "afxcoll.h"

class CCmdTarget;
class CWnd;
class CDialog;
class CDataExchange;
class CWinApp;

// ---------------------------------------------------------------- message maps
// Each entry carries a small thunk that unpacks the message for its handler, so
// handlers keep their own signatures and no member pointer is ever cast.
typedef LRESULT (*AFX_MSGTHUNK)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;     // WM_COMMAND: the notification code
    UINT nID;       // WM_COMMAND: the first and last control id
    UINT nLastID;
    AFX_MSGTHUNK pfn;
};
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                               \
protected:                                                  \
    static const AFX_MSGMAP* GetThisMessageMap();           \
    const AFX_MSGMAP* GetMessageMap() const override;       \
                                                            \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                    \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
        using ThisClass [[maybe_unused]] = theClass;                              \
        typedef baseClass TheBaseClass;                                           \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                              \
    {0, 0, 0, 0, nullptr}};                                                            \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                \
    }

#define AFX_ON_NOTIFY_(code, id, memberFxn)                                                  \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),      \
     [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                          \
         static_cast<ThisClass*>(t)->memberFxn();                                            \
         return 0;                                                                           \
     }},

#define ON_COMMAND(id, memberFxn) AFX_ON_NOTIFY_(0, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) AFX_ON_NOTIFY_(BN_CLICKED, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) AFX_ON_NOTIFY_(STN_CLICKED, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) AFX_ON_NOTIFY_(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) AFX_ON_NOTIFY_(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) AFX_ON_NOTIFY_(EN_CHANGE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) AFX_ON_NOTIFY_(CBN_SELCHANGE, id, memberFxn)

#define ON_WM_SHOWWINDOW()                                                                 \
    {WM_SHOWWINDOW, 0, 0, 0, [](CCmdTarget* t, WPARAM wp, LPARAM lp) -> LRESULT {          \
         static_cast<ThisClass*>(t)->OnShowWindow(static_cast<BOOL>(wp), static_cast<UINT>(lp)); \
         return 0;                                                                         \
     }},
#define ON_WM_MOUSEMOVE()                                                                  \
    {WM_MOUSEMOVE, 0, 0, 0, [](CCmdTarget* t, WPARAM wp, LPARAM lp) -> LRESULT {           \
         static_cast<ThisClass*>(t)->OnMouseMove(static_cast<UINT>(wp),                    \
                                                 CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))); \
         return 0;                                                                         \
     }},
#define ON_WM_LBUTTONDOWN()                                                                \
    {WM_LBUTTONDOWN, 0, 0, 0, [](CCmdTarget* t, WPARAM wp, LPARAM lp) -> LRESULT {         \
         static_cast<ThisClass*>(t)->OnLButtonDown(static_cast<UINT>(wp),                  \
                                                   CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))); \
         return 0;                                                                         \
     }},

// WM_CTLCOLOR: one entry per WM_CTLCOLOR* message, each handing its kind
// (CTLCOLOR_EDIT, CTLCOLOR_STATIC, ...) to the one handler.
#define AFX_ON_CTLCOLOR_(msg, kind)                                                        \
    {msg, 0, 0, 0, [](CCmdTarget* t, WPARAM wp, LPARAM lp) -> LRESULT {                     \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(t)->OnCtlColor(           \
             CDC::FromHandle(reinterpret_cast<HDC>(wp)), CWnd::FromHandle(reinterpret_cast<HWND>(lp)), kind)); \
     }},
#define ON_WM_CTLCOLOR()                                          \
    AFX_ON_CTLCOLOR_(WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX)          \
    AFX_ON_CTLCOLOR_(WM_CTLCOLOREDIT, CTLCOLOR_EDIT)              \
    AFX_ON_CTLCOLOR_(WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX)        \
    AFX_ON_CTLCOLOR_(WM_CTLCOLORBTN, CTLCOLOR_BTN)                \
    AFX_ON_CTLCOLOR_(WM_CTLCOLORDLG, CTLCOLOR_DLG)                \
    AFX_ON_CTLCOLOR_(WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR)    \
    AFX_ON_CTLCOLOR_(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)

struct CPoint : POINT {
    CPoint() : POINT{0, 0} {}
    CPoint(int x, int y) : POINT{x, y} {}
};

struct CRect : RECT {
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}   // NOLINT: implicit, as the class library's
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// ---------------------------------------------------------------- GDI objects
// A CGdiObject owns the object it holds and deletes it when destroyed.
class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // FALSE for a null handle or when one is held already (it stays held).
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    // Deletes the held object; FALSE when none is held.
    BOOL DeleteObject();
};

class CFont : public CGdiObject {
public:
    // FALSE, making nothing, when the object holds a font already: delete it first.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
    BOOL CreateFontIndirect(const LOGFONTA* font);
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
public:
    // A wrapper of `bitmap` that the class library keeps and that never deletes
    // the handle (a temporary object, as the real library hands out).
    static CBitmap* FromHandle(HBITMAP bitmap);

    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    int GetBitmap(BITMAP* out) const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

// A device context: the output handle and the attribute handle (one context
// here): a memory context it made or was given (deleted with it), or a
// window's painting context wrapped by FromHandle (only its text colour).
class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    // A wrapper of `dc` that lives as long as the context does.
    static CDC* FromHandle(HDC dc);
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    BOOL CreateCompatibleDC(CDC* reference);
    BOOL Attach(HDC dc);
    HDC Detach();
    BOOL DeleteDC();
    int GetDeviceCaps(int index) const;
    // The bitmap selected before, or null when the selection failed.
    CBitmap* SelectObject(CBitmap* bitmap);
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
};

// The root of every message map chain.
class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// ---------------------------------------------------------------- CWnd
// A CWnd wraps one window. Windows created or attached through a CWnd are in the
// permanent map until destroyed; FromHandle gives a temporary wrapper for any
// other window, valid until that window is destroyed.
class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;   // destroys the window if it still exists
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();

    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    void SetWindowText(LPCSTR text);
    int GetWindowText(LPSTR buffer, int size) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SetDlgItemText(int id, LPCSTR text);
    int GetDlgItemText(int id, CString& text) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();

    // Reads the controls into the fields (TRUE) or writes the fields into the
    // controls (FALSE); FALSE when a field failed to convert (already told).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Message routing: the message map first, then the default processing.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    LRESULT Default();   // the default processing of the message being handled

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The default answer to WM_CTLCOLOR*: the platform's brush and colours.
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    bool m_bTemporary = false;

    DECLARE_MESSAGE_MAP()

    friend class CDialog;
};

// ---------------------------------------------------------------- CDialog
class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally: IDOK, IDCANCEL, another EndDialog result, or -1
    // when the template is missing or bad.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless; FALSE when it could not be created.
    BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Sends the initialisation data (CB_ADDSTRING records) of the named resource.
    BOOL ExecuteDlgInit(LPCSTR templateName);
    BOOL ExecuteDlgInit(const void* data, size_t size);

protected:
    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

    friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};
INT_PTR AfxDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------- data exchange
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;

    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Gives the last prepared control the focus (an edit with its text selected)
    // and raises CUserException*.
    [[noreturn]] void Fail();
};

// A text that is not a whole number in the int range fails the exchange.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);   // id: the group's first button
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);

// The prompt shown when DDX_Text finds no integer.
#define AFX_PROMPT_PARSE_INT "Please enter an integer."

// ---------------------------------------------------------------- application
class CWinApp : public CCmdTarget {
public:
    // Registers itself as the module's application object. A null name takes the
    // module's file name without its folder and extension.
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    LPCSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    CString m_appName;
};

// One per module (the plug-in, or a test executable): its application object,
// its own handle and the handle its resources are found under.
struct AFX_MODULE_STATE {
    CWinApp* m_pCurrentWinApp = nullptr;
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    LPCSTR m_lpszCurrentAppName = nullptr;
};
AFX_MODULE_STATE* AfxGetModuleState();
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resource);
LPCSTR AfxGetAppName();
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);

// ---------------------------------------------------------------- CStatic
class CStatic : public CWnd {
public:
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
};
