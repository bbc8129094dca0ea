// Message boxes: an ordinary modal dialog, built as a template in memory and run
// by the same dialog manager, so the driver answers it like any other dialog.
#include <algorithm>

#include "user_private.h"

namespace win32 {
namespace detail {
namespace {

// This is -1 in 16 bits, which is why MessageBoxText looks for both values.
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0x0014;
constexpr int kButtonWidth = 50;   // dialog units
constexpr int kButtonHeight = 14;
constexpr int kGap = 7;

// Lives on the stack of MessageBoxA, which stays in place while the modal dialog runs. BoxProc
// reaches it through DWLP_USER.
struct BoxState {
    UINT type;
    std::vector<int> buttons;
};

// The order is both the order on screen, left to right, and the one the MB_DEFBUTTON flags count
// in. An unknown type gets a single OK.
std::vector<int> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

// The ampersand marks the letter that serves as the keyboard shortcut.
const char* ButtonText(int id) {
    switch (id) {
        case IDOK: return "OK";
        case IDCANCEL: return "Cancel";
        case IDABORT: return "&Abort";
        case IDRETRY: return "&Retry";
        case IDIGNORE: return "&Ignore";
        case IDYES: return "&Yes";
        case IDNO: return "&No";
        default: return "";
    }
}

bool Has(const std::vector<int>& v, int id) {
    return std::find(v.begin(), v.end(), id) != v.end();
}

INT_PTR BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // Kept in the dialog so that later WM_COMMAND messages can find the box; until then the
        // pointer reads as null and commands are ignored.
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        BoxState* box = reinterpret_cast<BoxState*>(lParam);
        // The default button number sits in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives index
        // 1, which is No in a Yes/No box. An index past the last button falls back to the first.
        size_t def = (box->type & MB_DEFMASK) >> 8;
        if (def >= box->buttons.size()) def = 0;
        int defId = box->buttons[def];
        SendMessageA(hwnd, DM_SETDEFID, static_cast<WPARAM>(defId), 0);
        SetFocus(GetDlgItem(hwnd, defId));
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it choose a
        // control itself.
        return FALSE;
    }
    if (msg != WM_COMMAND) return FALSE;
    BoxState* box = reinterpret_cast<BoxState*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (!box) return FALSE;
    int id = LOWORD(wParam);
    // Escape sends IDCANCEL whether or not the box has such a button.
    if (id == IDCANCEL && !Has(box->buttons, IDCANCEL)) {
        // Escape closes a box without Cancel only when its one button is OK.
        if (box->buttons.size() == 1 && box->buttons[0] == IDOK) EndDialog(hwnd, IDOK);
        // In a Yes/No or Abort/Retry/Ignore box the command is swallowed and the box stays open.
        return TRUE;
    }
    if (Has(box->buttons, id)) EndDialog(hwnd, id);
    return TRUE;
}

// Counts lines and the longest one in bytes, skipping carriage returns: "ab\r\ncde" gives 2 lines
// and a longest of 3. Empty text is one line of length 0, and a trailing newline adds a line.
void SplitLines(const std::string& text, size_t* lines, size_t* longest) {
    *lines = 1;
    *longest = 0;
    size_t current = 0;
    for (char c : text) {
        if (c == '\n') {
            ++*lines;
            current = 0;
        } else if (c != '\r') {
            *longest = std::max(*longest, ++current);
        }
    }
}

}  // namespace
}  // namespace detail
}  // namespace win32

using namespace win32::detail;

