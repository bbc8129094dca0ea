// The progress monitor that the export command drives, and the modeless
// progress dialog "DG_COUNTER" it shows while an export runs.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include "host_types.h"
#include "resource.h"

// Filled once by InitProgressMonitor: size 28, then the callback handles of the
// six procedures below. The export command calls them through the handles.
extern ProgressMonitorRecord g_progressMonitor;

ASBool InitProgressMonitor(void);
void ProgressBegin(void* clientData);
void ProgressEnd(void* clientData);
void ProgressSetDuration(ASInt32 duration, void* clientData);
void ProgressSetValue(ASInt32 value, void* clientData);
ASInt32 ProgressGetDuration(void* clientData);
ASInt32 ProgressGetValue(void* clientData);

// The progress dialog of one export run; modeless, on the screen from its
// construction to its destruction.
class CPromptDialog : public CDialog {
public:
    explicit CPromptDialog(HWND parent);
    ~CPromptDialog() override;

    BOOL OnInitDialog() override;

    void SetRange(int n);
    void SetPos(int v);
    void SetCaption(int v);
    int GetTotal() const { return m_nTotal; }
    int GetCurrent() const { return m_nCurrent; }

    int m_nTotal;
    int m_nCurrent;   // never above m_nTotal
    CProgressCtrl m_progressBar;
    CStatic m_caption;

    DECLARE_MESSAGE_MAP()
};

// Moves the window to the middle of the primary screen, keeping its size.
void CenterWindowOnScreen(HWND window);

// The dialog of the running export; null when no run is going on.
extern CPromptDialog* g_progressDialog;
// The window that had the keyboard focus when the run began (may be null).
extern HWND g_savedFocus;
