// The HTML pages in a browser: the real orvane binary exports a fixture
// document, headless Chromium lays out each page, and the boxes it gives the
// text spans and the rules are compared with the words and lines of the PDF,
// its pictures and its screenshot with the drawing and MuPDF's rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chromium_runner.h"
#include "host.h"
#include "host_procs.h"
#include "host_selectors.h"
#include "pdf_fixture.h"
#include "run_orvane.h"
#include "exit_status.h"

extern "C" {
#include <mupdf/fitz.h>
}

namespace {

// The default page view: fit-width zoom of a US Letter page at 65536/51000
// pixels a point, origin at the page's top-left corner, y down.
constexpr double kZoom = 65536.0 / 51000.0;
constexpr double kPageHeight = 792;

double DevX(double x) { return x * kZoom; }
double DevY(double y) { return (kPageHeight - y) * kZoom; }

// The script appended to the test's copy of a page: every text span's box,
// every word's box, colour, size and style, every DIV's box (the page size,
// the rules, the others) and the page's script elements, written as lines into
// a PRE that --dump-dom prints. Texts are URI-encoded so nothing in them can be
// taken for markup of the dump.
const char kProbe[] = R"(<script id="orvane-probe">
(function () {
  var lines = [];
  function box(r) {
    return [r.left, r.top, r.right, r.bottom].map(function (v) { return v.toFixed(2); }).join(' ');
  }
  var spans = document.querySelectorAll('span'), n = 0;
  for (var i = 0; i < spans.length; ++i) {
    var s = spans[i];
    if (!/^ps\d+$/i.test(s.className)) continue;
    lines.push('S ' + n + ' ' + box(s.getBoundingClientRect()));
    var walker = document.createTreeWalker(s, NodeFilter.SHOW_TEXT);
    for (var t = walker.nextNode(); t; t = walker.nextNode()) {
      var style = getComputedStyle(t.parentNode), re = /\S+/g, m;
      while ((m = re.exec(t.data)) !== null) {
        var range = document.createRange();
        range.setStart(t, m.index);
        range.setEnd(t, m.index + m[0].length);
        lines.push('W ' + n + ' ' + encodeURIComponent(m[0]) + ' ' + box(range.getBoundingClientRect()) +
                   ' ' + encodeURIComponent(style.color) + ' ' + style.fontSize + ' ' + style.fontStyle);
      }
    }
    ++n;
  }
  var divs = document.querySelectorAll('div');
  for (var j = 0; j < divs.length; ++j) {
    var d = divs[j], kind = d.className === 'pagesize' ? 'P ' : /border/.test(d.getAttribute('style') || '') ? 'D ' : 'O ';
    lines.push(kind + box(d.getBoundingClientRect()));
  }
  var scripts = document.getElementsByTagName('script');
  for (var k = 0; k < scripts.length; ++k)
    lines.push('X ' + encodeURIComponent(scripts[k].id || '-'));
  var pre = document.createElement('pre');
  pre.id = 'orvane-geometry';
  pre.textContent = lines.join('\n');
  document.body.appendChild(pre);
  // Pictures once everything has loaded: whether each did, its size and box.
  window.addEventListener('load', function () {
    var imgs = document.querySelectorAll('img'), more = [];
    for (var i = 0; i < imgs.length; ++i) {
      var im = imgs[i];
      more.push('I ' + (im.complete && im.naturalWidth > 0 ? 1 : 0) + ' ' + im.naturalWidth + ' ' +
                im.naturalHeight + ' ' + encodeURIComponent(im.getAttribute('src')) + ' ' +
                box(im.getBoundingClientRect()));
    }
    if (more.length) pre.textContent += '\n' + more.join('\n');
  });
})();
</script>
)";

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Height() const { return bottom - top; }
    double MidY() const { return (top + bottom) / 2; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

struct ShownWord {
    int span = 0;
    std::string text;
    Box box;
    std::string color;
    std::string fontSize;
    std::string fontStyle;
};

// What the browser made of one page.
struct ShownImage {
    bool loaded = false;
    int naturalWidth = 0, naturalHeight = 0;
    std::string src;
    Box box;
};

struct ShownPage {
    std::vector<ShownImage> images;
    std::vector<Box> spans;
    std::vector<ShownWord> words;
    std::vector<Box> rules;
    std::vector<Box> pageSize;
    std::vector<std::string> scripts;
};

std::string DecodeUri(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ReadBox(std::istream& in, Box* box) {
    return static_cast<bool>(in >> box->left >> box->top >> box->right >> box->bottom);
}

// Parses the PRE that the probe wrote; false when the dump holds none.
bool ParseDump(const std::string& dom, ShownPage* page) {
    const std::string open = "<pre id=\"orvane-geometry\">";
    const size_t begin = dom.find(open);
    if (begin == std::string::npos) return false;
    const size_t end = dom.find("</pre>", begin);
    if (end == std::string::npos) return false;
    std::istringstream lines(dom.substr(begin + open.size(), end - begin - open.size()));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        Box box;
        if (kind == "S") {
            int n;
            in >> n;
            if (!ReadBox(in, &box)) return false;
            page->spans.push_back(box);
        } else if (kind == "W") {
            ShownWord w;
            std::string text, color;
            in >> w.span >> text;
            if (!ReadBox(in, &w.box)) return false;
            in >> color >> w.fontSize >> w.fontStyle;
            w.text = DecodeUri(text);
            w.color = DecodeUri(color);
            page->words.push_back(w);
        } else if (kind == "D" || kind == "P") {
            if (!ReadBox(in, &box)) return false;
            (kind == "D" ? page->rules : page->pageSize).push_back(box);
        } else if (kind == "I") {
            ShownImage im;
            std::string src;
            in >> im.loaded >> im.naturalWidth >> im.naturalHeight >> src;
            if (!ReadBox(in, &im.box)) return false;
            im.src = DecodeUri(src);
            page->images.push_back(im);
        } else if (kind == "X") {
            std::string id;
            in >> id;
            page->scripts.push_back(DecodeUri(id));
        }
    }
    return true;
}

// A word of the fixture as the PDF draws it.
struct WordSpec {
    std::string text;
    double sizePt;
    std::string color;   // as the browser computes the CSS colour
    bool italic = false;
};

// A stroked straight line of the fixture, in user space.
struct LineSpec {
    double x0, y0, x1, y1, widthPt;
};

struct PageSpec {
    std::string content;
    std::string resources;   // merged into the page's resource dictionary
    std::vector<WordSpec> words;
    std::vector<LineSpec> lines;
};

std::string Stroke(const LineSpec& l) {
    std::ostringstream s;
    s << l.widthPt << " w " << l.x0 << " " << l.y0 << " m " << l.x1 << " " << l.y1 << " l S\n";
    return s.str();
}

// A word as the host's word finder reports it: its text and its device box in
// the page view that the export measures in.
struct HostWord {
    std::string text;
    Box box;
};

template <typename Proc>
Proc Table(const char* name, unsigned selector) {
    HFT table = orvane::host::HostTable(name);
    return table && selector < table->count ? reinterpret_cast<Proc>(table->procs[selector]) : nullptr;
}

// The words of every page through the host in-process, boxed by the page
// view that a freshly opened document window has (fit-width zoom, default
// width), as the export sees them.
std::vector<std::vector<HostWord>> HostWords(const std::string& path, int pages) {
    std::vector<std::vector<HostWord>> out(pages);
    orvane::host::StartHost();
    orvane::host::SetWarningSink([](const std::string& w) { ADD_FAILURE() << "host warning: " << w; });
    orvane::host::OpenResult opened = orvane::host::OpenDocument(path);
    if (!opened.doc) {
        ADD_FAILURE() << opened.error;
        orvane::host::StopHost();
        return out;
    }
    AVPageView view = orvane::host::PageViewOf(opened.doc);
    PDDoc doc = orvane::host::DocumentOf(opened.doc);
    auto create = Table<PDDocCreateWordFinderPROTO>("PDModel", PDDocCreateWordFinderSEL);
    auto acquire = Table<PDWordFinderAcquireWordListPROTO>("PDModel", PDWordFinderAcquireWordListSEL);
    auto release = Table<PDWordFinderReleaseWordListPROTO>("PDModel", PDWordFinderReleaseWordListSEL);
    auto destroy = Table<PDWordFinderDestroyPROTO>("PDModel", PDWordFinderDestroySEL);
    auto nth = Table<PDWordFinderGetNthWordPROTO>("PDModel", PDWordFinderGetNthWordSEL);
    auto text = Table<PDWordGetStringPROTO>("PDModel", PDWordGetStringSEL);
    auto quads = Table<PDWordGetNumQuadsPROTO>("PDModel", PDWordGetNumQuadsSEL);
    auto quad = Table<PDWordGetNthQuadPROTO>("PDModel", PDWordGetNthQuadSEL);
    auto toDevice = Table<AVPageViewRectToDevicePROTO>("AcroView", AVPageViewRectToDeviceSEL);
    if (!create || !acquire || !release || !destroy || !nth || !text || !quads || !quad || !toDevice) {
        ADD_FAILURE() << "the host lacks a word finder or page view procedure";
        orvane::host::StopHost();
        return out;
    }
    PDWordFinder finder = create(doc, nullptr, nullptr, nullptr, 2, 0, nullptr);
    for (int page = 0; page < pages; ++page) {
        PDWord array = nullptr, table = nullptr;
        ASInt32 count = 0;
        acquire(finder, page, &array, &table, false, &count);
        for (ASInt32 i = 0; i < count; ++i) {
            PDWord word = nth(finder, i);
            char buffer[256] = {};
            text(word, buffer, 255);
            ASFixedRect rect{};
            for (ASInt16 q = 0; q < quads(word); ++q) {
                Quad corners{};
                quad(word, q, &corners);
                ASFixed xs[] = {corners.tl.h, corners.tr.h, corners.bl.h, corners.br.h};
                ASFixed ys[] = {corners.tl.v, corners.tr.v, corners.bl.v, corners.br.v};
                ASFixedRect r{*std::min_element(xs, xs + 4), *std::max_element(ys, ys + 4),
                              *std::max_element(xs, xs + 4), *std::min_element(ys, ys + 4)};
                if (q == 0) {
                    rect = r;
                } else {
                    rect.left = std::min(rect.left, r.left);
                    rect.right = std::max(rect.right, r.right);
                    rect.top = std::max(rect.top, r.top);
                    rect.bottom = std::min(rect.bottom, r.bottom);
                }
            }
            AVRect device{};
            toDevice(view, &rect, &device);
            out[page].push_back(HostWord{buffer, Box{double(device.left), double(device.top),
                                                     double(device.right), double(device.bottom)}});
        }
        release(finder, page);
    }
    destroy(finder);
    orvane::host::StopHost();
    orvane::host::SetWarningSink(nullptr);
    return out;
}

class HtmlInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        browser = chromium::Find(&why);
        if (browser.empty()) {
            // Where the browser tests were asked for (CI), a missing browser
            // is a failure, not a quiet skip.
            const char* wanted = std::getenv("ORVANE_BROWSER_TESTS");
            if (wanted && std::string(wanted) == "1")
                FAIL() << "ORVANE_BROWSER_TESTS=1 but Chromium is not found: " << why;
            GTEST_SKIP() << "Chromium is not found (" << why
                         << "); the HTML pages are not loaded in a browser";
        }
        dir = fixture::TempDir("e2e-browser");
    }

    // Writes the fixture and exports it as HTML with the real binary.
    void Export(const std::vector<PageSpec>& specs) {
        fixture::Pdf pdf;
        for (const PageSpec& spec : specs) {
            fixture::Page page;
            page.content = spec.content;
            page.resources = spec.resources;
            for (const LineSpec& l : spec.lines) page.content += Stroke(l);
            pdf.pages.push_back(page);
        }
        pdfPath = dir + "/fixture.pdf";
        fixture::WritePdf(pdf, pdfPath);
        std::filesystem::create_directories(dir + "/out");
        const fixture::OrvaneRun run =
            fixture::RunOrvane(dir, {"-q", "-f", "html", "-o", "out/Report.html", "fixture.pdf"});
        ASSERT_EQ(run.status, orvane::host::kExitOk) << "orvane failed: " << run.err;
    }

    // Loads page `number` (1-based) of the export in the browser.
    ShownPage Show(int number) {
        char name[32];
        std::snprintf(name, sizeof name, "REPORT-%04d.html", number);
        const std::string page = fixture::ReadFile(dir + "/out/" + name);
        EXPECT_FALSE(page.empty()) << name << " was not written";
        // The probe goes last into the body, after everything the page holds.
        std::string copy = page;
        const size_t body = copy.rfind("</BODY>");
        copy.insert(body == std::string::npos ? copy.size() : body, kProbe);
        // Beside the page, so that whatever it links to by relative name is found.
        const std::string path = dir + "/out/probe-" + name;
        const std::string work = dir + "/page-" + std::to_string(number);
        std::filesystem::create_directories(work);
        std::ofstream(path, std::ios::binary) << copy;
        chromium::Result run = chromium::DumpDom(browser, chromium::FileUrl(path), work);
        ShownPage shown;
        EXPECT_TRUE(run.ok) << run.problem << "\n" << run.log;
        EXPECT_TRUE(ParseDump(run.dom, &shown)) << "no geometry in the dump of " << name << ":\n"
                                                << run.dom.substr(0, 2000) << "\n" << run.log;
        return shown;
    }

    std::string browser, dir, pdfPath;
};

