// The orvane command line: what it may say and what it means. Parsing checks
// every value; it never opens a file.
#pragma once

#include <string>
#include <vector>

namespace orvane::host {

enum class PageRangeKind { All, Current, Span };

struct CommandLine {
    std::string format = "text";            // text, html, bmp or png
    bool hasFormat = false;                  // -f given
    PageRangeKind pages = PageRangeKind::All;
    bool hasPages = false;                   // -p given
    int firstPage = 0;                       // 1-based, for Span
    int lastPage = 0;
    int currentPage = 1;                     // 1-based
    bool hasOutput = false;
    std::string output;
    int viewWidth = 0;                       // 0: the default width
    int jobs = 0;                            // 0: as many as the machine has cores, at most 8
    bool hasPassword = false;
    std::string password;
    int codepage = 1252;
    int screenWidth = 1024;
    int screenHeight = 768;
    int screenBitsPerPixel = 32;
    std::string pluginDir;                   // "" unless --plugins
    bool quiet = false;
    bool about = false;
    bool help = false;
    bool version = false;
    std::string file;                        // "" only with --about, --help or --version
};

// Parses the arguments after the program name. Returns "" on success, or a
// one-line description of the usage error.
std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine* out);

// The text --help prints.
std::string UsageText();

}  // namespace orvane::host
