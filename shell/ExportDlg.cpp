// The options dialog "Export Pages".
#include "ExportDlg.h"

#include <cstdio>

namespace {

const char kPageRangeError[] = "Please enter a integer between 1 to %d";
const char kErrorCaption[] = "Error";

// The page checks run one at a time. A refusal moves the focus (the message box
// takes it and gives it back, then the refused field takes it), and each move
// leaves a page field: without this, From 11 and To 10 would refuse each other
// for ever, one message box inside the other.
int g_checkDepth = 0;

struct CheckScope {
    CheckScope() { ++g_checkDepth; }
    ~CheckScope() { --g_checkDepth; }
    CheckScope(const CheckScope&) = delete;
    CheckScope& operator=(const CheckScope&) = delete;
};

}  // namespace

ExportDlg::ExportDlg(CWnd* parent)
    : CDialog(static_cast<UINT>(IDD), parent),
      m_nFrom(0),
      m_nTo(0),
      m_nRange(0),
      m_bCompress(0),
      m_nFormat(0),
      m_nPageCount(0) {}

ExportDlg::~ExportDlg() = default;

void ExportDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_EXPORT_FROM, m_nFrom);
    DDX_Text(dx, IDC_EXPORT_TO, m_nTo);
    DDX_Radio(dx, IDC_EXPORT_RANGE_ALL, m_nRange);
    DDX_Check(dx, IDC_EXPORT_COMPRESS, m_bCompress);
    DDX_CBIndex(dx, IDC_EXPORT_FORMAT, m_nFormat);
}

BEGIN_MESSAGE_MAP(ExportDlg, CDialog)
    ON_EN_SETFOCUS(IDC_EXPORT_FROM, OnFromSetFocus)
    ON_EN_SETFOCUS(IDC_EXPORT_TO, OnToSetFocus)
    ON_EN_KILLFOCUS(IDC_EXPORT_FROM, OnFromKillFocus)
    ON_EN_KILLFOCUS(IDC_EXPORT_TO, OnToKillFocus)
    ON_CBN_SELCHANGE(IDC_EXPORT_FORMAT, OnFormatChange)
END_MESSAGE_MAP()

// Going into a page field chooses "Page Range" at once, and writes every field
// back into its control without reading the controls first.
void ExportDlg::OnFromSetFocus() {
    m_nRange = PAGE_RANGE_FROM_TO;
    UpdateData(FALSE);
}

void ExportDlg::OnToSetFocus() {
    m_nRange = PAGE_RANGE_FROM_TO;
    UpdateData(FALSE);
}

void ExportDlg::RefusePageNumber(int editId) {
    char text[64];
    std::snprintf(text, sizeof text, kPageRangeError, m_nPageCount);
    MessageBox(text, kErrorCaption, MB_OK | MB_ICONHAND);
    if (CWnd* edit = GetDlgItem(editId)) edit->SetFocus();
}

// The result of the read is not looked at: a field that is no integer keeps
// its previous value, which is what gets checked.
void ExportDlg::OnFromKillFocus() {
    if (g_checkDepth) return;
    CheckScope scope;
    UpdateData(TRUE);
    if (m_nFrom < 1 || m_nFrom > m_nPageCount) RefusePageNumber(IDC_EXPORT_FROM);
}

void ExportDlg::OnToKillFocus() {
    if (g_checkDepth) return;
    CheckScope scope;
    UpdateData(TRUE);
    if (m_nTo < 1 || m_nTo > m_nPageCount || m_nTo < m_nFrom) RefusePageNumber(IDC_EXPORT_TO);
}

// "Compress blank line" only applies to plain text; its checked state stays.
void ExportDlg::OnFormatChange() {
    UpdateData(TRUE);
    if (CWnd* compress = GetDlgItem(IDC_EXPORT_COMPRESS)) compress->EnableWindow(m_nFormat == EXPORT_FORMAT_TEXT);
}
