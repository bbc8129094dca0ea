// The application object.
#include "MFCProgbarApp.h"

// Supplies the module's single application object, whose message map has no entries.
BEGIN_MESSAGE_MAP(CMFCProgbarApp, CWinApp)
END_MESSAGE_MAP()

CMFCProgbarApp::CMFCProgbarApp() : CWinApp(nullptr) {}

CMFCProgbarApp::~CMFCProgbarApp() = default;

CMFCProgbarApp g_app;