// Vertical slack between a word's box in the PDF and its text in the browser:
// the browser's font, metric-compatible across the line but with its own
// ascent and descent, draws the text at the word's pixel size, and its line
// box is shallower than the PDF font's glyph box.
double VerticalSlack(double fontPx) { return std::max(3.0, 0.4 * fontPx); }

// The union of boxes[i] over the words i of each span, boxes[i] standing for
// shown.words[i]; a span without words keeps an empty box.
std::vector<Box> SpanExtents(const ShownPage& shown, const std::vector<Box>& boxes) {
    std::vector<Box> out(shown.spans.size());
    std::vector<bool> started(shown.spans.size(), false);
    for (size_t i = 0; i < boxes.size() && i < shown.words.size(); ++i) {
        const size_t s = static_cast<size_t>(shown.words[i].span);
        if (s >= out.size()) continue;
        const Box& b = boxes[i];
        Box& c = out[s];
        if (!started[s]) {
            started[s] = true;
            c = b;
            continue;
        }
        c.left = std::min(c.left, b.left);
        c.right = std::max(c.right, b.right);
        c.top = std::min(c.top, b.top);
        c.bottom = std::max(c.bottom, b.bottom);
    }
    return out;
}

void CheckPage(const PageSpec& spec, const std::vector<HostWord>& words, const ShownPage& shown) {
    // The page-size DIV covers the page's device box.
    ASSERT_EQ(shown.pageSize.size(), 1u);
    EXPECT_NEAR(shown.pageSize[0].left, 0, 0.5);
    EXPECT_NEAR(shown.pageSize[0].top, 0, 0.5);
    EXPECT_NEAR(shown.pageSize[0].right, DevX(612), 1.5);
    EXPECT_NEAR(shown.pageSize[0].bottom, DevY(0), 1.5);

    // The browser shows the words of the PDF in the finder's order, each once.
    std::vector<std::string> expected, seen;
    for (const HostWord& w : words) expected.push_back(w.text);
    for (const ShownWord& w : shown.words) seen.push_back(w.text);
    ASSERT_EQ(seen, expected);

    std::map<std::string, WordSpec> specs;
    for (const WordSpec& w : spec.words) specs[w.text] = w;
    ASSERT_EQ(specs.size(), words.size()) << "every fixture word is found once";

    // Each span covers its words: it begins at its first word's left and top
    // and ends at its last word's right; its line does not wrap.
    std::vector<Box> device;
    for (const HostWord& w : words) device.push_back(w.box);
    const std::vector<Box> covered = SpanExtents(shown, device);
    std::vector<bool> started(shown.spans.size(), false);
    for (size_t i = 0; i < words.size(); ++i) {
        const ShownWord& w = shown.words[i];
        const Box& device = words[i].box;
        SCOPED_TRACE("word '" + w.text + "' device box " + ::testing::PrintToString(device) + " shown " +
                     ::testing::PrintToString(w.box));
        ASSERT_GE(w.span, 0);
        ASSERT_LT(static_cast<size_t>(w.span), shown.spans.size());
        const Box& span = shown.spans[w.span];
        if (!started[w.span]) {
            started[w.span] = true;
            // The first word of a span is drawn where the PDF draws it.
            EXPECT_NEAR(w.box.left, device.left, 1.5);
        } else {
            EXPECT_NEAR(w.box.top, shown.words[i - 1].box.top, 0.5 + 0.2 * (w.box.Height()))
                << "a span's words stay on one line";
            EXPECT_GT(w.box.left, shown.words[i - 1].box.left) << "and in their order";
        }
        const WordSpec& ws = specs[w.text];
        const int fontPx = static_cast<int>(ws.sizePt * 65536 / 51000);
        EXPECT_EQ(w.fontSize, std::to_string(fontPx) + "px");
        EXPECT_EQ(w.color, ws.color);
        EXPECT_EQ(w.fontStyle, ws.italic ? "italic" : "normal");
        // The text sits on the word's line: the browser's line box of the
        // word's pixel size and the word's device box share their middle.
        EXPECT_NEAR(w.box.MidY(), device.MidY(), VerticalSlack(fontPx));
        EXPECT_NEAR(w.box.top, device.top, VerticalSlack(fontPx));
        EXPECT_NEAR(w.box.bottom, device.bottom, VerticalSlack(fontPx));
        EXPECT_LE(w.box.top, span.bottom);
        EXPECT_GE(w.box.bottom, span.top);
    }
    for (size_t s = 0; s < shown.spans.size(); ++s) {
        SCOPED_TRACE("span " + std::to_string(s) + " " + ::testing::PrintToString(shown.spans[s]) +
                     " words " + ::testing::PrintToString(covered[s]));
        ASSERT_TRUE(started[s]) << "a span without words";
        EXPECT_NEAR(shown.spans[s].left, covered[s].left, 1.0);
        EXPECT_NEAR(shown.spans[s].top, covered[s].top, 1.0);
        EXPECT_NEAR(shown.spans[s].right, covered[s].right, 1.0);
        EXPECT_NEAR(shown.spans[s].bottom, covered[s].bottom, VerticalSlack(covered[s].Height()));
    }

    // Each rule lies on its line: from end to end along it, as thick as the
    // stroke, starting on the line's middle.
    ASSERT_EQ(shown.rules.size(), spec.lines.size());
    for (size_t i = 0; i < spec.lines.size(); ++i) {
        const LineSpec& l = spec.lines[i];
        const Box& rule = shown.rules[i];
        SCOPED_TRACE("rule " + std::to_string(i) + " " + ::testing::PrintToString(rule));
        const double thickness = std::max(1.0, l.widthPt * kZoom);
        const double x0 = DevX(std::min(l.x0, l.x1)), x1 = DevX(std::max(l.x0, l.x1));
        const double y0 = DevY(std::max(l.y0, l.y1)), y1 = DevY(std::min(l.y0, l.y1));
        if (l.y0 == l.y1) {
            EXPECT_NEAR(rule.left, x0, 1.0);
            EXPECT_NEAR(rule.right, x1, 1.5);
            EXPECT_NEAR(rule.top, y0, 1.0);
            EXPECT_NEAR(rule.Height(), thickness, 1.0);
        } else {
            EXPECT_NEAR(rule.top, y0, 1.0);
            EXPECT_NEAR(rule.bottom, y1, 1.5);
            EXPECT_NEAR(rule.left, x0, 1.0);
            EXPECT_NEAR(rule.right - rule.left, thickness, 1.0);
        }
    }
}

