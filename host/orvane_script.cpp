// The scripted user of the orvane command: one plan of actions per dialog, one
// action per request of the dialog's modal loop, and a console that shows the
// progress dialog, the alerts and the message boxes.
#include "orvane_script.h"

#include <strings.h>

#include <algorithm>
#include <functional>

#include "content_procs.h"
#include "host_document.h"
#include "orvane_lock.h"
#include "win32_driver.h"
#include "windows.h"
#include "words_finder.h"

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
constexpr int kBarWidth = 24;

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

    // What the progress dialog shows.
    HWND captionWindow = nullptr;
    std::string caption;
    bool haveBar = false;         // the bar has reported its state
    int low = 0, high = 0, pos = 0;
    bool lineOpen = false;        // a terminal line not yet ended
    std::string lastCaption;     // the caption of the last plain line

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
            Print(shown + " Yes");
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

    void PlanSaveAs() {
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
                EndLine();
            }
            return;
        }
        if (style == ProgressStyle::None) return;
        if (e.kind == drv::EventKind::StateChanged && SameClass(e.window, PROGRESS_CLASSA)) {
            drv::ProgressState(e.window, &low, &high, &pos);
            haveBar = true;
            if (captionWindow) Show();
            return;
        }
        if (e.kind == drv::EventKind::Created || e.kind == drv::EventKind::Shown ||
            e.kind == drv::EventKind::TextChanged) {
            if (!SameClass(e.window, "Static")) return;
            std::string text = drv::Text(e.window);
            if (text.compare(0, sizeof kProgressCaptionStart - 1, kProgressCaptionStart) != 0) return;
            captionWindow = e.window;
            caption = text;
            while (!caption.empty() && caption.back() == ' ') caption.pop_back();
            Show();
        }
    }

    std::string Bar() const {
        int filled = kBarWidth;
        if (!haveBar) {
            filled = 0;
        } else if (high > low) {
            int at = std::clamp(pos, low, high) - low;
            filled = static_cast<int>(static_cast<long long>(at) * kBarWidth / (high - low));
        } else if (pos < high) {
            filled = 0;
        }
        return "[" + std::string(static_cast<size_t>(filled), '#') +
               std::string(static_cast<size_t>(kBarWidth - filled), '.') + "]";
    }

    void Show() {
        std::string line = caption + " " + Bar();
        if (style == ProgressStyle::Lines) {
            // A line per caption: the bar moves just before the caption changes.
            if (caption == lastCaption) return;
            lastCaption = caption;
            std::fprintf(console, "%s\n", line.c_str());
        } else {
            std::fprintf(console, "\r\033[K%s", line.c_str());
            lineOpen = true;
        }
        std::fflush(console);
    }

    void ClearLine() {
        if (lineOpen) std::fputs("\r\033[K", console);
    }
    void Redraw() {
        if (lineOpen && captionWindow) Show();
    }
    void EndLine() {
        if (!lineOpen) return;
        std::fputs("\n", console);
        std::fflush(console);
        lineOpen = false;
    }
};

ScriptedUser::ScriptedUser(const ScriptedAnswers& answers, FILE* console, ProgressStyle style)
    : m_impl(std::make_unique<Impl>()) {
    Impl* impl = m_impl.get();
    impl->answers = answers;
    impl->console = console;
    impl->style = style;
    impl->previousAgent = drv::SetAgent([impl](HWND modal) { return impl->Act(modal); });
    impl->observer = drv::AddObserver([impl](const drv::Event& e) { impl->Observe(e); });
}

ScriptedUser::~ScriptedUser() {
    drv::RemoveObserver(m_impl->observer);
    drv::SetAgent(m_impl->previousAgent);
    Finish();
}

void ScriptedUser::ShowAlert(const AlertRecord& alert) {
    m_impl->Print((alert.kind == AlertKind::Note ? "note: " : "alert: ") + Flatten(alert.message));
}

void ScriptedUser::Say(const std::string& line) { m_impl->Print(line); }

void ScriptedUser::Finish() { m_impl->EndLine(); }

bool ScriptedUser::Refused() const { return m_impl->refused; }
bool ScriptedUser::SawErrorBox() const { return m_impl->errorBoxes > 0; }
const std::vector<std::string>& ScriptedUser::DialogsMet() const { return m_impl->dialogsMet; }

int ExportRunStatus(const ScriptedUser& user, const std::vector<AlertRecord>& alerts,
                    std::string* why) {
    why->clear();
    for (const AlertRecord& alert : alerts)
        if (alert.kind == AlertKind::Note && alert.message == kCopyProtectedNote) return 3;
    if (user.Refused()) return 2;
    bool closed = false, other = false;
    for (const AlertRecord& alert : alerts) {
        if (alert.kind == AlertKind::Note && alert.message == "OK") closed = true;
        else other = true;
    }
    if (other || user.SawErrorBox()) return 1;
    if (!closed) {
        *why = "the export ended without its closing note \"OK\"";
        return 1;
    }
    return 0;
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
