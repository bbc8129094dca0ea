// The exchange sort's result without its quadratic cost.
//
// Pass i holds the smallest key seen so far at i and exchanges every strictly
// smaller key met on the way into i: it rotates the chain of strict running
// minima. Distinct keys simply end sorted; what needs care is the order of
// equal keys. Fix a key k and call the elements below k L and those equal to
// k E. While L elements remain, every pass finalises one of them, and for the
// E elements it is as if the L positions were visited in ascending order: at
// each one, when some E element lies before it, the first E element moves to
// that position. Read in ascending order of position, every element that
// becomes or moves is at the largest position seen so far, so the E elements
// behave as a queue: E elements join at the back in their order, and each L
// position met after the first of them turns the queue once (front to back).
// Once the L elements are gone, the E elements are finalised in queue order.
//
// So for each key: count the smaller keys between consecutive E positions
// (a Fenwick tree over positions, keys taken in ascending order), replay the
// joins and turns on a circular order, and read the queue. O(n log n).
#include "PdfWordSort.h"

#include <algorithm>
#include <cstddef>

#include "PdfWord.h"

namespace {

// Counts over 0-based positions.
class Fenwick {
public:
    explicit Fenwick(size_t size) : m_tree(size + 1, 0) {}

    void Add(size_t index, int delta) {
        for (size_t i = index + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }
    // Number of marked positions in [from, to).
    size_t Count(size_t from, size_t to) const {
        if (to <= from)
            return 0;
        return static_cast<size_t>(Prefix(to) - Prefix(from));
    }
    // The position of the (nth + 1)-th marked position.
    size_t FindNth(size_t nth) const {
        size_t pos = 0;
        long long remaining = static_cast<long long>(nth) + 1;
        size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step < m_tree.size() && m_tree[pos + step] < remaining) {
                pos += step;
                remaining -= m_tree[pos];
            }
        }
        return pos;   // 1-based pos + 1 is the answer, so pos is its 0-based index
    }

private:
    long long Prefix(size_t end) const {
        long long sum = 0;
        for (size_t i = end; i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }
    std::vector<long long> m_tree;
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
    std::vector<uint32_t> byKey(n);
    for (size_t i = 0; i < n; ++i)
        byKey[i] = static_cast<uint32_t>(i);
    std::stable_sort(byKey.begin(), byKey.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });

    Fenwick smaller(n);   // positions of the keys below the current one
    std::vector<void*> sortedItems;
    std::vector<int16_t> sortedKeys;
    sortedItems.reserve(n);
    sortedKeys.reserve(n);
    std::vector<size_t> insertAt;
    std::vector<size_t> circle;
    for (size_t g = 0; g < n;) {
        size_t end = g;
        while (end < n && keys[byKey[end]] == keys[byKey[g]])
            ++end;
        const size_t count = end - g;
        // Replay: join at the back (insert before the head of the circle),
        // then turn the queue once per smaller key before the next join.
        insertAt.assign(count, 0);
        size_t head = 0;
        for (size_t j = 0; j < count; ++j) {
            insertAt[j] = head;
            const size_t size = j + 1;
            head = (head + 1) % size;
            const size_t from = byKey[g + j] + 1;
            const size_t to = j + 1 < count ? byKey[g + j + 1] : n;
            const size_t turns = smaller.Count(from, to);
            head = (head + turns % size) % size;
        }
        // The circle after all insertions, rebuilt backwards: the t-th joiner
        // takes the insertAt[t]-th slot not taken by a later joiner.
        circle.assign(count, 0);
        Fenwick freeSlots(count);
        for (size_t slot = 0; slot < count; ++slot)
            freeSlots.Add(slot, 1);
        for (size_t t = count; t-- > 0;) {
            const size_t slot = freeSlots.FindNth(insertAt[t]);
            freeSlots.Add(slot, -1);
            circle[slot] = byKey[g + t];
        }
        for (size_t t = 0; t < count; ++t) {
            const size_t at = circle[(head + t) % count];
            sortedItems.push_back(items[at]);
            sortedKeys.push_back(keys[at]);
        }
        for (size_t j = g; j < end; ++j)
            smaller.Add(byKey[j], 1);
        g = end;
    }
    items.swap(sortedItems);
    keys.swap(sortedKeys);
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