// Three pages: fonts of several faces and sizes, colours in gray, RGB and
// CMYK, a line whose words change colour within one span, words far apart on
// one line, and stroked horizontal and vertical lines of several widths.
std::vector<PageSpec> ReportPages() {
    std::vector<PageSpec> pages(3);
    pages[0].content =
        "BT /F4 20 Tf 1 0 0 rg 72 720 Td (Annual Review) Tj ET\n"
        "BT /F1 12 Tf 0 g 72 690 Td (Sales rose in every region) Tj ET\n"
        "BT /F1 12 Tf 0 g 72 672 Td (while costs held) Tj ET\n"
        "BT /F1 12 Tf 0 0 1 rg 400 672 Td (Figures) Tj ET\n";
    pages[0].words = {{"Annual", 20, "rgb(255, 0, 0)"},   {"Review", 20, "rgb(255, 0, 0)"},
                      {"Sales", 12, "rgb(0, 0, 0)"},      {"rose", 12, "rgb(0, 0, 0)"},
                      {"in", 12, "rgb(0, 0, 0)"},         {"every", 12, "rgb(0, 0, 0)"},
                      {"region", 12, "rgb(0, 0, 0)"},     {"while", 12, "rgb(0, 0, 0)"},
                      {"costs", 12, "rgb(0, 0, 0)"},      {"held", 12, "rgb(0, 0, 0)"},
                      {"Figures", 12, "rgb(0, 0, 255)"}};
    pages[0].lines = {{72, 650, 540, 650, 2}, {306, 300, 306, 600, 1}};

    pages[1].content =
        "BT /F1 12 Tf 0 g 72 720 Td (alpha ) Tj 1 0 0 rg (beta ) Tj 0 g (gamma delta) Tj ET\n"
        "BT /F5 16 Tf 0 0.5 0 rg 72 680 Td (Italic green words) Tj ET\n"
        "BT /F3 10 Tf 0.5 g 72 640 Td (Courier gray) Tj ET\n";
    pages[1].words = {{"alpha", 12, "rgb(0, 0, 0)"},      {"beta", 12, "rgb(255, 0, 0)"},
                      {"gamma", 12, "rgb(0, 0, 0)"},      {"delta", 12, "rgb(0, 0, 0)"},
                      {"Italic", 16, "rgb(0, 127, 0)", true},
                      {"green", 16, "rgb(0, 127, 0)", true},
                      {"words", 16, "rgb(0, 127, 0)", true},    {"Courier", 10, "rgb(127, 127, 127)"},
                      {"gray", 10, "rgb(127, 127, 127)"}};
    pages[1].lines = {{100, 400, 500, 400, 3}, {72, 100, 72, 300, 0.5}};

    pages[2].content =
        "BT /F2 24 Tf 0 0 0 0.5 k 200 500 Td (Closing remarks) Tj ET\n"
        "BT /F2 9 Tf 0 1 1 0 k 72 80 Td (footnote) Tj ET\n";
    pages[2].words = {{"Closing", 24, "rgb(127, 127, 127)"},
                      {"remarks", 24, "rgb(127, 127, 127)"},
                      {"footnote", 9, "rgb(255, 0, 0)"}};
    pages[2].lines = {{72, 90, 300, 90, 1}};
    return pages;
}

