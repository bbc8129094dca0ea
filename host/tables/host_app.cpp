// The application: menu bar, menus and menu items, alerts and notes, and the
// host's own warnings.
#include <cstdio>
#include <memory>

#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"

namespace orvane::host {
namespace {

// Owns the menu bar, the menus and the items; the menu bar's list and each menu's list hold plain
// pointers into these vectors. An item is made into `items`, placed in a menu by a separate call,
// and can then be found by name and run. Handles that come back from callers are compared by
// address with what is owned here before they are read.
struct AppState {
    std::unique_ptr<_t_AVMenubar> menubar;
    // When false, AppGetMenubar answers null although the menu bar and its menus are still built.
    bool menubarOffered = true;
    std::vector<std::unique_ptr<_t_AVMenu>> menus;
    // Items live until the host stops, so a stale handle never reaches freed memory.
    std::vector<std::unique_ptr<_t_AVMenuItem>> items;
    std::vector<AlertRecord> alerts;
    AlertSink alertSink;
    WarningSink warningSink;
};

AppState& S() {
    static AppState state;
    return state;
}

bool IsLiveMenu(AVMenu menu) {
    for (auto& m : S().menus)
        if (m.get() == menu) return true;
    return false;
}

// Needs a live item. `item->menu` and the menu's list must change together, so an item stands in
// at most one menu; an item in no menu is left as it is.
void TakeOut(AVMenuItem item) {
    if (!item->menu) return;
    auto& list = item->menu->items;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == item) {
            list.erase(it);
            break;
        }
    }
    item->menu = nullptr;
}

void Show(const AlertRecord& record) {
    // Recorded before the sink runs, so AlertsShown includes the alert whether or not a sink took
    // it. A sink replaces the stderr line.
    S().alerts.push_back(record);
    if (S().alertSink) {
        S().alertSink(record);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", record.kind == AlertKind::Note ? "note" : "alert",
                 OneLine(record.message).c_str());
}

ASInt32 Alert(ASInt32 iconType, const char* message, const char*, const char*, const char*,
              ASBool) {
    Show({AlertKind::Alert, iconType, message ? message : ""});
    return 1;   // the first button
}

void AlertNote(const char* message) {
    Show({AlertKind::Note, 0, message ? message : ""});
}

AVMenubar AppGetMenubar() {
    return S().menubarOffered ? S().menubar.get() : nullptr;
}

AVMenu MenubarAcquireMenuByName(AVMenubar menubar, const char* name) {
    // The handle is compared with the one menu bar before it is read, so a stale pointer is
    // refused without being followed.
    if (!menubar || menubar != S().menubar.get() || !name) return nullptr;
    for (AVMenu menu : menubar->menus) {
        if (menu->name == name) {
            ++menu->acquired;
            return menu;
        }
    }
    return nullptr;
}

void MenuRelease(AVMenu menu) {
    // The liveness test must come first, because `acquired` is read through the handle. The count
    // never drops below zero.
    if (!IsLiveMenu(menu) || menu->acquired == 0) {
        Warn("AVMenuRelease of a menu that was not acquired");
        return;
    }
    --menu->acquired;
}

// The new item stands in no menu: the parent menu passed here is ignored, and MenuAddMenuItem
// places it. Null texts become empty strings.
AVMenuItem MenuItemNew(const char* title, const char* name, AVMenu, ASBool, char, ASInt32,
                       AVIcon, ASExtension owner) {
    auto item = std::make_unique<_t_AVMenuItem>();
    item->title = title ? title : "";
    item->name = name ? name : "";
    item->owner = owner;
    S().items.push_back(std::move(item));
    return S().items.back().get();
}

void MenuAddMenuItem(AVMenu menu, AVMenuItem item, ASInt32 index) {
    if (!IsLiveMenu(menu) || !IsLiveMenuItem(item)) {
        Warn("AVMenuAddMenuItem with a menu or item the host does not know");
        return;
    }
    // Taken out before the index is applied, so the index counts the list without the item. With
    // A, B, C in the menu, adding A at 2 first leaves B, C and then gives B, C, A. A negative
    // index also appends.
    TakeOut(item);
    auto& list = menu->items;
    // Any index past the end (9999 by custom) puts the item after all others.
    size_t at = index < 0 || static_cast<size_t>(index) > list.size()
                    ? list.size() : static_cast<size_t>(index);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
    item->menu = menu;
}

void MenuItemRemove(AVMenuItem item) {
    if (!IsLiveMenuItem(item)) {
        Warn("AVMenuItemRemove of an item the host does not know");
        return;
    }
    // Only the placement ends; the item stays live and can be added to a menu again.
    TakeOut(item);
}

void MenuItemRelease(AVMenuItem item) {
    if (!IsLiveMenuItem(item) || item->released) {
        Warn("AVMenuItemRelease of an item that is not held");
        return;
    }
    // Frees nothing and leaves the item in its menu; the flag only makes a second release warn.
    item->released = true;
}

void MenuItemSetExecuteProc(AVMenuItem item, ASCallback proc, void* data) {
    if (!IsLiveMenuItem(item)) return;
    item->execute = proc;
    item->executeData = data;
}

