// Common controls: the progress bar class and messages live in win32_user.h.
#pragma once

#include "windows.h"