TEST_F(HtmlInBrowser, SpansAndRulesLandOnTheWordsAndLinesOfEveryPage) {
    const std::vector<PageSpec> pages = ReportPages();
    Export(pages);
    if (HasFatalFailure()) return;
    const std::vector<std::vector<HostWord>> words = HostWords(pdfPath, static_cast<int>(pages.size()));
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        ShownPage shown = Show(static_cast<int>(p + 1));
        CheckPage(pages[p], words[p], shown);
        EXPECT_EQ(shown.scripts, std::vector<std::string>{"orvane-probe"});
    }
    // The host's boxes are the PDF's words: the first begins at the x its
    // text is drawn at and holds its baseline.
    ASSERT_FALSE(words[0].empty());
    EXPECT_NEAR(words[0][0].box.left, DevX(72), 1.0);
    EXPECT_LT(words[0][0].box.top, DevY(720));
    EXPECT_GT(words[0][0].box.bottom, DevY(720));
}

TEST_F(HtmlInBrowser, MarkupInAWordIsShownAsText) {
    PageSpec page;
    page.content = "BT /F1 12 Tf 72 720 Td " + fixture::PdfString("<script>alert(1)</script>") +
                   " Tj ET\n"
                   "BT /F1 12 Tf 72 690 Td " +
                   fixture::PdfString("<b>bold?</b> <img src=x onerror=alert(2)>") + " Tj ET\n";
    Export({page});
    if (HasFatalFailure()) return;
    ShownPage shown = Show(1);
    std::vector<std::string> texts;
    for (const ShownWord& w : shown.words) texts.push_back(w.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"<script>alert(1)</script>", "<b>bold?</b>", "<img", "src=x",
                                               "onerror=alert(2)>"}));
    EXPECT_EQ(shown.scripts, std::vector<std::string>{"orvane-probe"})
        << "no script element comes from the PDF";
    const std::string html = fixture::ReadFile(dir + "/out/REPORT-0001.html");
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
}

