// The system ANSI code page and the conversions from Unicode into it.
#include "win32_codepage.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace {

struct CodePageState {
    std::mutex lock;
    // Read without the lock: IsDBCSLeadByte runs for every word.
    std::atomic<UINT> codePage{1252};
    iconv_t toAnsi = reinterpret_cast<iconv_t>(-1);
    // Conversions already made: text runs through one code point at a time.
    std::unordered_map<char32_t, std::string> cache;
    // The characters of the 256 single bytes, filled on first use.
    bool haveBytes = false;
    char32_t bytes[256] = {};
};

CodePageState& State() {
    static CodePageState state;
    return state;
}

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// iconv's names for the Windows code pages; glibc knows most as CPnnnn.
iconv_t OpenToCodePage(UINT codePage) {
    char name[32];
    std::snprintf(name, sizeof name, "CP%u", codePage);
    iconv_t cd = iconv_open(name, "UTF-32LE");
    if (cd != kNoConversion)
        return cd;
    const char* alias = nullptr;
    switch (codePage) {
    case 932: alias = "SHIFT_JIS"; break;
    case 936: alias = "GBK"; break;
    case 949: alias = "UHC"; break;
    case 950: alias = "BIG5"; break;
    default: break;
    }
    return alias ? iconv_open(alias, "UTF-32LE") : kNoConversion;
}

// Windows converts a character that the code page lacks to a look-alike that
// it holds, its "best fit", before it gives up with '?': typographic spaces
// become spaces, the mathematical minus a hyphen-minus, and so on. Sorted by
// the character; a target the code page lacks in turn is fitted again.
struct BestFit {
    char32_t from, to;
};
const BestFit kBestFit[] = {
    {0x00A0, 0x0020},  // no-break space
    {0x00AB, 0x003C}, {0x00AD, 0x002D}, {0x00B4, 0x0027}, {0x00B7, 0x002E}, {0x00BB, 0x003E},
    {0x02B9, 0x0027}, {0x02BA, 0x0022}, {0x02BC, 0x0027}, {0x02C6, 0x005E}, {0x02C8, 0x0027},
    {0x02CB, 0x0060}, {0x02CD, 0x005F}, {0x02DC, 0x007E},
    {0x2000, 0x0020}, {0x2001, 0x0020}, {0x2002, 0x0020}, {0x2003, 0x0020}, {0x2004, 0x0020},
    {0x2005, 0x0020}, {0x2006, 0x0020}, {0x2007, 0x0020}, {0x2008, 0x0020}, {0x2009, 0x0020},
    {0x200A, 0x0020},
    {0x2010, 0x002D}, {0x2011, 0x002D}, {0x2012, 0x002D}, {0x2013, 0x002D}, {0x2014, 0x002D},
    {0x2015, 0x002D}, {0x2017, 0x005F},
    {0x2018, 0x0027}, {0x2019, 0x0027}, {0x201A, 0x002C}, {0x201B, 0x0027}, {0x201C, 0x0022},
    {0x201D, 0x0022}, {0x201E, 0x0022}, {0x201F, 0x0022},
    {0x2022, 0x00B7}, {0x2024, 0x002E}, {0x2027, 0x00B7}, {0x202F, 0x00A0},
    {0x2032, 0x0027}, {0x2033, 0x0022}, {0x2035, 0x0060}, {0x2039, 0x003C}, {0x203A, 0x003E},
    {0x2043, 0x002D}, {0x2044, 0x002F}, {0x205F, 0x0020},
    {0x2190, 0x003C}, {0x2191, 0x005E}, {0x2192, 0x003E}, {0x2193, 0x0076},
    {0x2212, 0x002D}, {0x2213, 0x00B1}, {0x2215, 0x002F}, {0x2216, 0x005C}, {0x2217, 0x002A},
    {0x2219, 0x00B7}, {0x221A, 0x0076}, {0x2223, 0x007C}, {0x2225, 0x007C}, {0x2236, 0x003A},
    {0x223C, 0x007E}, {0x2261, 0x003D}, {0x2264, 0x003D}, {0x2265, 0x003D}, {0x226A, 0x00AB},
    {0x226B, 0x00BB}, {0x22C5, 0x00B7}, {0x2302, 0x00A6}, {0x2303, 0x005E}, {0x2329, 0x003C},
    {0x232A, 0x003E}, {0x2500, 0x002D}, {0x2502, 0x00A6}, {0x25E6, 0x006F},
    {0x3000, 0x0020}, {0x3008, 0x003C}, {0x3009, 0x003E},
};

// The Latin letters from U+00C0 to U+017F fit their letters without accent,
// stroke or cedilla; '.' marks those with no such letter (AE, thorn, sharp s,
// the ligatures IJ and OE, the division sign).
const char kLatinBase[] =
    "AAAAAA.CEEEEIIII" "DNOOOOOxOUUUUY.." "aaaaaa.ceeeeiiii" "dnooooo.ouuuuy.y"
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "Ii..JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo" "Oo..RrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";
static_assert(sizeof kLatinBase == 0x180 - 0xC0 + 1, "one letter for each of U+00C0 to U+017F");