extern "C" {

// Lays the box out in dialog units, runs it modally and returns the id of the chosen button. A
// null text is shown as empty, and a null caption as "Error".
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    BoxState box{type, ButtonsOf(type)};
    std::string body = text ? text : "";
    size_t lines, longest;
    SplitLines(body, &lines, &longest);
    bool icon = (type & MB_ICONMASK) != 0;
    int textX = kGap + (icon ? 28 : 0);
    // Allows 4 units a character, with at least 8 characters (32 units) and at most 600 units. The
    // height below allows 8 units a line for up to 60 lines, so sizes stay within the template's
    // 16-bit fields.
    int textWidth = static_cast<int>(std::min<size_t>(std::max<size_t>(longest, 8) * 4, 600));
    int textHeight = static_cast<int>(std::min<size_t>(lines, 60) * 8);
    // There is one gap fewer than there are buttons: two buttons take 2 * 57 - 7 = 107 units.
    int buttonsWidth = static_cast<int>(box.buttons.size()) * (kButtonWidth + kGap) - kGap;
    // The wider of the text and the button row decides. A short text without an icon needs 7 + 32
    // + 7 = 46, but two buttons need 107 + 14 = 121, so the width is 121.
    int width = std::max(textX + textWidth + kGap, buttonsWidth + 2 * kGap);
    int textBottom = kGap + std::max(textHeight, icon ? 20 : 0);

    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.cx = static_cast<short>(width);
    t.cy = static_cast<short>(textBottom + kGap + kButtonHeight + kGap);
    t.title = caption ? caption : "Error";
    t.hasFont = true;
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    if (icon) t.items.push_back(::win32::ChildItem("Static", "", kIconId, SS_ICON, kGap, kGap, 20, 20));
    t.items.push_back(::win32::ChildItem("Static", body.c_str(), kTextId, WS_GROUP | SS_LEFT | SS_NOPREFIX,
                                static_cast<short>(textX), kGap, static_cast<short>(textWidth),
                                static_cast<short>(textHeight)));
    // Centres the button row: (121 - 107) / 2 = 7 in the two-button case.
    int x = (width - buttonsWidth) / 2;
    // Only the first button starts a group, which ends the text's group and lets the arrow keys
    // move among the buttons.
    for (size_t k = 0; k < box.buttons.size(); ++k) {
        t.items.push_back(::win32::ChildItem("Button", ButtonText(box.buttons[k]), box.buttons[k],
                                    WS_TABSTOP | (k == 0 ? WS_GROUP : 0) | BS_PUSHBUTTON,
                                    static_cast<short>(x), static_cast<short>(textBottom + kGap),
                                    kButtonWidth, kButtonHeight));
        x += kButtonWidth + kGap;
    }
    // `bytes` and `box` are borrowed by the dialog, so both must stay alive until the modal call
    // returns.
    std::vector<BYTE> bytes = WriteDialogTemplate(t);
    INT_PTR result = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()),
                                             owner, BoxProc, reinterpret_cast<LPARAM>(&box));
    if (result == IDCANCEL && !Has(box.buttons, IDCANCEL)) {
        // Closed without an answer (nobody left to give one): the safe answer.
        if (Has(box.buttons, IDNO)) return IDNO;
        if (Has(box.buttons, IDABORT)) return IDABORT;
        // Only the plain OK box gets this far.
        return IDOK;
    }
    // A dialog that could not be run gives a negative result, reported as 0, the failure value of
    // MessageBox.
    return result < 0 ? 0 : static_cast<int>(result);
}

BOOL MessageBeep(UINT) {
    return TRUE;
}

}  // extern "C"

namespace win32 {
namespace driver {

// Recognised by the dialog procedure, so neither title nor layout matters.
bool IsMessageBox(HWND hwnd) {
    if (!detail::DialogOf(hwnd)) return false;
    return GetWindowLongPtrA(hwnd, DWLP_DLGPROC) == reinterpret_cast<LONG_PTR>(&detail::BoxProc);
}

std::string MessageBoxText(HWND box) {
    if (!IsMessageBox(box)) return std::string();
    HWND label = GetDlgItem(box, -1);
    if (!label) label = GetDlgItem(box, detail::kTextId);
    return Text(label);
}

}  // namespace driver
}  // namespace win32
