// The system ANSI code page and the conversions from Unicode into it.
#include "win32_codepage.h"

#include <iconv.h>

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

// iconv's names for the Windows code pages; glibc knows most as CPnnnn.
iconv_t OpenToCodePage(UINT codePage) {
    char name[32];
    std::snprintf(name, sizeof name, "CP%u", codePage);
    iconv_t cd = iconv_open(name, "UTF-32LE");
    if (cd != reinterpret_cast<iconv_t>(-1))
        return cd;
    const char* alias = nullptr;
    switch (codePage) {
    case 932: alias = "SHIFT_JIS"; break;
    case 936: alias = "GBK"; break;
    case 949: alias = "UHC"; break;
    case 950: alias = "BIG5"; break;
    default: break;
    }
    return alias ? iconv_open(alias, "UTF-32LE") : reinterpret_cast<iconv_t>(-1);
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

// Caller holds the lock.
std::string Convert(CodePageState& s, char32_t ch) {
    auto found = s.cache.find(ch);
    if (found != s.cache.end())
        return found->second;
    std::string out = "?";
    if (s.toAnsi == reinterpret_cast<iconv_t>(-1))
        s.toAnsi = OpenToCodePage(s.codePage);
    if (s.toAnsi != reinterpret_cast<iconv_t>(-1) && ch != 0) {
        unsigned char in[4] = {static_cast<unsigned char>(ch), static_cast<unsigned char>(ch >> 8),
                               static_cast<unsigned char>(ch >> 16), static_cast<unsigned char>(ch >> 24)};
        char result[16];
        char* inPtr = reinterpret_cast<char*>(in);
        size_t inLeft = sizeof in;
        char* outPtr = result;
        size_t outLeft = sizeof result;
        iconv(s.toAnsi, nullptr, nullptr, nullptr, nullptr);
        if (iconv(s.toAnsi, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
            outPtr > result)
            out.assign(result, static_cast<size_t>(outPtr - result));
    }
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
    if (s.toAnsi != reinterpret_cast<iconv_t>(-1))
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