// The best fit of `ch`, or 0 when there is none.
char32_t BestFitOf(char32_t ch) {
    // The fullwidth forms of ASCII fit their ASCII characters.
    if (ch >= 0xFF01 && ch <= 0xFF5E)
        return ch - 0xFEE0;
    if (ch >= 0xC0 && ch < 0x180 && kLatinBase[ch - 0xC0] != '.')
        return static_cast<char32_t>(kLatinBase[ch - 0xC0]);
    const BestFit* end = kBestFit + sizeof kBestFit / sizeof kBestFit[0];
    const BestFit* found =
        std::lower_bound(kBestFit, end, ch, [](const BestFit& fit, char32_t c) { return fit.from < c; });
    return found != end && found->from == ch ? found->to : 0;
}

// One code point through `cd`; false when the code page cannot hold it.
bool ConvertOne(iconv_t cd, char32_t ch, std::string* out) {
    if (cd == kNoConversion || ch == 0)
        return false;
    unsigned char in[4] = {static_cast<unsigned char>(ch), static_cast<unsigned char>(ch >> 8),
                           static_cast<unsigned char>(ch >> 16), static_cast<unsigned char>(ch >> 24)};
    char result[16];
    char* inPtr = reinterpret_cast<char*>(in);
    size_t inLeft = sizeof in;
    char* outPtr = result;
    size_t outLeft = sizeof result;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        outPtr == result)
        return false;
    out->assign(result, static_cast<size_t>(outPtr - result));
    return true;
}

// The code pages Windows uses as a system ANSI code page. Others (OEM pages such
// as 437, Johab 1361) never are, and the double-byte ones among them would
// answer IsDBCSLeadByte wrongly from the table below.
bool IsAnsiCodePage(UINT codePage) {
    switch (codePage) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950: return true;
    default: return codePage >= 1250 && codePage <= 1258;
    }
}

bool LeadByteOf(UINT codePage, BYTE b) {
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

// Caller holds the lock. The character itself, else its best fit (fitted
// again while the code page lacks the fit), else '?'.
std::string Convert(CodePageState& s, char32_t ch) {
    auto found = s.cache.find(ch);
    if (found != s.cache.end())
        return found->second;
    if (s.toAnsi == kNoConversion)
        s.toAnsi = OpenToCodePage(s.codePage);
    std::string out;
    bool done = ConvertOne(s.toAnsi, ch, &out);
    char32_t fit = ch;
    for (int step = 0; !done && step < 3 && (fit = BestFitOf(fit)) != 0; ++step)
        done = ConvertOne(s.toAnsi, fit, &out);
    if (!done)
        out = "?";
    if (s.cache.size() < 65536)
        s.cache.emplace(ch, out);
    return out;
}

// Caller holds the lock.
void FillByteTable(CodePageState& s) {
    if (s.haveBytes)
        return;
    s.haveBytes = true;
    char name[32];
    std::snprintf(name, sizeof name, "CP%u", s.codePage.load());
    iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        const char* alias = s.codePage == 936 ? "GBK" : s.codePage == 932 ? "SHIFT_JIS"
                          : s.codePage == 949 ? "UHC" : s.codePage == 950 ? "BIG5" : nullptr;
        if (alias)
            cd = iconv_open("UTF-32LE", alias);
    }
    for (int b = 0; b < 256; ++b) {
        s.bytes[b] = 0;
        if (cd == reinterpret_cast<iconv_t>(-1) || LeadByteOf(s.codePage, static_cast<BYTE>(b)))
            continue;
        char in[1] = {static_cast<char>(b)};
        unsigned char out[8];
        char* inPtr = in;
        size_t inLeft = 1;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
            outPtr - reinterpret_cast<char*>(out) == 4)
            s.bytes[b] = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                               (static_cast<uint32_t>(out[3]) << 24));
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
}

}  // namespace

extern "C" {

WIN32_API UINT GetACP(void) { return State().codePage.load(std::memory_order_relaxed); }

WIN32_API BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
    // Code page 0 (CP_ACP) names the system ANSI code page, as in Win32.
    if (codePage == 0)
        codePage = GetACP();
    return LeadByteOf(codePage, testChar) ? TRUE : FALSE;
}

WIN32_API BOOL IsDBCSLeadByte(BYTE testChar) { return IsDBCSLeadByteEx(GetACP(), testChar); }

}  // extern "C"

namespace orvane::win32 {

WIN32_API bool SetSystemCodePage(UINT codePage) {
    if (!IsAnsiCodePage(codePage))
        return false;
    iconv_t cd = OpenToCodePage(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    CodePageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.toAnsi != kNoConversion)
        iconv_close(s.toAnsi);
    s.toAnsi = cd;
    s.codePage = codePage;
    s.cache.clear();
    s.haveBytes = false;
    return true;
}

WIN32_API char32_t AnsiByteToUnicode(BYTE b) {
    CodePageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    FillByteTable(s);
    return s.bytes[b];
}

WIN32_API std::string UnicodeCharToAnsi(char32_t ch) {
    CodePageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return Convert(s, ch);
}

WIN32_API std::string UnicodeToAnsi(const char32_t* text, size_t length) {
    std::string out;
    if (!text)
        return out;
    CodePageState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    for (size_t i = 0; i < length; ++i)
        out += Convert(s, text[i]);
    return out;
}

}  // namespace orvane::win32
