// Prototypes of the host operations, <name>PROTO, one per row of
// host_operations.h. The host fills its tables with procedures of exactly these
// types; a plug-in calls them through host_calls.h.
#pragma once

#include "host_operations.h"
#include "host_types.h"

#define ORVANE_PROTOTYPE(table, selector, name, result, params, args) \
    typedef result(*name##PROTO) params;
ORVANE_HOST_OPERATIONS(ORVANE_PROTOTYPE)
#undef ORVANE_PROTOTYPE
