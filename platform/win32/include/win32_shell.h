// The shell: opening a document or web address with the user's opener.
#pragma once

#include "win32_types.h"

#define SE_ERR_FNF 2
#define SE_ERR_OOM 8
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

extern "C" {

// Verb "open" (or null) hands `file` to the opener: the program named by the
// environment variable ORVANE_BROWSER, else `xdg-open`, started with `file` as
// its one argument (never through a shell, so no character of it is read as
// a command) and not waited for. Returns a value above 32 when the opener
// started, SE_ERR_FNF when it cannot be run, SE_ERR_NOASSOC for another verb,
// parameters, or an empty file.
WIN32_API HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                  LPCSTR directory, INT show);

}  // extern "C"

#define ShellExecute ShellExecuteA
