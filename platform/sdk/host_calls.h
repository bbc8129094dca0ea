// Plug-in side calls of the host operations: each goes through the table the
// plug-in imported at set-up, by selector, with a check of the slot. Include
// only from plug-in code; the tables are the plug-in's module state.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "host_procs.h"
#include "host_selectors.h"

// The plug-in's imported tables, each under its table name (defined by the plug-in).
extern HFT Core;
extern HFT AcroSupport;
extern HFT Cos;
extern HFT PDModel;
extern HFT PDFEditWrite;
extern HFT PDFEditRead;
extern HFT PDSysFont;
extern HFT PagePDEContent;
extern HFT AcroView;
extern HFT PDSWrite;
extern HFT PDSRead;
extern HFT Win;

// The plug-in's extension, as the host handed it over at set-up.
extern ASExtension g_extensionId;

// A host exception frame: a C runtime jump buffer on the guarded function's
// stack, pushed on the host with RestoreFrame (as a plain address) and popped
// once on either path:
//     HostExceptionFrame frame;
//     ASPushExceptionFrame(&frame, &RestoreFrame);
//     if (setjmp(frame) == 0) { ...guarded calls...; ASPopExceptionFrame(); }
//     else { ASPopExceptionFrame(); ...the host raised... }
// Nothing whose destructor must run may live between the push and the pop.
typedef std::jmp_buf HostExceptionFrame;

// The host's way back into a frame: jumps to its setjmp with the value 1.
[[noreturn]] void RestoreFrame(void* frame);

[[noreturn]] inline void HostSelectorTrap(HFT table, unsigned selector) {
    std::fprintf(stderr, "host trap: table %s has no procedure at selector %u\n",
                 table && table->name ? table->name : "(none)", selector);
    std::abort();
}

template <typename Proc>
inline Proc HostProc(HFT table, unsigned selector) {
    if (!table || selector >= table->count || !table->procs[selector])
        HostSelectorTrap(table, selector);
    return reinterpret_cast<Proc>(table->procs[selector]);
}

// The plug-in calls each operation by its own name, through its table's slot.
#define ORVANE_HOST_CALL(table, selector, name, result, params, args) \
    inline result name params { return HostProc<name##PROTO>(table, name##SEL) args; }
ORVANE_HOST_OPERATIONS(ORVANE_HOST_CALL)
#undef ORVANE_HOST_CALL
