/*
 * Checks how regions, boxes held by pointer in an array, are sorted, merged and hit-tested. A test
 * builds an array through a small owning class, lets one function work on it in place and compares
 * the coordinates left behind as text. Random arrays are compared with a plain sort over values,
 * because the order of boxes with equal tops counts too: the merge walks the sorted boxes, so that
 * order can change its result.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "PdfRegions.h"

namespace {

// An array of boxes, each made by new as the page model holds them.
class Boxes {
public:
    // The destructor deletes whatever the array holds at the end, so each box is copied into its
    // own block from new. Tests that add boxes later must do the same.
    Boxes(std::initializer_list<AVRect> boxes) {
        for (const AVRect& b : boxes)
            array.Add(new AVRect(b));
    }
    ~Boxes() {
        for (int i = 0; i < array.GetSize(); ++i)
            delete static_cast<AVRect*>(array.GetAt(i));
    }
    // Gives each box as left,top,right,bottom in array order, so a failed comparison shows
    // readable coordinates.
    std::vector<std::string> Text() const {
        std::vector<std::string> out;
        for (int i = 0; i < array.GetSize(); ++i) {
            const AVRect* r = static_cast<const AVRect*>(array.GetAt(i));
            out.push_back(std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) +
                          "," + std::to_string(r->bottom));
        }
        return out;
    }
    CPtrArray array;
};

// The casts are needed because brace initialisation rejects narrowing an int variable to the
// smaller coordinate type.
AVRect R(int l, int t, int r, int b) {
    return AVRect{static_cast<AVDevCoord>(l), static_cast<AVDevCoord>(t), static_cast<AVDevCoord>(r),
                  static_cast<AVDevCoord>(b)};
}

// The exchange sort written out, for comparison.
void LiteralSort(std::vector<AVRect>& boxes) {
    // Writing i + 1 < size keeps an empty vector from wrapping the unsigned size. Equal tops are
    // not exchanged with each other, yet the sort is not stable: tops 10a, 10b, 30 become 30, 10b,
    // 10a, because 30 changes places with 10a.
    for (size_t i = 0; i + 1 < boxes.size(); ++i)
        for (size_t j = i; j < boxes.size(); ++j)
            if (boxes[i].top < boxes[j].top)
                std::swap(boxes[i], boxes[j]);
}

TEST(RegionSort, LargestTopFirstAndPointersStayInPlace) {
    Boxes boxes{R(0, 10, 5, 20), R(1, 300, 5, 310), R(2, -40, 5, 0), R(3, 300, 9, 400)};
    std::vector<void*> before;
    for (int i = 0; i < boxes.array.GetSize(); ++i)
        before.push_back(boxes.array.GetAt(i));
    // The coordinates move between the boxes while every pointer keeps its slot, which the loop
    // below checks against the pointers saved before.
    SortRegionsByTop(&boxes.array);
    EXPECT_EQ(boxes.Text(), (std::vector<std::string>{"1,300,5,310", "3,300,9,400", "0,10,5,20", "2,-40,5,0"}));
    for (int i = 0; i < boxes.array.GetSize(); ++i)
        EXPECT_EQ(boxes.array.GetAt(i), before[static_cast<size_t>(i)]);
}

TEST(RegionSort, OrderOfEqualTopsIsTheExchangeSorts) {
    // The fixed seed repeats the same arrays on each run, so a failing round can be reproduced by
    // its number.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Mostly short arrays, some long ones.
        const int n = 1 + static_cast<int>(rng() % (round % 10 == 0 ? 600 : 40));
        std::vector<AVRect> boxes;
        // With no default constructor, the empty braces call the initializer-list constructor with
        // no boxes.
        Boxes array{};
        for (int i = 0; i < n; ++i) {
            // Mostly few distinct tops, extremes included, so ties and the
            // 16-bit limits both occur; every third round many distinct ones.
            // The left tells the boxes apart.
            static const int tops[] = {-32768, -1, 0, 5, 5, 17, 32767};
            const int top = round % 3 == 0 ? static_cast<int>(rng() % 1000) : tops[rng() % 7];
            const AVRect b = R(i, top, i + 1, static_cast<int>(rng() % 100));
            boxes.push_back(b);
            array.array.Add(new AVRect(b));
        }
        LiteralSort(boxes);
        SortRegionsByTop(&array.array);
        // Differences are counted and reported once, so one wrong order does not print a failure
        // for up to 600 boxes.
        int differences = 0;
        for (int i = 0; i < n; ++i) {
            const AVRect* got = static_cast<const AVRect*>(array.array.GetAt(i));
            const AVRect& want = boxes[static_cast<size_t>(i)];
            // The right side needs no check, as it is always left + 1 in these boxes.
            if (got->left != want.left || got->top != want.top || got->bottom != want.bottom)
                ++differences;
        }
        EXPECT_EQ(differences, 0) << "of " << n << " boxes";
    }
}

TEST(RegionMerge, OnlyStrictlyOverlappingVerticalSpansMerge) {
    struct Case {
        const char* what;
        std::vector<AVRect> in;
        std::vector<std::string> out;
    } cases[] = {
        {"empty", {}, {}},
        {"one box", {R(1, 2, 3, 4)}, {"1,2,3,4"}},
        {"margins far apart, spans overlap", {R(10, 100, 50, 200), R(500, 150, 560, 260)}, {"10,100,560,260"}},
        {"one span inside the other", {R(10, 100, 50, 300), R(500, 150, 560, 200)}, {"10,100,560,300"}},
        {"identical spans stay apart", {R(10, 100, 50, 200), R(500, 100, 560, 200)},
         {"10,100,50,200", "500,100,560,200"}},
        {"touching boxes stay apart", {R(10, 100, 50, 200), R(10, 200, 50, 300)}, {"10,200,50,300", "10,100,50,200"}},
        {"disjoint, lowest first", {R(0, 0, 5, 10), R(0, 50, 5, 60), R(0, 20, 5, 30)},
         {"0,50,5,60", "0,20,5,30", "0,0,5,10"}},
        {"a chain merges into one", {R(0, 0, 5, 15), R(9, 10, 20, 25), R(-3, 20, 5, 35)}, {"-3,0,20,35"}},
        // The last box overlaps the first result too, but it is compared with
        // the running box alone.
        {"compared with the running box only", {R(0, 300, 5, 400), R(0, 200, 5, 250), R(10, 100, 20, 350)},
         {"0,300,5,400", "0,100,20,350"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes boxes{};
        for (const AVRect& b : c.in)
            boxes.array.Add(new AVRect(b));
        MergeRegions(&boxes.array);
        EXPECT_EQ(boxes.Text(), c.out);
    }
}

TEST(RegionMerge, OrderOfEqualTopsDecidesWhatMerges) {
    // 30..40 comes first after the sort. Which of the two boxes with top 10
    // comes next depends on the input order, and only 10..50 overlaps 30..40.
    Boxes shortFirst{R(0, 10, 5, 20), R(0, 30, 5, 40), R(0, 10, 5, 50)};
    // Sorted tops are 30, 10 (to 20), 10 (to 50). The span 10..20 misses 30..40 and starts a new
    // running box, which then takes in 10..50.
    MergeRegions(&shortFirst.array);
    EXPECT_EQ(shortFirst.Text(), (std::vector<std::string>{"0,30,5,40", "0,10,5,50"}));

    Boxes tallFirst{R(0, 10, 5, 50), R(0, 30, 5, 40), R(0, 10, 5, 20)};
    // Here 10..50 follows 30..40 and merges with it at once, and 10..20 is then absorbed as well,
    // leaving one box.
    MergeRegions(&tallFirst.array);
    EXPECT_EQ(tallFirst.Text(), std::vector<std::string>{"0,10,5,50"});
}

// The region must lie within the box, not the box within the region. One such region is enough:
// 299..311 encloses only the second one.
TEST(RegionHitTest, SomeRegionStrictlyInsideTheBox) {
    Boxes boxes{R(100, 100, 200, 200), R(300, 300, 310, 310)};
    struct Case {
        AVRect box;
        bool hit;
    } cases[] = {
        {R(50, 50, 250, 250), true},
        {R(100, 50, 250, 250), false},   // shares the left side
        {R(50, 50, 200, 250), false},    // shares the right side
        {R(50, 50, 250, 200), false},    // shares the bottom
        {R(299, 299, 311, 311), true},
        {R(0, 0, 10, 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.left << "," << c.box.top << "," << c.box.right << "," << c.box.bottom);
        EXPECT_EQ(RegionHitTest(&boxes.array, c.box), c.hit);
    }
    Boxes none{};
    EXPECT_FALSE(RegionHitTest(&none.array, R(-1000, -1000, 1000, 1000)));
}

}  // namespace
