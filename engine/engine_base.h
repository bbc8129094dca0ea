// The class-library names the page model builds on: CObject, CString,
// CStringArray and CPtrArray, from the class-library stand-in (platform/mfc).
#pragma once

#include <afx.h>
#include <afxcoll.h>