// Every character that a word or a font name can bring into the markup or the
// style sheet. The font names would open a CSS comment, a string or a
// function that swallows the later rules, so that every span falls onto one
// line; the words would be read as references or tags.
TEST_F(HtmlInBrowser, EntitiesAndFontNamesShowExactlyThePdfText) {
    PageSpec page;
    const std::vector<std::string> lines[] = {
        {"gettimeofday(&timestamp)", "&lt;img/&gt;", "a&b", "&amp;", "&#160;", "<", ">"},
        {"open/*comment", "quote'\"", "url(x)", "[brackets]", "semi;colon"},
        {"after"},
        {"later"},
        {"last"},
    };
    const char* fonts[] = {"F1", "F2", "FX", "FY", "F3"};
    double y = 720;
    for (size_t i = 0; i < 5; ++i, y -= 30) {
        std::string text;
        for (const std::string& w : lines[i]) {
            text += (text.empty() ? "" : " ") + w;
            page.words.push_back({w, 12, "rgb(0, 0, 0)"});
        }
        page.content += std::string("BT /") + fonts[i] + " 12 Tf 72 " + std::to_string(static_cast<int>(y)) +
                        " Td " + fixture::PdfString(text) + " Tj ET\n";
    }
    page.resources =
        "<< /Font << /FX << /Type /Font /Subtype /Type1 /BaseFont /Open#2F#2A /Encoding /WinAnsiEncoding >>"
        " /FY << /Type /Font /Subtype /Type1 /BaseFont /Evil#28#5B#27url#28x#22#7D >> >> >>";
    Export({page});
    if (HasFatalFailure()) return;
    const std::vector<std::vector<HostWord>> words = HostWords(pdfPath, 1);
    ShownPage shown = Show(1);
    CheckPage(page, words[0], shown);
    EXPECT_EQ(shown.scripts, std::vector<std::string>{"orvane-probe"});
    // Each line keeps a span of its own, at its own top.
    ASSERT_EQ(shown.spans.size(), 5u);
    for (size_t i = 1; i < shown.spans.size(); ++i)
        EXPECT_GT(shown.spans[i].top, shown.spans[i - 1].bottom) << "span " << i;
    const std::string html = fixture::ReadFile(dir + "/out/REPORT-0001.html");
    const std::string sheet = html.substr(0, html.find("</STYLE>"));
    for (const char* bad : {"/*", "url(", "[", "\""})
        EXPECT_EQ(sheet.find(bad, sheet.find("BODY")), std::string::npos) << bad;
}

