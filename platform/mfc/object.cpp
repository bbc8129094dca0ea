// CObject allocation and the exceptions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "afxwin.h"

namespace {

// Asked by CObject::operator new before each allocation; null means no hook is installed. A hook
// that returns zero makes that allocation fail as if memory had run out.
AFX_ALLOC_HOOK g_allocHook = nullptr;
LONG g_requestNumber = 0;

// Static objects thrown by address, so reporting exhausted memory needs no new CMemoryException
// from the heap. Handlers catch them by pointer and must not free them.
CMemoryException g_memoryException(FALSE);
CUserException g_userException(FALSE);

}  // namespace

// Hands back the previous hook so that a caller can put it back afterwards.
AFX_ALLOC_HOOK AfxSetAllocHook(AFX_ALLOC_HOOK hook) {
    AFX_ALLOC_HOOK old = g_allocHook;
    g_allocHook = hook;
    return old;
}

// The counter goes up before the hook is asked, so the first request has number 1 and a refused
// request still uses one up. The hook runs ahead of malloc, so a refusal leaves nothing to free.
// Failure throws and never returns null.
void* CObject::operator new(size_t size) {
    ++g_requestNumber;
    if (g_allocHook && !g_allocHook(size, TRUE, g_requestNumber)) AfxThrowMemoryException();
    // malloc(0) may return null, which the next check would take for lack of memory; asking for
    // one byte avoids that.
    void* p = std::malloc(size ? size : 1);
    if (!p) AfxThrowMemoryException();
    return p;
}

void CObject::operator delete(void* p) noexcept {
    std::free(p);
}

void AfxThrowMemoryException() {
    throw static_cast<CMemoryException*>(&g_memoryException);
}

void AfxThrowUserException() {
    throw static_cast<CUserException*>(&g_userException);
}

// The base class has no text of its own: it leaves an empty string and returns FALSE, which makes
// ReportError use its general message. The help context is cleared first, even when the buffer is
// unusable.
BOOL CException::GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext) const {
    if (helpContext) *helpContext = 0;
    if (!buffer || size == 0) return FALSE;
    buffer[0] = '\0';
    return FALSE;
}

int CException::ReportError(UINT type, UINT) const {
    char text[256];
    if (!GetErrorMessage(text, sizeof text)) std::snprintf(text, sizeof text, "An unsupported operation was attempted.");
    // A type of 0 counts as "not given", although it is also the value of MB_OK, so the box then
    // gets the exclamation icon.
    return AfxMessageBox(text, type ? type : MB_OK | MB_ICONEXCLAMATION);
}

// Handlers call this instead of using delete, because only an object marked for automatic deletion
// may be freed; UpdateData does so with the user exception it catches.
void CException::Delete() {
    if (m_bAutoDelete) delete this;
}

BOOL CMemoryException::GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext) const {
    if (helpContext) *helpContext = 0;
    if (!buffer || size == 0) return FALSE;
    std::snprintf(buffer, size, "%s", "Out of memory.");
    return TRUE;
}
