// The scripted user of the orvane command: one plan of actions per dialog, one
// action per request of the dialog's modal loop, and a console that shows the
// progress dialog, the alerts and the message boxes.
#include "orvane_script.h"

#include <strings.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "orvane_lock.h"
#include "win32_driver.h"
#include "win32_paths.h"
#include "windows.h"

namespace orvane::host {
namespace {

namespace drv = ::win32::driver;

const char kExportDialog[] = "Export Pages";
const char kSaveDialog[] = "Save As";
const char kAboutDialogStart[] = "About ";
const char kProgressCaptionStart[] = "Progressing page ";
const char kCopyProtectedNote[] =
    "This Document have copy protection or set password,You need to remove the security protection!";
const char kReplaceQuestion[] = "already exists.\nDo you want to replace it?";
const char kNameTooLongEnd[] = " is too long: a file name may have at most 99 characters.";
constexpr int kBarWidth = 20;

bool SameClass(HWND window, const char* name) {
    return strcasecmp(drv::ClassName(window).c_str(), name) == 0;
}

// A message on one console line: its line breaks become blanks, any other
// control byte is written out, so no text can move the cursor or recolour the
// terminal.
std::string Flatten(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return OneLine(text);
}

std::string FormLabel(const std::string& format) {
    if (format == "html") return "HTML";
    if (format == "bmp") return "BMP";
    if (format == "png") return "PNG";
    return "Plain Text";
}

std::string CurrentFolder() {
    char* cwd = getcwd(nullptr, 0);
    std::string folder = cwd ? cwd : "";
    std::free(cwd);
    return folder;
}

// What tells a file written by the run from one it left alone.
struct FileState {
    dev_t device;
    ino_t inode;
    off_t size;
    long long modified, changed;   // nanoseconds
    bool operator!=(const FileState& o) const {
        return device != o.device || inode != o.inode || size != o.size || modified != o.modified ||
               changed != o.changed;
    }
};
using Listing = std::map<std::string, FileState>;

// The files of a folder (through links, as the plug-in opens them).
Listing ListFolder(const std::string& folder) {
    Listing out;
    DIR* d = opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        struct stat st;
        std::string name = e->d_name;
        if (stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        out[name] = {st.st_dev, st.st_ino, st.st_size,
                     st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                     st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
    }
    closedir(d);
    return out;
}

// The name of the file a page (1-based) goes to, by form and base name.
std::string PageFileName(const std::string& format, const std::string& base, int page) {
    char number[32];
    if (format == "html") std::snprintf(number, sizeof number, "-%04d.html", page);
    else if (format == "bmp") std::snprintf(number, sizeof number, "%04d.bmp", page - 1);
    else std::snprintf(number, sizeof number, "%03d.png", page - 1);
    return base + number;
}

}  // namespace

struct ScriptedUser::Impl {
    using Step = std::function<bool(HWND dialog)>;

    ScriptedAnswers answers;
    FILE* console;
    ProgressStyle style;
    bool refused = false;
    int errorBoxes = 0;
    std::vector<std::string> dialogsMet;

    // The dialog being answered and what is left to do in it.
    HWND dialog = nullptr;
    std::string dialogCaption;
    std::vector<Step> steps;
    size_t next = 0;

    std::string lastBox;          // caption and text of the last message box
    OutputLock outputLock;        // held from the save dialog to the end of the run

    drv::Agent previousAgent;
    int observer = 0;

    // What the progress dialog shows, and the pages whose work started.
    HWND captionWindow = nullptr;
    std::string caption;
    int lastPage = 0;             // 1-based; 0: no page yet
    int pagesStarted = 0;
    bool lineOpen = false;        // a terminal line not yet cleared

    // The folders the run may write into (the one it started in, the one the
    // save dialog chose), as they were before anything was written.
    std::string startFolder;
    std::vector<std::pair<std::string, Listing>> folders;

    void Print(const std::string& line) {
        ClearLine();
        std::fprintf(console, "%s\n", line.c_str());
        std::fflush(console);
        Redraw();
    }

    void Complain(const std::string& line) {
        Print("orvane: " + line);
        refused = true;
    }

