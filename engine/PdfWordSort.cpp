// One pass i of the exchange sort walks j upwards while holding the current
// smallest key at i; every strictly smaller key met on the way is exchanged
// into i. So the pass touches exactly the chain of strict running minima
// p0 = i < p1 < ... < pk, and its effect is a rotation along that chain: the
// last minimum lands at i and every other chain member moves one chain step
// to the right. Finding each next chain member with a segment tree of minima
// costs O(log n), so the sort costs O((n + exchanges) log n) instead of n^2/2
// comparisons; sorted input costs one query per pass.
#include "PdfWordSort.h"

#include <algorithm>
#include <cstddef>

#include "PdfWord.h"

namespace {

class MinTree {
public:
    explicit MinTree(const std::vector<int16_t>& keys) : m_size(1) {
        while (m_size < keys.size())
            m_size <<= 1;
        m_min.assign(2 * m_size, INT16_MAX);
        for (size_t i = 0; i < keys.size(); ++i)
            m_min[m_size + i] = keys[i];
        for (size_t i = m_size - 1; i >= 1; --i)
            m_min[i] = std::min(m_min[2 * i], m_min[2 * i + 1]);
    }

    void Set(size_t index, int16_t key) {
        size_t node = m_size + index;
        m_min[node] = key;
        for (node >>= 1; node >= 1; node >>= 1)
            m_min[node] = std::min(m_min[2 * node], m_min[2 * node + 1]);
    }

    // First index greater than `after` whose key is less than `bound`, or -1.
    ptrdiff_t FirstBelow(size_t after, int16_t bound) const {
        size_t lo = after + 1;
        if (lo >= m_size)
            return -1;
        // Climb from the leaf of `lo`, collecting right-hand subtrees in order.
        size_t node = m_size + lo;
        if (m_min[node] < bound)
            return static_cast<ptrdiff_t>(lo);
        while (node > 1) {
            if ((node & 1) == 0 && m_min[node + 1] < bound) {
                node = node + 1;
                while (node < m_size)
                    node = m_min[2 * node] < bound ? 2 * node : 2 * node + 1;
                return static_cast<ptrdiff_t>(node - m_size);
            }
            node >>= 1;
        }
        return -1;
    }

private:
    size_t m_size;
    std::vector<int16_t> m_min;
};

bool AllDistinct(std::vector<int16_t> keys) {
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

void SortWordList(CPdfList* list, bool byTop) {
    const int n = list->GetCount();
    if (n < 2)
        return;
    std::vector<void*> items(list->m_pItems, list->m_pItems + n);
    std::vector<int16_t> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const AVRect* box = static_cast<pdfwordstr*>(items[static_cast<size_t>(i)])->m_box;
        keys[static_cast<size_t>(i)] = byTop ? box->top : box->left;
    }
    ExchangeSortByKey(items, keys);
    std::copy(items.begin(), items.end(), list->m_pItems);
}

}  // namespace

void ExchangeSortByKey(std::vector<void*>& items, std::vector<int16_t>& keys) {
    const size_t n = keys.size();
    if (n < 2)
        return;
    if (std::is_sorted(keys.begin(), keys.end()))
        return;
    // Distinct keys leave no order of equal keys to reproduce.
    if (AllDistinct(keys)) {
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        std::vector<void*> sortedItems(n);
        std::vector<int16_t> sortedKeys(n);
        for (size_t i = 0; i < n; ++i) {
            sortedItems[i] = items[order[i]];
            sortedKeys[i] = keys[order[i]];
        }
        items.swap(sortedItems);
        keys.swap(sortedKeys);
        return;
    }
    MinTree tree(keys);
    std::vector<size_t> chain;
    for (size_t i = 0; i + 1 < n; ++i) {
        chain.clear();
        chain.push_back(i);
        size_t at = i;
        int16_t current = keys[i];
        for (;;) {
            const ptrdiff_t next = tree.FirstBelow(at, current);
            if (next < 0)
                break;
            at = static_cast<size_t>(next);
            current = keys[at];
            chain.push_back(at);
        }
        if (chain.size() == 1)
            continue;
        // Rotate right along the chain: the last member goes to i.
        void* lastItem = items[chain.back()];
        const int16_t lastKey = keys[chain.back()];
        for (size_t m = chain.size() - 1; m >= 1; --m) {
            items[chain[m]] = items[chain[m - 1]];
            keys[chain[m]] = keys[chain[m - 1]];
            tree.Set(chain[m], keys[chain[m]]);
        }
        items[i] = lastItem;
        keys[i] = lastKey;
        tree.Set(i, lastKey);
    }
}

void ExchangeSortByKeyLiteral(std::vector<void*>& items, std::vector<int16_t>& keys) {
    const size_t n = keys.size();
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i; j < n; ++j)
            if (keys[i] > keys[j]) {
                std::swap(keys[i], keys[j]);
                std::swap(items[i], items[j]);
            }
}

void SortWordListByTop(CPdfList* list) { SortWordList(list, true); }
void SortWordListByLeft(CPdfList* list) { SortWordList(list, false); }
