// CFileDialog over the Win32 stand-in's save and open dialogs.
#include <cstring>

#include "afxdlgs.h"

// Fills an OPENFILENAMEA that points into the object's own buffers and strings, which DoModal
// hands to the Win32 open or save dialog. The getters then work from the path held in that buffer
// on each call, so before DoModal they describe the initial name.
CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : CDialog(static_cast<LPCSTR>(nullptr), parent), m_bOpenFileDialog(openFileDialog) {
    std::memset(&m_ofn, 0, sizeof m_ofn);
    std::memset(m_szFileName, 0, sizeof m_szFileName);
    std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
    if (fileName) {
        size_t n = strnlen(fileName, sizeof m_szFileName - 1);
        std::memcpy(m_szFileName, fileName, n);
    }
    if (defaultExt) m_strDefExt = defaultExt;
    if (filter) {
        m_strFilter = filter;
        // "Text|*.txt|" becomes Text, NUL, *.txt, NUL; the string's own terminator adds the second
        // NUL that ends the list.
        m_strFilter.Replace('|', '\0');
    }
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.lpstrDefExt = defaultExt ? m_strDefExt.GetString() : nullptr;
    m_ofn.lpstrFilter = filter ? m_strFilter.GetString() : nullptr;
    m_ofn.nFilterIndex = 1;
}

INT_PTR CFileDialog::DoModal() {
    m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // A dialog that fails returns zero just as a cancelled one does, so both give IDCANCEL.
    BOOL ok = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
    CString path(m_ofn.lpstrFile);
    int cut = path.ReverseFind('\\');
    return cut >= 0 ? path.Mid(cut + 1) : path;
}

CString CFileDialog::GetFileExt() const {
    // Dots are searched in the last component only: "C:\a.b\c" has no extension, while "x.tar.gz"
    // gives "gz".
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}
