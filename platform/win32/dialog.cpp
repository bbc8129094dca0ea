// The dialog manager: dialogs from templates, the dialog class's default
// procedure, modal loops, and keyboard navigation (IsDialogMessage).
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "user_private.h"
#include "win32_resource.h"

namespace win32 {
namespace detail {
namespace {

// Builds dialogs from parsed templates, runs modal ones until they end, and turns Tab, arrow,
// Enter and Escape keys into focus moves and WM_COMMAND messages. The create and box calls parse a
// template and share CreateFromTemplate, which hangs a DialogState on the window; the box calls
// then enter RunModal. Messages pass through DefDlgProcA to the caller's dialog procedure first
// and to DefaultHandling when that declines. EndDialog only marks the state as ended and hides the
// window; the modal loop sees the mark, reads the result and destroys the window. Handlers may
// destroy a dialog during almost any message, hence the repeated IsWindow and DialogOf checks.
std::vector<HWND>& Modals() {
    static std::vector<HWND> stack;
    return stack;
}

// Horizontal dialog units are quarters of the font's base width. MulDiv rounds to nearest: 7 units
// at baseX 6 are 42 / 4 = 10.5, giving 11 pixels.
int ToPixelsX(int units, const DialogState& d) {
    return MulDiv(units, d.baseX, 4);
}
// Vertical units are eighths of the base height: 14 units at baseY 13 are 182 / 8 = 22.75, giving
// 23 pixels.
int ToPixelsY(int units, const DialogState& d) {
    return MulDiv(units, d.baseY, 8);
}

// The control's own state counts, not its dialog's: a dialog that is not shown
// yet still gives its first control the focus.
bool CanTakeFocus(HWND hwnd) {
    return (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(hwnd);
}

// Matches BS_AUTORADIOBUTTON alone; plain BS_RADIOBUTTON controls get none of the group treatment
// in Tab and arrow handling.
bool IsAutoRadio(HWND hwnd) {
    return ButtonStyleIs(hwnd, BS_AUTORADIOBUTTON);
}

// The radio group that contains `control`: from the nearest WS_GROUP control at
// or before it up to the next WS_GROUP control.
std::vector<HWND> GroupOf(HWND dialog, HWND control) {
    // Stays empty when the dialog is gone or `control` is not its direct child;
    // GetNextDlgGroupItem relies on that to leave the focus where it is.
    std::vector<HWND> group;
    Window* d = Get(dialog);
    if (!d) return group;
    const auto& kids = d->children;
    auto it = std::find(kids.begin(), kids.end(), control);
    if (it == kids.end()) return group;
    auto start = it;
    while (start != kids.begin() && !(GetWindowLongA(*start, GWL_STYLE) & WS_GROUP)) --start;
    // The walk back stops at the first child even if it lacks WS_GROUP. With children A(group) B
    // C(group) D, asking for B yields A, B and asking for D yields C, D.
    group.push_back(*start);
    for (auto next = start + 1; next != kids.end(); ++next) {
        if (GetWindowLongA(*next, GWL_STYLE) & WS_GROUP) break;
        group.push_back(*next);
    }
    return group;
}

// A checked button that is hidden or disabled does not count, so the result is null and
// NextTabStop keeps its own candidate.
HWND CheckedRadioIn(const std::vector<HWND>& group) {
    for (HWND h : group)
        if (IsAutoRadio(h) && SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED && CanTakeFocus(h))
            return h;
    return nullptr;
}

// Tab moves past a radio group as one stop and lands on its checked button.
HWND NextTabStop(HWND dialog, HWND from, bool previous) {
    std::vector<HWND> ownGroup;
    // The other buttons of the group being left are skipped, so one Tab leaves the whole group
    // even if several of its buttons carry WS_TABSTOP.
    if (from && IsAutoRadio(from)) ownGroup = GroupOf(dialog, from);
    HWND candidate = from;
    // The bound matters when `from` is itself no tab stop: GetNextDlgTabItem then may never come
    // back to it, and a dialog whose remaining stops all lie in its own group would cycle forever.
    for (int guard = 0; guard < 4096; ++guard) {
        candidate = GetNextDlgTabItem(dialog, candidate, previous);
        // Null means the dialog has no usable stop; getting `from` back means there is no other
        // one.
        if (!candidate || candidate == from) return candidate;
        if (std::find(ownGroup.begin(), ownGroup.end(), candidate) != ownGroup.end()) continue;
        break;
    }
    // Entering a group at an unchecked button redirects to the checked one, so that tabbing
    // through a form does not land beside the current choice.
    if (candidate && IsAutoRadio(candidate) && SendMessageA(candidate, BM_GETCHECK, 0, 0) != BST_CHECKED)
        if (HWND checked = CheckedRadioIn(GroupOf(dialog, candidate))) return checked;
    return candidate;
}

// Sends the same WM_COMMAND a button click produces. `control` may be null, as when Escape is
// pressed in a dialog without an IDCANCEL button.
void SendCommand(HWND dialog, int id, HWND control) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Runs after the dialog procedure has declined a message, or when there is none. The window must
// still have its DialogState, since `d` is used unchecked; DefDlgProcA makes sure of that.
LRESULT DefaultHandling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* d = DialogOf(hwnd);
    switch (msg) {
        // Reached only by a dialog without a procedure, because DefDlgProcA returns FALSE itself
        // when a procedure declines this message. TRUE lets the creation code set the first focus.
        case WM_INITDIALOG: return TRUE;
        case WM_SETFOCUS: {
            // An ended dialog keeps the focus itself: EndDialog took it from the
            // control on purpose, and handing it back would notify that control
            // of a focus it is about to lose again.
            if (d->ended) return 0;
            // The control remembered by NoteFocus may since have been destroyed, hidden or
            // disabled; the first tab stop then takes its place.
            HWND target = d->lastFocus;
            if (!target || !IsChild(hwnd, target) || !CanTakeFocus(target))
                target = NextTabStop(hwnd, nullptr, false);
            if (target) FocusControlByKeyboard(target);
            return 0;
        }
        case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
        case WM_SETFONT: d->font = reinterpret_cast<HFONT>(wParam); return 0;
        // The high word tells a real id from none: id 7 gives LOWORD 7 and HIWORD DC_HASDEFID,
        // while a defId of 0 gives plain 0.
        case DM_GETDEFID: return d->defId ? MAKELRESULT(d->defId, DC_HASDEFID) : 0;
        // Records the id for Enter handling; no button's style changes here.
        case DM_SETDEFID: d->defId = static_cast<int>(wParam); return TRUE;
        case WM_CLOSE: {
            // A disabled Cancel button blocks closing, but a missing one does not: the command is
            // then posted with a null control. Posting lets WM_CLOSE return before the dialog
            // procedure acts on the cancel.
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel)) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: return 0;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Dialog creation, from a template already read.
HWND CreateFromTemplate(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                        LPARAM param, bool modal) {
    // A stale owner is dropped, so the dialog becomes an unowned popup instead of failing.
    if (owner && !IsWindow(owner)) owner = nullptr;
    // WS_VISIBLE is held back so that the dialog stays hidden while its controls are made and
    // WM_INITDIALOG runs; the end of this function shows it.
    DWORD style = t.style & ~(WS_VISIBLE | WS_CHILD);
    style |= WS_POPUP;
    DWORD exStyle = t.exStyle;
    if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    // Created with no size, because pixels need the font's base units, which are worked out below.
    // Until the state is attached, DialogOf finds nothing and DefDlgProcA passes messages to
    // DefWindowProcA, so the dialog procedure does not see them.
    HWND dialog = CreateWindowExA(exStyle, "#32770", t.title.c_str(), style, 0, 0, 0, 0, owner,
                                  nullptr, instance, nullptr);
    if (!dialog) return nullptr;
    auto state = std::make_unique<DialogState>();
    DialogState* d = state.get();
    d->dlgProc = proc;
    d->modal = modal;
    // IDOK stands until a BS_DEFPUSHBUTTON control in the template replaces it; with several of
    // those, the last one wins.
    d->defId = IDOK;
    if (t.hasFont) {
        // A weight of 0 means the template gave none, so the normal weight of 400 is used.
        d->font = DialogFont(t.faceName, t.pointSize, t.weight ? t.weight : 400, t.italic, t.charset);
        FontBaseUnits(d->font, &d->baseX, &d->baseY);
    } else {
        FontBaseUnits(nullptr, &d->baseX, &d->baseY);
    }
    // From here on the window owns the state. `d` stays usable only as long as the window lives.
    Get(dialog)->extra = std::move(state);

    // Size: the template gives the client area; the frame and caption come on top.
    RECT in = ClientInsets(*Get(dialog));
    int width = ToPixelsX(t.cx, *d) + in.left + in.right;
    int height = ToPixelsY(t.cy, *d) + in.top + in.bottom;
    POINT at{ToPixelsX(t.x, *d), ToPixelsY(t.y, *d)};
    if (t.style & DS_CENTER) {
        // Centring ignores the template's x and y: a dialog 300 pixels wide on a screen of 1024
        // starts at (1024 - 300) / 2 = 362.
        at.x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        at.y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    } else if (owner) {
        // Without DS_CENTER, x and y count from the owner's client area; with no owner they are
        // screen coordinates.
        ClientToScreen(owner, &at);
    }
    MoveWindow(dialog, at.x, at.y, width, height, FALSE);
    if (d->font) SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);
    // WM_SETFONT reaches the dialog procedure, which may have destroyed the window in response.
    if (!IsWindow(dialog)) return nullptr;

    for (const DialogItem& item : t.items) {
        // Fetched anew for each control, since creating the previous one or setting its font can
        // run code that destroys the dialog and its state with it.
        d = DialogOf(dialog);
        if (!d) return nullptr;
        // WS_CHILD is forced and WS_POPUP removed whatever the template says; WS_VISIBLE is left
        // to the item's own style.
        HWND control = CreateWindowExA(item.exStyle, item.className.c_str(), item.text.c_str(),
                                       (item.style | WS_CHILD) & ~WS_POPUP, ToPixelsX(item.x, *d),
                                       ToPixelsY(item.y, *d), ToPixelsX(item.cx, *d),
                                       ToPixelsY(item.cy, *d), dialog,
                                       reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)),
                                       instance, nullptr);
        if (!control) {
            // DS_NOFAILCREATE keeps a dialog whose control could not be made, for example for an
            // unknown class. Otherwise one failure gives up the whole dialog.
            if (t.style & DS_NOFAILCREATE) continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        // Template order is the tab order: each control goes below the ones before.
        auto& kids = Get(dialog)->children;
        // Removed first because creation has already entered the control among the children;
        // appending alone would list it twice.
        kids.erase(std::remove(kids.begin(), kids.end(), control), kids.end());
        kids.push_back(control);
        if (d->font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);
        if (ButtonStyleIs(control, BS_DEFPUSHBUTTON)) d->defId = item.id;
    }
    HWND first = NextTabStop(dialog, nullptr, false);
    // The procedure gets the proposed first control in wParam. A nonzero answer asks for the
    // default focus, zero means that it has placed the focus itself.
    LRESULT setFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dialog)) return nullptr;
    if (setFocus) {
        // Looked up again, as the procedure may have hidden, disabled or checked controls during
        // WM_INITDIALOG.
        HWND target = NextTabStop(dialog, nullptr, false);
        if (target) FocusControlByKeyboard(target);
    }
    if (!IsWindow(dialog)) return nullptr;
    // A modal dialog is shown even without WS_VISIBLE in its template. One that called EndDialog
    // during WM_INITDIALOG stays hidden, and RunModal then returns its result at once.
    if (((t.style & WS_VISIBLE) || modal) && !(DialogOf(dialog) && DialogOf(dialog)->ended))
        ShowWindow(dialog, SW_SHOW);
    return IsWindow(dialog) ? dialog : nullptr;
}

