// CGdiObject, CFont, CBitmap and CDC: memory device contexts over the Win32
// stand-in's GDI, and the wrapper of a window's context that WM_CTLCOLOR
// handlers get.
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
        slot->m_hDC = slot->m_hAttribDC = dc;
    }
    return slot.get();
}

COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }

COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
    if (!bitmap) return nullptr;
    // The wrappers live for the process and detach before they go, so the
    // handles they stand for are never deleted through them. Memory contexts
    // share one stock bitmap, so this holds few entries.
    struct Temporary : CBitmap {
        ~Temporary() override { Detach(); }
    };
    static std::map<HBITMAP, std::unique_ptr<Temporary>> temporaries;
    auto& slot = temporaries[bitmap];
    if (!slot) {
        slot.reset(new Temporary);
        slot->m_hObject = bitmap;
    }
    return slot.get();
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (m_hObject) return FALSE;
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

int CBitmap::GetBitmap(BITMAP* out) const { return ::GetObject(m_hObject, sizeof(BITMAP), out); }

// A window's context (a FromHandle wrapper) is not a memory context: DeleteDC
// refuses it and it stays with its window.
CDC::~CDC() { DeleteDC(); }

BOOL CDC::CreateCompatibleDC(CDC* reference) {
    return Attach(::CreateCompatibleDC(reference ? reference->m_hDC : nullptr));
}

BOOL CDC::Attach(HDC dc) {
    if (!dc || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = dc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    return ::DeleteDC(Detach());
}

int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!m_hDC || !bitmap) return nullptr;
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)));
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, rop);
}
