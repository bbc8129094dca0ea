// CString.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <algorithm>

#include "afx.h"

namespace {

// A double-byte lead byte of the system code page.
bool IsLead(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != FALSE; }

}  // namespace

// Gives the byte index of the character after the one at i. The scanning methods step with it
// because a trail byte can equal an ASCII character: in code page 932 the bytes 0x83 0x5C are one
// character, and a plain byte scan would find a backslash in it. Here i = 0 gives 2. A lead byte
// that ends the string counts as one byte, so a walk begun inside the text never steps past its
// end.
size_t CString::NextChar(size_t i) const {
    return (IsLead(s_[i]) && i + 1 < s_.size()) ? i + 2 : i + 1;
}

CString::CString(LPCSTR text) : s_(text ? text : "") {}

// Takes at most length bytes and stops early at a NUL, so the source needs no terminator if length
// bytes are readable. "abcdef" with 3 gives "abc"; "ab" with 5 gives "ab". A null text or a length
// of 0 or less leaves the string empty.
CString::CString(LPCSTR text, int length) {
    if (text && length > 0) s_.assign(text, strnlen(text, static_cast<size_t>(length)));
}

CString::CString(char ch, int repeat) {
    if (repeat > 0) s_.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(LPCSTR text) {
    s_ = text ? text : "";
    return *this;
}

CString& CString::operator=(char ch) {
    s_.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& text) {
    s_ += text.s_;
    return *this;
}

CString& CString::operator+=(LPCSTR text) {
    if (text) s_ += text;
    return *this;
}

CString& CString::operator+=(char ch) {
    s_ += ch;
    return *this;
}

// An index outside the text reads as NUL, and so does the index equal to the length; SetAt ignores
// the same indexes instead of growing the string.
char CString::GetAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= s_.size()) return '\0';
    return s_[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    if (index >= 0 && static_cast<size_t>(index) < s_.size()) s_[static_cast<size_t>(index)] = ch;
}

// A null text compares as an empty one, here and in CompareNoCase.
int CString::Compare(LPCSTR text) const {
    return std::strcmp(s_.c_str(), text ? text : "");
}

int CString::CompareNoCase(LPCSTR text) const {
    return strcasecmp(s_.c_str(), text ? text : "");
}

// Indexes are in bytes, both start and the result. A start that falls on a trail byte puts the
// walk out of step with the characters, so pass 0 or an index that lies on a character boundary.
int CString::Find(char ch, int start) const {
    if (start < 0) start = 0;
    for (size_t i = static_cast<size_t>(start); i < s_.size(); i = NextChar(i))
        if (s_[i] == ch) return static_cast<int>(i);
    return -1;
}

// Tries a match only where a character begins, so sub is not found starting at a trail byte. An
// empty sub matches at start itself, even at the very end: in "abc" a start of 3 gives 3, while 4
// gives -1.
int CString::Find(LPCSTR sub, int start) const {
    if (!sub) return -1;
    if (start < 0) start = 0;
    size_t n = std::strlen(sub);
    if (static_cast<size_t>(start) > s_.size()) return -1;
    for (size_t i = static_cast<size_t>(start); i + n <= s_.size(); i = NextChar(i)) {
        if (s_.compare(i, n, sub) == 0) return static_cast<int>(i);
        if (i >= s_.size()) break;
    }
    return -1;
}

// Walks forward and keeps the last match. Going backwards would not work, since a byte seen from
// behind does not show whether it is a trail byte or a character of its own.
int CString::ReverseFind(char ch) const {
    int found = -1;
    for (size_t i = 0; i < s_.size(); i = NextChar(i))
        if (s_[i] == ch) found = static_cast<int>(i);
    return found;
}

// Counts bytes, not characters. A count beyond the length gives the whole text, because substr
// stops at the end.
CString CString::Left(int count) const {
    if (count <= 0) return CString();
    return CString(s_.substr(0, static_cast<size_t>(count)).c_str());
}

CString CString::Right(int count) const {
    if (count <= 0) return CString();
    size_t n = std::min(s_.size(), static_cast<size_t>(count));
    return CString(s_.substr(s_.size() - n).c_str());
}

// The whole length is more than can remain after first, and substr cuts it down: first = 2 in
// "abcde" asks for 5 bytes and gets "cde".
CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    if (first < 0) first = 0;
    // A first at or past the end must return here, since substr throws when its position lies
    // beyond the size.
    if (count <= 0 || static_cast<size_t>(first) >= s_.size()) return CString();
    CString out;
    out.s_ = s_.substr(static_cast<size_t>(first), static_cast<size_t>(count));
    return out;
}

// Changes the ASCII letters only. Stepping by character keeps it off trail bytes that happen to
// lie between 'a' and 'z', where a change would turn one double-byte character into another.
// MakeLower works the same way.
CString& CString::MakeUpper() {
    for (size_t i = 0; i < s_.size(); i = NextChar(i))
        if (s_[i] >= 'a' && s_[i] <= 'z') s_[i] = static_cast<char>(s_[i] - 'a' + 'A');
    return *this;
}

