// Bookmarks: a document's outline, read once through MuPDF into a table of
// titles and links. A bookmark handle is a row of that table and the serial
// number of the document's outline, so a handle of a closed document is simply
// no bookmark any more. The root is the outline itself: it has no title, and
// exists (without children) in a document that has no outline.
#include <map>
#include <set>

#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"
#include "win32_codepage.h"

namespace orvane::host {
namespace {

// Deeper or longer outlines are cut there (with a warning): every level costs
// the walker of a bookmark tree a stack frame.
constexpr int kMaxOutlineDepth = 64;
constexpr size_t kMaxBookmarks = 100000;

struct Node {
    std::string title;    // in the system code page
    int firstChild = -1;
    int next = -1;
};

struct Outline {
    PDDoc doc = nullptr;
    std::vector<Node> nodes;   // nodes[0] is the root
};

struct BookmarkState {
    std::map<ASInt32, Outline> outlines;   // by serial
    std::map<PDDoc, ASInt32> serialOf;
    ASInt32 nextSerial = 1;
};

BookmarkState& S() {
    static BookmarkState state;
    return state;
}

const PDBookmark kNoBookmark = {0, 0};

std::string ToAnsi(const char* utf8) {
    std::u32string text;
    while (utf8 && *utf8) {
        int rune = 0;
        utf8 += fz_chartorune(&rune, utf8);
        text.push_back(static_cast<char32_t>(rune));
    }
    return orvane::win32::UnicodeToAnsi(text.data(), text.size());
}

struct Pending {
    pdf_obj* first;
    int parent;
    int depth;
};

// What a walk of the outline keeps. It lives outside the fz_try that reads:
// MuPDF's errors jump over the reading's own frames.
struct OutlineWalk {
    std::set<int> seen;
    std::vector<Pending> pending;
    bool cut = false;
    bool outOfMemory = false;

