// Shared by the files of the Win32 stand-in only; the plug-in and the host see
// the public headers in include/.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win32_dialog_template.h"
#include "win32_driver.h"
#include "win32_user.h"
#include "win32_font.h"
#include "win32_paint.h"
#include "win32_cursor.h"

namespace win32 {
namespace detail {

using driver::EventKind;

// Objects behind handles that are never reused, so a stale handle simply finds
// nothing (fonts, cursors, device contexts).
template <typename Handle, typename T>
class HandleTable {
public:
    explicit HandleTable(uintptr_t first) : next_(first) {}
    Handle Add(std::unique_ptr<T> object) {
        Handle handle = reinterpret_cast<Handle>(next_);
        next_ += 0x10;
        live_[handle] = std::move(object);
        return handle;
    }
    T* Find(Handle handle) const {
        auto it = live_.find(handle);
        return it == live_.end() ? nullptr : it->second.get();
    }
    bool Remove(Handle handle) { return live_.erase(handle) != 0; }
    const std::map<Handle, std::unique_ptr<T>>& All() const { return live_; }

private:
    std::map<Handle, std::unique_ptr<T>> live_;
    uintptr_t next_;
};

// Per-class state of a control or dialog, owned by its window.
struct WindowExtra {
    virtual ~WindowExtra() = default;
};

struct Window {
    HWND handle = nullptr;
    std::string className;   // as registered
    WNDPROC proc = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};             // relative to the parent's client area; screen for top-level
    HWND parent = nullptr;   // child windows
    HWND owner = nullptr;    // top-level windows
    int id = 0;
    HINSTANCE instance = nullptr;
    HFONT font = nullptr;    // what WM_SETFONT gave the control
    driver::PaintedLook look;          // what its last paint used
    LONG_PTR userData = 0;
    LONG_PTR dlgData[3] = {0, 0, 0};   // DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER
    std::vector<HWND> children;        // z-order, topmost first
    std::unique_ptr<WindowExtra> extra;
    bool destroying = false;
};

// ---------------------------------------------------------------- window.cpp
Window* Get(HWND hwnd);                 // null for a handle that is no window (any more)
bool IsDialogWindow(HWND hwnd);
HWND TopLevelOf(HWND hwnd);             // the window itself for a top-level one
std::vector<HWND> AllTopLevel();
RECT ClientInsets(const Window& w);     // border and caption widths (left, top, right, bottom)
void SetTextQuiet(HWND hwnd, const std::string& text);   // no WM_SETTEXT; event only
template <typename T>
T* ExtraOf(HWND hwnd) {
    Window* w = Get(hwnd);
    return w ? dynamic_cast<T*>(w->extra.get()) : nullptr;
}
// Sends WM_COMMAND (id, code, hwnd) to the control's parent.
void NotifyParent(HWND control, WORD code);
bool ButtonStyleIs(HWND hwnd, DWORD type);
void EnsureBuiltinClasses();
void ResetWindows();
void HideKeepingFocus(HWND hwnd);   // as SetWindowPos(SWP_HIDEWINDOW) does

// ---------------------------------------------------------------- message.cpp
void Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool posted);
bool DispatchOnePosted(HWND modal);     // false when the queue is empty
void DropPostedFor(HWND hwnd);

// ---------------------------------------------------------------- focus.cpp
void FocusLostWith(HWND destroyed);     // the focus window (or an ancestor) is going away
void ForgetFocus();

// ---------------------------------------------------------------- driver.cpp
void Emit(EventKind kind, HWND hwnd);
bool AskAgent(HWND modal);              // false when no agent or nothing left
void ResetDriverState();
bool KeyIsDown(int vk);

// ---------------------------------------------------------------- dialog_template.cpp
using ::win32::DialogItem;
using ::win32::DialogTemplate;
// Reads a classic or extended template from at most `size` bytes. False, with
// nothing half-read kept, when the data ends early or is malformed.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out);

// ---------------------------------------------------------------- dialog.cpp
struct DialogState : WindowExtra {
    DLGPROC dlgProc = nullptr;
    HFONT font = nullptr;
    int baseX = 6;        // pixels per 4 horizontal dialog units
    int baseY = 13;       // pixels per 8 vertical dialog units
    int defId = IDOK;
    bool ended = false;
    INT_PTR result = 0;
    bool modal = false;
    HWND lastFocus = nullptr;
};
DialogState* DialogOf(HWND hwnd);
std::vector<HWND> ModalStack();       // running modal dialogs, innermost last
HWND DialogOfControl(HWND control);   // the nearest dialog ancestor (or itself)
void NoteFocus(HWND focus);           // remembers the focus in its dialog
void FocusControlByKeyboard(HWND control);   // as Tab would: selects an edit's text

// ---------------------------------------------------------------- font.cpp
// The shared font of a dialog template's font description.
HFONT DialogFont(const std::string& face, int pointSize, int weight, bool italic, int charset);
void FontBaseUnits(HFONT font, int* baseX, int* baseY);
bool FontAttributes(HFONT font, LOGFONTA* out);
int LiveCreatedFonts();
bool DeleteFontObject(HGDIOBJ object);   // false: no font made by CreateFont

// ---------------------------------------------------------------- paint.cpp
void PaintNow(HWND hwnd);               // WM_PAINT now, when it is visible
void PaintTree(HWND hwnd);              // the window, then its visible children
void NotePainted(HWND hwnd, HDC dc);    // a control painted with that DC's colours

// ---------------------------------------------------------------- cursor.cpp
HCURSOR ArrowCursor();

// ---------------------------------------------------------------- controls
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogProc(HWND, UINT, WPARAM, LPARAM);
void ComboPick(HWND combo, int index);   // the user clicked an item of the open list

// Handles WM_SETFONT (repainting when lParam asks) / WM_GETFONT for a control;
// true when it did.
bool HandleFontMessage(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace detail
}  // namespace win32
