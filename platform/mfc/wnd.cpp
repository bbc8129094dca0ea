// CCmdTarget and CWnd: the handle maps, message-map routing and the wrappers of
// the window calls.
#include <map>
#include <memory>
#include <vector>

#include "afxwin.h"
#include "mfc_private.h"

namespace {

// Handles of windows tied to a CWnd by Attach or CreateEx. The map does not own these objects, so
// they must take themselves out before they die, as the destructor does. Being a local static, it
// is built on first use and so is ready for global objects as well.
std::map<HWND, CWnd*>& Permanent() {
    static std::map<HWND, CWnd*> map;
    return map;
}

// Wrappers that FromHandle made for windows without a CWnd of their own; this map owns them.
std::map<HWND, std::unique_ptr<CWnd>>& Temporary() {
    static std::map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

// Deletes the wrappers whose window is gone or has since got a permanent object. Pointers to those
// wrappers become invalid here, so a result of FromHandle is for immediate use and not for
// keeping.
void PurgeTemporaries() {
    auto& temps = Temporary();
    for (auto it = temps.begin(); it != temps.end();) {
        if (!IsWindow(it->first) || Permanent().count(it->first)) {
            // Cleared before the erase deletes the wrapper, so its destructor has no window to act
            // on.
            it->second->m_hWnd = nullptr;
            it = temps.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

namespace mfc {

CurrentMessage* g_current = nullptr;
DefaultFrame* g_default = nullptr;

// A null handle is ignored, and a second object for the same handle replaces the first.
void MapPermanent(HWND hwnd, CWnd* wnd) {
    if (hwnd) Permanent()[hwnd] = wnd;
}

void UnmapPermanent(HWND hwnd) {
    Permanent().erase(hwnd);
}

}  // namespace mfc

// CCmdTarget's map is the end of every chain.
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}
// The null base pointer ends the walk over the maps in OnWndMsg, and the entry without a function
// ends the walk over the entries.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
    // A temporary wrapper only borrows its window, so just a permanent object destroys it.
    // Unmapping and clearing the handle come first: DestroyWindow sends messages, and a lookup
    // during them must not find this object while it is being destroyed.
    if (m_hWnd && !m_bTemporary) {
        HWND hwnd = m_hWnd;
        mfc::UnmapPermanent(hwnd);
        m_hWnd = nullptr;
        if (IsWindow(hwnd)) ::DestroyWindow(hwnd);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    auto it = Permanent().find(hwnd);
    if (it == Permanent().end()) return nullptr;
    // The window may have been destroyed without Detach; its stale entry is removed now, before
    // the system can use the same handle value for another window.
    if (!IsWindow(hwnd)) {
        Permanent().erase(it);
        return nullptr;
    }
    return it->second;
}

// Prefers the permanent object and otherwise gives a temporary wrapper, the same one for repeated
// calls while it stays in the map. A null or dead handle gives null, so callers such as GetDlgItem
// return null for a missing control.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
    // Runs before the slot is looked up, so wrappers left from destroyed windows do not pile up.
    PurgeTemporaries();
    auto& slot = Temporary()[hwnd];
    if (!slot) {
        slot.reset(new CWnd);
        slot->m_hWnd = hwnd;
        slot->m_bTemporary = true;
    }
    return slot.get();
}

BOOL CWnd::Attach(HWND hwnd) {
    // Keeps the pairing one to one: an object that already has a handle, or a window that already
    // has a permanent object, is refused.
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return FALSE;
    m_hWnd = hwnd;
    mfc::MapPermanent(hwnd, this);
    return TRUE;
}

// Breaks the link but leaves the window alive; the caller gets the handle, and the destructor will
// no longer destroy the window.
HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd) mfc::UnmapPermanent(hwnd);
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id) {
    return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id) {
    // Only a live window blocks creation; a handle left from a destroyed one is overwritten below.
    if (m_hWnd && IsWindow(m_hWnd)) return FALSE;
    // The rectangle gives corners while the call wants a size: left 10 and right 110 make a width
    // of 100. For a child window the menu argument carries the control id.
    HWND hwnd = ::CreateWindowExA(exStyle, className, windowName, style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top,
                                  parent ? parent->m_hWnd : nullptr,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                                  AfxGetInstanceHandle(), nullptr);
    if (!hwnd) return FALSE;
    // Set only after creation has returned, so messages sent while the window is being created
    // cannot reach this object through an entry made here.
    m_hWnd = hwnd;
    mfc::MapPermanent(hwnd, this);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    HWND hwnd = m_hWnd;
    if (!hwnd) return FALSE;
    // Detached first, so that during the destruction messages the object no longer counts as the
    // owner and its destructor will not destroy the window again. A temporary wrapper keeps its
    // handle until it is purged.
    if (!m_bTemporary) Detach();
    return ::DestroyWindow(hwnd);
}

CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(::GetDlgItem(m_hWnd, id));
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}
void CWnd::SetWindowText(LPCSTR text) {
    ::SetWindowTextA(m_hWnd, text);
}
int CWnd::GetWindowText(LPSTR buffer, int size) const {
    return ::GetWindowTextA(m_hWnd, buffer, size);
}
void CWnd::GetWindowText(CString& text) const {
    // The length leaves out the NUL, hence n + 1 in the call below; GetBuffer's string has that
    // extra byte. The reported length may exceed the real text, so ReleaseBuffer sets the final
    // length.
    int n = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, text.GetBuffer(n), n + 1);
    text.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLengthA(m_hWnd);
}
void CWnd::GetWindowRect(LPRECT rect) const {
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::GetClientRect(LPRECT rect) const {
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::ScreenToClient(LPPOINT point) const {
    ::ScreenToClient(m_hWnd, point);
}
// A RECT holds left, top, right and bottom in that order, so its two corners can be converted in
// place as two POINTs. The rectangle version of ClientToScreen relies on the same layout.
void CWnd::ScreenToClient(LPRECT rect) const {
    if (!rect) return;
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}
void CWnd::ClientToScreen(LPPOINT point) const {
    ::ClientToScreen(m_hWnd, point);
}
void CWnd::ClientToScreen(LPRECT rect) const {
    if (!rect) return;
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}
BOOL CWnd::ShowWindow(int cmd) {
    return ::ShowWindow(m_hWnd, cmd);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL enable) {
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
// Returns the window that had the focus before, or null if there was none.
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, msg, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, msg, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessageA(m_hWnd, id, msg, wParam, lParam);
}
void CWnd::SetDlgItemText(int id, LPCSTR text) {
    ::SetDlgItemTextA(m_hWnd, id, text);
}
int CWnd::GetDlgItemText(int id, CString& text) const {
    // Emptied first, so a missing control gives an empty text and 0 instead of the caller's old
    // text.
    text.Empty();
    if (CWnd* item = GetDlgItem(id)) item->GetWindowText(text);
    return text.GetLength();
}
void CWnd::CheckDlgButton(int id, UINT check) {
    ::CheckDlgButton(m_hWnd, id, check);
}
UINT CWnd::IsDlgButtonChecked(int id) const {
    return ::IsDlgButtonChecked(m_hWnd, id);
}
void CWnd::CheckRadioButton(int first, int last, int check) {
    ::CheckRadioButton(m_hWnd, first, last, check);
}
int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    return ::MessageBoxA(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}
void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

namespace {

// The window whose data exchange is running. Its controls' notifications are
// not dispatched meanwhile: the exchange itself moves the focus (a failed field
// takes it back) and sets texts and checks, and a handler reached that way would
// run a second exchange inside the first, writing the fields over the very text
// that just failed.
HWND g_lockoutNotifyWindow = nullptr;

// Sets the lock for one scope and puts the former value back, also when an exception leaves the
// scope. If window B exchanges data inside window A's exchange, B is locked meanwhile and A again
// afterwards. It must not be copied, since a second destructor run would restore an outdated
// value.
struct NotifyLockout {
    explicit NotifyLockout(HWND hwnd) : outer(g_lockoutNotifyWindow) { g_lockoutNotifyWindow = hwnd; }
    ~NotifyLockout() { g_lockoutNotifyWindow = outer; }
    NotifyLockout(const NotifyLockout&) = delete;
    NotifyLockout& operator=(const NotifyLockout&) = delete;
    HWND outer;
};

}  // namespace

// Runs DoDataExchange under the lockout and returns FALSE if it throws a user exception. Other
// exceptions go on to the caller, with the lockout lifted on the way out.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    NotifyLockout lockout(m_hWnd);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// A plain window has no fields to exchange; derived classes override this, and UpdateData calls
// it.
void CWnd::DoDataExchange(CDataExchange*) {}

// Searches the message maps from the most derived class to the base, and the first matching entry
// wins, so a derived handler hides the base one. When nothing matches it returns FALSE and leaves
// *result untouched, which sends WindowProc on to the default handling.
BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // For WM_COMMAND the high word is the notification code and the low word the id: 0x000103E8 is
    // code 1 from id 1000. For other messages the two values are not used.
    UINT code = HIWORD(wParam), id = LOWORD(wParam);
    // A control's notification while this window exchanges its data: ignored.
    if (msg == WM_COMMAND && lParam && m_hWnd && g_lockoutNotifyWindow == m_hWnd) {
        // Reported as handled, so WindowProc does not pass it to DefWindowProc either. Menu and
        // accelerator commands come with lParam 0 and are still dispatched during an exchange.
        if (result) *result = 1;
        return TRUE;
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != msg) continue;
            // An entry covers the ids from nID to nLastID, both included, so a handler for a
            // single id needs the same value in both.
            if (msg == WM_COMMAND && (e->nCode != code || id < e->nID || id > e->nLastID)) continue;
            LRESULT r = e->pfn(this, wParam, lParam);
            if (result) *result = r;
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(msg, wParam, lParam, &result)) result = DefWindowProc(msg, wParam, lParam);
    return result;
}

// A non-zero dialog procedure marks the window as a dialog, whose default handling is DefDlgProcA.
// That function calls the dialog procedure again with the same message, and without the frame the
// message would be dispatched afresh and come back here without end.
LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (GetWindowLongPtrA(m_hWnd, DWLP_DLGPROC)) {
        // The frame lives on this stack and links to the one before, because the default handling
        // can send further messages that nest. It must be unlinked before returning, or g_default
        // would point at a dead frame.
        mfc::DefaultFrame frame{m_hWnd, msg, wParam, lParam, mfc::g_default};
        mfc::g_default = &frame;
        LRESULT r = ::DefDlgProcA(m_hWnd, msg, wParam, lParam);
        mfc::g_default = frame.outer;
        return r;
    }
    return ::DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

// Repeats the message with the parameters it arrived with, whatever the handler did to its own
// copies. It returns 0 when no message is being processed or the current one belongs to another
// window.
LRESULT CWnd::Default() {
    mfc::CurrentMessage* m = mfc::g_current;
    if (!m || m->hwnd != m_hWnd) return 0;
    return DefWindowProc(m->msg, m->wParam, m->lParam);
}
