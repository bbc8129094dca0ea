// The progress dialog "DG_COUNTER".
#include <cstdio>

#include "Progress.h"

namespace {

const char kCaptionFormat[] = "Progressing page %d of %d ";

// A template control's rectangle in the dialog's client coordinates; empty when
// the template lacks it.
CRect TemplateRect(CWnd* dialog, int id) {
    CRect rect;
    if (CWnd* control = dialog->GetDlgItem(id)) {
        control->GetWindowRect(&rect);
        dialog->ScreenToClient(&rect);
    }
    return rect;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPromptDialog, CDialog)
END_MESSAGE_MAP()

// The dialog is on the screen when the constructor returns: OnInitDialog runs
// inside the creation. A failed creation leaves an object without windows,
// whose updates then go nowhere.
CPromptDialog::CPromptDialog(HWND parent) : CDialog(), m_nTotal(0), m_nCurrent(0) {
    Create(IDD_COUNTER, CWnd::FromHandle(parent));
}

// The members go first (the caption, then the bar), then the dialog window.
CPromptDialog::~CPromptDialog() = default;

// The new controls share their rectangles with the template's own 1000 and 1004,
// which are never updated; everything goes to the members.
BOOL CPromptDialog::OnInitDialog() {
    CenterWindowOnScreen(m_hWnd);
    m_progressBar.Create(WS_CHILD | WS_VISIBLE, TemplateRect(this, IDC_COUNTER_PROGRESS), this,
                         IDC_COUNTER_PROGRESS);
    char text[256];
    std::snprintf(text, sizeof text, kCaptionFormat, 1, 0);
    m_caption.Create(text, WS_CHILD | WS_VISIBLE | SS_LEFT, TemplateRect(this, IDC_COUNTER_CAPTION), this,
                     IDC_COUNTER_CAPTION);
    LRESULT font = SendMessage(WM_GETFONT);
    m_caption.SendMessage(WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return FALSE;
}

// The bar's maximum is n - 1 as an unsigned 16-bit value (0 gives 65535). The
// subtraction is done unsigned, so no duration overflows.
void CPromptDialog::SetRange(int n) {
    WORD maximum = static_cast<WORD>((static_cast<unsigned>(n) - 1u) & 0xFFFFu);
    m_progressBar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, maximum));
    m_nTotal = n == 0 ? 100 : n;
    m_nCurrent = 0;
}

// The bar gets the value itself and keeps its position inside its range.
void CPromptDialog::SetPos(int v) {
    m_nCurrent = v < m_nTotal ? v : m_nTotal;
    m_progressBar.SendMessage(PBM_SETPOS, static_cast<WPARAM>(v));
    SetCaption(v);
}

void CPromptDialog::SetCaption(int v) {
    char text[256];
    std::snprintf(text, sizeof text, kCaptionFormat, v, m_nTotal);
    m_caption.SetWindowText(text);
}

void CenterWindowOnScreen(HWND window) {
    if (!window) return;
    RECT rect;
    if (!GetWindowRect(window, &rect)) return;
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    OffsetRect(&rect, x - rect.left, y - rect.top);
    MoveWindow(window, rect.left, rect.top, width, height, FALSE);
}