// False covers a missing resource, one that cannot be locked and one that does not parse; callers
// turn all three into their own failure value.
bool LoadTemplate(HINSTANCE instance, LPCSTR name, DialogTemplate* out) {
    HRSRC res = FindResourceA(instance, name, RT_DIALOG);
    if (!res) return false;
    const void* data = LockResource(LoadResource(instance, res));
    return data && ParseDialogTemplate(data, SizeofResource(instance, res), out);
}

INT_PTR RunModal(HWND dialog, HWND owner, HWND focusBefore) {
    // Only an owner that was enabled is enabled again afterwards. With nested dialogs this keeps
    // an inner loop from unlocking a window that an outer loop has disabled.
    bool reenable = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (reenable) EnableWindow(owner, FALSE);
    Modals().push_back(dialog);
    while (IsWindow(dialog) && !DialogOf(dialog)->ended) {
        // Posted messages are drained before the agent is asked, so each agent step meets a dialog
        // that has dealt with the previous one.
        if (DispatchOnePosted(dialog)) continue;
        if (AskAgent(dialog)) continue;
        // The agent may have ended or destroyed the dialog even though it answered false.
        if (!IsWindow(dialog) || DialogOf(dialog)->ended) break;
        // Nothing left to do: cancel as Escape would, and end it if it refuses.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        SendCommand(dialog, IDCANCEL, cancel);
        if (IsWindow(dialog) && !DialogOf(dialog)->ended) EndDialog(dialog, IDCANCEL);
    }
    // A dialog destroyed without EndDialog has lost its state, so -1 is returned, the same value
    // as for a failed creation.
    INT_PTR result = IsWindow(dialog) ? DialogOf(dialog)->result : -1;
    // Removed by handle, not popped, so the entry goes wherever it stands in the stack.
    Modals().erase(std::remove(Modals().begin(), Modals().end(), dialog), Modals().end());
    // The owner is enabled before the dialog is destroyed, so that it can accept activation when
    // the dialog goes.
    if (reenable && IsWindow(owner)) EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    // Activation returns to the window below, which takes back its focus.
    if (!GetFocus() && focusBefore && IsWindow(focusBefore)) SetFocus(focusBefore);
    return result;
}

}  // namespace