CString& CString::MakeLower() {
    for (size_t i = 0; i < s_.size(); i = NextChar(i))
        if (s_[i] >= 'A' && s_[i] <= 'Z') s_[i] = static_cast<char>(s_[i] - 'A' + 'a');
    return *this;
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < s_.size() && (s_[i] == ' ' || s_[i] == '\t' || s_[i] == '\r' || s_[i] == '\n')) ++i;
    s_.erase(0, i);
    return *this;
}

// Looking at single bytes from the end is enough: trail bytes in the Windows double-byte code
// pages start no lower than 0x40, so none can pass for a blank, tab or line end.
CString& CString::TrimRight() {
    while (!s_.empty() && (s_.back() == ' ' || s_.back() == '\t' || s_.back() == '\r' || s_.back() == '\n'))
        s_.pop_back();
    return *this;
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}

int CString::Replace(char from, char to) {
    int count = 0;
    for (size_t i = 0; i < s_.size(); i = NextChar(i))
        if (s_[i] == from) {
            s_[i] = to;
            ++count;
        }
    return count;
}

// Builds the result in a separate string and goes on after the match in the source, so replaced
// text is not searched again: "a" to "aa" in "aba" gives "aabaa" and returns 2. An empty from must
// be turned away, because it would match without advancing and the loop would not end. A null to
// deletes the matches.
int CString::Replace(LPCSTR from, LPCSTR to) {
    if (!from || !*from) return 0;
    std::string with = to ? to : "";
    size_t n = std::strlen(from);
    int count = 0;
    std::string out;
    size_t i = 0;
    while (i < s_.size()) {
        // Near the end compare sees fewer than n bytes, which counts as unequal, so no length
        // check is needed.
        if (s_.compare(i, n, from) == 0) {
            out += with;
            i += n;
            ++count;
            continue;
        }
        // A double-byte character is copied whole, so the next comparison starts at a character
        // again.
        size_t next = NextChar(i);
        out.append(s_, i, next - i);
        i = next;
    }
    s_ = out;
    return count;
}

// An index beyond the end appends, and a negative one inserts at the front. The new length is
// returned, as in the other Insert and in Delete.
int CString::Insert(int index, char ch) {
    if (index < 0) index = 0;
    s_.insert(std::min(s_.size(), static_cast<size_t>(index)), 1, ch);
    return GetLength();
}

int CString::Insert(int index, LPCSTR text) {
    if (index < 0) index = 0;
    if (text) s_.insert(std::min(s_.size(), static_cast<size_t>(index)), text);
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    // erase stops at the end of the text, so a count that is too large deletes just the rest.
    if (count > 0 && static_cast<size_t>(index) < s_.size()) s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

void CString::Format(LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// Formats twice: the first pass only measures, the second writes into a buffer of that size. A
// null format or a formatting error leaves the string empty.
void CString::FormatV(LPCSTR format, va_list args) {
    if (!format) {
        s_.clear();
        return;
    }
    va_list copy;
    // vsnprintf uses up the argument list it is given, so the measuring pass gets a copy and args
    // stays fresh for the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        s_.clear();
        return;
    }
    // One byte more than the text, for the NUL that vsnprintf writes; the resize drops it again.
    // "%d" with 42 gives n = 2, a buffer of 3 and a string of 2.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    // Assigned only when the output is complete, because format or an argument may point into this
    // string's own text.
    s_ = out;
}

// Grows the text with NULs when it is shorter than minLength and never shrinks it. Until
// ReleaseBuffer is called, the padding counts in the length. The pointer holds only while the
// string is not changed by other means; for an empty string it points at the terminating NUL.
LPSTR CString::GetBuffer(int minLength) {
    if (minLength > 0 && static_cast<size_t>(minLength) > s_.size())
        s_.resize(static_cast<size_t>(minLength), '\0');
    return &s_[0];
}

LPSTR CString::GetBufferSetLength(int length) {
    s_.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    return &s_[0];
}

// A negative length means "up to the first NUL": after GetBuffer(10) on an empty string and a
// write of "abc", the length goes from 10 to 3. A given length can only cut the text, not extend
// it.
void CString::ReleaseBuffer(int newLength) {
    size_t n = newLength < 0 ? strnlen(s_.c_str(), s_.size()) : std::min(s_.size(), static_cast<size_t>(newLength));
    s_.resize(n);
}

CString operator+(const CString& a, const CString& b) {
    CString out(a);
    out += b;
    return out;
}

CString operator+(const CString& a, LPCSTR b) {
    CString out(a);
    out += b;
    return out;
}

CString operator+(LPCSTR a, const CString& b) {
    CString out(a);
    out += b;
    return out;
}

CString operator+(const CString& a, char b) {
    CString out(a);
    out += b;
    return out;
}
