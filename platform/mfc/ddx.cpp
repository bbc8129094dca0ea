// Dialog data exchange.
#include <climits>

#include "afxwin.h"

// TRUE moves data from the controls into the variables, FALSE the other way.
CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

// Remembers the control so that Fail can return the user to it.
HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND control = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// Does not return: it ends the exchange by throwing, so later fields are not processed. Focus
// moves only when saving.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl && IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        // Checked again because the focus change runs handlers that may destroy the control. The
        // range 0 to -1 selects all the text, ready for retyping.
        if (m_bEditLastControl && IsWindow(m_hWndLastControl))
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

namespace {

// Blanks around an optional sign and at least one digit; the value must fit.
bool ParseInt(const CString& text, int* value) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Stops before `v` itself can overflow. The extra 1 lets -2147483648 through, while a
        // positive 2147483648 is refused by the range check below.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return false;
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    *value = static_cast<int>(v);
    return true;
}

// Sets the text only when it differs, so an unchanged field is not rewritten.
void SetTextIfChanged(HWND control, LPCSTR text) {
    CWnd* wnd = CWnd::FromHandle(control);
    if (!wnd) return;
    CString old;
    wnd->GetWindowText(old);
    if (old != text) wnd->SetWindowText(text);
}

}  // namespace

// On bad input Fail throws, so `value` keeps its old number.
void DDX_Text(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        CString text;
        if (CWnd* wnd = CWnd::FromHandle(control)) wnd->GetWindowText(text);
        int parsed = 0;
        if (!ParseInt(text, &parsed)) {
            AfxMessageBox(AFX_PROMPT_PARSE_INT, MB_OK | MB_ICONEXCLAMATION);
            dx->Fail();
        }
        value = parsed;
    } else {
        CString text;
        text.Format("%d", value);
        SetTextIfChanged(control, text);
    }
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareEditCtrl(id);
    CWnd* wnd = CWnd::FromHandle(control);
    // A missing control leaves `value` unchanged in either direction.
    if (!wnd) return;
    if (dx->m_bSaveAndValidate)
        wnd->GetWindowText(value);
    else
        SetTextIfChanged(control, value);
}

// `id` names the first button of the group, and `value` is the position among its radio buttons:
// with the second of three checked it is 1, with none checked -1. Other controls in the group are
// passed over without using up a position.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    do {
        if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (dx->m_bSaveAndValidate) {
                if (SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                SendMessageA(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        // Steps before testing, because the first control normally carries WS_GROUP itself; the
        // next one that does starts another group.
        control = GetWindow(control, GW_HWNDNEXT);
    } while (control && !(GetWindowLongA(control, GWL_STYLE) & WS_GROUP));
}

// The value is the button's check state, so a three-state box can also give 2.
void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0));
    else
        SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// No selection reads as -1, and writing -1 clears the selection.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
    else
        SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
