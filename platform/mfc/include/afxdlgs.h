// The class library's file dialog (the Win32 stand-in's save and open dialogs).
#pragma once

#include "afxwin.h"

class CFileDialog : public CDialog {
public:
    // `filter` is "description|pattern|...|" (each '|' becomes a NUL); the initial
    // name is cut to the name buffer.
    explicit CFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                         CWnd* parent = nullptr);

    // IDOK with the choice in m_ofn, or IDCANCEL.
    INT_PTR DoModal() override;
    CString GetPathName() const;   // the chosen Windows path
    CString GetFileName() const;   // its last component, with the extension
    CString GetFileExt() const;
    CString GetFileTitle() const;  // the name without the extension

    OPENFILENAMEA m_ofn;

protected:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    CString m_strDefExt;
    char m_szFileName[MAX_PATH];
    char m_szFileTitle[64];
};
