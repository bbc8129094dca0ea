// The About box: the product's name and edition, and a link to the maker's web
// page that opens in the user's browser.
#pragma once

#include <afxwin.h>

#include "resource.h"

// A modal dialog on resource 105. Its three labels get their own fonts each
// time the box is shown; the dialog owns them until it is destroyed.
class Aboutdlg : public CDialog {
public:
    explicit Aboutdlg(CWnd* parent = nullptr);
    ~Aboutdlg() override;

    enum { IDD = IDD_ABOUT };

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnShowWindow(BOOL show, UINT status);
    void OnLinkClicked();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    bool OverLink(CPoint point) const;
    static void OpenWebAddress();
    void SetLabelFont(CFont* font, int labelId, int weight, BYTE underline);

    CRect m_rcLink;          // the link static, in client coordinates
    CFont m_editionFont;     // 1016
    CFont m_linkFont;        // 1009
    CFont m_productFont;     // 1017
};
