// A growable list of untyped pointers whose item array lives in host memory.
// The list never deletes, copies or inspects its items: the owner knows their
// type and who owns them. The array always has exactly as many slots as items,
// so every added item costs one reallocation. There is no destructor that frees
// the array: an owner releases a list with FreeItems, then deletes the object.
#pragma once

class CPdfList {
public:
    CPdfList();

    // Grows the array by one slot and stores `item` there; returns the new
    // count. When the host allocator cannot grow the array, the list keeps its
    // old array and items and the result is the unchanged count: the caller
    // still owns `item` then.
    int Add(void* item);
    int GetCount() const;
    // The item at `index`, or null when the index is outside 0 .. count - 1.
    void* GetAt(int index) const;
    // Appends the other list's items in order (one reallocation per item, as
    // Add) and returns the other list's count. Both lists then hold the same
    // pointers; the owner decides whose they are. When the host allocator
    // fails, appending stops there: this list then holds a prefix of the
    // other's items, and the rest remain the caller's.
    int Append(CPdfList* other);
    // Frees the array, leaving an empty list; the items are not deleted.
    void RemoveAll();
    // Frees the array and changes nothing else; only right before the list
    // object is deleted.
    void FreeItems();

    int m_nCount;
    void** m_pItems;
};
