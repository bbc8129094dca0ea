// Each part of the host fills its procedures into the host function tables when
// the tables are built, before any plug-in loads.
#pragma once

#include "host_operations.h"
#include "host_procs.h"

namespace orvane::host {

// Puts `proc` at `selector` of the table named `table` (a name of host_selectors.h,
// or "Core"). Host parts go through Implement, which checks the type.
void SetHostProc(const char* table, unsigned selector, void* proc);

// Counts a call of the operation `name` and, when a test asked for it, raises to
// the top exception frame instead of returning. Every slot's entry calls it
// before the operation's own procedure runs, so a raise never leaves a resource
// half taken.
void EnterOperation(const char* name);

// One tag per row of host_operations.h: op::PDDocAcquirePage and so on.
namespace op {
#define ORVANE_OPERATION_TAG(table, selector, name, result, params, args) \
    struct name {                                                         \
        using Proc = ::name##PROTO;                                        \
        static constexpr const char* kTable = #table;                      \
        static constexpr unsigned kSelector = selector;                    \
        static constexpr const char* kName = #name;                        \
    };
ORVANE_HOST_OPERATIONS(ORVANE_OPERATION_TAG)
#undef ORVANE_OPERATION_TAG
}  // namespace op

// The procedure a table slot holds: it enters the operation, then runs the
// procedure its host part implemented it with.
template <typename Op, typename Proc = typename Op::Proc>
struct OperationEntry;
template <typename Op, typename Result, typename... Args>
struct OperationEntry<Op, Result (*)(Args...)> {
    static inline Result (*implementation)(Args...) = nullptr;
    static Result Call(Args... args) {
        EnterOperation(Op::kName);
        return implementation(args...);
    }
};

// Fills the slot of operation `Op` with `proc`, which must have the operation's
// prototype exactly.
template <typename Op>
void Implement(typename Op::Proc proc) {
    OperationEntry<Op>::implementation = proc;
    SetHostProc(Op::kTable, Op::kSelector, reinterpret_cast<void*>(&OperationEntry<Op>::Call));
}

void RegisterWordFinderProcs();    // PDModel: word finder, words, styles, fonts
void RegisterPageContentProcs();   // PagePDEContent and PDFEditRead
void RegisterDrawProcs();          // PDModel: drawing a page into a device context
void RegisterBookmarkProcs();      // PDModel: the document outline

}  // namespace orvane::host
