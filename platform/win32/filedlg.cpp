// The save and open dialogs: modal dialogs of this window system with a name
// edit, a type combo and two buttons. The name is a Windows path (see
// win32_paths.h); the overwrite prompt and the path errors are message boxes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "user_private.h"
#include "win32_paths.h"

namespace win32 {
namespace detail {
namespace {

// Both entry points go through Run, which builds a dialog template in memory, shows it modally and
// copies the accepted choice into the caller's OPENFILENAMEA. A FileDialog on Run's stack reaches
// the dialog procedure through the init parameter; Accept checks the typed name and fills in the
// two paths, and only then does the dialog end with IDOK. Run resets this error code at the start
// of each call, so it describes the latest call only, and a cancelled dialog leaves it at 0.
DWORD g_lastError = 0;

// State of one dialog run. The ofn pointer is borrowed from the caller, and the two paths stay
// empty until Accept has passed all its checks.
struct FileDialog {
    OPENFILENAMEA* ofn;
    bool save;
    std::string title;
    std::string unixPath;      // the accepted choice
    std::string windowsPath;
};

// Any stat failure counts as "does not exist", and *isDirectory is then left as it was, so callers
// must test the result first.
bool Exists(const std::string& path, bool* isDirectory) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

// For "Text\0*.txt\0\0" this gives the single pair ("Text", "*.txt"). A null spec gives an empty
// list.
std::vector<std::pair<std::string, std::string>> Filters(const char* spec) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!spec) return out;
    // Pairs of NUL-ended texts, ended by an empty text; a description without
    // its pattern ends the list. Bounded for safety.
    for (int guard = 0; *spec && guard < 256; ++guard) {
        std::string description = spec;
        spec += description.size() + 1;
        std::string pattern = spec;
        out.emplace_back(description, pattern);
        if (pattern.empty()) break;
        spec += pattern.size() + 1;
    }
    return out;
}

// Gives "b.txt" for "C:\a\b.txt" and the whole text when there is no separator. A path ending in a
// separator gives an empty name, which Accept refuses.
std::string NamePart(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void Complain(HWND dialog, const FileDialog& fd, const std::string& text) {
    MessageBoxA(dialog, text.c_str(), fd.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// False keeps the dialog open so that the user can correct the name; a blank name does so without
// a message.
bool Accept(HWND dialog, FileDialog* fd) {
    char buffer[4096];
    GetDlgItemTextA(dialog, IDC_FILEDLG_NAME, buffer, sizeof buffer);
    std::string name = buffer;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name.empty()) return false;
    std::string leaf = NamePart(name);
    if (leaf.empty()) {
        Complain(dialog, *fd, name + "\nThe file name is not valid.");
        return false;
    }
    // Only the leaf is searched for a dot, so one in a folder name doesn't count. With "txt" as
    // default, "notes" becomes "notes.txt" while "v1.2" stays as it is.
    if (leaf.find('.') == std::string::npos && fd->ofn->lpstrDefExt && *fd->ofn->lpstrDefExt)
        name += std::string(".") + fd->ofn->lpstrDefExt;
    std::string path;
    bool isDirectory = false;
    if (!WindowsPathToUnix(name, &path)) {
        Complain(dialog, *fd, name + "\nThe path does not exist.\nCheck the path and try again.");
        return false;
    }
    std::string folder = path.substr(0, path.find_last_of('/'));
    // For a file directly under the root, such as "/a.txt", the cut leaves nothing.
    if (folder.empty()) folder = "/";
    if (!Exists(folder, &isDirectory) || !isDirectory) {
        Complain(dialog, *fd, name + "\nThe path does not exist.\nCheck the path and try again.");
        return false;
    }
    bool exists = Exists(path, &isDirectory);
    // isDirectory is still true from the folder check when the path doesn't exist, so it means
    // something only together with exists.
    if (exists && isDirectory) {
        Complain(dialog, *fd, name + "\nThe file name is not valid.");
        return false;
    }
    // Without OFN_FILEMUSTEXIST, opening accepts a missing file as long as its folder exists.
    if (!fd->save && !exists && (fd->ofn->Flags & OFN_FILEMUSTEXIST)) {
        Complain(dialog, *fd, name + "\nFile not found.\nCheck the file name and try again.");
        return false;
    }
    if (fd->save && exists && (fd->ofn->Flags & OFN_OVERWRITEPROMPT)) {
        std::string question = NamePart(name) + " already exists.\nDo you want to replace it?";
        if (MessageBoxA(dialog, question.c_str(), fd->title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
    }
    fd->unixPath = path;
    fd->windowsPath = UnixPathToWindows(path);
    return true;
}

INT_PTR FileDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // Kept with the window because later messages don't carry the pointer; the null check
        // below covers a WM_COMMAND that arrives before this.
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        FileDialog* fd = reinterpret_cast<FileDialog*>(lParam);
        HWND types = GetDlgItem(hwnd, IDC_FILEDLG_TYPE);
        for (const auto& f : Filters(fd->ofn->lpstrFilter))
            SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
        // nFilterIndex counts from 1 and combo items from 0, so 2 selects item 1; 0 falls back to
        // the first item.
        DWORD index = fd->ofn->nFilterIndex ? fd->ofn->nFilterIndex - 1 : 0;
        SendMessageA(types, CB_SETCURSEL, index, 0);
        // strnlen keeps the read inside the caller's buffer even if it holds no NUL.
        std::string initial(fd->ofn->lpstrFile, strnlen(fd->ofn->lpstrFile, fd->ofn->nMaxFile));
        SetDlgItemTextA(hwnd, IDC_FILEDLG_NAME, initial.c_str());
        FocusControlByKeyboard(GetDlgItem(hwnd, IDC_FILEDLG_NAME));
        // FALSE tells the dialog manager that the focus has already been set.
        return FALSE;
    }
    if (msg != WM_COMMAND) return FALSE;
    FileDialog* fd = reinterpret_cast<FileDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (!fd) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        if (Accept(hwnd, fd)) EndDialog(hwnd, IDOK);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

BOOL Run(LPOPENFILENAMEA ofn, bool save) {
    g_lastError = 0;
    // All these faults in the arguments, a null or empty buffer included, report the same code.
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEA) || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        g_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    FileDialog fd{ofn, save, ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open"), "", ""};
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.cx = 260;
    t.cy = 60;
    t.title = fd.title;
    t.hasFont = true;
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    // Item order matters: by the dialog convention a label's mnemonic goes to the control that
    // follows it, so each label stands just before its field.
    t.items.push_back(::win32::ChildItem("Static", "File &name:", -1, SS_LEFT, 7, 9, 50, 8));
    t.items.push_back(::win32::ChildItem("Edit", "", IDC_FILEDLG_NAME, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 60, 7, 130, 12));
    t.items.push_back(::win32::ChildItem("Static", save ? "Save as &type:" : "Files of &type:", -1, SS_LEFT, 7, 27, 50, 8));
    t.items.push_back(::win32::ChildItem("ComboBox", "", IDC_FILEDLG_TYPE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 25, 130, 60));
    t.items.push_back(::win32::ChildItem("Button", save ? "&Save" : "&Open", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 200, 6, 50, 14));
    t.items.push_back(::win32::ChildItem("Button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 200, 24, 50, 14));
    std::vector<BYTE> bytes = WriteDialogTemplate(t);
    INT_PTR result = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()),
                                             ofn->hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&fd));
    if (result != IDOK) return FALSE;
    // The added 1 is for the ending NUL.
    if (fd.windowsPath.size() + 1 > ofn->nMaxFile) {
        // As on Windows: the first two bytes give the size the buffer needs.
        if (ofn->nMaxFile >= 2) {
            size_t need = fd.windowsPath.size() + 1;
            // Low byte first: a need of 300 (0x012C) is stored as 0x2C, 0x01.
            ofn->lpstrFile[0] = static_cast<char>(need & 0xFF);
            ofn->lpstrFile[1] = static_cast<char>((need >> 8) & 0xFF);
        }
        g_lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, fd.windowsPath.c_str(), fd.windowsPath.size() + 1);
    // Without a backslash, npos + 1 wraps to 0, so the whole text is the name.
    size_t offset = fd.windowsPath.find_last_of('\\') + 1;
    ofn->nFileOffset = static_cast<WORD>(offset);
    size_t dot = fd.windowsPath.find_last_of('.');
    // For "C:\dir\a.txt" the offset is 7, the dot is at 8 and the extension starts at 9. A dot in
    // a folder name or at the start of the leaf gives 0, meaning no extension.
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > offset ? dot + 1 : 0);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
        std::string leaf = fd.windowsPath.substr(offset);
        // A title that is too long is cut, not refused: a size of 5 turns "a.txt" into "a.tx" plus
        // the NUL.
        size_t n = std::min(leaf.size(), static_cast<size_t>(ofn->nMaxFileTitle - 1));
        std::memcpy(ofn->lpstrFileTitle, leaf.data(), n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    // The working directory belongs to the whole process, so later relative paths resolve against
    // the chosen folder. The caller's buffers are already filled here, even if chdir fails and the
    // call returns FALSE.
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
        std::string folder = fd.unixPath.substr(0, fd.unixPath.find_last_of('/'));
        if (chdir(folder.empty() ? "/" : folder.c_str()) != 0) {
            g_lastError = FNERR_INVALIDFILENAME;
            return FALSE;
        }
    }
    return TRUE;
}

}  // namespace
}  // namespace detail
}  // namespace win32

extern "C" {

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) {
    return win32::detail::Run(ofn, true);
}

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    return win32::detail::Run(ofn, false);
}

// Reading doesn't clear the code; the next dialog call does.
DWORD CommDlgExtendedError(void) {
    return win32::detail::g_lastError;
}

}  // extern "C"
