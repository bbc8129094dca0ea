/*
 * Turns the program's arguments into a filled CommandLine and supplies the usage text.
 * ParseCommandLine walks the arguments once, looks each option up in the kOptions table, and
 * passes its long name to Apply when it takes a value or to SetFlag when it does not. Errors
 * travel back as strings: an empty string means success, and the first error ends the parse.
 * Checks that involve several options run after the loop, so the order of the arguments does not
 * affect them.
 */
#include "command_line.h"

#include "host.h"

#include <climits>
#include <cstdlib>

namespace orvane::host {
namespace {

// A value of the user's as a usage message shows it: long values cut short.
std::string Shown(const std::string& value) {
    // The limit counts bytes of the raw value and is applied before OneLine: 61 bytes become the
    // first 60 plus "...".
    const size_t kMax = 60;
    if (value.size() <= kMax) return OneLine(value);
    return OneLine(value.substr(0, kMax)) + "...";
}

// Decimal digits only, within [low, high].
bool ParseInt(const std::string& text, long low, long high, int* out) {
    // Ten characters are just enough for INT_MAX, 2147483647. Leading zeros count too, so
    // "00000000001" is refused although its value is 1.
    if (text.empty() || text.size() > 10) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // On failure *out keeps what it held, so a caller's earlier value survives a refused text.
    if (value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

// Returns "" or the usage error, and changes the page fields only on success. firstPage and
// lastPage are written only for a Span.
std::string ParsePages(const std::string& text, CommandLine* out) {
    if (text == "all") {
        out->pages = PageRangeKind::All;
        return "";
    }
    if (text == "current") {
        out->pages = PageRangeKind::Current;
        return "";
    }
    // Splits at the first dash. "7" has none, so first and last are both "7" and the span is 7 to
    // 7. "3-" leaves an empty last part and "1-2-3" leaves "2-3", both of which ParseInt refuses.
    size_t dash = text.find('-');
    std::string first = text.substr(0, dash);
    std::string last = dash == std::string::npos ? first : text.substr(dash + 1);
    int from = 0, to = 0;
    if (!ParseInt(first, 1, INT_MAX, &from) || !ParseInt(last, 1, INT_MAX, &to))
        return "--pages wants all, current, N or N-M with page numbers from 1, not '" + Shown(text) + "'";
    if (from > to) return "--pages " + Shown(text) + ": the first page comes after the last";
    out->pages = PageRangeKind::Span;
    out->firstPage = from;
    out->lastPage = to;
    return "";
}

std::string ParseScreen(const std::string& text, CommandLine* out) {
    // In "1024x768x32" x1 is 4 and x2 is 8, so the middle part is the 3 characters from index 5.
    // With fewer than two x's x2 is npos, and the test below stops before cutting any part. A
    // third x lands in the last part, where ParseInt refuses it.
    size_t x1 = text.find('x');
    size_t x2 = x1 == std::string::npos ? x1 : text.find('x', x1 + 1);
    int w = 0, h = 0, bpp = 0;
    if (x2 == std::string::npos || !ParseInt(text.substr(0, x1), 1, 32767, &w) ||
        !ParseInt(text.substr(x1 + 1, x2 - x1 - 1), 1, 32767, &h) ||
        !ParseInt(text.substr(x2 + 1), 1, 32, &bpp) ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return "--screen wants WIDTHxHEIGHTxBITS (bits 1, 4, 8, 16, 24 or 32), not '" + Shown(text) + "'";
    // The three fields are set together, only after every part has passed, so a bad depth cannot
    // leave a new width behind.
    out->screenWidth = w;
    out->screenHeight = h;
    out->screenBitsPerPixel = bpp;
    return "";
}

// Stores the value of option `name`; returns "" or the usage error.
std::string Apply(const std::string& name, const std::string& value, CommandLine* out) {
    // The names compared here must match the long names in kOptions that take a value. One without
    // a branch would fall through to the final return and be accepted with no effect.
    if (name == "format") {
        if (value != "text" && value != "html" && value != "bmp" && value != "png")
            return "--format wants text, html, bmp or png, not '" + Shown(value) + "'";
        out->format = value;
        out->hasFormat = true;
    } else if (name == "pages") {
        // Set even for "all", so that ParseCommandLine can tell a range that was asked for from
        // the default.
        out->hasPages = true;
        return ParsePages(value, out);
    } else if (name == "current-page") {
        if (!ParseInt(value, 1, INT_MAX, &out->currentPage))
            return "--current-page wants a page number from 1, not '" + Shown(value) + "'";
    } else if (name == "output") {
        if (value.empty()) return "--output wants a file name";
        out->hasOutput = true;
        out->output = value;
    } else if (name == "view-width") {
        if (!ParseInt(value, 1, 32767, &out->viewWidth))
            return "--view-width wants a width in pixels from 1 to 32767, not '" + Shown(value) + "'";
    } else if (name == "password") {
        // An empty password is accepted; the flag tells it apart from no password given.
        out->hasPassword = true;
        out->password = value;
    } else if (name == "codepage") {
        if (!ParseInt(value, 1, 65535, &out->codepage))
            return "--codepage wants a code page number such as 1252 or 936, not '" + Shown(value) + "'";
    } else if (name == "screen") {
        return ParseScreen(value, out);
    } else if (name == "jobs") {
        if (!ParseInt(value, 1, 64, &out->jobs))
            return "--jobs wants a number of threads from 1 to 64, not '" + Shown(value) + "'";
    } else if (name == "plugins") {
        if (value.empty()) return "--plugins wants a folder";
        out->pluginDir = value;
    }
    return "";
}

// One accepted option. takesValue decides whether ParseCommandLine fetches a value and calls
// Apply, or calls SetFlag.
struct OptionName {
    char shortName;      // 0: none
    const char* longName;
    bool takesValue;
};
const OptionName kOptions[] = {
    {'f', "format", true},       {'p', "pages", true},     {0, "current-page", true},
    {'o', "output", true},       {0, "view-width", true},  {0, "password", true},
    {0, "codepage", true},       {0, "screen", true},      {0, "plugins", true},
    {'q', "quiet", false},       {0, "about", false},      {'h', "help", false},
    {0, "version", false},       {'j', "jobs", true},
};

// Only a full, exact name matches; abbreviations are unknown options. The result points into the
// static table, or is null.
const OptionName* FindLong(const std::string& name) {
    for (const OptionName& o : kOptions)
        if (name == o.longName) return &o;
    return nullptr;
}

// The test for zero keeps entries without a short name from matching a zero character.
const OptionName* FindShort(char name) {
    for (const OptionName& o : kOptions)
        if (o.shortName && o.shortName == name) return &o;
    return nullptr;
}

void SetFlag(const std::string& name, CommandLine* out) {
    if (name == "quiet") out->quiet = true;
    else if (name == "about") out->about = true;
    else if (name == "help") out->help = true;
    else if (name == "version") out->version = true;
}

}  // namespace

// Returns "" or the first usage error; after an error *out may already hold the options read
// before it. Fields no option touches keep the caller's values, and a repeated value option
// overwrites the earlier one.
std::string ParseCommandLine(const std::vector<std::string>& args, CommandLine* out) {
    std::vector<std::string> files;
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as file names, as does everything after "--".
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        const OptionName* option = nullptr;
        std::string value;
        bool inlineValue = false;
        std::string shown = arg;
        if (arg[1] == '-') {
            std::string name = arg.substr(2);
            // Only the first '=' separates: "--output=a=b.txt" gives the value "a=b.txt".
            // "--output=" still counts as an inline value, so the next argument is not consumed.
            size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                inlineValue = true;
            }
            // Messages built from this show the option's name without the text after '='.
            shown = "--" + name;
            option = FindLong(name);
        } else {
            // The rest of a short option is its value: "-j4" means 4 jobs. Flags therefore cannot
            // be bundled: "-qh" is read as -q with the value "h" and refused.
            option = FindShort(arg[1]);
            shown = arg.substr(0, 2);
            if (arg.size() > 2) {
                value = arg.substr(2);
                inlineValue = true;
            }
        }
        if (!option) return "unknown option " + Shown(shown);
        if (!option->takesValue) {
            if (inlineValue) return "option " + Shown(shown) + " takes no value";
            SetFlag(option->longName, out);
            continue;
        }
        // The next argument is taken whatever it looks like, so "-o -q" names the output "-q" and
        // does not set quiet.
        if (!inlineValue) {
            if (i + 1 >= args.size()) return "option " + Shown(shown) + " needs a value";
            value = args[++i];
        }
        std::string error = Apply(option->longName, value, out);
        if (!error.empty()) return error;
    }
    if (files.size() > 1) return "only one FILE.pdf may be given";
    if (files.size() == 1) out->file = files[0];
    if (out->about) {
        // The About item converts nothing: options of a conversion are a mistake.
        if (out->hasFormat) return "--about converts nothing: --format has no use with it";
        if (out->hasPages) return "--about converts nothing: --pages has no use with it";
        if (out->hasOutput) return "--about converts nothing: --output has no use with it";
    }
    if (files.empty() && !out->help && !out->version && !out->about) return "no FILE.pdf given";
    return "";
}

// Written by hand, apart from kOptions: a new option needs a table entry, a branch in Apply or
// SetFlag, and a line here.
std::string UsageText() {
    return "Usage: orvane [options] FILE.pdf\n"
           "       orvane --about [FILE.pdf]\n"
           "Opens FILE.pdf in a document window and converts its pages with the\n"
           "Orvane plug-in, answering its dialogs as a user would.\n"
           "\n"
           "  -f, --format text|html|bmp|png   output form (default text)\n"
           "  -p, --pages all|current|N|N-M    page range (default all)\n"
           "      --current-page N             the page the document window shows (default 1)\n"
           "  -o, --output FILE                the name given in the save dialog\n"
           "                                   (default: the name the dialog offers)\n"
           "      --view-width PX              width of the page view in pixels (default:\n"
           "                                   the width at which fit-width zoom is 65536/51000)\n"
           "      --password PW                password to open the document\n"
           "      --codepage CP                system ANSI code page (default 1252)\n"
           "      --screen WxHxBPP             the primary screen (default 1024x768x32)\n"
           "      --plugins DIR                plug-in folder (default: ORVANE_PLUGINS, else\n"
           "                                   plug_ins beside the orvane binary)\n"
           "  -j, --jobs N                     threads that read pages (default: the machine's\n"
           "                                   cores, at most 8; 1 reads every page in turn)\n"
           "  -q, --quiet                      no progress display\n"
           "      --about                      choose the About item instead of converting\n"
           "                                   (no FILE.pdf needed; not with -f, -p, -o)\n"
           "  -h, --help                       this text\n"
           "      --version                    the version, the loaded plug-ins and the menu\n"
           "                                   items they added\n"
           "\n"
           "At the end orvane names the files the run wrote (not with -q).\n"
           "\n"
           "Exit status: 0 when the run ended with the note \"OK\", nothing else was\n"
           "shown and a file was written; 1 when an error alert or message box was\n"
           "shown, a page could not be read or no file was written; 2 for a usage\n"
           "error, a refused dialog entry or another run writing the same output; 3\n"
           "when the document cannot be opened, the export refuses it, or the menu\n"
           "item is missing or disabled.\n";
}

}  // namespace orvane::host