// Lines of running text in the standard families, at several sizes.
std::vector<PageSpec> FamilyPages() {
    const char* sentences[] = {
        "The quick brown fox jumps over the lazy dog while seven wizards quietly hex",
        "Pack my box with five dozen liquor jugs and judge them by their weight",
        "Sphinx of black quartz judge my vow as the jury returns with a verdict",
        "How vexingly quick daft zebras jump across the wide open field at noon",
    };
    const char* fonts[] = {"F1", "F2", "F3", "F4", "F5"};
    const int sizes[] = {9, 10, 12, 14};
    std::vector<PageSpec> pages(2);
    for (size_t f = 0; f < 5; ++f) {
        PageSpec& page = pages[f % 2];
        double y = 740 - 130.0 * static_cast<double>(f / 2);
        for (size_t k = 0; k < 4; ++k, y -= 28) {
            page.content += std::string("BT /") + fonts[f] + " " + std::to_string(sizes[k]) + " Tf 40 " +
                            std::to_string(static_cast<int>(y)) + " Td " +
                            fixture::PdfString(std::string(sentences[k]).substr(0, f == 2 ? 50 : 100)) +
                            " Tj ET\n";
        }
    }
    return pages;
}

// Whether fontconfig has faces metric-compatible with Helvetica, Times and
// Courier, which scripts/install-deps.sh installs with the browser.
bool HaveMetricFonts() {
    for (const char* families : {"Liberation Sans|Nimbus Sans", "Liberation Serif|Nimbus Roman",
                                 "Liberation Mono|Nimbus Mono"}) {
        const std::string command =
            std::string("fc-list : family 2>/dev/null | grep -qiE '") + families + "'";
        if (std::system(command.c_str()) != 0) return false;
    }
    return true;
}