    // ---- answering ------------------------------------------------------
    bool Act(HWND modal) {
        if (!modal) return false;
        if (drv::IsMessageBox(modal)) return AnswerBox(modal);
        if (refused) return false;
        if (modal != dialog) Plan(modal);
        if (steps.empty()) return false;   // not a dialog of the export: cancelled
        if (next >= steps.size()) {
            // Every answer was given and the dialog is still open.
            Complain("the dialog \"" + dialogCaption + "\" did not take the answers");
            return false;
        }
        if (!steps[next++](modal)) {
            refused = true;
            return false;
        }
        return true;
    }

    bool AnswerBox(HWND box) {
        std::string text = drv::MessageBoxText(box);
        std::string shown = Flatten(drv::Text(box)) + ": " + Flatten(text);
        if (dialogCaption == kSaveDialog && text.find(kReplaceQuestion) != std::string::npos) {
            if (style != ProgressStyle::None) Print(shown + " Yes - " + WhatIsReplaced(text.substr(0, text.find(kReplaceQuestion))));
            return drv::ClickButton(box, "Yes");
        }
        // A box over a dialog being answered refuses what was entered; any other
        // comes from the export itself. Cancelling after a refusal may check the
        // refused field once more: the same box again is not news.
        if (dialog && IsWindow(dialog)) {
            if (!(refused && shown == lastBox)) Print(shown);
            refused = true;
        } else {
            Print(shown);
            ++errorBoxes;
        }
        lastBox = shown;
        return drv::ClickButton(box, "OK");
    }

    void Plan(HWND modal) {
        dialog = modal;
        dialogCaption = drv::Text(modal);
        dialogsMet.push_back(dialogCaption);
        steps.clear();
        next = 0;
        if (dialogCaption == kExportDialog) PlanExportPages();
        else if (dialogCaption == kSaveDialog) PlanSaveAs();
        else if (dialogCaption.compare(0, sizeof kAboutDialogStart - 1, kAboutDialogStart) == 0) PlanAbout();
        // Any other dialog gets no answer, so its loop cancels it.
    }

    // The control a label names, as a person reads the form.
    HWND FieldAfter(HWND d, const char* label) {
        HWND field = drv::FindLabelled(d, label);
        if (!field) Complain("the dialog \"" + dialogCaption + "\" has no field \"" + label + "\"");
        return field;
    }

    bool ClickControl(HWND d, const char* text, const char* cls) {
        HWND control = drv::FindControl(d, text, cls);
        if (control && drv::Click(control)) return true;
        Complain("cannot click \"" + std::string(text) + "\" in the dialog \"" + dialogCaption + "\"");
        return false;
    }

    bool ClickInto(HWND d, const char* label) {
        HWND field = FieldAfter(d, label);
        if (!field) return false;
        if (drv::Click(field)) return true;
        Complain("cannot click into \"" + std::string(label) + "\" in the dialog \"" + dialogCaption + "\"");
        return false;
    }

    // Replaces the text of the focused field, as a user does: select all, type.
    static bool ReplaceText(const std::string& text) {
        return drv::PressKey('A', false, true) && drv::Type(text);
    }

    void PlanExportPages() {
        const ScriptedAnswers& a = answers;
        switch (a.pages) {
        case PageRangeKind::All:
            steps.push_back([this](HWND d) { return ClickControl(d, "All", "Button"); });
            break;
        case PageRangeKind::Current:
            steps.push_back([this](HWND d) { return ClickControl(d, "Current Page", "Button"); });
            break;
        case PageRangeKind::Span: {
            std::string from = std::to_string(a.firstPage), to = std::to_string(a.lastPage);
            steps.push_back([this](HWND d) { return ClickInto(d, "From"); });
            steps.push_back([from](HWND) { return ReplaceText(from); });
            steps.push_back([](HWND) { return drv::PressKey(VK_TAB); });
            steps.push_back([to](HWND) { return ReplaceText(to); });
            break;
        }
        }
        std::string form = FormLabel(a.format);
        steps.push_back([this, form](HWND d) {
            HWND combo = FieldAfter(d, "Text Export");
            if (!combo) return false;
            if (drv::ComboSelection(combo) >= 0 &&
                drv::ComboItems(combo)[static_cast<size_t>(drv::ComboSelection(combo))] == form)
                return true;
            if (drv::ChooseComboItem(combo, form)) return true;
            Complain("cannot choose \"" + form + "\" in the dialog \"" + dialogCaption + "\"");
            return false;
        });
        steps.push_back([this](HWND d) { return ClickControl(d, "OK", "Button"); });
    }