// Returns a copy, outermost dialog first, so callers can iterate while dialogs open and close.
std::vector<HWND> ModalStack() {
    return Modals();
}

DialogState* DialogOf(HWND hwnd) {
    return ExtraOf<DialogState>(hwnd);
}

// The search begins with `control` itself, so a dialog handle yields itself, and a control inside
// nested dialogs yields the innermost one.
HWND DialogOfControl(HWND control) {
    for (Window* w = Get(control); w; w = Get(w->parent))
        if (DialogOf(w->handle)) return w->handle;
    return nullptr;
}

// Feeds the WM_SETFOCUS handling above. Null is ignored, so losing the focus does not erase the
// memory, and the search starts at the parent, so a dialog is not recorded as its own last focus.
void NoteFocus(HWND focus) {
    if (!focus) return;
    Window* w = Get(focus);
    if (!w || !w->parent) return;
    HWND dialog = DialogOfControl(w->parent);
    if (DialogState* d = DialogOf(dialog)) d->lastFocus = focus;
}

// Moves the focus as Tab does: a control that reports DLGC_HASSETSEL gets its whole text selected
// (0 to -1), so typing replaces it. The focus is checked first because a focus handler may have
// moved it elsewhere.
void FocusControlByKeyboard(HWND control) {
    SetFocus(control);
    if (GetFocus() == control && (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessageA(control, EM_SETSEL, 0, -1);
}

LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(hwnd, msg, wParam, lParam);
}

}  // namespace detail
}  // namespace win32