    // The walk's C++ work, whose errors must not cross MuPDF's frames: false
    // when memory ran out.
    template <typename Fn>
    bool Kept(Fn fn) noexcept {
        try {
            fn();
            return true;
        } catch (...) {
            outOfMemory = true;
            return false;
        }
    }
};

// Reads the outline without recursion. A chain that comes back to an item
// already read (a loop of /Next or /First) ends there. May throw (MuPDF); out
// of memory it stops, with `walk->outOfMemory` set.
void ReadOutline(fz_context* ctx, pdf_document* pdf, Outline* out, OutlineWalk* walk) {
    pdf_obj* outlines = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Outlines");
    if (!pdf_is_dict(ctx, outlines)) return;
    const int outlinesNum = pdf_is_indirect(ctx, outlines) ? pdf_to_num(ctx, outlines) : -1;
    pdf_obj* first = pdf_dict_get(ctx, outlines, PDF_NAME(First));
    if (!walk->Kept([&] {
            if (outlinesNum >= 0) walk->seen.insert(outlinesNum);
            walk->pending.push_back({first, 0, 1});
        }))
        return;
    while (!walk->pending.empty()) {
        Pending p = walk->pending.back();
        walk->pending.pop_back();
        int previous = -1;
        for (pdf_obj* item = p.first; item; item = pdf_dict_get(ctx, item, PDF_NAME(Next))) {
            if (pdf_is_indirect(ctx, item)) {
                const int num = pdf_to_num(ctx, item);
                bool fresh = false;
                if (!walk->Kept([&] { fresh = walk->seen.insert(num).second; })) return;
                if (!fresh) break;
            }
            if (!pdf_is_dict(ctx, item)) break;
            if (out->nodes.size() >= kMaxBookmarks) {
                walk->cut = true;
                return;
            }
            const char* title = pdf_dict_get_text_string(ctx, item, PDF_NAME(Title));
            const int index = static_cast<int>(out->nodes.size());
            if (!walk->Kept([&] { out->nodes.push_back(Node{ToAnsi(title), -1, -1}); })) return;
            if (previous < 0) out->nodes[static_cast<size_t>(p.parent)].firstChild = index;
            else out->nodes[static_cast<size_t>(previous)].next = index;
            previous = index;
            if (pdf_obj* child = pdf_dict_get(ctx, item, PDF_NAME(First))) {
                if (p.depth >= kMaxOutlineDepth) walk->cut = true;
                else if (!walk->Kept([&] { walk->pending.push_back({child, index, p.depth + 1}); }))
                    return;
            }
        }
    }
}

// The serial of the document's outline, read at the first request.
ASInt32 OutlineOf(PDDoc doc) {
    auto known = S().serialOf.find(doc);
    if (known != S().serialOf.end()) return known->second;
    Outline outline;
    outline.doc = doc;
    outline.nodes.push_back(Node{});
    fz_context* ctx = HostContext();
    OutlineWalk walk;
    std::string error;
    fz_try(ctx) ReadOutline(ctx, doc->pdf, &outline, &walk);
    fz_catch(ctx) error = fz_caught_message(ctx);
    if (walk.outOfMemory) error = "out of memory";
    if (!error.empty())
        Warn("the outline of " + doc->path + " cannot be read completely: " + error);
    else if (walk.cut)
        Warn("the outline of " + doc->path + " is deeper or longer than the host reads; the rest is left out");
    ASInt32 serial = S().nextSerial++;
    S().outlines[serial] = std::move(outline);
    S().serialOf[doc] = serial;
    return serial;
}

const Node* Resolve(PDBookmark bookmark) {
    auto it = S().outlines.find(bookmark.gen);
    if (it == S().outlines.end() || bookmark.id < 1) return nullptr;
    const std::vector<Node>& nodes = it->second.nodes;
    if (static_cast<size_t>(bookmark.id) > nodes.size()) return nullptr;
    return &nodes[static_cast<size_t>(bookmark.id - 1)];
}

PDBookmark Sibling(PDBookmark of, int index) {
    return index < 0 ? kNoBookmark : PDBookmark{index + 1, of.gen};
}

PDBookmark DocGetBookmarkRoot(PDDoc doc) {
    if (!IsLiveDocument(doc)) {
        Warn("PDDocGetBookmarkRoot of a document the host does not know");
        return kNoBookmark;
    }
    return PDBookmark{1, OutlineOf(doc)};
}

ASBool BookmarkIsValid(PDBookmark bookmark) {
    return Resolve(bookmark) ? 1 : 0;
}

// Cut to the buffer, and never inside a double-byte character.
ASInt32 BookmarkGetTitle(PDBookmark bookmark, char* buffer, ASInt32 size) {
    const Node* node = Resolve(bookmark);
    return CopyCut(node ? node->title : std::string(), buffer, size);
}

ASBool BookmarkHasChildren(PDBookmark bookmark) {
    const Node* node = Resolve(bookmark);
    return node && node->firstChild >= 0 ? 1 : 0;
}

PDBookmark BookmarkGetFirstChild(PDBookmark bookmark) {
    const Node* node = Resolve(bookmark);
    return node ? Sibling(bookmark, node->firstChild) : kNoBookmark;
}

PDBookmark BookmarkGetNext(PDBookmark bookmark) {
    const Node* node = Resolve(bookmark);
    return node ? Sibling(bookmark, node->next) : kNoBookmark;
}

}  // namespace

void ForgetBookmarks(PDDoc doc) {
    auto it = S().serialOf.find(doc);
    if (it == S().serialOf.end()) return;
    S().outlines.erase(it->second);
    S().serialOf.erase(it);
}

void RegisterBookmarkProcs() {
    Implement<op::PDDocGetBookmarkRoot>(&DocGetBookmarkRoot);
    Implement<op::PDBookmarkIsValid>(&BookmarkIsValid);
    Implement<op::PDBookmarkGetTitle>(&BookmarkGetTitle);
    Implement<op::PDBookmarkHasChildren>(&BookmarkHasChildren);
    Implement<op::PDBookmarkGetFirstChild>(&BookmarkGetFirstChild);
    Implement<op::PDBookmarkGetNext>(&BookmarkGetNext);
}

}  // namespace orvane::host
