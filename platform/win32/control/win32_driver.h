// The driver interface: the only way in for front ends and tests. It watches
// windows appear, change and disappear, finds controls, and acts as a person at
// the screen would: clicks, types, presses keys, moves the mouse, answers the
// message boxes and file dialogs (which are ordinary dialogs).
//
// Modal loops (dialogs, message boxes, file dialogs) ask the agent for their
// next action; when there is no agent or it has nothing left, the loop cancels
// its dialog (as Escape would, and if the dialog refuses, ends it with IDCANCEL).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32_user.h"
#include "win32_font.h"

namespace win32 {
namespace driver {

enum class EventKind {
    Created,        // the window exists (before WM_CREATE returns to the creator)
    Shown,
    Hidden,
    TextChanged,
    StateChanged,   // check state, selection, progress position or range changed
    EnabledChanged,
    Moved,
    FocusChanged,   // `window` is the new focus (may be null)
    Destroyed,      // the window is about to go; its handle is still valid
};
const char* EventKindName(EventKind kind);

struct Event {
    EventKind kind;
    HWND window;
};

using Observer = std::function<void(const Event&)>;
// Returns a cookie for RemoveObserver. Observers must not destroy windows.
WIN32_API int AddObserver(Observer observer);
WIN32_API void RemoveObserver(int cookie);

// Performs one action for the innermost modal dialog `modal` (may act on any
// window); returns false when it has nothing more to do. An agent that answers
// true without acting keeps the loop waiting for it.
using Agent = std::function<bool(HWND modal)>;
WIN32_API Agent SetAgent(Agent agent);   // returns the previous agent

// A queue of steps, taken one per request; a step may itself open a modal
// dialog, whose loop then takes the next steps. Install with SetAgent(script.AsAgent());
// the script must outlive its use as the agent.
class WIN32_API Script {
public:
    using Step = std::function<void(HWND modal)>;
    Script& Then(Step step);
    bool Empty() const { return next_ >= steps_.size(); }
    size_t Remaining() const { return steps_.size() - next_; }
    Agent AsAgent();
    void Clear() {
        steps_.clear();
        next_ = 0;
    }

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
};

// ---------------------------------------------------------------- queries
WIN32_API std::vector<HWND> TopLevelWindows();        // existing, in creation order
WIN32_API std::vector<HWND> Children(HWND parent);    // direct children, z-order
WIN32_API HWND CurrentModal();                        // innermost running modal dialog
WIN32_API HWND FindTopLevel(const char* caption);     // visible, newest first
// Finds a descendant of `parent` by its text (ampersands of mnemonics ignored)
// and, when given, its class (case-insensitive); visible ones first.
WIN32_API HWND FindControl(HWND parent, const char* text, const char* className = nullptr);
WIN32_API HWND FindControlById(HWND parent, int id);  // the topmost of that id
// The control a label names, as a person reads a form: the first control after
// the static `label` among its siblings that is not a static or a group box
// (for "From" in "Export Pages", the From edit). Null when there is none.
WIN32_API HWND FindLabelled(HWND parent, const char* label);
WIN32_API std::string Text(HWND hwnd);
WIN32_API std::string ClassName(HWND hwnd);
WIN32_API bool IsMessageBox(HWND hwnd);
WIN32_API std::string MessageBoxText(HWND box);       // the text static of a message box
WIN32_API int CheckState(HWND button);                // BM_GETCHECK
WIN32_API int ComboSelection(HWND combo);
WIN32_API std::vector<std::string> ComboItems(HWND combo);
WIN32_API void ProgressState(HWND bar, int* low, int* high, int* pos);
WIN32_API void EditSelection(HWND edit, int* start, int* end);

// What a window's last paint used: its text colour after the parent's
// WM_CTLCOLOR* answer, and its font. Zero paints for a window that never painted.
struct PaintedLook {
    int paints = 0;
    COLORREF textColor = 0;
    HFONT font = nullptr;
};
WIN32_API PaintedLook LastPaint(HWND hwnd);
// The attributes of a live font; false for a handle that is no font (any more).
WIN32_API bool FontAttributes(HFONT font, LOGFONTA* out);
// Fonts made by CreateFont and not yet deleted, over the whole process.
WIN32_API int LiveCreatedFonts();
// The screen's cursor (null: none) and a cursor's picture: one string per row,
// top row first, '#' black, '.' white, ' ' transparent, '~' inverted screen.
WIN32_API HCURSOR CurrentCursor();
struct CursorPicture {
    int width = 0;
    int height = 0;
    POINT hotSpot{0, 0};
    std::vector<std::string> rows;
};
WIN32_API bool GetCursorPicture(HCURSOR cursor, CursorPicture* out);

// ---------------------------------------------------------------- actions
// Each returns false when the target cannot take it (gone, hidden, disabled or
// inside a disabled window).
WIN32_API bool Click(HWND control);                   // left button down and up at its centre
WIN32_API bool DoubleClick(HWND control);
WIN32_API bool ClickAt(HWND top, POINT client);       // at a point of a window's client area
WIN32_API bool MoveMouse(HWND top, POINT client);
WIN32_API bool PressKey(UINT virtualKey, bool shift = false, bool control = false);
WIN32_API bool Type(const std::string& text);         // characters to the focus window
WIN32_API bool ChooseComboItem(HWND combo, const std::string& itemText);  // click, then pick
WIN32_API bool ClickButton(HWND dialog, const char* text);  // FindControl + Click

// ---------------------------------------------------------------- message log
// A record of every message sent or posted to a window procedure, in order.
struct MessageRecord {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool posted;
};
WIN32_API void StartRecording();
WIN32_API std::vector<MessageRecord> StopRecording();
WIN32_API const char* MessageName(UINT message);

// Forgets every window, the focus, the agent and the observers (tests).
WIN32_API void ResetForTests();

}  // namespace driver
}  // namespace win32
