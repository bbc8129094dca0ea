// CGdiObject, CFont and the device-context wrapper that WM_CTLCOLOR handlers get.
#include <map>
#include <memory>

#include "afxwin.h"

namespace {

// Wrappers of device contexts handed to handlers. A context that is gone
// answers CLR_INVALID; its wrapper goes at the next look-up.
std::map<HDC, std::unique_ptr<CDC>>& Wrappers() {
    static std::map<HDC, std::unique_ptr<CDC>> map;
    return map;
}

void PurgeWrappers() {
    auto& map = Wrappers();
    for (auto it = map.begin(); it != map.end();)
        it = ::GetTextColor(it->first) == CLR_INVALID ? map.erase(it) : std::next(it);
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (!object || m_hObject) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    return ::DeleteObject(Detach());
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
    if (m_hObject) return FALSE;
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font) {
    if (m_hObject) return FALSE;
    return Attach(::CreateFontIndirectA(font));
}

CDC* CDC::FromHandle(HDC dc) {
    if (!dc || ::GetTextColor(dc) == CLR_INVALID) return nullptr;
    PurgeWrappers();
    auto& slot = Wrappers()[dc];
    if (!slot) {
        slot.reset(new CDC);
        slot->m_hDC = dc;
    }
    return slot.get();
}

COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }

COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