using namespace win32::detail;

extern "C" {

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM param) {
    DialogTemplate t;
    // The caller vouches for the template; its size is bounded only by what the
    // layout itself says, as with the real call.
    if (!ParseDialogTemplate(dialogTemplate, static_cast<size_t>(1) << 20, &t)) return nullptr;
    // The parent is passed on as given, whereas the modal calls first go up to its top-level
    // window. This returns at once, and the caller's message loop must serve the dialog.
    return CreateFromTemplate(t, instance, parent, proc, param, false);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param) {
    DialogTemplate t;
    if (!LoadTemplate(instance, templateName, &t)) return nullptr;
    return CreateFromTemplate(t, instance, parent, proc, param, false);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM param) {
    DialogTemplate t;
    if (!ParseDialogTemplate(dialogTemplate, static_cast<size_t>(1) << 20, &t)) return -1;
    // A control may be passed as the parent, but it is the top-level window around it that has to
    // be disabled during the loop.
    HWND owner = parent ? TopLevelOf(parent) : nullptr;
    // Taken before creation, which moves the focus into the new dialog; RunModal gives it back at
    // the end.
    HWND focusBefore = GetFocus();
    HWND dialog = CreateFromTemplate(t, instance, owner, proc, param, true);
    if (!dialog) return -1;
    return RunModal(dialog, owner, focusBefore);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param) {
    DialogTemplate t;
    if (!LoadTemplate(instance, templateName, &t)) return -1;
    HWND owner = parent ? TopLevelOf(parent) : nullptr;
    HWND focusBefore = GetFocus();
    HWND dialog = CreateFromTemplate(t, instance, owner, proc, param, true);
    if (!dialog) return -1;
    return RunModal(dialog, owner, focusBefore);
}

