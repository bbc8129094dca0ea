// The orvane command line on arbitrary arguments (NUL separates them): parsing
// must answer, never crash, and a success must leave values in range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    orvane::host::CommandLine cl;
    std::string error = orvane::host::ParseCommandLine(args, &cl);
    if (error.empty()) {
        if (cl.currentPage < 1 || cl.viewWidth < 0 || cl.viewWidth > 32767) std::abort();
        if (cl.pages == orvane::host::PageRangeKind::Span &&
            (cl.firstPage < 1 || cl.firstPage > cl.lastPage))
            std::abort();
    } else if (error.find('\n') != std::string::npos) {
        std::abort();
    }
    return 0;
}
