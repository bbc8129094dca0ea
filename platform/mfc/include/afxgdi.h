// The class-library stand-in, GDI: CGdiObject, CBitmap and CDC, thin owners of
// the Win32 stand-in's handles.
#pragma once

#include "afx.h"

// Owns one GDI object handle; deletes it when destroyed, unless detached.
class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }

    HGDIOBJ m_hObject = nullptr;
};

class CBitmap : public CGdiObject {
public:
    // A wrapper of `bitmap` that the class library keeps and never deletes the
    // handle of (a temporary object, as the real library hands out).
    static CBitmap* FromHandle(HBITMAP bitmap);

    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    int GetBitmap(BITMAP* out) const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

// A device context: the output handle and the attribute handle (one context
// here). The destructor deletes a context it owns.
class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL CreateCompatibleDC(CDC* reference);
    BOOL Attach(HDC dc);
    HDC Detach();
    BOOL DeleteDC();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    int GetDeviceCaps(int index) const;
    // The bitmap selected before, or null when the selection failed.
    CBitmap* SelectObject(CBitmap* bitmap);
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
};
