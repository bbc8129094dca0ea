// The umbrella header of the Win32 stand-in, as the plug-in includes it.
#pragma once

#include "win32_types.h"
#include "win32_resource.h"
#include "win32_user.h"
#include "win32_gdi.h"
#include "win32_kernel.h"
#include "win32_font.h"
#include "win32_paint.h"
#include "win32_cursor.h"
#include "win32_shell.h"
#include "winnls.h"