// The spans take their words' width in the browser: the style names a family
// the browser has (or a metric-compatible one), with its weight and slant.
TEST_F(HtmlInBrowser, SpansAreAsWideAsTheirWordsInTheCommonFamilies) {
    if (!HaveMetricFonts()) {
        const char* wanted = std::getenv("ORVANE_BROWSER_TESTS");
        if (wanted && std::string(wanted) == "1")
            FAIL() << "ORVANE_BROWSER_TESTS=1 but the metric-compatible fonts are not installed";
        GTEST_SKIP() << "no fonts metric-compatible with Helvetica, Times and Courier "
                        "(ORVANE_BROWSER_TESTS=1 scripts/install-deps.sh installs them)";
    }
    const std::vector<PageSpec> pages = FamilyPages();
    Export(pages);
    if (HasFatalFailure()) return;
    const std::vector<std::vector<HostWord>> words = HostWords(pdfPath, static_cast<int>(pages.size()));
    int spans = 0, close = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        ShownPage shown = Show(static_cast<int>(p + 1));
        ASSERT_EQ(shown.words.size(), words[p].size());
        // A span's box is as wide as its position rule says: what counts is
        // how far its words' text reaches.
        std::vector<Box> device, text;
        for (size_t i = 0; i < words[p].size(); ++i) {
            device.push_back(words[p][i].box);
            text.push_back(shown.words[i].box);
        }
        const std::vector<Box> covered = SpanExtents(shown, device), drawn = SpanExtents(shown, text);
        for (size_t s = 0; s < shown.spans.size(); ++s) {
            const double pdf = covered[s].right - covered[s].left;
            const double browser = drawn[s].right - drawn[s].left;
            ++spans;
            if (std::fabs(browser - pdf) <= 0.1 * pdf)
                ++close;
            else
                std::cout << "page " << p + 1 << " span " << s << ": " << browser << " px in the browser, " << pdf
                          << " px in the PDF\n";
        }
    }
    std::cout << close << " of " << spans << " spans within 10 % of their words' width\n";
    ASSERT_GT(spans, 0);
    EXPECT_GE(close * 10, spans * 9) << close << " of " << spans << " spans within 10 %";
}

// Pictures: a page of vector drawing beside its text. Every IMG loads, is as
// large as its picture and stands on the drawing's box, and the browser's
// screenshot shows there what MuPDF draws of the same page.
struct Drawing {
    const char* content;
    double left, bottom, right, top;   // user space
};

// RGB pixels of a PNG file or of a page drawn by MuPDF; empty when missing.
struct Pixels {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

Pixels FromPixmap(fz_context* ctx, fz_pixmap* pix) {
    Pixels out;
    fz_pixmap* rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr,
                                       fz_default_color_params, 0);
    out.w = rgb->w;
    out.h = rgb->h;
    out.rgb.resize(static_cast<size_t>(out.w) * out.h * 3);
    for (int y = 0; y < out.h; ++y)
        std::memcpy(&out.rgb[static_cast<size_t>(y) * out.w * 3], rgb->samples + y * rgb->stride, out.w * 3);
    fz_drop_pixmap(ctx, rgb);
    return out;
}

// The pixels of the pixmap `make` gives on a context of its own; empty when
// MuPDF fails.
template <class Make>
Pixels WithMuPdf(Make make) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_register_document_handlers(ctx);
    Pixels out;
    fz_try(ctx) {
        fz_pixmap* pix = make(ctx);
        out = FromPixmap(ctx, pix);
        fz_drop_pixmap(ctx, pix);
    }
    fz_catch(ctx) {}
    fz_drop_context(ctx);
    return out;
}

