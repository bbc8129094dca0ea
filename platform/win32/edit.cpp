// The edit class, single line: text, selection and caret, typing, and the
// EN_SETFOCUS / EN_KILLFOCUS / EN_CHANGE notifications.
#include <algorithm>

#include "user_private.h"

namespace win32 {
namespace detail {
namespace {

// The text lives in the Window, while the selection and the length limit live in an EditState
// attached to it. Typing, deleting and EM_REPLACESEL change the text through Replace, and caret
// movement goes through Select. WM_SETTEXT takes its own path and puts the caret at the start.
// Focus changes and notifications run other handlers, so window and state pointers must be fetched
// again, or left alone, after them.
constexpr size_t kDefaultLimit = 30000;

// Equal ends mean a plain caret with nothing selected. The anchor may lie after the caret: anchor
// 5 and caret 2 select the characters from 2 up to 5.
struct EditState : WindowExtra {
    size_t anchor = 0;   // the fixed end of the selection
    size_t caret = 0;    // the moving end
    size_t limit = kDefaultLimit;
};

// Creates the state on first use. The result is null when the window is gone or its extra data is
// of another type.
EditState* State(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w) return nullptr;
    if (!w->extra) w->extra = std::make_unique<EditState>();
    return dynamic_cast<EditState*>(w->extra.get());
}

size_t SelStart(const EditState& s) {
    return std::min(s.anchor, s.caret);
}
size_t SelEnd(const EditState& s) {
    return std::max(s.anchor, s.caret);
}

// Clamps both ends to the text and emits an event just when one of them changes. The window must
// exist.
void Select(HWND hwnd, EditState* s, size_t anchor, size_t caret) {
    size_t n = Get(hwnd)->text.size();
    anchor = std::min(anchor, n);
    caret = std::min(caret, n);
    if (anchor == s->anchor && caret == s->caret) return;
    s->anchor = anchor;
    s->caret = caret;
    Emit(EventKind::StateChanged, hwnd);
}

// Replaces the selection as the user does (notifies the parent of the change).
void Replace(HWND hwnd, const std::string& with) {
    Window* w = Get(hwnd);
    EditState* s = State(hwnd);
    if (!w || !s) return;
    if (w->style & ES_READONLY) return;
    size_t a = SelStart(*s), b = SelEnd(*s);
    std::string insert = with;
    // Room is what the limit leaves once the selection is gone: with limit 10, 8 characters and 3
    // selected, 5 remain and 5 more fit. The inner min stops the unsigned subtraction from
    // wrapping when the text is already over the limit.
    size_t room = s->limit - std::min(s->limit, w->text.size() - (b - a));
    if (insert.size() > room) insert.resize(room);
    std::string text = w->text.substr(0, a) + insert + w->text.substr(b);
    // Set before the notifications, so a parent that asks for the selection gets the new caret.
    s->anchor = s->caret = a + insert.size();
    if (text == w->text) return;   // same text (a character typed over itself): caret moved only
    SetTextQuiet(hwnd, text);
    // Neither w nor s is used from here on, because the parent's handler may destroy the window.
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

void KeyDown(HWND hwnd, EditState* s, WPARAM vk) {
    size_t n = Get(hwnd)->text.size();
    bool shift = KeyIsDown(VK_SHIFT);
    // With Shift held the anchor stays and the selection grows or shrinks; without it both ends
    // move together.
    auto moveTo = [&](size_t caret) { Select(hwnd, s, shift ? s->anchor : caret, caret); };
    switch (vk) {
        case VK_HOME: moveTo(0); break;
        case VK_END: moveTo(n); break;
        case VK_LEFT:
            // An arrow key without Shift first collapses a selection to the side it points to:
            // with 2 to 5 selected, Left goes to 2 and Right to 5.
            if (!shift && s->anchor != s->caret) moveTo(SelStart(*s));
            else moveTo(s->caret ? s->caret - 1 : 0);
            break;
        case VK_RIGHT:
            if (!shift && s->anchor != s->caret) moveTo(SelEnd(*s));
            else moveTo(std::min(s->caret + 1, n));
            break;
        case VK_DELETE:
            // With nothing selected, the caret steps over the next character to select it, and
            // Replace then removes it.
            if (s->anchor == s->caret && s->caret < n) s->caret = s->caret + 1;
            Replace(hwnd, "");
            break;
        case 'A':
            if (KeyIsDown(VK_CONTROL)) Select(hwnd, s, 0, n);
            break;
        default: break;
    }
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    EditState* s = State(hwnd);
    LRESULT result = 0;
    if (HandleFontMessage(w, msg, wParam, lParam, &result)) return result;
    switch (msg) {
        // Asks the dialog to leave characters and arrow keys to the edit. Tab and Enter are not
        // requested, so they still drive the dialog.
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETFOCUS: NotifyParent(hwnd, EN_SETFOCUS); return 0;
        case WM_KILLFOCUS: NotifyParent(hwnd, EN_KILLFOCUS); return 0;
        case WM_LBUTTONDOWN:
            // The caret goes where the user clicked; a click into a short field
            // lands after its text.
            SetFocus(hwnd);
            // SetFocus runs handlers that may move the focus elsewhere or destroy the window, so
            // both focus and state are looked up again.
            if (GetFocus() == hwnd && (s = State(hwnd))) {
                size_t n = Get(hwnd)->text.size();
                Select(hwnd, s, n, n);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd);
            if (GetFocus() == hwnd && (s = State(hwnd))) Select(hwnd, s, 0, Get(hwnd)->text.size());
            return 0;
        case WM_KEYDOWN: KeyDown(hwnd, s, wParam); return 0;
        case WM_CHAR: {
            unsigned char c = static_cast<unsigned char>(wParam);
            if (c == VK_BACK) {
                // The mirror of Delete: the anchor steps back to select the character before the
                // caret.
                if (s->anchor == s->caret && s->caret > 0) s->anchor = s->caret - 1;
                Replace(hwnd, "");
            } else if (c >= 0x20 && c != 0x7F) {
                // Control codes and 0x7F don't get here, so the character 1 that follows Ctrl+A
                // leaves the selected text alone.
                Replace(hwnd, std::string(1, static_cast<char>(c)));
            }
            return 0;
        }
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            std::string t = text ? text : "";
            if (t.size() > s->limit) t.resize(s->limit);
            SetTextQuiet(hwnd, t);
            if ((s = State(hwnd))) s->anchor = s->caret = 0;
            // Sent even if the new text equals the old, unlike in Replace.
            NotifyParent(hwnd, EN_UPDATE);
            NotifyParent(hwnd, EN_CHANGE);
            return TRUE;
        }
        case EM_GETSEL: {
            // Reported in ascending order, whichever end the caret is on.
            DWORD a = static_cast<DWORD>(SelStart(*s)), b = static_cast<DWORD>(SelEnd(*s));
            if (DWORD* p = reinterpret_cast<DWORD*>(wParam)) *p = a;
            if (DWORD* p = reinterpret_cast<DWORD*>(lParam)) *p = b;
            return MAKELRESULT(a, b);
        }
        case EM_SETSEL: {
            // A start of -1 removes the selection; an end of -1 means the end.
            size_t n = w->text.size();
            // Narrowing to int first makes -1 recognisable whether or not the sender widened it to
            // 64 bits.
            long long a = static_cast<int>(wParam), b = static_cast<int>(lParam);
            if (a == -1) {
                Select(hwnd, s, s->caret, s->caret);
                return 0;
            }
            size_t start = a < 0 ? n : std::min(static_cast<size_t>(a), n);
            size_t end = b < 0 ? n : std::min(static_cast<size_t>(b), n);
            // The ends are not sorted, so 4 and 1 put the caret at 1. With 5 characters, 0 and -1
            // select all of them.
            Select(hwnd, s, start, end);
            return 0;
        }
        case EM_REPLACESEL: {
            const char* text = reinterpret_cast<const char*>(lParam);
            Replace(hwnd, text ? text : "");
            return 0;
        }
        case EM_LIMITTEXT:
            // Zero stands for the largest limit. Text already longer than a new limit is not cut
            // here.
            s->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
            return 0;
        case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace detail
}  // namespace win32
