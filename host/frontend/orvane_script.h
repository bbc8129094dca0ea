// The person at the screen during one orvane run: answers the plug-in's dialogs
// through the window system's driver, as a user would with mouse and keyboard,
// and shows on a console what the screen shows (the progress dialog, alerts,
// message boxes).
//
// One ScriptedUser lives for one run. While it exists it is the driver's agent
// and an observer of every window; it gives both back when it goes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_status.h"
#include "host.h"

namespace orvane::host {

// What the user answers.
struct ScriptedAnswers {
    std::string format = "text";             // text, html, bmp or png
    PageRangeKind pages = PageRangeKind::All;
    int firstPage = 0;                       // 1-based, for Span
    int lastPage = 0;
    bool hasOutput = false;                  // false: accept the offered name
    std::string output;                      // typed into the save dialog
    int pageCount = 0;                       // of the document, for the range's size
    int currentPage = 1;                     // 1-based, the page the window shows
};

enum class ProgressStyle {
    None,       // nothing, and no line for the overwrite prompt either
    Lines,      // one line per page as its work starts
    Terminal,   // one line rewritten in place, cleared when the export ends
};

class ScriptedUser {
public:
    // `console` receives everything shown; it is not closed.
    ScriptedUser(const ScriptedAnswers& answers, FILE* console, ProgressStyle style);
    ~ScriptedUser();
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // Shows a host alert or note (install as the host's alert sink).
    void ShowAlert(const AlertRecord& alert);
    // Shows one line of the front end's own (a warning, the reason for a status).
    void Say(const std::string& line);
    // Clears a progress line still open on the console.
    void Finish();
    // The files the run wrote, as the user reaches them from the folder the run
    // started in, sorted: what the folders it could write into hold now and did
    // not hold so before it (new files and files written over).
    std::vector<std::string> FilesWritten() const;

    // A dialog refused what the user entered (a page number outside the
    // document, a folder that does not exist), the user could not find a
    // control it needed, or another run is writing the same output; the run
    // was cancelled there.
    bool Refused() const;
    // A message box that was no part of answering the dialogs (an error).
    bool SawErrorBox() const;
    // The dialogs the user met, by caption, in order ("Export Pages", "Save As").
    const std::vector<std::string>& DialogsMet() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The exit status of a run of the convert item, from what it showed:
// kExitCannotOpen when the export refused the document (copy protection),
// kExitUsage when a dialog refused an entry, kExitAlert when an error alert or
// message box was shown or the run ended without its closing note, kExitOk when
// the closing note "OK" was all. `why` gets a
// line for the user when the status has no message of its own on the console.
ExitStatus ExportRunStatus(const ScriptedUser& user, const std::vector<AlertRecord>& alerts,
                    std::string* why);

// The files of a list as one line: "a", "a, b", or for more only the first and
// the last: "a ... c".
std::string FileList(const std::vector<std::string>& files);

// The closing line of a convert run: "wrote out/report.txt", "wrote 3 files:
// out/R-0001.html ... out/R-0003.html", or "wrote no file".
std::string WrittenLine(const std::vector<std::string>& files);

// What the plug-in still holds of the host after a run (pages, page contents,
// word finders, path objects), as one line; "" when nothing.
std::string LeftAcquired();

}  // namespace orvane::host