void MenuItemSetComputeEnabledProc(AVMenuItem item, ASCallback proc, void* data) {
    if (!IsLiveMenuItem(item)) return;
    item->computeEnabled = proc;
    item->computeEnabledData = data;
}

// Searches items that stand in a menu of the menu bar, in menu order and then item order; of two
// with the same name the first wins.
AVMenuItem FindItem(const std::string& name) {
    if (!S().menubar) return nullptr;
    for (AVMenu menu : S().menubar->menus)
        for (AVMenuItem item : menu->items)
            if (item->name == name) return item;
    return nullptr;
}

bool Enabled(AVMenuItem item) {
    // Without a compute-enabled procedure an item is always enabled.
    if (!item->computeEnabled) return true;
    auto proc = reinterpret_cast<AVComputeEnabledProc>(item->computeEnabled);
    // Only the low 16 bits of the answer count: 0x10000 reads as disabled, 0x10001 as enabled.
    return (proc(item->computeEnabledData) & 0xFFFF) != 0;
}

}  // namespace

bool IsLiveMenuItem(AVMenuItem item) {
    if (!item) return false;
    for (auto& i : S().items)
        if (i.get() == item) return true;
    return false;
}

// Afterwards FindItem can no longer reach these items, so their procedures are not run by name.
// The items stay in `items`, which TakeOut does not change, so the loop may call it.
void RemoveMenuItemsOf(ASExtension owner) {
    for (auto& item : S().items)
        if (item->owner == owner) TakeOut(item.get());
}

void RegisterAppProcs() {
    Implement<op::AVAlert>(&Alert);
    Implement<op::AVAlertNote>(&AlertNote);
    Implement<op::AVAppGetMenubar>(&AppGetMenubar);
    Implement<op::AVMenubarAcquireMenuByName>(&MenubarAcquireMenuByName);
    Implement<op::AVMenuRelease>(&MenuRelease);
    Implement<op::AVMenuAddMenuItem>(&MenuAddMenuItem);
    Implement<op::AVMenuItemNew>(&MenuItemNew);
    Implement<op::AVMenuItemRelease>(&MenuItemRelease);
    Implement<op::AVMenuItemRemove>(&MenuItemRemove);
    Implement<op::AVMenuItemSetExecuteProc>(&MenuItemSetExecuteProc);
    Implement<op::AVMenuItemSetComputeEnabledProc>(&MenuItemSetComputeEnabledProc);
}

void ResetApp(const HostConfig& config) {
    ClearApp();
    S().menubarOffered = config.withMenubar;
    S().menubar = std::make_unique<_t_AVMenubar>();
    for (const std::string& name : config.menus) {
        auto menu = std::make_unique<_t_AVMenu>();
        menu->name = name;
        // The plain pointer must be taken before the move below empties `menu`. It stays valid
        // when the vector grows, since the menu itself does not move.
        S().menubar->menus.push_back(menu.get());
        S().menus.push_back(std::move(menu));
    }
}

// Every menu and item handle given out so far goes stale here. Both sinks stay set, so they carry
// over to the next ResetApp.
void ClearApp() {
    S().menubar.reset();
    S().menus.clear();
    S().items.clear();
    S().alerts.clear();
}

void SetAlertSink(AlertSink sink) { S().alertSink = std::move(sink); }
const std::vector<AlertRecord>& AlertsShown() { return S().alerts; }

void SetWarningSink(WarningSink sink) { S().warningSink = std::move(sink); }

void Warn(const std::string& message) {
    if (S().warningSink) {
        // The sink gets the message unchanged; only the stderr line is escaped by OneLine.
        S().warningSink(message);
        return;
    }
    std::fprintf(stderr, "orvane: warning: %s\n", OneLine(message).c_str());
}

std::string OneLine(const std::string& text) {
    std::string out;
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up would compare as below 0x20 and be escaped. As
        // unsigned they pass through, while a newline becomes the four characters \x0A.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

std::vector<MenuItemInfo> MenuItems() {
    std::vector<MenuItemInfo> out;
    if (!S().menubar) return out;
    for (AVMenu menu : S().menubar->menus)
        for (AVMenuItem item : menu->items)
            out.push_back({menu->name, item->name, item->title, item->owner});
    return out;
}

ChooseResult ChooseMenuItem(const std::string& name) {
    AVMenuItem item = FindItem(name);
    if (!item) return ChooseResult::Missing;
    if (!Enabled(item)) return ChooseResult::Disabled;
    // A C++ exception must not run through the host's own frames (a plug-in
    // built against another runtime could not be caught at all): it ends here,
    // named in a warning, and the host goes on.
    try {
        if (item->execute) reinterpret_cast<AVExecuteProc>(item->execute)(item->executeData);
    } catch (...) {
        Warn("the menu item " + name + " ended with an exception it did not handle");
    }
    // Also the result for an item with no execute procedure, and after an exception was caught
    // above.
    return ChooseResult::Ran;
}

// False for a missing item as well as a disabled one; ChooseMenuItem tells the two apart.
bool MenuItemEnabled(const std::string& name) {
    AVMenuItem item = FindItem(name);
    return item && Enabled(item);
}

}  // namespace orvane::host
