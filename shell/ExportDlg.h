// The options dialog "Export Pages": which pages to export and in which form.
#pragma once

#include <afxwin.h>

#include "resource.h"

// The item index of the format combo.
enum ExportFormat {
    EXPORT_FORMAT_TEXT = 0,
    EXPORT_FORMAT_HTML = 1,
    EXPORT_FORMAT_BMP = 2,
    EXPORT_FORMAT_PNG = 3,
};

// The index of the checked button of the range group.
enum PageRangeMode {
    PAGE_RANGE_ALL = 0,
    PAGE_RANGE_CURRENT = 1,
    PAGE_RANGE_FROM_TO = 2,
};

// A modal dialog on resource 103. The caller sets the fields it wants shown,
// runs DoModal and, after IDOK, reads what the controls showed. Page numbers are
// checked when the focus leaves their field, not again by OK.
class ExportDlg : public CDialog {
public:
    explicit ExportDlg(CWnd* parent = nullptr);
    ~ExportDlg() override;

    enum { IDD = IDD_EXPORT_PAGES };

    int m_nFrom;        // first page of a range, 1-based
    int m_nTo;          // last page of a range, 1-based, inclusive
    int m_nRange;       // a PageRangeMode
    int m_bCompress;    // "Compress blank line"; shown and exchanged, read by nothing
    int m_nFormat;      // an ExportFormat
    int m_nPageCount;   // upper bound of the page checks

protected:
    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* dx) override;

    void OnFromSetFocus();
    void OnToSetFocus();
    void OnFromKillFocus();
    void OnToKillFocus();
    void OnFormatChange();

private:
    void RefusePageNumber(int editId);
};
