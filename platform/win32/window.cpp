// Windows: the table of live windows, classes, creation and destruction, the
// tree, texts, styles and rectangles.
#include <algorithm>
#include <cstring>
#include <map>

#include "user_private.h"

namespace win32 {
namespace detail {
namespace {

struct WindowClass {
    WNDPROC proc;
};

// Keys are upper-case: every insert and lookup goes through Upper or uses an upper-case literal,
// which makes class names case-insensitive. Being a local static, the map is built on first use,
// whatever the order of static initialisation.
std::map<std::string, WindowClass>& Classes() {
    static std::map<std::string, WindowClass> classes;
    return classes;
}

// Owns each live Window. The objects sit behind unique_ptr, so a Window* survives inserts and
// erases of other entries and dies only with its own. Code that sends a message must look its
// window up again afterwards, because a handler may have destroyed it.
std::map<HWND, std::unique_ptr<Window>>& Table() {
    static std::map<HWND, std::unique_ptr<Window>> table;
    return table;
}

// Top-level windows in creation order.
std::vector<HWND>& TopLevel() {
    static std::vector<HWND> list;
    return list;
}

// Grows by 0x10 per window and is not wound back, not even by ResetWindows. A handle is therefore
// not reused, and a stale one finds nothing in the table instead of another window.
uintptr_t g_nextHandle = 0x10010;

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Returns a pointer into the class map. Map nodes stay put on insertion, so it survives later
// registrations.
const WindowClass* FindClass(const char* name) {
    if (!name) return nullptr;
    EnsureBuiltinClasses();
    auto it = Classes().find(Upper(name));
    return it == Classes().end() ? nullptr : &it->second;
}

// A window is listed in exactly one place: its parent's children, or TopLevel() when it has no
// parent. This must run before the table entry is erased, since it reads the Window.
void Unlink(Window* w) {
    if (w->parent) {
        if (Window* p = Get(w->parent)) {
            auto& c = p->children;
            c.erase(std::remove(c.begin(), c.end(), w->handle), c.end());
        }
    } else {
        auto& t = TopLevel();
        t.erase(std::remove(t.begin(), t.end(), w->handle), t.end());
    }
}

// WM_DESTROY goes to the window before its children, WM_NCDESTROY after them.
void DestroyTree(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return;
    Emit(EventKind::Destroyed, hwnd);
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // The WM_DESTROY handler can run any code, so the pointer is fetched anew before its children
    // are read.
    w = Get(hwnd);
    if (!w) return;
    // Iterates over a copy because each child's Unlink erases it from w->children during the loop.
    std::vector<HWND> kids = w->children;
    for (HWND child : kids) {
        if (Window* c = Get(child)) {
            // Set before the recursion, so that a handler calling DestroyWindow on this child gets
            // FALSE and does not start a second teardown.
            c->destroying = true;
            DestroyTree(child);
        }
    }
    if (Get(hwnd)) SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    // Posted messages go while the handle is still known; none should be left for a window about
    // to leave the table.
    DropPostedFor(hwnd);
    if (Window* gone = Get(hwnd)) {
        Unlink(gone);
        // Frees the Window together with its extra state; pointers to either are dead from here
        // on.
        Table().erase(hwnd);
    }
}

}  // namespace

Window* Get(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = Table().find(hwnd);
    return it == Table().end() ? nullptr : it->second.get();
}

bool IsDialogWindow(HWND hwnd) {
    return DialogOf(hwnd) != nullptr;
}

// Climbs parent links only, so an owned pop-up is its own top level. An unknown handle gives null.
HWND TopLevelOf(HWND hwnd) {
    Window* w = Get(hwnd);
    while (w && w->parent) w = Get(w->parent);
    return w ? w->handle : nullptr;
}

// Returns a copy, which lets callers destroy windows while walking the result.
std::vector<HWND> AllTopLevel() {
    return TopLevel();
}

// The dialog frame takes precedence over the thin border, and a client edge adds to either.
// DS_MODALFRAME counts only for dialogs, since the low style bits mean something else in other
// classes.
RECT ClientInsets(const Window& w) {
    RECT r{0, 0, 0, 0};
    int frame = 0;
    if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME) ||
        (!(w.style & WS_CHILD) && (w.style & DS_MODALFRAME) && IsDialogWindow(w.handle)))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (w.style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    if (w.exStyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
    r.left = r.top = r.right = r.bottom = frame;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain border gets
    // no caption height. With a frame of 3 and a caption of 20, the insets are 3, 23, 3, 3.
    if ((w.style & WS_CAPTION) == WS_CAPTION) r.top += GetSystemMetrics(SM_CYCAPTION);
    return r;
}

void SetTextQuiet(HWND hwnd, const std::string& text) {
    Window* w = Get(hwnd);
    // Unchanged text returns early, so TextChanged is reported for real changes only.
    if (!w || w->text == text) return;
    w->text = text;
    Emit(EventKind::TextChanged, hwnd);
}

// The id travels in the low word and the code in the high word: id 5 with code 1 arrives as
// 0x00010005. Only the low 16 bits of the id survive, so -1 arrives as 0xFFFF. An owner is not
// notified, only a true parent.
void NotifyParent(HWND control, WORD code) {
    Window* w = Get(control);
    if (!w || !w->parent) return;
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(control));
}

// The class is checked first because the same low style bits have other meanings outside buttons.
bool ButtonStyleIs(HWND hwnd, DWORD type) {
    Window* w = Get(hwnd);
    if (!w || Upper(w->className) != "BUTTON") return false;
    return (w->style & BS_TYPEMASK) == type;
}

// Both FindClass and RegisterClassA call this first, so the built-in names are taken before a
// caller can register one of them.
void EnsureBuiltinClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    Classes()["BUTTON"] = {ButtonProc};
    Classes()["EDIT"] = {EditProc};
    Classes()["COMBOBOX"] = {ComboProc};
    Classes()["STATIC"] = {StaticProc};
    Classes()[Upper(PROGRESS_CLASSA)] = {ProgressProc};
    Classes()["#32770"] = {DialogProc};
}

