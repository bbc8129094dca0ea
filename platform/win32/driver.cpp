// The driver: observers of window events, the agent that modal loops ask for
// their next action, queries, and the actions of a person at the screen.
#include <algorithm>
#include <cctype>

#include "user_private.h"
#include "win32_screen.h"

namespace win32 {
namespace detail {
namespace {

// Plays the part of a user: it finds windows by text, id or label, then sends them the messages
// that real mouse and keyboard input would produce. Clicks go through MouseClick and keys through
// Deliver, and both paths first ask TakesInput whether the target can receive input. In the other
// direction, Emit tells observers about window events and AskAgent lets the installed agent act
// inside a modal loop. The observer list, the agent and the Shift and Control flags are shared
// state with no locking, so calls belong on one thread.
std::vector<std::pair<int, driver::Observer>>& Observers() {
    static std::vector<std::pair<int, driver::Observer>> observers;
    return observers;
}
// Not set back by ResetDriverState, so a cookie kept from before a reset cannot remove an observer
// added after it.
int g_nextCookie = 1;
driver::Agent g_agent;
// Both flags are raised by PressKey for the length of one key press. KeyIsDown, GetKeyState and
// MouseClick read them.
bool g_shift = false;
bool g_control = false;

// Turns a caption into the text a user sees: "&Save" gives "Save", "A && B" gives "A & B", and a
// lone ampersand at the end is dropped.
std::string WithoutMnemonics(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out.push_back('&'), ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Appends in depth-first order, a child before its own children, and leaves out the parent itself.
// The searches below return the first match in this order.
void Descendants(HWND parent, std::vector<HWND>* out) {
    Window* w = Get(parent);
    if (!w) return;
    for (HWND child : w->children) {
        out->push_back(child);
        Descendants(child, out);
    }
}

// Mouse input reaches a window only when it and every ancestor are enabled.
bool TakesInput(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return false;
    // Starts at the window itself and climbs through its parents, so one disabled container blocks
    // everything inside it.
    for (HWND h = hwnd; h; h = Get(h) ? Get(h)->parent : nullptr)
        if (!IsWindowEnabled(h)) return false;
    return true;
}

// The window under a screen point: the topmost visible child that contains it
// and does not answer HTTRANSPARENT, searched down from `top`.
HWND HitTest(HWND top, POINT screen) {
    Window* w = Get(top);
    if (!w) return nullptr;
    // The first child in list order that contains the point wins, so this list has to run from top
    // to bottom.
    for (HWND child : w->children) {
        RECT r;
        if (!IsWindowVisible(child) || !GetWindowRect(child, &r) || !PtInRect(&r, screen)) continue;
        // A transparent child is passed over together with its own children, which lets a sibling
        // behind it take the point.
        if (SendMessageA(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
        HWND deeper = HitTest(child, screen);
        // Null from the deeper search means that no grandchild claims the point, so the child
        // itself is the answer.
        return deeper ? deeper : child;
    }
    return nullptr;
}

// The point is a by-value copy, so the caller's stays in screen coordinates. MouseClick converts
// it again for each message because a handler may have moved the window.
LPARAM ClientPoint(HWND hwnd, POINT screen) {
    ScreenToClient(hwnd, &screen);
    return MAKELPARAM(screen.x, screen.y);
}

// False means the click was refused and nothing was sent. Once the first message is out the result
// is true, even if a handler destroys the window halfway through.
bool MouseClick(HWND target, POINT screen, bool twice) {
    if (!target || !TakesInput(target)) return false;
    WPARAM keys = (g_shift ? MK_SHIFT : 0) | (g_control ? MK_CONTROL : 0);
    SendMessageA(target, WM_MOUSEMOVE, keys, ClientPoint(target, screen));
    // A handler can destroy the target, so the handle is checked again before the next message.
    if (!IsWindow(target)) return true;
    SendMessageA(target, WM_LBUTTONDOWN, keys | MK_LBUTTON, ClientPoint(target, screen));
    if (!IsWindow(target)) return true;
    // The button is already up at this point, so MK_LBUTTON is left out of the key flags.
    SendMessageA(target, WM_LBUTTONUP, keys, ClientPoint(target, screen));
    // A double click is down, up, double-click, up: the second press arrives as WM_LBUTTONDBLCLK
    // in place of another WM_LBUTTONDOWN.
    if (twice && IsWindow(target)) {
        SendMessageA(target, WM_LBUTTONDBLCLK, keys | MK_LBUTTON, ClientPoint(target, screen));
        if (IsWindow(target)) SendMessageA(target, WM_LBUTTONUP, keys, ClientPoint(target, screen));
    }
    return true;
}

// The window that gets keyboard input: the focus, else the innermost modal dialog.
HWND KeyTarget() {
    HWND focus = GetFocus();
    if (focus) return focus;
    std::vector<HWND> modals = ModalStack();
    return modals.empty() ? nullptr : modals.back();
}

HWND TopDialogOf(HWND hwnd) {
    HWND top = TopLevelOf(hwnd);
    return DialogOf(top) ? top : nullptr;
}

// Inside a dialog the message goes through IsDialogMessageA, which handles Tab, Enter and Escape
// and dispatches the rest itself. Dispatching again here would deliver the key twice. The lParam
// of 1 is the repeat count.
void Deliver(HWND target, UINT msg, WPARAM wParam) {
    MSG m{target, msg, wParam, 1, 0, {0, 0}};
    HWND dialog = TopDialogOf(target);
    if (dialog)
        IsDialogMessageA(dialog, &m);
    else
        DispatchMessageA(&m);
}

// Gives the character that a key press produces, or -1 when no WM_CHAR should follow.
int CharOfKey(UINT vk, bool shift, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        // Control turns letters into control codes: Ctrl+A gives 1 and Ctrl+C gives 3.
        if (control) return static_cast<int>(vk - 'A' + 1);
        return shift ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
    }
    if (control) return -1;
    if (vk >= '0' && vk <= '9') return static_cast<int>(vk);
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_BACK: return 8;
        case VK_RETURN: return '\r';
        case VK_ESCAPE: return 0x1B;
        case VK_TAB: return '\t';
        default: return -1;
    }
}

}  // namespace

void Emit(EventKind kind, HWND hwnd) {
    // Works on a copy, so an observer may add or remove observers while it runs. Such a change
    // takes effect from the next event.
    auto observers = Observers();
    for (auto& entry : observers) entry.second(driver::Event{kind, hwnd});
}

// False means that no agent is installed or that the agent had nothing to do.
bool AskAgent(HWND modal) {
    if (!g_agent) return false;
    driver::Agent agent = g_agent;   // the agent may replace itself
    return agent(modal);
}

bool KeyIsDown(int vk) {
    return (vk == VK_SHIFT && g_shift) || (vk == VK_CONTROL && g_control);
}

void ResetDriverState() {
    Observers().clear();
    g_agent = nullptr;
    g_shift = g_control = false;
}

void ResetMessages();

}  // namespace detail

namespace driver {

using namespace detail;

const char* EventKindName(EventKind kind) {
    // With no default case, a compiler that checks enum switches can point out a kind without a
    // name.
    switch (kind) {
        case EventKind::Created: return "Created";
        case EventKind::Shown: return "Shown";
        case EventKind::Hidden: return "Hidden";
        case EventKind::TextChanged: return "TextChanged";
        case EventKind::StateChanged: return "StateChanged";
        case EventKind::EnabledChanged: return "EnabledChanged";
        case EventKind::Moved: return "Moved";
        case EventKind::FocusChanged: return "FocusChanged";
        case EventKind::Destroyed: return "Destroyed";
    }
    return "?";
}

// Cookies start at 1, so 0 can serve as "no observer" for a caller.
int AddObserver(Observer observer) {
    int cookie = g_nextCookie++;
    Observers().emplace_back(cookie, std::move(observer));
    return cookie;
}

void RemoveObserver(int cookie) {
    auto& o = Observers();
    o.erase(std::remove_if(o.begin(), o.end(), [cookie](const auto& e) { return e.first == cookie; }), o.end());
}

// Hands back the previous agent so that a caller can install its own for a while and then restore
// the old one.
Agent SetAgent(Agent agent) {
    Agent old = std::move(g_agent);
    g_agent = std::move(agent);
    return old;
}

Script& Script::Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

// The agent keeps a pointer to this Script, which must stay alive and in place while the agent is
// installed. Progress is kept in next_ on the Script, so copies of the agent continue one sequence
// instead of starting over.
Agent Script::AsAgent() {
    return [this](HWND modal) {
        if (next_ >= steps_.size()) return false;
        // The step is copied as well, since it may call Then and make the vector move its
        // elements.
        Step step = steps_[next_++];   // taken first: the step may open a nested loop
        step(modal);
        return true;
    };
}

std::vector<HWND> TopLevelWindows() {
    return AllTopLevel();
}

std::vector<HWND> Children(HWND parent) {
    Window* w = Get(parent);
    return w ? w->children : std::vector<HWND>();
}

HWND CurrentModal() {
    std::vector<HWND> modals = ModalStack();
    return modals.empty() ? nullptr : modals.back();
}

// Compares the raw caption exactly, including case and ampersands, and skips hidden windows. The
// search runs from the back of the list, so of two equal captions the later entry is returned.
HWND FindTopLevel(const char* caption) {
    if (!caption) return nullptr;
    std::vector<HWND> tops = AllTopLevel();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (IsWindowVisible(*it) && Get(*it)->text == caption) return *it;
    return nullptr;
}

// Text must match in case once the mnemonic marks are removed from both sides, while the class
// name ignores case. A null className accepts any class.
HWND FindControl(HWND parent, const char* text, const char* className) {
    if (!text) return nullptr;
    std::vector<HWND> all;
    Descendants(parent, &all);
    std::string wanted = WithoutMnemonics(text);
    // The first pass accepts visible controls and the second accepts hidden ones too, so a hidden
    // control is found just when no visible one matches.
    for (int pass = 0; pass < 2; ++pass)
        for (HWND h : all) {
            Window* w = Get(h);
            if (pass == 0 && !IsWindowVisible(h)) continue;
            if (className && !SameName(w->className, className)) continue;
            if (WithoutMnemonics(w->text) == wanted) return h;
        }
    return nullptr;
}

HWND FindControlById(HWND parent, int id) {
    std::vector<HWND> all;
    Descendants(parent, &all);
    for (HWND h : all)
        if (Get(h)->id == id) return h;
    return nullptr;
}

// Finds the control a label describes by position: the first later sibling that is neither a
// static nor a group box. For a label followed by a group box and then an edit, it returns the
// edit.
HWND FindLabelled(HWND parent, const char* label) {
    HWND found = FindControl(parent, label, "Static");
    Window* w = Get(found);
    if (!w || !w->parent) return nullptr;
    const std::vector<HWND>& siblings = Get(w->parent)->children;
    auto it = std::find(siblings.begin(), siblings.end(), found);
    for (++it; it != siblings.end(); ++it) {
        Window* s = Get(*it);
        if (SameName(s->className, "Static") || ButtonStyleIs(*it, BS_GROUPBOX)) continue;
        return *it;
    }
    return nullptr;
}

// Reads the stored text without sending WM_GETTEXT, so mnemonic marks are still in it.
std::string Text(HWND hwnd) {
    Window* w = Get(hwnd);
    return w ? w->text : std::string();
}

std::string ClassName(HWND hwnd) {
    Window* w = Get(hwnd);
    return w ? w->className : std::string();
}

int CheckState(HWND button) {
    return static_cast<int>(SendMessageA(button, BM_GETCHECK, 0, 0));
}

int ComboSelection(HWND combo) {
    // A dead handle gives CB_ERR because 0 would mean that the first item is selected.
    return IsWindow(combo) ? static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) : CB_ERR;
}

std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    int n = IsWindow(combo) ? static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < n; ++i) {
        // One extra byte leaves room for the terminator that CB_GETLBTEXT writes, and the resize
        // below drops it: "Red" needs 4 bytes and ends up with 3.
        std::string item(static_cast<size_t>(SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, '\0');
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item[0]));
        item.resize(item.size() - 1);
        items.push_back(item);
    }
    return items;
}