// Ends the dialog's loop; as on Windows, a control holding the focus first
// hands it to the dialog itself (so it gets its kill-focus notification), then
// the dialog is hidden the way SetWindowPos hides, which leaves the focus alone.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    // Null for a window that is not a dialog. A modeless dialog is only hidden by this call; its
    // owner still has to destroy it.
    DialogState* d = DialogOf(dialog);
    if (!d) return FALSE;
    // Must be set before SetFocus below: the dialog's WM_SETFOCUS handling tests it, and would
    // otherwise hand the focus straight back to a control.
    d->ended = true;
    d->result = result;
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus)) SetFocus(dialog);
    if (IsWindow(dialog)) HideKeepingFocus(dialog);
    return TRUE;
}

// The dialog procedure answers whether it handled a message, not with the message's result. This
// turns that answer into a real result, and falls back to DefaultHandling for what was not
// handled.
LRESULT DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* d = DialogOf(hwnd);
    if (!d) return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (d->dlgProc) {
        // Cleared for each message so that a result left by an earlier one is not returned for
        // this one.
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
        INT_PTR handled = d->dlgProc(hwnd, msg, wParam, lParam);
        // The procedure may have destroyed the dialog; neither its result slot nor `d` may be
        // touched after that.
        if (!IsWindow(hwnd) || !DialogOf(hwnd)) return handled;
        if (handled) {
            // For these messages the procedure's return value is itself the result, such as a
            // brush for WM_CTLCOLOR*. For others the result is what it stored in DWLP_MSGRESULT, 0
            // if nothing.
            switch (msg) {
                case WM_INITDIALOG: case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT:
                case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN: case WM_CTLCOLORDLG:
                case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
                    return handled;
                default: return GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
            }
        }
        if (msg == WM_INITDIALOG) return FALSE;
    }
    return DefaultHandling(hwnd, msg, wParam, lParam);
}

