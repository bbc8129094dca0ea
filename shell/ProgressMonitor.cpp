// The progress monitor: six procedures in the host's progress-monitor layout,
// called by the export command through their callback handles.
#include "Progress.h"
#include "host_calls.h"

ProgressMonitorRecord g_progressMonitor;
CPromptDialog* g_progressDialog = nullptr;
HWND g_savedFocus = nullptr;

namespace {

// The record's first word gives 28, the size of the layout's seven 32-bit words,
// even though this build's record with its pointer-sized handles is larger.
constexpr ASUns32 kProgressMonitorRecordSize = 28;

}  // namespace

ASBool InitProgressMonitor(void) {
    g_progressMonitor.size = kProgressMonitorRecordSize;
    g_progressMonitor.beginOperation = ASCallbackCreate(g_extensionId, reinterpret_cast<void*>(&ProgressBegin));
    g_progressMonitor.endOperation = ASCallbackCreate(g_extensionId, reinterpret_cast<void*>(&ProgressEnd));
    g_progressMonitor.setDuration = ASCallbackCreate(g_extensionId, reinterpret_cast<void*>(&ProgressSetDuration));
    g_progressMonitor.setCurrValue = ASCallbackCreate(g_extensionId, reinterpret_cast<void*>(&ProgressSetValue));
    g_progressMonitor.getDuration = ASCallbackCreate(g_extensionId, reinterpret_cast<void*>(&ProgressGetDuration));
    g_progressMonitor.getCurrValue = ASCallbackCreate(g_extensionId, reinterpret_cast<void*>(&ProgressGetValue));
    return 1;
}

void ProgressBegin(void*) {
    g_savedFocus = GetFocus();
    g_progressDialog = new CPromptDialog(g_savedFocus);
}

// The dialog is gone afterwards and the pointer says so: a call outside a run
// finds no dialog and does nothing.
void ProgressEnd(void*) {
    if (!g_progressDialog) return;
    g_progressDialog->SetPos(g_progressDialog->m_nTotal);
    delete g_progressDialog;
    g_progressDialog = nullptr;
    SetFocus(g_savedFocus);
}

void ProgressSetDuration(ASInt32 duration, void*) {
    if (g_progressDialog) g_progressDialog->SetRange(duration);
}

void ProgressSetValue(ASInt32 value, void*) {
    if (g_progressDialog) g_progressDialog->SetPos(value);
}

ASInt32 ProgressGetDuration(void*) {
    return g_progressDialog ? g_progressDialog->GetTotal() : 0;
}

ASInt32 ProgressGetValue(void*) {
    return g_progressDialog ? g_progressDialog->GetCurrent() : 0;
}