void ProgressState(HWND bar, int* low, int* high, int* pos) {
    // Starts at zero so that a window which doesn't answer the message still yields defined
    // limits.
    PBRANGE range{0, 0};
    SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    if (low) *low = range.iLow;
    if (high) *high = range.iHigh;
    if (pos) *pos = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
}

void EditSelection(HWND edit, int* start, int* end) {
    DWORD a = 0, b = 0;
    // The offsets come back through pointers because the packed return value has just 16 bits for
    // each.
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    if (start) *start = static_cast<int>(a);
    if (end) *end = static_cast<int>(b);
}

bool Click(HWND control) {
    RECT r;
    if (!GetWindowRect(control, &r)) return false;
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    HWND target = control;
    // A transparent control lets the mouse through, so the click goes to its parent at the same
    // screen point.
    if (SendMessageA(control, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)) == HTTRANSPARENT) {
        Window* w = Get(control);
        target = w && w->parent ? w->parent : nullptr;
    }
    return MouseClick(target, centre, false);
}

bool DoubleClick(HWND control) {
    RECT r;
    if (!GetWindowRect(control, &r)) return false;
    return MouseClick(control, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, true);
}

// Unlike Click, this takes a position in the client area and lets the hit test choose the window.
// The top window gets the click when no child claims the point.
bool ClickAt(HWND top, POINT client) {
    if (!IsWindow(top)) return false;
    POINT screen = client;
    ClientToScreen(top, &screen);
    HWND target = HitTest(top, screen);
    return MouseClick(target ? target : top, screen, false);
}

