// The class-library stand-in, core: CObject with its allocation, exceptions and
// CString. Only what the plug-in uses; it calls the Win32 stand-in for anything
// of the platform.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "windows.h"

// ---------------------------------------------------------------- allocation hook
// Called before every CObject allocation; a hook that answers FALSE makes the
// allocation fail, which raises the memory exception (tests of that path).
typedef BOOL (*AFX_ALLOC_HOOK)(size_t nSize, BOOL bObject, LONG lRequestNumber);
AFX_ALLOC_HOOK AfxSetAllocHook(AFX_ALLOC_HOOK hook);

class CObject {
public:
    virtual ~CObject() = default;

    // Object allocation never returns null: it raises CMemoryException*.
    static void* operator new(size_t size);
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* p) noexcept;
    static void operator delete(void*, void*) noexcept {}

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// ---------------------------------------------------------------- exceptions
// Thrown as pointers; the catcher calls Delete() (a no-op for the shared
// static instances that the Afx throw functions use).
class CException : public CObject {
public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const;
    virtual int ReportError(UINT type = MB_OK, UINT messageId = 0) const;
    void Delete();

protected:
    BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
public:
    explicit CMemoryException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
    BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
};

// The exception of a failed data exchange; the user was told already.
class CUserException : public CException {
public:
    explicit CUserException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowUserException();

// ---------------------------------------------------------------- CString
// A byte string in the system code page. Searches step over double-byte
// characters, so a trail byte never matches; upper- and lower-casing change only
// the ASCII letters and leave double-byte characters alone.
class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(LPCSTR text);   // NOLINT: implicit, as the class library's
    CString(LPCSTR text, int length);
    CString(char ch, int repeat = 1);

    CString& operator=(const CString&) = default;
    CString& operator=(LPCSTR text);
    CString& operator=(char ch);
    CString& operator+=(const CString& text);
    CString& operator+=(LPCSTR text);
    CString& operator+=(char ch);

    operator LPCSTR() const { return s_.c_str(); }
    LPCSTR GetString() const { return s_.c_str(); }
    int GetLength() const { return static_cast<int>(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    char GetAt(int index) const;
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char ch);

    int Compare(LPCSTR text) const;
    int CompareNoCase(LPCSTR text) const;

    // -1 when not found; `start` beyond the end finds nothing.
    int Find(char ch, int start = 0) const;
    int Find(LPCSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    int Replace(char from, char to);
    int Replace(LPCSTR from, LPCSTR to);
    int Insert(int index, char ch);
    int Insert(int index, LPCSTR text);
    int Delete(int index, int count = 1);

    void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCSTR format, va_list args);

    // A buffer of at least `minLength` characters plus the NUL; ReleaseBuffer
    // takes the length from the NUL (bounded by the buffer) or from `newLength`.
    LPSTR GetBuffer(int minLength);
    LPSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCSTR b);
    friend CString operator+(LPCSTR a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }
    friend bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

private:
    size_t NextChar(size_t i) const;   // the index after the character at i
    std::string s_;
};