bool HandleFontMessage(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_SETFONT) {
        w->font = reinterpret_cast<HFONT>(wParam);
        *result = 0;
        // The low word of lParam is the redraw flag. Painting comes last, after the font is stored
        // and the result set, and w is not used after it.
        if (LOWORD(lParam)) PaintNow(w->handle);
        return true;
    }
    if (msg == WM_GETFONT) {
        *result = reinterpret_cast<LRESULT>(w->font);
        return true;
    }
    return false;
}

// Sends the same message and event as hiding through ShowWindow, but leaves out the step that
// moves the focus out of the hidden window.
void HideKeepingFocus(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return;
    SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (!(w = Get(hwnd))) return;
    w->style &= ~WS_VISIBLE;
    Emit(EventKind::Hidden, hwnd);
}

void ResetWindows() {
    std::vector<HWND> tops = TopLevel();
    // Newest first, over a copy. Handles already destroyed along with their owner make
    // DestroyWindow return FALSE, which is harmless here. The clears below drop whatever is left,
    // such as windows already marked as being destroyed; registered classes stay.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) DestroyWindow(*it);
    Table().clear();
    TopLevel().clear();
}

}  // namespace detail
}  // namespace win32

using namespace win32::detail;
using win32::driver::EventKind;

extern "C" {

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || IS_INTRESOURCE(wc->lpszClassName))
        return 0;
    EnsureBuiltinClasses();
    std::string name = Upper(wc->lpszClassName);
    if (Classes().count(name)) return 0;
    Classes()[name] = {wc->lpfnWndProc};
    // Classes are only ever added here, so the growing count gives each a distinct atom. With the
    // six built-ins present, the first registration yields 0xC007.
    return static_cast<ATOM>(0xC000 + Classes().size());
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    // Classes are found by name only; an integer atom in place of the name makes creation fail.
    const WindowClass* cls = IS_INTRESOURCE(className) ? nullptr : FindClass(className);
    if (!cls) return nullptr;
    if ((style & WS_CHILD) && !Get(parent)) return nullptr;
    // A top-level window may have no parent at all, but a handle that is given must be live.
    if (parent && !Get(parent)) return nullptr;

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->handle = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 0x10;
    w->className = className;
    w->proc = cls->proc;
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    // WS_VISIBLE is held back until the end of creation. If it were set here, ShowWindow would see
    // no change and return without its message, event and painting.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    // CW_USEDEFAULT is the most negative int; kept as a coordinate, it would put the window far
    // off the screen. Negative sizes are clamped to 0 below, so the rectangle is not inverted.
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (width == CW_USEDEFAULT) width = 0;
    if (height == CW_USEDEFAULT) height = 0;
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    HWND hwnd = w->handle;
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child window the menu argument carries the control id.
        w->id = static_cast<int>(reinterpret_cast<intptr_t>(menu));
        // The window enters the table before its first event or message, so that handlers can look
        // it up by handle. The local w stays valid, since the move transfers ownership without
        // moving the object.
        Table()[hwnd] = std::move(owned);
        // A new child goes to the top of its siblings' z-order, as on Windows.
        auto& kids = Get(parent)->children;
        kids.insert(kids.begin(), hwnd);
    } else {
        // An owner is a top-level window: when the given parent is a control, its top-level
        // ancestor is stored. DestroyWindow relies on this when it compares owners.
        w->owner = parent ? TopLevelOf(parent) : nullptr;
        Table()[hwnd] = std::move(owned);
        TopLevel().push_back(hwnd);
    }
    Emit(EventKind::Created, hwnd);
    // A zero answer to WM_NCCREATE cancels creation, as -1 does for WM_CREATE below. The handler
    // may also have destroyed the window itself, hence the Get checks after each message.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(param)) && Get(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!Get(hwnd)) return nullptr;
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!Get(hwnd)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return Get(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = Get(hwnd);
    // The destroying flag makes a nested call for the same window, say from its own WM_DESTROY
    // handler, return FALSE.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    // Owned pop-ups go first.
    std::vector<HWND> tops = AllTopLevel();
    for (HWND t : tops)
        if (Window* o = Get(t))
            if (o->owner == hwnd && !o->destroying) DestroyWindow(t);
    // Destroying the pop-ups ran handlers that may have removed this window too. If it is still in
    // the table, w is still the same object.
    if (!Get(hwnd)) return TRUE;
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        Emit(EventKind::Hidden, hwnd);
    }
    // Done while the tree is still linked, so the focus window's ancestors can still be found.
    FocusLostWith(hwnd);
    DestroyTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return Get(hwnd) != nullptr;
}

