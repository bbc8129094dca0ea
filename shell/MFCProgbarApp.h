// The module's one application object of the class library. It does no work of
// its own: being constructed registers it as the module's application, which
// the dialogs and device contexts of the module rely on.
#pragma once

#include <afxwin.h>

class CMFCProgbarApp : public CWinApp {
public:
    CMFCProgbarApp();
    ~CMFCProgbarApp() override;

    DECLARE_MESSAGE_MAP()
};

// Constructed when the module's globals are, before the host calls PlugInMain;
// destroyed when the module is unloaded.
extern CMFCProgbarApp g_app;
