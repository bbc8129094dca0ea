// A small fake of the host tables the page model calls: a counting allocator
// that can fail on request, a page view with a plain user-to-device mapping,
// and a word finder whose words the test gives directly.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "host_calls.h"

namespace fakehost {

struct FakeWord {
    std::string text;
    std::vector<Quad> quads;
    ASFixed size = 12 * 65536;
    PDColorValueRec color{};
    std::string font = "Helvetica";
};

inline ASFixed Fx(double v) { return static_cast<ASFixed>(std::lround(v * 65536.0)); }

// A quad of a user-space rectangle (y up).
inline Quad QuadOf(double left, double bottom, double right, double top) {
    Quad q;
    q.tl = {Fx(left), Fx(top)};
    q.tr = {Fx(right), Fx(top)};
    q.bl = {Fx(left), Fx(bottom)};
    q.br = {Fx(right), Fx(bottom)};
    return q;
}

// A word whose device box will be (left, top, right, bottom) under the fake
// view of a 792-point page.
inline FakeWord WordAt(const std::string& text, int left, int top, int right, int bottom, int sizePt = 12) {
    FakeWord w;
    w.text = text;
    w.quads.push_back(QuadOf(left, 792 - bottom, right, 792 - top));
    w.size = sizePt * 65536;
    return w;
}

struct State {
    std::vector<FakeWord> words;
    double pageHeight = 792;
    ASFixedRect layoutBox{0, 792 << 16, 612 << 16, 0};
    std::unordered_set<void*> live;   // host blocks not yet freed
    int allocations = 0;              // ASmalloc and ASrealloc calls
    int failAt = 0;                   // 1-based allocation that fails; 0 = none
    int failFrom = 0;                 // this allocation and every later one fail; 0 = none
    int badFrees = 0;                 // frees of blocks the host never gave
    int nullFrees = 0;                // ASfree(null) calls
    std::vector<std::string> calls;   // word finder calls, by name
    int liveFinders = 0;
    int liveLists = 0;
    int livePages = 0;                // pages acquired and not released
    int finderTag = 0;
    int pageTag = 0;
};

// Marks a fake host procedure while it runs, so a test that makes the ordinary
// heap fail can leave the host's own bookkeeping alone.
struct InHost {
    InHost();
    ~InHost();
    InHost(const InHost&) = delete;
    InHost& operator=(const InHost&) = delete;
};

inline State& S() {
    static State state;
    return state;
}

// Depth of fake host procedures running; a plain global, so a replaced
// operator new can read it at any time.
inline int g_inHost = 0;
inline InHost::InHost() { ++g_inHost; }
inline InHost::~InHost() { --g_inHost; }

inline bool Fails() {
    const int n = ++S().allocations;
    return n == S().failAt || (S().failFrom != 0 && n >= S().failFrom);
}

inline void* Malloc(os_size_t size) {
    InHost host;
    if (Fails())
        return nullptr;
    void* p = std::malloc(size ? size : 1);
    S().live.insert(p);
    return p;
}
inline void* Realloc(void* block, os_size_t size) {
    InHost host;
    if (Fails())
        return nullptr;
    if (block && !S().live.count(block)) {
        ++S().badFrees;
        return nullptr;
    }
    void* p = std::realloc(block, size ? size : 1);
    if (p) {
        S().live.erase(block);
        S().live.insert(p);
    }
    return p;
}
inline void Free(void* block) {
    InHost host;
    if (!block) {
        ++S().nullFrees;
        return;
    }
    if (!S().live.erase(block)) {
        ++S().badFrees;
        return;
    }
    std::free(block);
}

// Device space: x = h, y = pageHeight - v, truncated toward zero.
inline void RectToDevice(AVPageView, const ASFixedRect* r, AVRect* d) {
    d->left = static_cast<AVDevCoord>(r->left / 65536);
    d->right = static_cast<AVDevCoord>(r->right / 65536);
    d->top = static_cast<AVDevCoord>(std::trunc(S().pageHeight - r->top / 65536.0));
    d->bottom = static_cast<AVDevCoord>(std::trunc(S().pageHeight - r->bottom / 65536.0));
}

inline void LayoutBox(PDPage, ASFixedRect* box) { *box = S().layoutBox; }

// One page and one page view, for the page writers.
inline PDPage AcquirePage(PDDoc, ASInt32) {
    InHost host;
    ++S().livePages;
    return reinterpret_cast<PDPage>(&S().pageTag);
}
inline void ReleasePage(PDPage) {
    InHost host;
    --S().livePages;
}
inline AVPageView PageViewOf(AVDoc) { return reinterpret_cast<AVPageView>(&S().pageTag); }

inline PDWordFinder CreateFinder(PDDoc, void*, void*, void*, ASInt16 version, ASUns16 flags, void*) {
    InHost host;
    S().calls.push_back("create v" + std::to_string(version) + " f" + std::to_string(flags));
    ++S().liveFinders;
    return reinterpret_cast<PDWordFinder>(&S().finderTag);
}
inline ASInt32 AcquireList(PDWordFinder, ASInt32 page, PDWord*, PDWord*, ASBool reading, ASInt32* count) {
    InHost host;
    S().calls.push_back("acquire " + std::to_string(page) + (reading ? " reading" : ""));
    ++S().liveLists;
    *count = static_cast<ASInt32>(S().words.size());
    return *count;
}
inline ASInt32 ReleaseList(PDWordFinder, ASInt32 page) {
    InHost host;
    S().calls.push_back("release " + std::to_string(page));
    --S().liveLists;
    return 0;
}
inline void DestroyFinder(PDWordFinder) {
    InHost host;
    S().calls.push_back("destroy");
    --S().liveFinders;
}
// Handles are 1-based indexes into the fake words; styles and fonts are the same.
inline FakeWord* WordOf(void* h) { return &S().words[reinterpret_cast<uintptr_t>(h) - 1]; }
inline PDWord GetNthWord(PDWordFinder, ASInt32 index) {
    return reinterpret_cast<PDWord>(static_cast<uintptr_t>(index) + 1);
}
inline void GetString(PDWord w, char* buffer, ASInt32 size) {
    const std::string& t = WordOf(w)->text;
    const size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
}
inline ASInt16 NumQuads(PDWord w) { return static_cast<ASInt16>(WordOf(w)->quads.size()); }
inline ASBool NthQuad(PDWord w, ASInt16 i, Quad* q) {
    *q = WordOf(w)->quads.at(static_cast<size_t>(i));
    return true;
}
inline PDStyle NthCharStyle(PDWordFinder, PDWord w, ASInt32) { return reinterpret_cast<PDStyle>(w); }
inline PDFont StyleFont(PDStyle s) { return reinterpret_cast<PDFont>(s); }
inline ASFixed StyleSize(PDStyle s) { return WordOf(s)->size; }
inline void StyleColor(PDStyle s, PDColorValue c) { *c = WordOf(s)->color; }
inline ASInt32 FontName(PDFont f, char* buffer, ASInt32 size) {
    const std::string& t = WordOf(f)->font;
    const size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
    return static_cast<ASInt32>(n);
}
inline void FontWidths(PDFont, ASInt16* widths) {
    for (int i = 0; i < 256; ++i)
        widths[i] = static_cast<ASInt16>(i);
}

// Installs the fake tables into the plug-in's table globals for one test and
// checks on the way out that nothing of the host allocator is left.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        S() = State();
        Put(m_support, 4, ASmallocSEL, reinterpret_cast<void*>(&Malloc));
        Put(m_support, 4, ASreallocSEL, reinterpret_cast<void*>(&Realloc));
        Put(m_support, 4, ASfreeSEL, reinterpret_cast<void*>(&Free));
        Put(m_view, 256, AVPageViewRectToDeviceSEL, reinterpret_cast<void*>(&RectToDevice));
        Put(m_model, 256, PDPageGetLayoutBoxSEL, reinterpret_cast<void*>(&LayoutBox));
        Put(m_model, 256, PDDocAcquirePageSEL, reinterpret_cast<void*>(&AcquirePage));
        Put(m_model, 256, PDPageReleaseSEL, reinterpret_cast<void*>(&ReleasePage));
        Put(m_view, 256, AVDocGetPageViewSEL, reinterpret_cast<void*>(&PageViewOf));
        Put(m_model, 256, PDDocCreateWordFinderSEL, reinterpret_cast<void*>(&CreateFinder));
        Put(m_model, 256, PDWordFinderAcquireWordListSEL, reinterpret_cast<void*>(&AcquireList));
        Put(m_model, 256, PDWordFinderReleaseWordListSEL, reinterpret_cast<void*>(&ReleaseList));
        Put(m_model, 256, PDWordFinderDestroySEL, reinterpret_cast<void*>(&DestroyFinder));
        Put(m_model, 256, PDWordFinderGetNthWordSEL, reinterpret_cast<void*>(&GetNthWord));
        Put(m_model, 256, PDWordGetStringSEL, reinterpret_cast<void*>(&GetString));
        Put(m_model, 256, PDWordGetNumQuadsSEL, reinterpret_cast<void*>(&NumQuads));
        Put(m_model, 256, PDWordGetNthQuadSEL, reinterpret_cast<void*>(&NthQuad));
        Put(m_model, 256, PDWordGetNthCharStyleSEL, reinterpret_cast<void*>(&NthCharStyle));
        Put(m_model, 256, PDStyleGetFontSEL, reinterpret_cast<void*>(&StyleFont));
        Put(m_model, 256, PDStyleGetFontSizeSEL, reinterpret_cast<void*>(&StyleSize));
        Put(m_model, 256, PDStyleGetColorSEL, reinterpret_cast<void*>(&StyleColor));
        Put(m_model, 256, PDFontGetNameSEL, reinterpret_cast<void*>(&FontName));
        Put(m_model, 256, PDFontGetWidthsSEL, reinterpret_cast<void*>(&FontWidths));
        m_savedSupport = AcroSupport;
        m_savedModel = PDModel;
        m_savedView = AcroView;
        Install();
    }
    void TearDown() override {
        EXPECT_TRUE(S().live.empty()) << S().live.size() << " host blocks left";
        EXPECT_EQ(S().badFrees, 0);
        AcroSupport = m_savedSupport;
        PDModel = m_savedModel;
        AcroView = m_savedView;
    }
    // Points the table globals at the fake tables (again, after a test changed a slot).
    void Install() {
        m_supportTable = {"AcroSupport", HFT_VERSION, 4, m_support.data()};
        m_modelTable = {"PDModel", HFT_VERSION, 256, m_model.data()};
        m_viewTable = {"AcroView", HFT_VERSION, 256, m_view.data()};
        AcroSupport = &m_supportTable;
        PDModel = &m_modelTable;
        AcroView = &m_viewTable;
    }
    static void Put(std::vector<void*>& table, size_t size, unsigned selector, void* proc) {
        if (table.size() < size)
            table.resize(size, nullptr);
        table[selector] = proc;
    }

    std::vector<void*> m_support, m_model, m_view;
    HostFunctionTable m_supportTable{}, m_modelTable{}, m_viewTable{};
    HFT m_savedSupport = nullptr, m_savedModel = nullptr, m_savedView = nullptr;
    AVPageView m_view_handle = nullptr;
};

}  // namespace fakehost
