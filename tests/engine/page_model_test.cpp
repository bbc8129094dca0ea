// CPdfList, pdfwordstr and the lifetime of CPdfPage over a fake host allocator.
#include "PdfPage.h"
#include "fake_host.h"

using fakehost::S;

namespace {

// The inherited fixture supplies the fake host and fails a test that leaves a host block behind,
// so objects made in a test must be given back before it ends.
class PageModel : public fakehost::Fixture {};

TEST_F(PageModel, ListGrowsByExactlyOneSlotPerItem) {
    CPdfList list;
    int a = 1, b = 2, c = 3, d = 4, e = 5;
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.Add(&a), 1);
    EXPECT_EQ(list.Add(&b), 2);
    // Two items cost two allocations: the array is enlarged on each Add, with no spare slots kept.
    EXPECT_EQ(S().allocations, 2);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    CPdfList empty;
    // Append returns the number of items in the source list, here 0, not the new count of the
    // receiving list.
    EXPECT_EQ(list.Append(&empty), 0);
    EXPECT_EQ(list.GetCount(), 2);

    CPdfList other;
    other.Add(&c);
    other.Add(&d);
    other.Add(&e);
    EXPECT_EQ(list.Append(&other), 3);
    ASSERT_EQ(list.GetCount(), 5);
    void* expected[] = {&a, &b, &c, &d, &e};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.GetAt(i), expected[i]) << i;
    EXPECT_EQ(other.GetCount(), 3);

    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.m_pItems, nullptr);
    // A list emptied by RemoveAll can be filled again, starting from a null array. The items here
    // are stack variables, so FreeItems may release only the slots, not what they point to.
    EXPECT_EQ(list.Add(&a), 1);
    list.FreeItems();
    other.FreeItems();
    empty.FreeItems();
}

TEST_F(PageModel, ListKeepsItsItemsWhenTheHostCannotGrowIt) {
    CPdfList list;
    int a = 1, b = 2;
    list.Add(&a);
    // failAt is a running allocation number, so allocations + 1 makes the very next request fail.
    // Add then returns the unchanged count, 1, and the old array stays in place.
    S().failAt = S().allocations + 1;
    EXPECT_EQ(list.Add(&b), 1);
    EXPECT_EQ(list.GetAt(0), &a);

    CPdfList other;
    other.Add(&a);
    other.Add(&b);
    S().failAt = S().allocations + 2;   // the second item finds no slot
    // The result is 2 although only one item arrived (the count goes from 1 to 2). A caller has to
    // compare GetCount to notice the loss.
    EXPECT_EQ(list.Append(&other), 2);
    EXPECT_EQ(list.GetCount(), 2);
    list.FreeItems();
    other.FreeItems();
}

TEST_F(PageModel, WordCopiesBoxAndAllFourColourComponents) {
    pdfwordstr* w = new pdfwordstr;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->HasBuffers());
    EXPECT_EQ(S().live.size(), 3u);   // the object and its two buffers
    PDColorValueRec gray{PDDeviceGray, {1, 2, 3, 4}};
    w->SetColor(&gray);
    EXPECT_EQ(w->m_color->space, PDDeviceGray);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->m_color->value[i], i + 1);
    AVRect box{1, 2, 3, 4};
    w->SetBox(&box);
    std::strcpy(w->m_text, "same");

    pdfwordstr* twin = new pdfwordstr;
    twin->SetBox(&box);
    std::strcpy(twin->m_text, "same");
    // The twin shares text and box but was never given a colour, and that does not make it the
    // same word.
    EXPECT_FALSE(w->IsSameWord(twin));
    EXPECT_TRUE(w->IsSameWord(w));
    delete twin;
    delete w;
}

