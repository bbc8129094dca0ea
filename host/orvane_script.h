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
};

enum class ProgressStyle {
    None,       // nothing
    Lines,      // one line per caption the progress dialog shows
    Terminal,   // one line rewritten in place: caption and bar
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
    // Ends a progress line still open on the console.
    void Finish();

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

// The exit status of a run of the convert item, from what it showed: 3 when the
// export refused the document (copy protection), 2 when a dialog refused an
// entry, 1 when an error alert or message box was shown or the run ended
// without its closing note, 0 when the closing note "OK" was all. `why` gets a
// line for the user when the status has no message of its own on the console.
int ExportRunStatus(const ScriptedUser& user, const std::vector<AlertRecord>& alerts,
                    std::string* why);

// What the plug-in still holds of the host after a run (pages, page contents,
// word finders, path objects), as one line; "" when nothing.
std::string LeftAcquired();

}  // namespace orvane::host
