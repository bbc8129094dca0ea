// The combo box class. A drop-down list shows the selected item; the user picks
// from the list it opens. CBN_SELCHANGE comes only from the user's choices, never
// from CB_SETCURSEL.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "user_private.h"

namespace win32 {
namespace detail {
namespace {

// Runs the drop-down combo box class: ComboProc keeps a list of strings, the selected index and an
// open flag for each window, and mirrors the selected item in the window text. Keys, typed letters
// and ComboPick go through UserSelect, which notifies the parent, while the CB_ messages change
// the record directly and stay silent about the selection. The selection is either CB_ERR or a
// valid index, so code that inserts or removes items must adjust it before the text is refreshed.
struct ComboState : WindowExtra {
    std::vector<std::string> items;
    int selection = CB_ERR;
    bool dropped = false;
};

// The record is made on first use and belongs to the window. A window whose extra data is of
// another type yields null.
ComboState* State(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return nullptr;
    if (!w->extra) w->extra = std::make_unique<ComboState>();
    return dynamic_cast<ComboState*>(w->extra.get());
}

// Call after the selection and the items agree, because the index is used without a range check; a
// negative one empties the text.
void ShowSelection(HWND hwnd, ComboState* s) {
    SetTextQuiet(hwnd, s->selection >= 0 ? s->items[static_cast<size_t>(s->selection)] : "");
    Emit(EventKind::StateChanged, hwnd);
}

void SetDropped(HWND hwnd, ComboState* s, bool dropped) {
    // Each real change sends one notification; closing a list that is already closed sends none.
    // The flag is stored first, so the parent's handler sees the new state.
    if (s->dropped == dropped) return;
    s->dropped = dropped;
    NotifyParent(hwnd, dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
}

// Returns the index the item received. A negative position means the end, or the sorted place
// under CBS_SORT; a position equal to the size also appends, and a larger one fails with CB_ERR.
int Insert(HWND hwnd, ComboState* s, int at, const char* text) {
    if (!text) text = "";
    Window* w = Get(hwnd);
    size_t pos = s->items.size();
    if (at >= 0) {
        if (static_cast<size_t>(at) > s->items.size()) return CB_ERR;
        pos = static_cast<size_t>(at);
    } else if (w->style & CBS_SORT) {
        // The upper bound puts a duplicate after the equal items already there.
        pos = static_cast<size_t>(std::upper_bound(s->items.begin(), s->items.end(), std::string(text)) - s->items.begin());
    }
    s->items.insert(s->items.begin() + static_cast<long>(pos), text);
    // Keeps the same item selected: with selection 2, inserting at 1 moves it to 3, while
    // inserting at 3 leaves it. CB_ERR is -1, below any position, so no selection stays none.
    if (s->selection >= static_cast<int>(pos)) ++s->selection;
    Emit(EventKind::StateChanged, hwnd);
    return static_cast<int>(pos);
}

// A user's move to another item: the selection, then the notification.
void UserSelect(HWND hwnd, int index) {
    ComboState* s = State(hwnd);
    // This check lets the key handlers pass indexes that may not exist, such as 0 or -1 for an
    // empty list.
    if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return;
    // Choosing the current item is no change, so the parent gets no CBN_SELCHANGE.
    if (index == s->selection) return;
    s->selection = index;
    ShowSelection(hwnd, s);
    NotifyParent(hwnd, CBN_SELCHANGE);
}

}  // namespace

// The list closes before the selection moves, so the parent receives CBN_CLOSEUP ahead of
// CBN_SELCHANGE. UserSelect fetches the record again and checks the index against the items as the
// close-up handler left them.
void ComboPick(HWND combo, int index) {
    ComboState* s = State(combo);
    if (!s) return;
    SetDropped(combo, s, false);
    UserSelect(combo, index);
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    ComboState* s = State(hwnd);
    LRESULT result = 0;
    if (HandleFontMessage(w, msg, wParam, lParam, &result)) return result;
    // Taken before the message is handled, so it does not follow changes made below.
    int count = static_cast<int>(s->items.size());
    switch (msg) {
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS: NotifyParent(hwnd, CBN_SETFOCUS); return 0;
        case WM_KILLFOCUS:
            if ((s = State(hwnd))) SetDropped(hwnd, s, false);
            NotifyParent(hwnd, CBN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            // The focus change can run other handlers, so the record is fetched anew and the list
            // toggles only if the focus stayed here.
            if (GetFocus() == hwnd && (s = State(hwnd))) SetDropped(hwnd, s, !s->dropped);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_F4) {
                SetDropped(hwnd, s, !s->dropped);
            } else if (wParam == VK_DOWN || wParam == VK_RIGHT) {
                // At the last item the index stays put and UserSelect ignores it: with 5 items and
                // selection 4, min(5, 4) is 4. Without a selection the first item is taken.
                UserSelect(hwnd, s->selection < 0 ? 0 : std::min(s->selection + 1, count - 1));
            } else if (wParam == VK_UP || wParam == VK_LEFT) {
                UserSelect(hwnd, s->selection <= 0 ? 0 : s->selection - 1);
            } else if (wParam == VK_HOME) {
                UserSelect(hwnd, 0);
            } else if (wParam == VK_END) {
                UserSelect(hwnd, count - 1);
            }
            return 0;
        case WM_CHAR:
            // Typing a letter jumps to the next item that begins with it.
            if (count > 0 && wParam >= 0x20) {
                char c = static_cast<char>(wParam);
                auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; };
                for (int k = 1; k <= count; ++k) {
                    // Starts after the selection and wraps round: with 4 items and selection 1 the
                    // order is 2, 3, 0, 1. Repeating a letter thus steps through the items that
                    // begin with it.
                    int i = (std::max(s->selection, 0) + k) % count;
                    const std::string& item = s->items[static_cast<size_t>(i)];
                    if (!item.empty() && lower(item[0]) == lower(c)) {
                        UserSelect(hwnd, i);
                        break;
                    }
                }
            }
            return 0;
        case CB_ADDSTRING: return Insert(hwnd, s, -1, reinterpret_cast<const char*>(lParam));
        case CB_INSERTSTRING: return Insert(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
        case CB_DELETESTRING: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= count) return CB_ERR;
            s->items.erase(s->items.begin() + i);
            if (s->selection == i) s->selection = CB_ERR;
            else if (s->selection > i) --s->selection;
            ShowSelection(hwnd, s);
            // The count was read before the erase, so this is the number of items left.
            return count - 1;
        }
        case CB_RESETCONTENT:
            s->items.clear();
            s->selection = CB_ERR;
            ShowSelection(hwnd, s);
            return 0;
        case CB_GETCOUNT: return count;
        case CB_GETCURSEL: return s->selection;
        case CB_SETCURSEL: {
            int i = static_cast<int>(wParam);
            // An index out of range, -1 included, clears the selection, and the reply is then
            // CB_ERR.
            s->selection = (i >= 0 && i < count) ? i : CB_ERR;
            ShowSelection(hwnd, s);
            return s->selection;
        }
        case CB_GETLBTEXTLEN: {
            int i = static_cast<int>(wParam);
            return (i >= 0 && i < count) ? static_cast<LRESULT>(s->items[static_cast<size_t>(i)].size()) : CB_ERR;
        }
        case CB_GETLBTEXT: {
            // The caller's buffer must hold CB_GETLBTEXTLEN + 1 bytes, as on Windows.
            int i = static_cast<int>(wParam);
            char* out = reinterpret_cast<char*>(lParam);
            if (i < 0 || i >= count || !out) return CB_ERR;
            const std::string& item = s->items[static_cast<size_t>(i)];
            // The extra byte copies the terminating null; the returned length leaves it out.
            std::memcpy(out, item.c_str(), item.size() + 1);
            return static_cast<LRESULT>(item.size());
        }
        case CB_FINDSTRINGEXACT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            if (!text) return CB_ERR;
            int start = static_cast<int>(wParam);
            for (int k = 1; k <= count; ++k) {
                // The search begins after the start index and wraps, testing the start item last:
                // start 2 of 4 items gives 3, 0, 1, 2. A start of -1 begins at item 0.
                int i = ((start < 0 ? -1 : start) + k) % count;
                if (strcasecmp(s->items[static_cast<size_t>(i)].c_str(), text) == 0) return i;
            }
            return CB_ERR;
        }
        case CB_SHOWDROPDOWN: SetDropped(hwnd, s, wParam != 0); return TRUE;
        case CB_GETDROPPEDSTATE: return s->dropped;
        case WM_SETTEXT: return CB_ERR;   // a drop-down list shows its selection only
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace detail
}  // namespace win32