Pixels LoadPng(const std::string& path) {
    return WithMuPdf([&](fz_context* ctx) {
        fz_image* image = fz_new_image_from_file(ctx, path.c_str());
        fz_pixmap* pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
        fz_drop_image(ctx, image);
        return pix;
    });
}

// The page as the page view shows it: MuPDF at the view's zoom.
Pixels MuPdfPage(const std::string& pdf, int index) {
    return WithMuPdf([&](fz_context* ctx) {
        fz_document* doc = fz_open_document(ctx, pdf.c_str());
        fz_pixmap* pix = fz_new_pixmap_from_page_number(ctx, doc, index, fz_scale(kZoom, kZoom),
                                                        fz_device_rgb(ctx), 0);
        fz_drop_document(ctx, doc);
        return pix;
    });
}

TEST_F(HtmlInBrowser, PicturesLoadOnTheirRegionsAndMatchTheDrawing) {
    const Drawing drawings[] = {
        // A filled curve (a round blob) in red and green.
        {"1 0 0 rg 150 400 m 150 480 250 480 250 400 c 250 320 150 320 150 400 c f\n"
         "0 0.6 0 rg 170 400 m 200 440 l 230 400 l h f\n",
         150, 320, 250, 480},   // the curve's control points bound it
        // Bars of a chart lower on the page.
        {"0 0 1 rg 320 150 40 100 re f 0.5 0.5 1 rg 380 150 40 60 re f 0.9 0.6 0 rg 440 150 40 140 re f\n",
         320, 150, 480, 290},
    };
    PageSpec page;
    page.content = "BT /F1 12 Tf 0 g 72 720 Td (Pictures and words) Tj ET\n";
    for (const Drawing& d : drawings) page.content += d.content;
    Export({page});
    if (HasFatalFailure()) return;
    ShownPage shown = Show(1);
    ASSERT_EQ(shown.images.size(), 2u);

    const std::string html = dir + "/out/REPORT-0001.html";
    const std::string png = dir + "/shot.png";
    chromium::Result shot = chromium::Screenshot(browser, chromium::FileUrl(html), dir + "/shot", png);
    ASSERT_TRUE(shot.ok) << shot.problem << "\n" << shot.log;
    const Pixels screen = LoadPng(png);
    const Pixels mupdf = MuPdfPage(pdfPath, 0);
    ASSERT_GT(screen.w, 0) << "no screenshot";
    ASSERT_GT(mupdf.w, 0);

    // The regions come lowest first.
    for (size_t i = 0; i < shown.images.size(); ++i) {
        const ShownImage& im = shown.images[i];
        const Drawing& d = drawings[drawings[1].top < drawings[0].bottom ? 1 - i : i];
        SCOPED_TRACE(im.src + " shown " + ::testing::PrintToString(im.box));
        EXPECT_TRUE(im.loaded) << "the picture did not load";
        EXPECT_EQ(im.src, "REPORT000_00" + std::to_string(i + 1) + ".jpg");
        EXPECT_NEAR(im.box.right - im.box.left, im.naturalWidth, 0.5) << "shown at its own size";
        EXPECT_NEAR(im.box.bottom - im.box.top, im.naturalHeight, 0.5);
        EXPECT_NEAR(im.box.left, DevX(d.left), 2.0);
        EXPECT_NEAR(im.box.top, DevY(d.top), 2.0);
        EXPECT_NEAR(im.box.right, DevX(d.right), 2.0);
        EXPECT_NEAR(im.box.bottom, DevY(d.bottom), 2.0);

        // Inside the picture the screenshot is MuPDF's drawing, up to the
        // JPEG's losses: small on average, large only at a few edge pixels.
        long total = 0, far = 0, count = 0;
        for (int y = static_cast<int>(im.box.top) + 2; y < static_cast<int>(im.box.bottom) - 2; ++y) {
            for (int x = static_cast<int>(im.box.left) + 2; x < static_cast<int>(im.box.right) - 2; ++x) {
                if (x >= screen.w || y >= screen.h || x >= mupdf.w || y >= mupdf.h) continue;
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    const int diff = std::abs(screen.At(x, y)[c] - mupdf.At(x, y)[c]);
                    total += diff;
                    worst = std::max(worst, diff);
                }
                far += worst > 64;
                ++count;
            }
        }
        ASSERT_GT(count, 1000);
        EXPECT_LT(static_cast<double>(total) / (3 * count), 6.0) << "mean difference per channel";
        EXPECT_LT(static_cast<double>(far) / count, 0.02) << "pixels far from MuPDF's";
    }
}

}  // namespace
