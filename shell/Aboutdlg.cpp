// The About box.
#include "Aboutdlg.h"

namespace {

const char kFontFace[] = "Arial";
constexpr int kFontHeight = 20;
constexpr int kFontWidth = 10;
constexpr int kEditionWeight = 400;
constexpr int kThinWeight = 200;
constexpr COLORREF kLinkColour = RGB(0, 0, 255);
constexpr COLORREF kEditionColour = RGB(255, 0, 0);

}  // namespace

Aboutdlg::Aboutdlg(CWnd* parent) : CDialog(static_cast<UINT>(IDD), parent) {}

// The fonts go with their members, after the window: nothing paints with them then.
Aboutdlg::~Aboutdlg() = default;

void Aboutdlg::DoDataExchange(CDataExchange* /*dx*/) {}

BEGIN_MESSAGE_MAP(Aboutdlg, CDialog)
    ON_WM_SHOWWINDOW()
    ON_BN_CLICKED(IDC_ABOUT_LINK, OnLinkClicked)
    ON_WM_CTLCOLOR()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL Aboutdlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* link = GetDlgItem(IDC_ABOUT_LINK)) {
        link->GetWindowRect(&m_rcLink);
        ScreenToClient(&m_rcLink);
    }
    return TRUE;
}

// Runs on every WM_SHOWWINDOW, hiding included. The fonts of the last showing
// are deleted first: the labels let go of them as the new ones are set.
void Aboutdlg::OnShowWindow(BOOL /*show*/, UINT /*status*/) {
    Default();
    SetLabelFont(&m_editionFont, IDC_ABOUT_EDITION, kEditionWeight, FALSE);
    SetLabelFont(&m_linkFont, IDC_ABOUT_LINK, kThinWeight, TRUE);
    SetLabelFont(&m_productFont, IDC_ABOUT_PRODUCT, kThinWeight, FALSE);
}

void Aboutdlg::SetLabelFont(CFont* font, int labelId, int weight, BYTE underline) {
    CWnd* label = GetDlgItem(labelId);
    HFONT old = *font;
    font->Detach();
    font->CreateFont(kFontHeight, kFontWidth, 0, 0, weight, FALSE, underline, FALSE, ANSI_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_MODERN,
                     kFontFace);
    if (label) label->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*font)), TRUE);
    if (old) ::DeleteObject(old);
}

// The static has no notify style, so this never runs; the click reaches
// OnLButtonDown instead.
void Aboutdlg::OnLinkClicked() { OpenWebAddress(); }

HBRUSH Aboutdlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    if (!dc || !wnd) return brush;
    int id = wnd->GetDlgCtrlID();
    if (id == IDC_ABOUT_LINK) dc->SetTextColor(kLinkColour);
    else if (id == IDC_ABOUT_EDITION) dc->SetTextColor(kEditionColour);
    return brush;
}

// Strictly inside: a point on the rectangle's edge is not over the link.
bool Aboutdlg::OverLink(CPoint point) const {
    return m_rcLink.left < point.x && point.x < m_rcLink.right && m_rcLink.top < point.y &&
           point.y < m_rcLink.bottom;
}

// A missing cursor resource gives no cursor at all over the link.
void Aboutdlg::OnMouseMove(UINT /*flags*/, CPoint point) {
    if (OverLink(point)) ::SetCursor(::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_HAND_CURSOR)));
    Default();
}

void Aboutdlg::OnLButtonDown(UINT /*flags*/, CPoint point) {
    if (OverLink(point)) OpenWebAddress();
    Default();
}

// Whether the address opened is not looked at: a failure shows nothing.
void Aboutdlg::OpenWebAddress() {
    ::ShellExecute(nullptr, "open", ORVANE_WEB_ADDRESS, nullptr, nullptr, SW_SHOWNORMAL);
}
