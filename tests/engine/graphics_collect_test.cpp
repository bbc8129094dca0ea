/*
 * Tests how CollectGraphics turns the drawing content of a PDF page into two results: rule DIVs
 * for lines and thin rectangles, and device boxes for areas to be treated as pictures. A test
 * fills the fake content C() with elements, runs Collect() and reads the results back from the
 * page's m_divs and m_regions. Input is in user space with y up, output in device pixels with y
 * down on a 792-point page, so user y 700 is expected as 92. The content outlives NewPage(), which
 * replaces only the results, so tests that loop over cases reset both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfGraphics.h"
#include "html_fake_host.h"


using namespace htmlhost;

namespace {

// Arbitrary non-null handles. The tests only hand them on to CollectGraphics and never look behind
// them.
const AVPageView kView = reinterpret_cast<AVPageView>(0x10);
const PDPage kPage = reinterpret_cast<PDPage>(0x20);

// Adds path building and result reading to the page fixture. The readers return plain strings and
// values, so a failed comparison prints something legible and the order of the results is checked
// along with their content.
class Graphics : public htmlhost::PageFixture {
protected:
    // Appends an empty path and returns it for the test to draw into. The tests finish one element
    // before adding the next, so none of them relies on the reference surviving growth of the
    // list. The default box is one point square at the origin; tests that expect a region from a
    // path set their own.
    Element& Path(double lineWidth = 1.0) {
        C().elements.emplace_back();
        C().elements.back().lineWidth = Fx(lineWidth);
        C().elements.back().bbox = UserRect(0, 0, 1, 1);
        return C().elements.back();
    }

    void Collect() { page->CollectGraphics(kView, kPage); }

    // The page's rule DIVs as they are written.
    std::vector<std::string> RuleDivs() const {
        std::vector<std::string> out;
        for (int i = 0; i < page->m_divs->GetCount(); ++i) {
            const pdfimage* item = static_cast<pdfimage*>(page->m_divs->GetAt(i));
            // The rule's style stands inline in m_html, so the separate CSS text must stay empty.
            // This has to be an EXPECT: an ASSERT returns without a value and would not compile in
            // a function that returns a vector.
            EXPECT_TRUE(item->m_css.IsEmpty());
            out.emplace_back(item->m_html);
        }
        return out;
    }

    // Reads the DIVs back as values, so that a change in the markup's wording breaks only the one
    // test that compares text. HRule takes top, left, width and thickness; VRule takes top, left,
    // height and thickness.
    std::vector<Rule> Rules() const {
        std::vector<Rule> out;
        for (const std::string& div : RuleDivs()) out.push_back(ParseRule(div));
        return out;
    }

    // Device boxes left in m_regions, as "l,t,r,b".
    std::vector<std::string> Regions() const {
        std::vector<std::string> out;
        for (int i = 0; i < page->m_regions->GetSize(); ++i) {
            const AVRect* r = static_cast<const AVRect*>(page->m_regions->GetAt(i));
            out.push_back(std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) +
                          "," + std::to_string(r->bottom));
        }
        return out;
    }

};

// Text alone yields nothing, but the content must still be acquired under the extension's own id
// and released exactly once.
TEST_F(Graphics, PageWithoutPathsHasNoRulesAndNoRegions) {
    C().elements.push_back(TextElement(UserRect(0, 0, 600, 700)));
    Collect();
    EXPECT_TRUE(Rules().empty());
    EXPECT_TRUE(Regions().empty());
    EXPECT_EQ(C().calls, (std::vector<std::string>{"acquire", "release"}));
    EXPECT_EQ(C().lastOwner, g_extensionId);
}

// A null content was never handed out, so a release call here would be unbalanced. The walk has to
// stop right after the failed acquire.
TEST_F(Graphics, ContentTheHostCannotGiveIsNotReleased) {
    C().contentIsNull = true;
    Path();
    Collect();
    EXPECT_EQ(C().calls, std::vector<std::string>{"acquire"});
    EXPECT_TRUE(Rules().empty());
}

// The one place the rule DIVs stand as text: every other test reads them back
// as values.
TEST_F(Graphics, RulesAreWrittenAsBlackSolidBorders) {
    // User y 700 gives top 792 - 700 = 92. The vertical line runs from y 100 to -20, so its top is
    // 692 and its height 120, reaching below the page without being cut.
    Element& horizontal = Path();
    MoveTo(horizontal, 100, 700);
    LineTo(horizontal, 300, 700);
    Element& vertical = Path(2);
    MoveTo(vertical, 72, 100);
    LineTo(vertical, 72, -20);
    Collect();
    EXPECT_EQ(RuleDivs(), (std::vector<std::string>{
                              "<DIV STYLE=\"position:absolute;top:92px;left:100px;width:200px;"
                              "border-top-style:solid;border-top-width:1px;border-top-color:#000000;\"></DIV>",
                              "<DIV STYLE=\"position:absolute;top:692px;left:72px;height:120px;"
                              "border-left-style:solid;border-left-width:2px;border-left-color:#000000;\"></DIV>",
                          }));
}

// Direction of drawing must not matter: left and top are the smaller device values. Equal y makes
// a horizontal rule, even at zero length. Anything else becomes vertical, so the slope from
// (200,100) to (100,150) is a rule at x 100, top 792 - 150 = 642, height 50.
TEST_F(Graphics, LineSegmentsBecomeRules) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;   // move to the first, line to the others
        bool close;
        std::vector<Rule> rules;
    } cases[] = {
        {"horizontal, drawn right to left", {{300, 700}, {100, 700}}, false, {HRule(92, 100, 200, 1)}},
        {"zero length", {{50, 500}, {50, 500}}, false, {HRule(292, 50, 0, 1)}},
        {"vertical", {{72, 100}, {72, 400}}, false, {VRule(392, 72, 300, 1)}},
        {"sloped: vertical at the smaller x", {{200, 100}, {100, 150}}, false, {VRule(642, 100, 50, 1)}},
        // Above the page and left of it the device values are negative; they
        // are compared and written as signed numbers.
        {"above and left of the page", {{-20, 900}, {-5, 800}}, false, {VRule(-108, -20, 100, 1)}},
        {"horizontal left of the page", {{-30, 850}, {-90, 850}}, false, {HRule(-58, -90, 60, 1)}},
        {"polyline of three",
         {{10, 10}, {110, 10}, {110, 60}, {210, 60}},
         false,
         {HRule(782, 10, 100, 1), VRule(732, 110, 50, 1), HRule(732, 110, 100, 1)}},
        {"closed triangle: its closing side makes no rule",
         {{0, 0}, {100, 0}, {100, 100}},
         true,
         {HRule(792, 0, 100, 1), VRule(692, 100, 100, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both resets are needed: a new page drops the earlier results, but the fake content keeps
        // its elements until they are cleared.
        NewPage();
        C().elements.clear();
        Element& e = Path();
        MoveTo(e, c.points[0].first, c.points[0].second);
        for (size_t i = 1; i < c.points.size(); ++i)
            LineTo(e, c.points[i].first, c.points[i].second);
        if (c.close)
            ClosePath(e);
        Collect();
        EXPECT_EQ(Rules(), c.rules);
        // A path that has given line segments must not be reported as a picture as well.
        EXPECT_TRUE(Regions().empty());
    }
}

// The expected values follow points times 4/3, cut toward zero, with a result of 0 raised to 1 so
// that hairlines stay visible. So 1.49 gives 1.98 and then 1, 1.5 gives 2, and 10 gives 13. A
// negative width is not raised: -1.5 stays -2.
TEST(GraphicsRuleWidth, PointsToPixels) {
    struct Case {
        double points;
        int pixels;
    } cases[] = {{0, 1}, {0.5, 1}, {0.74, 1}, {0.75, 1}, {1, 1}, {1.49, 1}, {1.5, 2}, {3, 4}, {10, 13}, {-1.5, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(RuleWidthPixels(Fx(c.points)), c.pixels);
    }
}

TEST_F(Graphics, LineWidthOfThePathSetsTheBorderWidth) {
    Element& thin = Path(0);
    MoveTo(thin, 0, 100);
    LineTo(thin, 50, 100);
    Element& wide = Path(1.5);
    MoveTo(wide, 0, 200);
    LineTo(wide, 0, 300);
    Collect();
    EXPECT_EQ(Rules(), (std::vector<Rule>{HRule(692, 0, 50, 1), VRule(492, 0, 100, 2)}));
}

// The walk stops at the first curve or unknown code. Segments read before it count, later ones do
// not. Whether a line segment was met, not whether a rule came out of it, decides if the path
// becomes a region.
TEST_F(Graphics, PathsWithoutLineSegmentsBecomeRegions) {
    struct Case {
        const char* what;
        void (*build)(Element&);
        size_t rules;
        bool region;
    } cases[] = {
        {"rectangles only", [](Element& e) { Rect(e, 10, 10, 100, 50); Rect(e, 200, 10, 100, 50); }, 0, true},
        {"curve before the lines",
         [](Element& e) { MoveTo(e, 0, 0); CurveTo(e, 1, 1, 2, 2, 3, 3); LineTo(e, 50, 50); }, 0, true},
        {"lines before the curve",
         [](Element& e) { MoveTo(e, 0, 0); LineTo(e, 50, 0); CurveTo(e, 1, 1, 2, 2, 3, 3); LineTo(e, 9, 9); }, 1,
         false},
        {"rectangle and lines", [](Element& e) { Rect(e, 10, 10, 100, 50); LineTo(e, 300, 10); }, 1, false},
        {"empty data", [](Element&) {}, 0, true},
        {"move only", [](Element& e) { MoveTo(e, 5, 5); }, 0, true},
        {"unknown code first", [](Element& e) { e.data = {99, 1, 2}; }, 0, true},
        // A line to that opens the path has no first point: it makes no rule,
        // but it is a line segment all the same, so the path is no picture.
        {"line to without a move", [](Element& e) { LineTo(e, 10, 10); }, 0, false},
        {"line to without a move, then another", [](Element& e) { LineTo(e, 10, 10); LineTo(e, 20, 10); }, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewPage();
        C().elements.clear();
        Element& e = Path();
        c.build(e);
        // Set after the build and unrelated to the points drawn, which shows that the region comes
        // from the element's box: 792 - 60 = 732 for the top and 792 - 10 = 782 for the bottom.
        e.bbox = UserRect(10, 10, 300, 60);
        Collect();
        EXPECT_EQ(Rules().size(), c.rules);
        EXPECT_EQ(Regions(), c.region ? std::vector<std::string>{"10,732,300,782"} : std::vector<std::string>{});
    }
}

// Thickness comes from the rectangle, not from the path's line width, which stays at 1 here. A
// height of 2 from y 500 gives top 792 - 502 = 290; a height of -2 covers 498 to 500 and gives top
// 292. Zero height still gives one pixel. From three pixels on, the element's box becomes a
// region.
TEST_F(Graphics, FilledRectanglesAtMostTwoPixelsThickAreRules) {
    // Spreadsheets draw their grid lines so; a page-tall one used to become a
    // picture that swallowed the whole table.
    struct Case {
        const char* what;
        double x, y, w, h;
        std::vector<Rule> rules;
        bool region;
    } cases[] = {
        {"one pixel high", 100, 500, 200, 1, {HRule(291, 100, 200, 1)}, false},
        {"two pixels high", 100, 500, 200, 2, {HRule(290, 100, 200, 2)}, false},
        {"drawn with a negative height", 100, 500, 200, -2, {HRule(292, 100, 200, 2)}, false},
        {"no height at all", 100, 500, 200, 0, {HRule(292, 100, 200, 1)}, false},
        {"page-tall and two wide", 300, 0, 2, 792, {VRule(0, 300, 792, 2)}, false},
        {"three pixels high stays a picture", 100, 500, 200, 3, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewPage();
        C().elements.clear();
        Element& e = Path();
        Rect(e, c.x, c.y, c.w, c.h);
        e.bbox = UserRect(10, 10, 300, 60);
        Collect();
        EXPECT_EQ(Rules(), c.rules);
        EXPECT_EQ(Regions(), c.region ? std::vector<std::string>{"10,732,300,782"} : std::vector<std::string>{});
    }
}

TEST_F(Graphics, FormsImagesAndShadingsAreRegionsLikePaths) {
    // Content order: a figure (form XObject), a photo, a shading, then kinds
    // that paint nothing of their own here; the photo encloses a word.
    struct {
        ASInt32 type;
        double left, bottom, right, top;
    } elements[] = {
        {kPDEForm, 100, 500, 300, 700},  {kPDEImage, 50, 50, 250, 250},  {kPDEShading, 400, 100, 500, 150},
        {kPDEPS, 0, 0, 600, 700},        {kPDEContainer, 0, 0, 600, 700}, {kPDEClip, 0, 0, 600, 700},
    };
    for (const auto& el : elements)
        C().elements.push_back(ElementOf(el.type, UserRect(el.left, el.bottom, el.right, el.top)));
    // The photo's device box is 50,542,250,742, which encloses this word, so that region is
    // dropped. The form and the shading lie clear of the word and stay.
    AddWord(page, MakeWord("photo", AVRect{100, 600, 140, 612}));
    Collect();
    EXPECT_TRUE(Rules().empty());
    EXPECT_EQ(Regions(), (std::vector<std::string>{"100,92,300,292", "400,642,500,692"}));
}

// A rule is cut to the part inside the page box and dropped if nothing remains. From x 500 to 700
// only 612 - 500 = 112 pixels are left; from user y 700 to 900 the device range -108 to 92 becomes
// top 0, height 92.
TEST_F(Graphics, RulesAreClippedToThePage) {
    // The page's device box is 0,0 to 612,792; user y 792 is device y 0.
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        std::vector<Rule> rules;
    } cases[] = {
        {"inside", 100, 500, 300, 500, {HRule(292, 100, 200, 1)}},
        {"running off the right", 500, 500, 700, 500, {HRule(292, 500, 112, 1)}},
        {"running off both sides", -50, 500, 700, 500, {HRule(292, 0, 612, 1)}},
        {"a crop mark left of the page", -40, 500, -10, 500, {}},
        {"a crop mark below the page", 100, -20, 200, -20, {}},
        {"vertical, from above the page", 72, 700, 72, 900, {VRule(0, 72, 92, 1)}},
        {"vertical, right of the page", 650, 100, 650, 400, {}},
        {"vertical, wholly above the page", 72, 800, 72, 900, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewPage();
        // Must follow NewPage(), since the box belongs to the page. Tests that do not set it
        // expect negative coordinates back unclipped.
        page->m_deviceBox = AVRect{0, 0, 612, 792};
        C().elements.clear();
        Element& e = Path();
        MoveTo(e, c.x1, c.y1);
        LineTo(e, c.x2, c.y2);
        Collect();
        EXPECT_EQ(Rules(), c.rules);
    }
}

TEST_F(Graphics, RegionsAreClippedToThePage) {
    // A photo that bleeds off the bottom left corner, and one wholly off the page.
    page->m_deviceBox = AVRect{0, 0, 612, 792};
    // The first box is -50,692,100,842 in device space and is cut to 0,692,100,792. The second
    // starts at x 700, beyond the right edge at 612, and leaves no region at all.
    for (const ASFixedRect& box : {UserRect(-50, -50, 100, 100), UserRect(700, 0, 800, 100)})
        C().elements.push_back(ElementOf(kPDEImage, box));
    Collect();
    EXPECT_EQ(Regions(), std::vector<std::string>{"0,692,100,792"});
}

// After a rectangle the current point is its x,y corner, here (10,10). The line to (300,10) is
// therefore 290 wide, and the rectangle itself, 50 high, adds no rule.
TEST_F(Graphics, RectangleCornerIsTheNextSegmentsStart) {
    Element& e = Path();
    Rect(e, 10, 10, 100, 50);
    LineTo(e, 300, 10);
    Collect();
    EXPECT_EQ(Rules(), std::vector<Rule>{HRule(782, 10, 290, 1)});
}

TEST_F(Graphics, DataCutOffInsideAnOperationEndsTheWalkThere) {
    // Three operations of three 4-byte words make 36 bytes. A limit of 32 leaves eight words, so
    // the last line has its x but no y; 34 adds half a word, which must be ignored too.
    Element& e = Path();
    MoveTo(e, 0, 0);
    LineTo(e, 10, 0);
    LineTo(e, 20, 0);
    // The second line to loses its last operand; the block is exactly as
    // large as the data the host reports, so a read past it would show.
    C().pathDataLimit = 32;
    Collect();
    EXPECT_EQ(Rules(), std::vector<Rule>{HRule(792, 0, 10, 1)});
    C().pathDataLimit = 34;   // not even a whole word
    // The content and its path stay as they are, so the same data is walked again under the new
    // limit.
    NewPage();
    Collect();
    EXPECT_EQ(Rules(), std::vector<Rule>{HRule(792, 0, 10, 1)});
}

// Without its data the path cannot be searched for lines, so it is handled like one that has none:
// its box becomes a region, although it does hold a line.
TEST_F(Graphics, PathDataTheHostAllocatorRefusesMakesARegion) {
    Element& e = Path();
    MoveTo(e, 0, 0);
    LineTo(e, 10, 0);
    e.bbox = UserRect(0, 0, 10, 1);
    FailAllocation(1);
    Collect();
    S().failAt = 0;
    EXPECT_TRUE(Rules().empty());
    EXPECT_EQ(Regions(), std::vector<std::string>{"0,791,10,792"});
}

int g_objectsLeft = 0;
// Allocation hook for the MFC debug heap: FALSE refuses the request, which surfaces as a
// CMemoryException. The counter goes on below zero, so once one request is refused, later ones are
// refused as well.
BOOL RefuseAfterSome(size_t, BOOL, LONG) { return g_objectsLeft-- > 0 ? TRUE : FALSE; }

TEST_F(Graphics, MemoryExceptionPassesOnAfterContentAndPathDataGoBack) {
    Element& a = Path();
    MoveTo(a, 0, 100);
    LineTo(a, 10, 100);
    Element& b = Path();
    MoveTo(b, 0, 200);
    LineTo(b, 20, 200);
    Path().bbox = UserRect(0, 0, 5, 5);
    // The second rule is the object the class library cannot make.
    g_objectsLeft = 1;
    // The old hook has to be put back before anything else allocates. EXPECT_THROW carries on
    // after a failure, where ASSERT_THROW would leave the test with the refusing hook still
    // installed.
    const AFX_ALLOC_HOOK old = AfxSetAllocHook(&RefuseAfterSome);
    EXPECT_THROW(Collect(), CMemoryException*);
    AfxSetAllocHook(old);
    EXPECT_EQ(C().calls, (std::vector<std::string>{"acquire", "release"}));
    // The rule finished before the exception stays on the page; the walk does not roll back.
    EXPECT_EQ(Rules(), std::vector<Rule>{HRule(692, 0, 10, 1)});
    // The fixture checks on the way out that no host block is left.
}

TEST_F(Graphics, RulesComeInContentOrderAndSkipOtherElements) {
    Element& a = Path();
    MoveTo(a, 0, 100);
    LineTo(a, 10, 100);
    // An image between two paths must neither give a rule nor end the walk.
    C().elements.emplace_back();
    C().elements.back().type = kPDEImage;
    Element& b = Path();
    MoveTo(b, 0, 200);
    LineTo(b, 20, 200);
    Collect();
    EXPECT_EQ(Rules(), (std::vector<Rule>{HRule(692, 0, 10, 1), HRule(592, 0, 20, 1)}));
}

// Enclosing is strict: B is kept because its left edge, 100, equals the word's. C directly follows
// A in the list, so a loop that stepped on after removing A would miss it.
TEST_F(Graphics, RegionsAroundAWordAreDropped) {
    // Candidates A and C enclose the word, B shares its left edge, D lies elsewhere.
    Path().bbox = UserRect(50, 600, 300, 700);   // A: 50,92,300,192
    Path().bbox = UserRect(40, 590, 310, 710);   // C: moves up into A's place
    Path().bbox = UserRect(100, 600, 300, 700);  // B: left edge equal to the word's
    Path().bbox = UserRect(400, 600, 500, 700);  // D: elsewhere
    AddWord(page, MakeWord("w", AVRect{100, 120, 200, 150}));
    Collect();
    EXPECT_EQ(Regions(), (std::vector<std::string>{"100,92,300,192", "400,92,500,192"}));
}

TEST_F(Graphics, EachTextElementDropsTheFirstRegionItsTextHits) {
    Path().bbox = UserRect(0, 0, 100, 100);      // hit by both text elements
    Path().bbox = UserRect(200, 0, 300, 100);    // hit by nothing
    Path().bbox = UserRect(0, 200, 100, 300);    // hit by both text elements
    Path().bbox = UserRect(400, 0, 500, 100);    // hit by the third only, which hits nothing before it
    // Spans user y 50 to 250 and so overlaps the first and third regions, but removes only the
    // first. The next text element then finds the third region as its first hit and removes that
    // one.
    C().elements.push_back(TextElement(UserRect(50, 50, 60, 250)));
    C().elements.push_back(TextElement(UserRect(40, 40, 70, 260)));
    C().elements.push_back(TextElement(UserRect(450, 50, 460, 60)));
    Collect();
    EXPECT_EQ(Regions(), std::vector<std::string>{"200,692,300,792"});
}

// One text element costs at most one region, the earliest in order, so the second box it overlaps
// remains.
TEST_F(Graphics, TextHittingTwoRegionsDropsOnlyTheFirst) {
    Path().bbox = UserRect(0, 0, 100, 100);
    Path().bbox = UserRect(0, 200, 100, 300);
    C().elements.push_back(TextElement(UserRect(50, 50, 60, 250)));
    Collect();
    EXPECT_EQ(Regions(), std::vector<std::string>{"0,492,100,592"});
}

TEST_F(Graphics, RegionsLeaveTheWalkAsDeviceBoxesInOrder) {
    Path().bbox = UserRect(10, 20, 30, 40);
    Path().bbox = UserRect(-5, 700, 600, 800);
    Collect();
    EXPECT_EQ(Regions(), (std::vector<std::string>{"10,752,30,772", "-5,-8,600,92"}));
}

TEST_F(Graphics, ManyRulesAndRegionsLeaveNoHostMemoryBehind) {
    for (int i = 0; i < 50; ++i) {
        Element& e = Path(i % 4);
        // Multiples of three below 50 number 17 and draw 5 by 5 squares, too thick for rules, so
        // they become regions. The other 33 paths draw one horizontal and one vertical line each,
        // no two alike, which makes 66 rules.
        if (i % 3) {
            MoveTo(e, i, i);
            LineTo(e, i + 10, i);
            LineTo(e, i + 10, i + 10);
        } else {
            Rect(e, i, i, 5, 5);
        }
        e.bbox = UserRect(i, i, i + 5, i + 5);
    }
    Collect();
    EXPECT_EQ(Rules().size(), 2u * 33u);
    EXPECT_EQ(Regions().size(), 17u);
}

// Rules are the same when position, length and thickness all match, whatever the drawing direction
// or path. A width of 3 points becomes 4 pixels and so counts as a different rule. Dropping
// repeats is not a loss of content and must raise no alert.
TEST_F(Graphics, TheSameRuleTwiceIsDrawnOnce) {
    Element& a = Path();
    MoveTo(a, 0, 100);
    LineTo(a, 50, 100);
    LineTo(a, 0, 100);        // back along the same line: the same rule
    Element& b = Path();
    MoveTo(b, 50, 100);
    LineTo(b, 0, 100);        // in another path, too
    Element& wide = Path(3);
    MoveTo(wide, 0, 100);
    LineTo(wide, 50, 100);    // thicker: another rule
    Collect();
    EXPECT_EQ(Rules(), (std::vector<Rule>{HRule(692, 0, 50, 1), HRule(692, 0, 50, 4)}));
    EXPECT_TRUE(C().alerts.empty());
}

TEST_F(Graphics, APageBeyondItsLimitsIsFinishedWithWhatCameBeforeAndSaysSo) {
    const std::string cut = "Page 1 has more drawing than the HTML export converts; the rest of its drawing is left out.";
    {
        SCOPED_TRACE("rules: one path of distinct segments");
        Element& e = Path();
        // Runs one past the limit on purpose. Column i % 500 and row i / 500 make every segment
        // distinct, so none is dropped as a repeat and the count really reaches the limit.
        for (int i = 0; i <= kMaxPageRules; ++i) {
            MoveTo(e, i % 500, i / 500);
            LineTo(e, i % 500 + 1, i / 500);
        }
        C().elements.push_back(TextElement(UserRect(0, 0, 1, 1)));
        Collect();
        EXPECT_EQ(Rules().size(), size_t(kMaxPageRules));
        // The last rule kept is the one with index kMaxPageRules - 1, so the cut keeps the
        // earliest rules in drawing order.
        EXPECT_EQ(Rules().back(), HRule(792 - (kMaxPageRules - 1) / 500, (kMaxPageRules - 1) % 500, 1, 1));
        EXPECT_EQ(C().alerts, std::vector<std::string>{cut});
    }
    {
        SCOPED_TRACE("exactly as many rules as allowed: no alert");
        NewPage();
        // A segment takes six words, three for the move and three for the line, so this trims the
        // extra one from the path left over from the block above.
        C().elements.front().data.resize(size_t(kMaxPageRules) * 6);
        C().alerts.clear();
        Collect();
        EXPECT_EQ(Rules().size(), size_t(kMaxPageRules));
        EXPECT_TRUE(C().alerts.empty());
    }
    {
        SCOPED_TRACE("elements: the same line over and over, then a region");
        NewPage();
        C().elements.clear();
        C().alerts.clear();
        // Fills the element limit exactly. The repeats collapse into a single rule, so it is the
        // number of elements and not the number of rules that ends the walk.
        for (int i = 0; i < kMaxPageElements; ++i) {
            Element& e = Path();
            MoveTo(e, 0, 100);
            LineTo(e, 50, 100);
        }
        Path().bbox = UserRect(10, 10, 20, 20);   // the element past the limit
        Collect();
        EXPECT_EQ(Rules(), std::vector<Rule>{HRule(692, 0, 50, 1)});
        // The path past the limit would have given the region 10,772,20,782; an empty list shows
        // that it was never reached.
        EXPECT_TRUE(Regions().empty());
        EXPECT_EQ(C().alerts, std::vector<std::string>{cut});
    }
}

}  // namespace
