/*
 * Keeps the item count and the host-allocated array in step, so that slots below m_nCount are
 * always filled.
 */
#include "PdfList.h"

#include <cstdint>

#include "host_calls.h"

CPdfList::CPdfList() : m_nCount(0), m_pItems(nullptr) {}

int CPdfList::Add(void* item) {
    if (m_nCount == INT32_MAX)
        return m_nCount;
    const size_t slots = static_cast<size_t>(m_nCount) + 1;
    void** grown = static_cast<void**>(ASrealloc(m_pItems, slots * sizeof(void*)));
    // The old array stays valid when growing fails, so m_pItems is replaced only after this test.
    if (!grown)
        return m_nCount;
    m_pItems = grown;
    m_pItems[m_nCount] = item;
    return ++m_nCount;
}

int CPdfList::GetCount() const { return m_nCount; }

void* CPdfList::GetAt(int index) const {
    if (index < 0 || index >= m_nCount)
        return nullptr;
    return m_pItems[index];
}

int CPdfList::Append(CPdfList* other) {
    if (!other)
        return 0;
    // Read the count first: appending a list to itself copies its old items once.
    const int count = other->m_nCount;
    for (int i = 0; i < count; ++i) {
        const int before = m_nCount;
        // The source array is read afresh each round because, in a self-append, Add may have moved
        // it. An early stop shows only in GetCount, not in the result.
        if (Add(other->m_pItems[i]) == before)
            break;
    }
    return count;
}

void CPdfList::RemoveAll() {
    ASfree(m_pItems);
    m_pItems = nullptr;
    m_nCount = 0;
}

void CPdfList::FreeItems() { ASfree(m_pItems); }