TEST_F(PageModel, WordWhoseObjectTheHostCannotGiveIsNull) {
    S().failAt = 1;
    // A failed allocation yields null instead of an exception, so the constructor is skipped and
    // callers must test the pointer.
    EXPECT_EQ(new pdfwordstr, nullptr);
    S().failAt = S().allocations + 2;   // the object comes, its text buffer does not
    pdfwordstr* w = new pdfwordstr;
    ASSERT_NE(w, nullptr);
    // A non-null word may still lack a buffer; HasBuffers tells, and delete must cope with the
    // half-built object.
    EXPECT_FALSE(w->HasBuffers());
    delete w;
}

TEST_F(PageModel, PageWithNothingCollectedFreesEverything) {
    CPdfPage* page = new CPdfPage;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_words->GetCount(), 0);
    EXPECT_EQ(page->m_lines->GetSize(), 0);
    delete page;
    // The four lists free their null item arrays.
    EXPECT_EQ(S().nullFrees, 4);

    S().failAt = S().allocations + 1;
    EXPECT_EQ(new CPdfPage, nullptr);
}

// The class library's object allocation (m_lines, then m_regions) fails on the
// n-th request from now.
LONG g_failObjectAt = 0;
// Returning FALSE makes the class library's allocation fail. With 2, the first call counts down to
// 1 and passes, the second reaches 0 and fails; later calls go negative and pass again.
BOOL FailNthObject(size_t, BOOL, LONG) { return --g_failObjectAt != 0; }

TEST_F(PageModel, AMemoryExceptionInTheConstructorPassesOnAndLeavesNothing) {
    for (LONG nth : {1, 2}) {
        SCOPED_TRACE(nth);
        g_failObjectAt = nth;
        AFX_ALLOC_HOOK old = AfxSetAllocHook(&FailNthObject);
        bool raised = false;
        try {
            CPdfPage* page = new CPdfPage;
            delete page;
        } catch (CMemoryException* e) {
            raised = true;
            // MFC throws this exception by pointer, and the handler that ends it must call Delete.
            e->Delete();
        }
        // The hook is global, so the old one goes back before anything else allocates.
        AfxSetAllocHook(old);
        EXPECT_TRUE(raised);
        // The page's own block went back to the host allocator.
        EXPECT_TRUE(S().live.empty());
    }
}

TEST_F(PageModel, PageDestroysEveryItemOfEveryContainer) {
    CPdfPage* page = new CPdfPage;
    for (int i = 0; i < 3; ++i) {
        pdfwordstr* w = new pdfwordstr;
        page->m_words->Add(w);
    }
    // A null entry is legal in the word list, and the page's destructor must pass over it.
    page->m_words->Add(nullptr);
    page->m_lines->Add("line");
    page->m_styles->Add(new wordstyle);
    page->m_spans->Add(new htmlstr);
    page->m_regions->Add(new AVRect{1, 2, 3, 4});
    page->m_divs->Add(new pdfimage);
    delete page;   // the fixture checks that no host block is left; ASan the rest
}

TEST_F(PageModel, InitTakesIndexBoxesAndWords) {
    // Coordinates are 16.16 fixed point with y upwards, so the top edge is 792 and the bottom 0.
    // The device box holds whole units with y downwards, which swaps them to 0 and 792.
    S().layoutBox = {0, 792 << 16, 612 << 16, 0};
    S().words.push_back(fakehost::WordAt("Hi", 31, 100, 45, 112));
    CPdfPage* page = new CPdfPage;
    page->Init(nullptr, 4, nullptr, nullptr);
    EXPECT_EQ(page->m_pageNum, 4);
    EXPECT_EQ(page->m_pageBox.right, 612 << 16);
    EXPECT_EQ(page->m_deviceBox.left, 0);
    EXPECT_EQ(page->m_deviceBox.top, 0);
    EXPECT_EQ(page->m_deviceBox.right, 612);
    EXPECT_EQ(page->m_deviceBox.bottom, 792);
    ASSERT_EQ(page->m_words->GetCount(), 1);
    EXPECT_STREQ(static_cast<pdfwordstr*>(page->m_words->GetAt(0))->m_text, "Hi");
    delete page;
}

}  // namespace
