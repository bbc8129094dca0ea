// The button class: push buttons, check boxes, radio buttons and group boxes.
#include <algorithm>

#include "user_private.h"

namespace win32 {
namespace detail {
namespace {

// Runs the button window class: ButtonProc turns mouse, keyboard and BM_ messages into changes of
// a per-window record that holds the check value and whether the button is held down. A press only
// arms the button; the matching release calls Clicked, which updates the automatic kinds and then
// tells the parent. Check changes go through SetCheck, which emits the state event. Group boxes
// share the procedure but cannot be pressed.
struct ButtonState : WindowExtra {
    int check = BST_UNCHECKED;
    bool pressed = false;
};

// Creates the record on first use and leaves it owned by the window. The cast gives null when the
// window already carries another class's extra data.
ButtonState* State(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return nullptr;
    if (!w->extra) w->extra = std::make_unique<ButtonState>();
    return dynamic_cast<ButtonState*>(w->extra.get());
}

// The kind shares the style word with flags such as BS_NOTIFY, so it must be masked before
// comparing: 0x4003 gives 3, BS_AUTOCHECKBOX.
DWORD TypeOf(const Window* w) {
    return w->style & BS_TYPEMASK;
}

void SetCheck(HWND hwnd, int check) {
    ButtonState* s = State(hwnd);
    // Setting the value already held emits no event.
    if (!s || s->check == check) return;
    s->check = check;
    Emit(EventKind::StateChanged, hwnd);
}

// An automatic radio button checks itself and unchecks the other automatic
// radio buttons of its group.
void CheckRadioInGroup(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (parent) {
        HWND first = hwnd;
        // Walks back to the nearest sibling with WS_GROUP, this button included, or to the first
        // sibling if none has it. With A (WS_GROUP), B, C, D (WS_GROUP), a click on C gives first
        // = A; the second loop clears A and B and stops at D.
        for (HWND h = hwnd; h; h = GetWindow(h, GW_HWNDPREV)) {
            first = h;
            if (GetWindowLongA(h, GWL_STYLE) & WS_GROUP) break;
        }
        for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (h != first && (GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
            if (h != hwnd && ButtonStyleIs(h, BS_AUTORADIOBUTTON)) SetCheck(h, BST_UNCHECKED);
        }
    }
    SetCheck(hwnd, BST_CHECKED);
}

// The new check value is stored before BN_CLICKED goes out, so a parent that queries the button in
// its handler reads the updated state. Kinds without automatic behaviour only notify.
void Clicked(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return;
    switch (TypeOf(w)) {
        case BS_AUTOCHECKBOX: SetCheck(hwnd, State(hwnd)->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
        // Cycles 0, 1, 2 and back to 0.
        case BS_AUTO3STATE: SetCheck(hwnd, (State(hwnd)->check + 1) % 3); break;
        case BS_AUTORADIOBUTTON: CheckRadioInGroup(hwnd); break;
        default: break;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    ButtonState* s = State(hwnd);
    LRESULT result = 0;
    if (HandleFontMessage(w, msg, wParam, lParam, &result)) return result;
    DWORD type = TypeOf(w);
    switch (msg) {
        case WM_GETDLGCODE:
            switch (type) {
                case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
                case BS_GROUPBOX: return DLGC_STATIC;
                default: return DLGC_BUTTON;
            }
        case WM_NCHITTEST: return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (type == BS_GROUPBOX) return 0;
            // Windows presses a button only if it still has the focus after it
            // took it: a kill-focus handler elsewhere may have taken it back.
            SetFocus(hwnd);
            if (GetFocus() == hwnd && (s = State(hwnd))) s->pressed = true;
            return 0;
        case WM_LBUTTONUP:
            if (s && s->pressed) {
                // Cleared before the click, since handlers run inside Clicked and must find the
                // button released.
                s->pressed = false;
                Clicked(hwnd);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && type != BS_GROUPBOX && s) s->pressed = true;
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && s && s->pressed) {
                s->pressed = false;
                Clicked(hwnd);
            }
            return 0;
        case WM_SETFOCUS:
            if (w->style & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus cancels a press, so a later release does not click.
            if (s) s->pressed = false;
            if (w->style & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
            return 0;
        case BM_GETCHECK: return s ? s->check : 0;
        case BM_SETCHECK: {
            int check = static_cast<int>(wParam);
            // A state beyond the button's kinds becomes its highest one.
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                type == BS_AUTORADIOBUTTON)
                check = std::min(std::max(check, 0), 1);
            else if (type == BS_3STATE || type == BS_AUTO3STATE)
                check = std::min(std::max(check, 0), 2);
            else
                return 0;
            SetCheck(hwnd, check);
            return 0;
        }
        // A checked button with the focus gives 1 | 8 = 9; held down as well, 13.
        case BM_GETSTATE: return (s ? s->check : 0) | (s && s->pressed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
        case BM_SETSTATE:
            if (s) s->pressed = wParam != 0;
            return 0;
        case BM_SETSTYLE:
            // Only the low 16 bits, the button's own styles, are replaced; the general window
            // styles above them stay.
            w->style = (w->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
            return 0;
        case BM_CLICK:
            // Takes the same path as the mouse, so the button must be able to gain the focus or no
            // click follows.
            SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
            return 0;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace detail
}  // namespace win32
