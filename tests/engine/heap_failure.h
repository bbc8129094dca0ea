// The ordinary heap of the engine test program, made to fail on request. The
// whole operator new and delete family is replaced once for the program (in
// word_extraction_test.cpp): every block comes from malloc, and while a
// countdown runs, the n-th allocation made outside the fake host procedures
// throws std::bad_alloc, as an exhausted heap would.
#pragma once

namespace heapfail {

extern long g_countdown;   // 0: never; n: the n-th allocation from now throws
extern long g_calls;       // allocations made outside the fake host

}  // namespace heapfail