bool MoveMouse(HWND top, POINT client) {
    if (!IsWindow(top)) return false;
    POINT screen = client;
    ClientToScreen(top, &screen);
    HWND target = HitTest(top, screen);
    if (!target) target = top;
    if (!TakesInput(target)) return false;
    // As with a real mouse, the cursor message precedes the move. Its lParam holds the hit code in
    // the low word and the mouse message in the high word.
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    if (IsWindow(target)) SendMessageA(target, WM_MOUSEMOVE, 0, ClientPoint(target, screen));
    return true;
}

bool PressKey(UINT virtualKey, bool shift, bool control) {
    HWND target = KeyTarget();
    if (!target || !TakesInput(target)) return false;
    // The flags must be set before WM_KEYDOWN is delivered, since handlers look them up through
    // KeyIsDown.
    g_shift = shift;
    g_control = control;
    Deliver(target, WM_KEYDOWN, virtualKey);
    int ch = CharOfKey(virtualKey, shift, control);
    // The character follows just when the key-down left the focus where it was; otherwise a key
    // that moves the focus would also type into its old window.
    if (ch >= 0 && IsWindow(target) && GetFocus() == target) Deliver(target, WM_CHAR, static_cast<WPARAM>(ch));
    // The target is looked up again, because the release belongs to whichever window has the
    // keyboard by then.
    HWND up = KeyTarget();
    if (up) Deliver(up, WM_KEYUP, virtualKey);
    g_shift = g_control = false;
    return true;
}

