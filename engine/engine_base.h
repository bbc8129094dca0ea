// The class-library names the page model builds on: CObject, CString,
// CStringArray and CPtrArray. The class-library stand-in (platform/mfc) provides
// them through <afx.h>; until it is in the tree this header carries a minimal
// local version with the same member names, so the engine builds and its tests
// run on their own. Only the members the engine uses are here.
#pragma once

#if __has_include(<afx.h>)
#include <afx.h>
#if __has_include(<afxcoll.h>)
#include <afxcoll.h>
#endif
#else

#include <cstring>
#include <string>
#include <vector>

class CObject {
public:
    virtual ~CObject() = default;
protected:
    CObject() = default;
};

// Byte string in the system code page.
class CString {
public:
    CString() = default;
    CString(const char* text) : m_s(text ? text : "") {}
    CString(char ch, int repeat) : m_s(repeat > 0 ? static_cast<size_t>(repeat) : 0u, ch) {}
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    operator const char*() const { return m_s.c_str(); }
    const CString& operator=(const char* text) { m_s = text ? text : ""; return *this; }
    const CString& operator+=(const char* text) { if (text) m_s += text; return *this; }
    const CString& operator+=(char ch) { m_s += ch; return *this; }
    const CString& operator+=(const CString& other) { m_s += other.m_s; return *this; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
private:
    std::string m_s;
};

class CStringArray : public CObject {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    int Add(const char* text) { m_items.emplace_back(text); return GetSize() - 1; }
    const CString& GetAt(int index) const { return m_items[static_cast<size_t>(index)]; }
    const CString& operator[](int index) const { return GetAt(index); }
    void RemoveAll() { m_items.clear(); }
private:
    std::vector<CString> m_items;
};

class CPtrArray : public CObject {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    int Add(void* item) { m_items.push_back(item); return GetSize() - 1; }
    void* GetAt(int index) const { return m_items[static_cast<size_t>(index)]; }
    void SetAt(int index, void* item) { m_items[static_cast<size_t>(index)] = item; }
    void RemoveAt(int index) { m_items.erase(m_items.begin() + index); }
    void RemoveAll() { m_items.clear(); }
private:
    std::vector<void*> m_items;
};

#endif
