/*
 * Shares the extension id under which the progress callbacks are created.
 */
#pragma once

#include "host_types.h"

extern ASExtension g_extensionId;
