// CWinApp and the module state.
#include <cstring>

#include "afxwin.h"

namespace {

// Looks up the module that contains this function's own address, so code built into a shared
// library gets the library and not the executable. The reference count is left alone, so there is
// nothing to release.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

// The module's file name without its folder and extension.
CString ModuleTitle(HINSTANCE module) {
    char path[MAX_PATH];
    // Without a path, a fixed title stands in.
    if (!GetModuleFileNameA(module, path, sizeof path)) return CString("Application");
    CString name(path);
    int slash = name.ReverseFind('/');
    if (slash >= 0) name = name.Mid(slash + 1);
    int dot = name.ReverseFind('.');
    // A dot in first place is kept: "/x/Foo.API" gives "Foo", but "/x/.conf" stays ".conf".
    if (dot > 0) name = name.Left(dot);
    return name;
}

}  // namespace

// Built on first call, so a global CWinApp can use it from its constructor whatever the
// initialisation order. Resources come from this module until AfxSetResourceHandle says otherwise.
AFX_MODULE_STATE* AfxGetModuleState() {
    static AFX_MODULE_STATE state = [] {
        AFX_MODULE_STATE s;
        s.m_hCurrentInstanceHandle = ThisModule();
        s.m_hCurrentResourceHandle = s.m_hCurrentInstanceHandle;
        return s;
    }();
    return &state;
}

CWinApp* AfxGetApp() {
    return AfxGetModuleState()->m_pCurrentWinApp;
}

HINSTANCE AfxGetInstanceHandle() {
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle() {
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}

void AfxSetResourceHandle(HINSTANCE resource) {
    AfxGetModuleState()->m_hCurrentResourceHandle = resource;
}

LPCSTR AfxGetAppName() {
    LPCSTR name = AfxGetModuleState()->m_lpszCurrentAppName;
    if (name) return name;
    // Static, because the returned pointer refers to this string's buffer after the call ends.
    static CString fallback = ModuleTitle(AfxGetInstanceHandle());
    return fallback;
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
    return ::MessageBoxA(GetActiveWindow(), text, AfxGetAppName(), type);
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    m_appName = appName ? CString(appName) : ModuleTitle(state->m_hCurrentInstanceHandle);
    m_pszAppName = m_appName;
    m_hInstance = state->m_hCurrentInstanceHandle;
    // The newest application object becomes the current one.
    state->m_pCurrentWinApp = this;
    state->m_lpszCurrentAppName = m_pszAppName;
}

CWinApp::~CWinApp() {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    // Clears the state only if no later object has replaced this one; otherwise the name pointer
    // would outlast `m_appName`.
    if (state->m_pCurrentWinApp == this) {
        state->m_pCurrentWinApp = nullptr;
        state->m_lpszCurrentAppName = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}
