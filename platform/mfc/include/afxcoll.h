// The class library's arrays of strings and of pointers.
#pragma once

#include <algorithm>
#include <vector>

#include "afx.h"

// Keeps elements in a std::vector behind signed indices, with writes past the end either growing
// the array or throwing, depending on the method. The string array takes LPCSTR and stores its own
// CString; the pointer array stores bare pointers and never deletes what they point to.
template <typename T, typename ARG>
class CAfxArray : public CObject {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    // -1 when empty, so a loop up to and including this bound runs zero times.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return items_.empty(); }
    // A negative size empties the array; the second argument is ignored.
    void SetSize(INT_PTR size, INT_PTR = -1) { items_.resize(size < 0 ? 0 : static_cast<size_t>(size)); }
    void RemoveAll() { items_.clear(); }
    void FreeExtra() { items_.shrink_to_fit(); }
    // Out-of-range indices are the caller's fault, as in the class library; here
    // they are caught instead of corrupting memory.
    const T& GetAt(INT_PTR i) const { return items_.at(static_cast<size_t>(i)); }
    T& ElementAt(INT_PTR i) { return items_.at(static_cast<size_t>(i)); }
    void SetAt(INT_PTR i, ARG value) { items_.at(static_cast<size_t>(i)) = value; }
    const T& operator[](INT_PTR i) const { return GetAt(i); }
    T& operator[](INT_PTR i) { return ElementAt(i); }
    void SetAtGrow(INT_PTR i, ARG value) {
        if (i < 0) return;
        // With 2 elements, index 5 grows the array to 6; slots 2 to 4 hold empty strings or null
        // pointers.
        if (static_cast<size_t>(i) >= items_.size()) items_.resize(static_cast<size_t>(i) + 1);
        items_[static_cast<size_t>(i)] = value;
    }
    INT_PTR Add(ARG value) {
        items_.push_back(value);
        return GetUpperBound();
    }
    INT_PTR Append(const CAfxArray& other) {
        // The old size is the index of the first appended element.
        INT_PTR at = GetSize();
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
        return at;
    }
    void Copy(const CAfxArray& other) { items_ = other.items_; }
    void InsertAt(INT_PTR i, ARG value, INT_PTR count = 1) {
        if (i < 0 || count <= 0) return;
        if (static_cast<size_t>(i) > items_.size()) items_.resize(static_cast<size_t>(i));
        items_.insert(items_.begin() + i, static_cast<size_t>(count), value);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        if (i < 0 || count <= 0 || static_cast<size_t>(i) >= items_.size()) return;
        // Clamps the range to the end: with 5 elements, removing 10 from index 3 erases just 3 and
        // 4.
        size_t end = std::min(items_.size(), static_cast<size_t>(i + count));
        items_.erase(items_.begin() + i, items_.begin() + static_cast<long>(end));
    }
    // The pointer is invalid once the array reallocates, as Add or InsertAt may cause.
    T* GetData() { return items_.empty() ? nullptr : items_.data(); }

private:
    std::vector<T> items_;
};

class CStringArray : public CAfxArray<CString, LPCSTR> {};
class CPtrArray : public CAfxArray<void*, void*> {};