// Every window up to the top level must carry WS_VISIBLE; a shown control in a hidden dialog is
// not visible. Owners do not count.
BOOL IsWindowVisible(HWND hwnd) {
    for (Window* w = Get(hwnd); w; w = Get(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (!w->parent) return TRUE;
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && !(w->style & WS_DISABLED);
}

// Returns whether the window was disabled before, not whether the call succeeded: disabling an
// enabled window gives FALSE. Without a change no event or message is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Emit(EventKind::EnabledChanged, hwnd);
        SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        Emit(EventKind::EnabledChanged, hwnd);
        // A disabled window cannot keep the keyboard focus, nor can a window
        // inside it.
        HWND focus = GetFocus();
        if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
        // Moving the focus away may run handlers that destroy the window, so it is checked again.
        if (Get(hwnd)) SendMessageA(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = cmd != SW_HIDE;
    // Repeating the current state does nothing. Every command but SW_HIDE counts as showing.
    if (show == static_cast<bool>(wasVisible)) return wasVisible;
    SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!(w = Get(hwnd))) return wasVisible;
    if (show) {
        // The bit is set before PaintTree, because painting applies to visible windows only.
        w->style |= WS_VISIBLE;
        Emit(EventKind::Shown, hwnd);
        PaintTree(hwnd);
    } else {
        w->style &= ~WS_VISIBLE;
        Emit(EventKind::Hidden, hwnd);
        HWND focus = GetFocus();
        if (focus && (focus == hwnd || IsChild(hwnd, focus))) {
            Window* hidden = Get(hwnd);
            // The focus moves up to the parent of the hidden window, or to nothing for a top-level
            // one.
            SetFocus(hidden && hidden->parent ? hidden->parent : nullptr);
        }
    }
    return wasVisible;
}

// Falls back to the owner for a top-level window, so a non-null result does not prove that the
// window is a child.
HWND GetParent(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return nullptr;
    return w->parent ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = Get(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER) return w->parent ? nullptr : w->owner;
    const std::vector<HWND>* list = nullptr;
    std::vector<HWND> tops;
    if (w->parent) {
        list = &Get(w->parent)->children;
    } else {
        tops = AllTopLevel();
        // TopLevel() is in creation order, while the sibling commands expect topmost first like
        // children. For windows created A, B, C the list becomes C, B, A, and GW_HWNDNEXT of B is
        // A.
        std::reverse(tops.begin(), tops.end());   // newest on top
        list = &tops;
    }
    auto it = std::find(list->begin(), list->end(), hwnd);
    if (it == list->end()) return nullptr;
    switch (cmd) {
        case GW_HWNDFIRST: return list->front();
        case GW_HWNDLAST: return list->back();
        case GW_HWNDNEXT: return it + 1 == list->end() ? nullptr : *(it + 1);
        case GW_HWNDPREV: return it == list->begin() ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

// True at any depth below parent, but not for the window itself; callers test equality separately.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Get(hwnd);
    while (w && w->parent) {
        if (w->parent == parent) return TRUE;
        w = Get(w->parent);
    }
    return FALSE;
}

// Searches direct children only, topmost first, so with duplicate ids the one higher in the
// z-order is found.
HWND GetDlgItem(HWND dialog, int id) {
    Window* d = Get(dialog);
    if (!d) return nullptr;
    for (HWND child : d->children)
        if (Window* c = Get(child))
            if (c->id == id) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && w->parent ? w->id : 0;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Terminated up front, so the caller has an empty string even when the handle is unknown or
    // the handler writes nothing.
    buffer[0] = '\0';
    if (!Get(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    return Get(hwnd) ? static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!Get(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    Window* w = Get(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // Leaves room for the terminator: "Button" with a size of 4 gives "But" and returns 3.
    size_t n = std::min(w->className.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->className.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_ID: return w->id;
        case GWLP_USERDATA: return w->userData;
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
        default: break;
    }
    // The GWL and GWLP indices are negative, so offsets from 0 up are left for dialogs. Slots are
    // 8 bytes wide: 0, 8 and 16 map to dlgData 0, 1 and 2. The dialog procedure is the exception
    // and lives in DialogState, where the setter also writes it.
    if (IsDialogWindow(hwnd) && index >= 0 && index <= DWLP_USER && index % 8 == 0) {
        if (index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(DialogOf(hwnd)->dlgProc);
        return w->dlgData[index / 8];
    }
    return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
        case GWL_STYLE: {
            // The visible bit cannot be changed through the style, so a window is not shown or
            // hidden here without the matching event and message.
            DWORD keep = w->style & WS_VISIBLE;
            w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keep;
            Emit(EventKind::StateChanged, hwnd);
            return old;
        }
        case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
        case GWLP_ID: w->id = static_cast<int>(value); return old;
        case GWLP_USERDATA: w->userData = value; return old;
        case GWLP_WNDPROC:
            // A null procedure is ignored, which keeps the window able to receive messages.
            if (value) w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        default: break;
    }
    if (IsDialogWindow(hwnd) && index >= 0 && index <= DWLP_USER && index % 8 == 0) {
        if (index == DWLP_DLGPROC)
            DialogOf(hwnd)->dlgProc = reinterpret_cast<DLGPROC>(value);
        else
            w->dlgData[index / 8] = value;
    }
    return old;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    // Keeps the low 32 bits only; pointers need the LongPtr variant.
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = Get(hwnd);
    if (!w || !rect) return FALSE;
    RECT r = w->rect;
    // A child's rectangle is relative to its parent's client area. ClientToScreen calls back into
    // this function for the parent, so the two climb together to the top-level window. With a
    // parent at 100,100 and insets of 3 and 23, a child at 10,20 lies at 113,143.
    if (w->parent) {
        POINT origin{0, 0};
        ClientToScreen(w->parent, &origin);
        OffsetRect(&r, origin.x, origin.y);
    }
    *rect = r;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = Get(hwnd);
    if (!w || !rect) return FALSE;
    RECT in = ClientInsets(*w);
    // Clamped at 0 for windows smaller than their borders. A 200 by 100 window with insets 3, 23,
    // 3, 3 has a client area of 194 by 74.
    LONG width = std::max<LONG>(0, w->rect.right - w->rect.left - in.left - in.right);
    LONG height = std::max<LONG>(0, w->rect.bottom - w->rect.top - in.top - in.bottom);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Get(hwnd);
    if (!w) return FALSE;
    RECT r = w->rect;
    // Offsetting keeps the size; the resize below then works from the already moved left and top
    // edges. The insert-after window is ignored, so the z-order does not change.
    if (!(flags & SWP_NOMOVE)) OffsetRect(&r, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    // Compared before the new rectangle is stored, so setting the same position and size sends
    // neither event nor message.
    bool moved = !EqualRect(&r, &w->rect);
    w->rect = r;
    if (moved) {
        Emit(EventKind::Moved, hwnd);
        SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
    }
    if (!Get(hwnd)) return TRUE;
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = Get(hwnd);
    if (!w || !point) return FALSE;
    RECT screen;
    GetWindowRect(hwnd, &screen);
    RECT in = ClientInsets(*w);
    point->x += screen.left + in.left;
    point->y += screen.top + in.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    if (!Get(hwnd) || !point) return FALSE;
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from) ClientToScreen(from, &a);
    if (to) ClientToScreen(to, &b);
    // A null window stands for the screen, with its origin at 0,0. From a client origin of 113,143
    // to one of 100,100 every point shifts by 13,43. The shift is returned even without points, dx
    // in the low word and dy in the high word.
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

BOOL InvalidateRect(HWND hwnd, LPCRECT, BOOL) {
    if (!IsWindow(hwnd)) return FALSE;
    // Paints the whole window at once instead of collecting an update region, which is why
    // UpdateWindow has nothing to flush and only checks the handle.
    PaintNow(hwnd);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    return IsWindow(hwnd);
}

}  // extern "C"