// TRUE means the message has been dealt with, either as navigation or by being dispatched here, so
// the caller must not dispatch it again.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    HWND target = msg->hwnd;
    if (msg->message == WM_KEYDOWN) {
        // The target is asked which keys it wants for itself. With DLGC_WANTALLKEYS it gets Tab,
        // Enter and Escape like ordinary keys.
        LRESULT code = SendMessageA(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!IsWindow(target)) return TRUE;
        if (!(code & DLGC_WANTALLKEYS)) {
            switch (msg->wParam) {
                case VK_TAB:
                    // Breaking out of the switch leads to DispatchMessageA below, so the control
                    // receives the key; returning TRUE would swallow it.
                    if (code & DLGC_WANTTAB) break;
                    if (HWND next = NextTabStop(dialog, target == dialog ? nullptr : target, KeyIsDown(VK_SHIFT)))
                        FocusControlByKeyboard(next);
                    return TRUE;
                case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: {
                    if (code & DLGC_WANTARROWS) break;
                    bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    // Gives `target` back when it is no direct child or is alone in its group; the
                    // arrow key is then consumed without effect.
                    HWND next = GetNextDlgGroupItem(dialog, target, previous);
                    if (next && next != target) {
                        FocusControlByKeyboard(next);
                        // Arrows select as well as move among automatic radio buttons. The focus
                        // is tested first, because a handler may have refused the move.
                        if (GetFocus() == next && IsAutoRadio(next)) SendMessageA(next, BM_CLICK, 0, 0);
                    }
                    return TRUE;
                }
                case VK_RETURN: {
                    // Enter presses the focused push button, else the default one,
                    // without moving the focus.
                    if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(target)) {
                        // The command carries the button's own id, so Enter on a focused Help
                        // button does not trigger the default one.
                        SendCommand(dialog, GetDlgCtrlID(target), target);
                        return TRUE;
                    }
                    LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
                    // Without a default id IDOK is sent, so Enter works even in a dialog that has
                    // no such button.
                    int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                    HWND button = GetDlgItem(dialog, id);
                    // A disabled default button swallows Enter; a missing one does not, and its
                    // command goes out with a null control.
                    if (!button || IsWindowEnabled(button)) SendCommand(dialog, id, button);
                    return TRUE;
                }
                case VK_ESCAPE: {
                    HWND cancel = GetDlgItem(dialog, IDCANCEL);
                    if (!cancel || IsWindowEnabled(cancel)) SendCommand(dialog, IDCANCEL, cancel);
                    return TRUE;
                }
                default: break;
            }
        }
    } else if (msg->message == WM_CHAR) {
        LRESULT code = SendMessageA(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!IsWindow(target)) return TRUE;
        // These characters belong to keys already treated at WM_KEYDOWN, so they are dropped
        // unless the control asked for characters.
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) &&
            (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B))
            return TRUE;
    }
    DispatchMessageA(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = Get(dialog);
    if (!d) return nullptr;
    // A copy, so that reversing it for backward search leaves the real child order alone.
    std::vector<HWND> kids = d->children;
    if (previous) std::reverse(kids.begin(), kids.end());
    auto start = std::find(kids.begin(), kids.end(), control);
    size_t n = kids.size();
    // Starts just after `control`, or at the first child when it is null or not found. With 4
    // children and `control` at index 3, begin is 4 and 4 % 4 wraps to 0; the last index tried is
    // `control` itself.
    size_t begin = start == kids.end() ? 0 : static_cast<size_t>(start - kids.begin()) + 1;
    for (size_t k = 0; k < n; ++k) {
        HWND h = kids[(begin + k) % n];
        if ((GetWindowLongA(h, GWL_STYLE) & WS_TABSTOP) && CanTakeFocus(h)) return h;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> group = GroupOf(dialog, control);
    if (group.empty()) return control;
    if (previous) std::reverse(group.begin(), group.end());
    auto it = std::find(group.begin(), group.end(), control);
    size_t n = group.size();
    // `control` is in any non-empty group, so `it` is valid. Going back from A in A B C, the
    // reversed list is C B A, A has index 2, begin is 3 and wraps to C.
    size_t begin = static_cast<size_t>(it - group.begin()) + 1;
    for (size_t k = 0; k < n; ++k) {
        HWND h = group[(begin + k) % n];
        if (CanTakeFocus(h)) return h;
    }
    return control;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* d = DialogOf(dialog);
    if (!d || !rect) return FALSE;
    // Each edge is converted on its own with this dialog's base units, so a right edge of 4 units
    // becomes exactly baseX pixels.
    rect->left = ToPixelsX(rect->left, *d);
    rect->right = ToPixelsX(rect->right, *d);
    rect->top = ToPixelsY(rect->top, *d);
    rect->bottom = ToPixelsY(rect->bottom, *d);
    return TRUE;
}

LONG GetDialogBaseUnits(void) {
    int x, y;
    // Measured without a dialog's font, so a dialog with its own font can have other units;
    // MapDialogRect uses those.
    FontBaseUnits(nullptr, &x, &y);
    return MAKELONG(x, y);
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), buffer, size));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    return SetWindowTextA(GetDlgItem(dialog, id), text);
}

// Accepts a decimal number with spaces around it: " 42 " gives 42, "42x" gives 0. As 0 is also a
// valid value, only `translated` tells failure apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    char buffer[64];
    if (!GetDlgItemTextA(dialog, id, buffer, sizeof buffer) && !GetDlgItem(dialog, id)) return 0;
    char* end = nullptr;
    const char* p = buffer;
    while (*p == ' ') ++p;
    long long v = std::strtoll(p, &end, 10);
    // No digits were read, as with an empty or blank text.
    if (end == p) return 0;
    while (*end == ' ') ++end;
    if (*end) return 0;
    // Parsing in 64 bits lets both ranges be tested before narrowing. "-5" fails as unsigned; as
    // signed it returns 4294967291, which the caller casts back to int.
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX)) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char buffer[32];
    // The same bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295"
    // otherwise.
    if (isSigned)
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%u", value);
    return SetDlgItemTextA(dialog, id, buffer);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND button = GetDlgItem(dialog, id);
    if (!button) return FALSE;
    SendMessageA(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (!IsWindow(dialog)) return FALSE;
    // Both ends are included and ids without a control are skipped. A `check` outside the range
    // leaves every button in it unchecked.
    for (int id = first; id <= last; ++id)
        if (HWND b = GetDlgItem(dialog, id))
            SendMessageA(b, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(GetDlgItem(dialog, id), msg, wParam, lParam);
}

}  // extern "C"
