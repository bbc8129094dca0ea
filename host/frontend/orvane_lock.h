// A claim on the files of one export for the length of a run, so that two runs
// writing the same output at the same time cannot mix their files: the second
// finds the claim held and is refused.
//
// The claim is an exclusive flock on a lock file in the output's folder, named
// from the output (".orvane-lock-" and 16 hex digits). The kernel lets go of it
// when the run ends in any way; the file is removed by the run that held it,
// and one left by a run that was killed claims nothing.
#pragma once

#include <string>

namespace orvane::host {

class OutputLock {
public:
    enum class Claim {
        Held,        // this run holds it
        Busy,        // another run holds it
        Unlockable,  // no lock file can be made there (a folder that is not
                     // writable or does not exist): the export finds out itself
    };

    OutputLock() = default;
    ~OutputLock() { Release(); }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // Claims the output named `key` in `folder`; a claim already held is given
    // up first.
    Claim Acquire(const std::string& folder, const std::string& key);
    void Release();
    // The lock file held, or "" (it is the command's own, no output of the run).
    const std::string& Path() const { return m_path; }

    // The lock file of `key` in `folder`.
    static std::string LockFile(const std::string& folder, const std::string& key);

private:
    int m_fd = -1;
    std::string m_path;
};

// What an export will write for the name typed into its save dialog, as the
// dialog and the export make it: the folder, and a key that two runs writing
// the same files share: a text file by its name, page files (`format` html,
// bmp, png) by their base name, the name without its extension, upper-cased.
// False when the dialog will refuse the name anyway.
bool OutputOfSaveName(const std::string& typed, const std::string& format, std::string* folder,
                      std::string* key);

// `text` without the blanks at either end, as the save dialog reads a name.
std::string Trimmed(std::string text);

}  // namespace orvane::host
