// CDialog: modal and modeless dialogs run by the Win32 stand-in's dialog
// manager, with the class's message map behind AfxDlgProc.
#include <cstring>

#include "afxwin.h"
#include "mfc_private.h"

namespace {

// Win16 numbering of CB_ADDSTRING in initialisation data, as resource compilers write it.
constexpr WORD kDlgInitAddString16 = 0x0403;

// Recognises the one message that g_default describes and marks it consumed, so an identical
// message sent later is dispatched normally.
bool IsDefaultedMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    mfc::DefaultFrame* f = mfc::g_default;
    if (!f || f->consumed || f->hwnd != hwnd || f->msg != msg || f->wParam != wParam || f->lParam != lParam)
        return false;
    f->consumed = true;
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

// A class-library exception never leaves a window procedure: it is reported to
// the user and the message counts as handled.
INT_PTR AfxDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Answering FALSE leaves the message to the dialog manager's default handling; dispatching it
    // would run the class's handlers again.
    if (IsDefaultedMessage(hwnd, msg, wParam, lParam)) return FALSE;
    CWnd* wnd = nullptr;
    if (msg == WM_INITDIALOG) {
        // `lParam` is the `this` pointer that DoModal or Create passed in. Handle and map are set
        // before OnInitDialog, which needs `m_hWnd`, and so that later messages find the object.
        CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
        if (!dialog) return TRUE;
        dialog->m_hWnd = hwnd;
        mfc::MapPermanent(hwnd, dialog);
        wnd = dialog;
    } else {
        wnd = CWnd::FromHandlePermanent(hwnd);
    }
    // Messages that arrive before WM_INITDIALOG have no object yet and get default handling.
    if (!wnd) return FALSE;
    // Lives on the stack and links to the message being handled outside it, so nested messages
    // unwind in order.
    mfc::CurrentMessage current{hwnd, msg, wParam, lParam, mfc::g_current};
    mfc::g_current = &current;
    INT_PTR answer = FALSE;
    try {
        if (msg == WM_INITDIALOG) {
            answer = static_cast<CDialog*>(wnd)->OnInitDialog();
        } else {
            LRESULT result = 0;
            if (wnd->OnWndMsg(msg, wParam, lParam, &result)) {
                // The handler may have destroyed the window. A dialog procedure's return value
                // only says whether it handled the message; the real result travels in
                // DWLP_MSGRESULT.
                if (IsWindow(hwnd)) SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
                // A dialog procedure answers WM_CTLCOLOR* with the brush itself.
                answer = msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC ? result : TRUE;
            }
        }
    } catch (CException* e) {
        e->ReportError(MB_OK | MB_ICONEXCLAMATION);
        e->Delete();
        // For WM_INITDIALOG, FALSE tells the dialog manager not to set the default focus.
        answer = msg == WM_INITDIALOG ? FALSE : TRUE;
    }
    // Reached after a caught exception as well, so g_current does not keep pointing at this stack
    // frame.
    mfc::g_current = current.outer;
    return answer;
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCE(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

// The result is the value given to EndDialog, or that of a failed DialogBoxParamA. An unset parent
// is passed as null.
INT_PTR CDialog::DoModal() {
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    INT_PTR result = ::DialogBoxParamA(AfxGetResourceHandle(), m_lpszTemplateName, parent, AfxDlgProc,
                                       reinterpret_cast<LPARAM>(this));
    // Detaches the object from the finished window, so it can be run again.
    if (m_hWnd) {
        mfc::UnmapPermanent(m_hWnd);
        m_hWnd = nullptr;
    }
    return result;
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
    // Stored before the window is created, because OnInitDialog runs inside CreateDialogParamA and
    // reads the template name.
    m_lpszTemplateName = templateName;
    m_pParentWnd = parent;
    HWND hwnd = ::CreateDialogParamA(AfxGetResourceHandle(), templateName, parent ? parent->m_hWnd : nullptr,
                                     AfxDlgProc, reinterpret_cast<LPARAM>(this));
    if (!hwnd) {
        // Creation can fail after WM_INITDIALOG has already mapped the handle, so that mapping is
        // undone.
        if (m_hWnd) mfc::UnmapPermanent(m_hWnd);
        m_hWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    return Create(MAKEINTRESOURCE(templateId), parent);
}

void CDialog::EndDialog(int result) {
    ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog() {
    // List entries must be in place before UpdateData(FALSE), since DDX_CBIndex can only select an
    // entry that exists.
    if (!ExecuteDlgInit(m_lpszTemplateName)) {
        // DoModal then returns -1.
        EndDialog(-1);
        return FALSE;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // Failed validation keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// A missing template name or resource counts as success; only malformed data or a failed insertion
// gives FALSE.
BOOL CDialog::ExecuteDlgInit(LPCSTR templateName) {
    if (!templateName) return TRUE;
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC res = FindResourceA(module, templateName, RT_DLGINIT);
    if (!res) return TRUE;   // a dialog without initialisation data
    const void* data = LockResource(LoadResource(module, res));
    return ExecuteDlgInit(data, SizeofResource(module, res));
}

// Records: WORD control id, WORD message, DWORD byte count, the bytes; a zero id
// ends them. A record that runs past the data ends the walk and fails it.
BOOL CDialog::ExecuteDlgInit(const void* data, size_t size) {
    // Example: the bytes E9 03, 03 04, 03 00 00 00, 41 62 00 add "Ab" to control 1001, and the
    // next record starts at offset 11.
    if (!data) return TRUE;
    const BYTE* p = static_cast<const BYTE*>(data);
    size_t pos = 0;
    // `pos` only advances by amounts already checked against the remainder, so the subtraction
    // cannot wrap. Data that ends without a zero id is accepted.
    while (size - pos >= 2) {
        WORD id = static_cast<WORD>(p[pos] | (p[pos + 1] << 8));
        if (id == 0) return TRUE;
        if (size - pos < 8) return FALSE;
        WORD message = static_cast<WORD>(p[pos + 2] | (p[pos + 3] << 8));
        DWORD length = static_cast<DWORD>(p[pos + 4] | (p[pos + 5] << 8) | (p[pos + 6] << 16) |
                                          (static_cast<DWORD>(p[pos + 7]) << 24));
        pos += 8;
        // Compares with what is left and does not add to `pos`, so a huge length cannot overflow
        // the test.
        if (length > size - pos) return FALSE;
        // The text may lack a terminator: strnlen stops at the record's end, and the string copy
        // supplies one.
        std::string text(reinterpret_cast<const char*>(p + pos), strnlen(reinterpret_cast<const char*>(p + pos), length));
        pos += length;
        // Both numberings are sent as the Win32 CB_ADDSTRING; records with other messages are
        // skipped.
        if (message == kDlgInitAddString16 || message == CB_ADDSTRING) {
            // The cast sign-extends the 16-bit id, so 0xFFFF addresses control -1. A negative
            // answer means the entry was not added.
            if (SendDlgItemMessage(static_cast<short>(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())) < 0)
                return FALSE;
        }
    }
    return TRUE;
}