    // The pages of the chosen range, 1-based, first and last.
    std::pair<int, int> Range() const {
        switch (answers.pages) {
        case PageRangeKind::All: return {1, answers.pageCount};
        case PageRangeKind::Current: return {answers.currentPage, answers.currentPage};
        case PageRangeKind::Span: break;
        }
        return {answers.firstPage, answers.lastPage};
    }

    // The save dialog asks about the name it was given; the files the export
    // writes over are those of the pages, which for the page-file forms bear
    // other names.
    // `asked` is the name the prompt names (with a blank after it).
    std::string WhatIsReplaced(const std::string& asked) {
        HWND field = drv::FindLabelled(dialog, "File name:");
        std::string folder, key;
        if (!field || !OutputOfSaveName(drv::Text(field), answers.format, &folder, &key))
            return "the name cannot be resolved";
        // The key is the text file's name, or the base name of the page files.
        std::string name = key.substr(key.find(':') + 1);
        std::vector<std::string> names;
        if (answers.format == "text") {
            names.push_back(name);
        } else {
            auto [first, last] = Range();
            for (int page = first; page <= last; ++page) names.push_back(PageFileName(answers.format, name, page));
        }
        std::vector<std::string> replaced;
        for (const std::string& n : names) {
            struct stat st;
            if (stat((folder + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                replaced.push_back(Shown(folder, n));
        }
        if (replaced.empty()) return Flatten(Trimmed(asked)) + " itself is not written, and no file is replaced";
        return "replaces " + FileList(replaced);
    }

    // A file as the user reaches it from where the run started.
    std::string Shown(const std::string& folder, const std::string& name) const {
        std::string path = (folder == "/" ? "" : folder) + "/" + name;
        if (folder == startFolder) path = name;
        else if (folder.compare(0, startFolder.size() + 1, startFolder + "/") == 0)
            path = path.substr(startFolder.size() + 1);
        return Flatten(path);
    }

    void NoteFolder(const std::string& folder) {
        for (const auto& f : folders)
            if (f.first == folder) return;
        folders.emplace_back(folder, ListFolder(folder));
    }

    std::vector<std::string> FilesWritten() const {
        struct stat lock;
        bool locked = !outputLock.Path().empty() && stat(outputLock.Path().c_str(), &lock) == 0;
        std::vector<std::string> out;
        for (const auto& [folder, before] : folders) {
            for (const auto& [name, state] : ListFolder(folder)) {
                if (locked && state.device == lock.st_dev && state.inode == lock.st_ino) continue;
                auto was = before.find(name);
                if (was == before.end() || was->second != state) out.push_back(Shown(folder, name));
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void PlanSaveAs() {
        if (!answers.hasOutput) {
            steps.push_back([this](HWND d) {
                HWND field = FieldAfter(d, "File name:");
                if (!field) return false;
                if (!Trimmed(drv::Text(field)).empty()) return true;
                Complain("the save dialog offers no file name (it offers none for a document "
                         "path that does not fit in 99 characters); name the output with -o");
                return false;
            });
        }
        if (answers.hasOutput) {
            steps.push_back([this](HWND d) { return ClickInto(d, "File name:"); });
            std::string name = answers.output;
            steps.push_back([this, name](HWND) {
                // Typed into an edit, a control character would be a key of its own.
                for (unsigned char c : name) {
                    if (c < 0x20 || c == 0x7F) {
                        Complain("the output name \"" + OneLine(name) +
                                 "\" has a control character, which cannot be typed into a file name");
                        return false;
                    }
                }
                return ReplaceText(name);
            });
        }
        steps.push_back([this](HWND d) { return ClaimOutput(d); });
        steps.push_back([this](HWND d) { return ClickControl(d, "Save", "Button"); });
    }

    // Another run writing the same files now would mix them with this run's:
    // this run is refused before it writes anything.
    bool ClaimOutput(HWND d) {
        HWND field = FieldAfter(d, "File name:");
        if (!field) return false;
        std::string folder, key;
        if (!OutputOfSaveName(drv::Text(field), answers.format, &folder, &key)) return true;
        if (outputLock.Acquire(folder, key) != OutputLock::Claim::Busy) return true;
        Complain("another orvane run is writing \"" + OneLine(drv::Text(field)) +
                 "\" at this moment; try again when it has finished");
        return false;
    }

    // The About box is read, as a person reads it, and closed with its OK.
    void PlanAbout() {
        steps.push_back([this](HWND d) {
            Print(Flatten(dialogCaption) + ": " + Flatten(Contents(d)));
            return true;
        });
        steps.push_back([this](HWND d) { return ClickControl(d, "OK", "Button"); });
    }

    // The labels of a dialog in their order, then its buttons in brackets.
    static std::string Contents(HWND d) {
        std::string labels, buttons;
        for (HWND child : drv::Children(d)) {
            if (!IsWindowVisible(child)) continue;
            std::string text = drv::Text(child);
            if (SameClass(child, "Static") && !text.empty()) labels += (labels.empty() ? "" : ", ") + text;
            else if (SameClass(child, "Button")) buttons += " [" + text + "]";
        }
        return labels + buttons;
    }

    // ---- watching -------------------------------------------------------
    void Observe(const drv::Event& e) {
        if (e.kind == drv::EventKind::Destroyed) {
            if (e.window == dialog) {
                dialog = nullptr;
                dialogCaption.clear();
                steps.clear();
                next = 0;
            }
            if (e.window == captionWindow) {
                captionWindow = nullptr;
                ClearLine();
            }
            return;
        }
        if (e.kind != drv::EventKind::Created && e.kind != drv::EventKind::Shown &&
            e.kind != drv::EventKind::TextChanged)
            return;
        if (!SameClass(e.window, "Static")) return;
        std::string text = drv::Text(e.window);
        if (text.compare(0, sizeof kProgressCaptionStart - 1, kProgressCaptionStart) != 0) return;
        if (!captionWindow) {
            // The export begins: the save dialog has left the current folder
            // at the chosen one, and nothing is written yet.
            captionWindow = e.window;
            lastPage = 0;
            pagesStarted = 0;
            NoteFolder(CurrentFolder());
        }
        caption = Flatten(Trimmed(text));
    }

    // The plug-in acquired a page: while an export runs, that page's work starts
    // (a page acquired again at once is the same page's work).
    void PageStarts(int index) {
        if (!captionWindow || index + 1 == lastPage) return;
        lastPage = index + 1;
        ++pagesStarted;
        if (style == ProgressStyle::Lines) {
            std::fprintf(console, "%s: %s\n", PageText().c_str(), caption.c_str());
            std::fflush(console);
        } else if (style == ProgressStyle::Terminal) {
            ShowLine();
        }
    }

    // "page 100 (1 of 3)": the page's own number, then its place in the range.
    std::string PageText() const {
        auto [first, last] = Range();
        return "page " + std::to_string(lastPage) + " (" + std::to_string(pagesStarted) + " of " +
               std::to_string(std::max(last - first + 1, pagesStarted)) + ")";
    }

    // The pages done before the one being converted, of the range.
    std::string Bar() const {
        auto [first, last] = Range();
        long long total = std::max(last - first + 1, pagesStarted);
        int filled = static_cast<int>((pagesStarted - 1) * kBarWidth / total);
        return "[" + std::string(static_cast<size_t>(filled), '#') +
               std::string(static_cast<size_t>(kBarWidth - filled), '.') + "]";
    }

    void ShowLine() {
        std::fprintf(console, "\r\033[K%s %s: %s", Bar().c_str(), PageText().c_str(), caption.c_str());
        std::fflush(console);
        lineOpen = true;
    }

    void ClearLine() {
        if (!lineOpen) return;
        std::fputs("\r\033[K", console);
        std::fflush(console);
        lineOpen = false;
    }
    void Redraw() {
        if (captionWindow && pagesStarted > 0 && style == ProgressStyle::Terminal) ShowLine();
    }
};

ScriptedUser::ScriptedUser(const ScriptedAnswers& answers, FILE* console, ProgressStyle style)
    : m_impl(std::make_unique<Impl>()) {
    Impl* impl = m_impl.get();
    impl->answers = answers;
    impl->console = console;
    impl->style = style;
    impl->startFolder = CurrentFolder();
    impl->NoteFolder(impl->startFolder);
    impl->previousAgent = drv::SetAgent([impl](HWND modal) { return impl->Act(modal); });
    impl->observer = drv::AddObserver([impl](const drv::Event& e) { impl->Observe(e); });
    SetPageAcquireObserver([impl](int index) { impl->PageStarts(index); });
}

ScriptedUser::~ScriptedUser() {
    SetPageAcquireObserver(nullptr);
    drv::RemoveObserver(m_impl->observer);
    drv::SetAgent(m_impl->previousAgent);
    Finish();
}

void ScriptedUser::ShowAlert(const AlertRecord& alert) {
    m_impl->Print((alert.kind == AlertKind::Note ? "note: " : "alert: ") + Flatten(alert.message));
}

void ScriptedUser::Say(const std::string& line) { m_impl->Print(line); }

void ScriptedUser::Finish() { m_impl->ClearLine(); }

std::vector<std::string> ScriptedUser::FilesWritten() const { return m_impl->FilesWritten(); }

bool ScriptedUser::Refused() const { return m_impl->refused; }
bool ScriptedUser::SawErrorBox() const { return m_impl->errorBoxes > 0; }
const std::vector<std::string>& ScriptedUser::DialogsMet() const { return m_impl->dialogsMet; }

ExitStatus ExportRunStatus(const ScriptedUser& user, const std::vector<AlertRecord>& alerts,
                    std::string* why) {
    why->clear();
    for (const AlertRecord& alert : alerts)
        if (alert.kind == AlertKind::Note && alert.message == kCopyProtectedNote) return kExitCannotOpen;
    if (user.Refused()) return kExitUsage;
    for (const AlertRecord& alert : alerts) {
        const std::string& m = alert.message;
        if (alert.kind == AlertKind::Alert && m.size() > sizeof kNameTooLongEnd &&
            m.compare(m.size() - (sizeof kNameTooLongEnd - 1), std::string::npos, kNameTooLongEnd) == 0)
            return kExitUsage;   // the chosen name was refused
    }
    bool closed = false, other = false;
    for (const AlertRecord& alert : alerts) {
        if (alert.kind == AlertKind::Note && alert.message == "OK") closed = true;
        else other = true;
    }
    if (other || user.SawErrorBox()) return kExitAlert;
    if (!closed) {
        *why = "the export ended without its closing note \"OK\"";
        return kExitAlert;
    }
    return kExitOk;
}

std::string FileList(const std::vector<std::string>& files) {
    if (files.empty()) return "";
    if (files.size() == 1) return files[0];
    if (files.size() == 2) return files[0] + ", " + files[1];
    return files.front() + " ... " + files.back();
}

std::string WrittenLine(const std::vector<std::string>& files) {
    if (files.empty()) return "wrote no file";
    if (files.size() == 1) return "wrote " + files[0];
    return "wrote " + std::to_string(files.size()) + " files: " + FileList(files);
}

std::string LeftAcquired() {
    struct Count {
        int n;
        const char* what;
    };
    const Count counts[] = {
        {LiveAcquiredPages(), "page"},
        {LiveAcquiredContents(), "page content"},
        {LiveWordFinders(), "word finder"},
        {LiveWordLists(), "word list"},
        {LivePathObjects(), "path object"},
    };
    std::string out;
    for (const Count& c : counts) {
        if (c.n <= 0) continue;
        out += (out.empty() ? "" : ", ") + std::to_string(c.n) + " " + c.what + (c.n == 1 ? "" : "s");
    }
    return out.empty() ? out : "the plug-in left acquired: " + out;
}

}  // namespace orvane::host