// Sends characters without key-down or key-up messages. It can stop partway and return false, with
// the earlier characters already delivered.
bool Type(const std::string& text) {
    for (unsigned char c : text) {
        // Asked again for each character, since a handler may move the focus while text is being
        // typed.
        HWND target = KeyTarget();
        if (!target || !TakesInput(target)) return false;
        Deliver(target, WM_CHAR, c);
    }
    return true;
}

bool ChooseComboItem(HWND combo, const std::string& itemText) {
    std::vector<std::string> items = ComboItems(combo);
    auto it = std::find(items.begin(), items.end(), itemText);
    if (it == items.end()) return false;
    if (!Click(combo) || !IsWindow(combo)) return false;
    // The click must have given the combo the focus and opened its list, as a user would need
    // before picking an item.
    if (GetFocus() != combo || !SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) return false;
    ComboPick(combo, static_cast<int>(it - items.begin()));
    return true;
}

// FindControl may fall back to a hidden button, but Click then refuses it and the result is false.
bool ClickButton(HWND dialog, const char* text) {
    HWND button = FindControl(dialog, text, "Button");
    return button && Click(button);
}

void ResetForTests() {
    // Windows are reset before the driver state, so observers are still registered while that
    // happens.
    detail::ResetWindows();
    detail::ForgetFocus();
    detail::ResetMessages();
    detail::ResetDriverState();
    SetScreen(1024, 768, 32);
}

}  // namespace driver
}  // namespace win32

extern "C" SHORT GetKeyState(int virtualKey) {
    // The high bit makes the SHORT negative, which is what callers test for with GetKeyState(vk) <
    // 0.
    return win32::detail::KeyIsDown(virtualKey) ? static_cast<SHORT>(0x8000) : 0;
}
