// PDF documents and their pages over MuPDF. Every MuPDF call runs inside fz_try;
// a MuPDF error becomes an error result here and a warning, never a crash.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "page_content.h"
#include "host_internal.h"
#include "host_modules.h"
#include "host_selectors.h"
#include "page_readings.h"

namespace orvane::host {
namespace {

struct DocumentState {
    std::set<PDDoc> docs;
    std::map<std::pair<PDDoc, int>, PDPage> pages;   // acquired pages by document and index
    std::set<PDPage> livePages;                       // the same pages, to check a handle unseen
};

DocumentState& S() {
    static DocumentState state;
    return state;
}

PageAcquireObserver& PageAcquired() {
    static PageAcquireObserver observer;
    return observer;
}

// MuPDF reports repairs and recoverable trouble as warnings; the host's own
// messages say what matters, so MuPDF's are not printed.
void QuietMuPdf(void*, const char*) {}

bool HasPdfHeader(const std::string& path, std::string* error) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *error = path + " is a folder, not a PDF file";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // Viewers accept the header anywhere in the first kilobyte.
    char head[1024];
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    for (size_t i = 0; i + 5 <= got; ++i)
        if (std::memcmp(head + i, "%PDF-", 5) == 0) return true;
    *error = path + " is not a PDF file";
    return false;
}

std::string AbsolutePath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// The owner's password grants every right, as viewers grant it, whatever the
// permission bits of the document say.
ASUns32 PermissionsOf(fz_context* ctx, pdf_document* pdf, bool owner) {
    constexpr ASUns32 kAll =
        pdPermOpen | pdPermSecure | pdPermPrint | pdPermEdit | pdPermCopy | pdPermEditNotes;
    if (owner) return kAll;
    ASUns32 bits = pdPermOpen;
    int encrypted = 0;
    fz_var(bits);
    fz_var(encrypted);
    fz_try(ctx) {
        encrypted = pdf_crypt_version(ctx, pdf->crypt) != 0;
        if (pdf_has_permission(ctx, pdf, FZ_PERMISSION_PRINT)) bits |= pdPermPrint;
        if (pdf_has_permission(ctx, pdf, FZ_PERMISSION_EDIT)) bits |= pdPermEdit;
        if (pdf_has_permission(ctx, pdf, FZ_PERMISSION_COPY)) bits |= pdPermCopy;
        if (pdf_has_permission(ctx, pdf, FZ_PERMISSION_ANNOTATE)) bits |= pdPermEditNotes;
    }
    fz_catch(ctx) return pdPermOpen;
    // Changing the security needs the owner's rights; unencrypted files give them.
    if (!encrypted) bits |= pdPermSecure;
    return bits;
}

constexpr int kMaxPageTreeDepth = 64;
constexpr size_t kMaxPages = 1 << 20;

// A leaf of the page tree that is a page: an indirect dictionary of type /Page
// (or of no type, as lenient readers accept).
bool IsPageLeaf(fz_context* ctx, pdf_obj* node) {
    if (!pdf_is_indirect(ctx, node) || !pdf_is_dict(ctx, node)) return false;
    pdf_obj* type = pdf_dict_get(ctx, node, PDF_NAME(Type));
    return !type || pdf_name_eq(ctx, type, PDF_NAME(Page));
}

// How MuPDF's page lookup tells an inner node of the tree from a leaf.
bool IsPagesNode(fz_context* ctx, pdf_obj* node) {
    pdf_obj* type = pdf_dict_get(ctx, node, PDF_NAME(Type));
    if (type) return pdf_name_eq(ctx, type, PDF_NAME(Pages));
    return pdf_dict_get(ctx, node, PDF_NAME(Kids)) && !pdf_dict_get(ctx, node, PDF_NAME(MediaBox));
}

struct PageTree {
    std::vector<int> pages;   // object numbers of the page objects, in page order
    bool damaged = false;     // MuPDF's own lookup cannot be trusted on it
};

// Walks the inner node `node`: its pages go to `tree`; returns how many.
int WalkPages(fz_context* ctx, pdf_obj* node, int depth, PageTree* tree) {
    if (depth > kMaxPageTreeDepth || tree->pages.size() >= kMaxPages || pdf_mark_obj(ctx, node)) {
        tree->damaged = true;   // too deep, too big, or a cycle
        return 0;
    }
    int leaves = 0;
    fz_var(leaves);
    fz_try(ctx) {
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        int n = pdf_array_len(ctx, kids);
        if (!pdf_is_array(ctx, kids) || (depth > 0 && !pdf_is_indirect(ctx, node)))
            tree->damaged = true;
        for (int i = 0; i < n; ++i) {
            pdf_obj* kid = pdf_array_get(ctx, kids, i);
            if (IsPagesNode(ctx, kid)) {
                leaves += WalkPages(ctx, kid, depth + 1, tree);
            } else if (IsPageLeaf(ctx, kid) && tree->pages.size() < kMaxPages) {
                tree->pages.push_back(pdf_to_num(ctx, kid));
                ++leaves;
            } else {
                tree->damaged = true;   // a leaf that is no page
            }
        }
        // Lookups skip whole subtrees by their /Count, so it must be right.
        if (pdf_dict_get_int(ctx, node, PDF_NAME(Count)) != leaves) tree->damaged = true;
    }
    fz_always(ctx) pdf_unmark_obj(ctx, node);
    fz_catch(ctx) fz_rethrow(ctx);
    return leaves;
}

// Copies what a page inherits from its ancestors onto the page itself, so it
// keeps it under a new parent. The walk up is bounded: parents may form a cycle.
void KeepInherited(fz_context* ctx, pdf_obj* page) {
    static pdf_obj* const kKeys[] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox),
                                     PDF_NAME(Rotate)};
    for (pdf_obj* key : kKeys) {
        if (pdf_dict_get(ctx, page, key)) continue;
        pdf_obj* node = pdf_dict_get(ctx, page, PDF_NAME(Parent));
        for (int up = 0; node && up < kMaxPageTreeDepth; ++up) {
            pdf_obj* value = pdf_dict_get(ctx, node, key);
            if (value) {
                pdf_dict_put(ctx, page, key, value);
                break;
            }
            node = pdf_dict_get(ctx, node, PDF_NAME(Parent));
        }
    }
}

// Replaces a damaged page tree, in memory only, by one flat node over the
// pages found, so MuPDF's lookups walk a tree that is sound.
void RebuildPageTree(fz_context* ctx, pdf_document* pdf, const std::vector<int>& pages) {
    pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
    if (!pdf_is_dict(ctx, catalog)) return;
    pdf_obj* root = pdf_add_new_dict(ctx, pdf, 4);
    fz_try(ctx) {
        pdf_obj* kids = pdf_dict_put_array(ctx, root, PDF_NAME(Kids), static_cast<int>(pages.size()));
        pdf_dict_put(ctx, root, PDF_NAME(Type), PDF_NAME(Pages));
        pdf_dict_put_int(ctx, root, PDF_NAME(Count), static_cast<int64_t>(pages.size()));
        for (int num : pages) {
            pdf_obj* page = pdf_new_indirect(ctx, pdf, num, 0);
            pdf_array_push_drop(ctx, kids, page);
            KeepInherited(ctx, page);
            pdf_dict_put(ctx, page, PDF_NAME(Parent), root);
        }
        pdf_dict_put(ctx, catalog, PDF_NAME(Pages), root);
    }
    fz_always(ctx) pdf_drop_obj(ctx, root);
    fz_catch(ctx) fz_rethrow(ctx);
}

// Whether MuPDF's page array lists exactly the pages found.
bool PageMapMatches(pdf_document* pdf, const std::vector<int>& pages) {
    if (!pdf->fwd_page_map || pdf->map_page_count != static_cast<int>(pages.size())) return false;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pdf->fwd_page_map[i] != pages[i]) return false;
    return true;
}

// Has MuPDF load the page tree into its array of page object numbers, so every
// lookup is one array read instead of a walk from the root (a flat tree of
// 100,000 pages took minutes), and a later repair, which rebuilds the objects
// from the file and so drops a rebuilt tree, leaves the pages where they were.
// Returns whether the array is held (and must be given back).
bool LoadPageMap(fz_context* ctx, pdf_document* pdf, const std::vector<int>& pages) {
    pdf_load_page_tree(ctx, pdf);
    if (PageMapMatches(pdf, pages)) return true;
    // MuPDF's walk saw another tree than ours: it walks the flat one.
    pdf_drop_page_tree(ctx, pdf);
    RebuildPageTree(ctx, pdf, pages);
    pdf_load_page_tree(ctx, pdf);
    if (PageMapMatches(pdf, pages)) return true;
    pdf_drop_page_tree(ctx, pdf);
    return false;
}

// MuPDF 1.21 hands out a new reference to the page object from its page array,
// and pdf_load_page keeps it beside its own: the page object would never be
// freed. Whether this MuPDF does so is measured here, on the first page.
bool LookupKeepsReference(fz_context* ctx, pdf_document* pdf, int firstPage) {
    pdf_obj* page = pdf_load_object(ctx, pdf, firstPage);
    bool keeps = false;
    fz_var(keeps);
    fz_try(ctx) {
        const int before = pdf_obj_refs(ctx, page);
        pdf_obj* found = pdf_lookup_page_obj(ctx, pdf, 0);
        keeps = found == page && pdf_obj_refs(ctx, page) > before;
        if (keeps) pdf_drop_obj(ctx, found);
    }
    fz_always(ctx) pdf_drop_obj(ctx, page);
    fz_catch(ctx) fz_rethrow(ctx);
    return keeps;
}

// The object numbers of the pages, after making sure MuPDF can look each of them
// up: a damaged tree's /Count may claim any number (and the plug-in loops over
// what the host says), and MuPDF's own lookup can loop forever on some damaged
// trees. `*pageMap` tells whether MuPDF's page array was loaded, `*lookupKeeps`
// whether a lookup in it keeps a reference.
void FindPages(fz_context* ctx, pdf_document* pdf, std::vector<int>* pages, bool* pageMap,
               bool* lookupKeeps) {
    // MuPDF's errors jump, and a jump skips destructors: the tree is destroyed
    // on the way out of its own block before the error is passed on.
    bool found = false;
    fz_var(found);
    char message[256] = "";
    {
        PageTree tree;
        fz_try(ctx) {
            pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages");
            if (pdf_is_dict(ctx, root))
                WalkPages(ctx, root, 0, &tree);
            else
                tree.damaged = true;
            if (tree.damaged) RebuildPageTree(ctx, pdf, tree.pages);
            if (!tree.pages.empty()) *pageMap = LoadPageMap(ctx, pdf, tree.pages);
            if (*pageMap) *lookupKeeps = LookupKeepsReference(ctx, pdf, tree.pages[0]);
            found = true;
        }
        fz_catch(ctx) fz_strlcpy(message, fz_caught_message(ctx), sizeof message);
        if (found) pages->swap(tree.pages);
    }
    if (!found) fz_throw(ctx, FZ_ERROR_GENERIC, "%s", message);
}

void DropMuPdfPage(fz_context* ctx, fz_page* page) {
    fz_try(ctx) fz_drop_page(ctx, page);
    fz_catch(ctx) {}
}

// `pageMap`: MuPDF holds the document's page array (see LoadPageMap), which
// goes first.
void DropPdf(fz_context* ctx, pdf_document* pdf, bool pageMap = false) {
    if (pageMap) {
        fz_try(ctx) pdf_drop_page_tree(ctx, pdf);
        fz_catch(ctx) {}
    }
    fz_try(ctx) pdf_drop_document(ctx, pdf);
    fz_catch(ctx) {}
}

ASInt32 DocGetNumPages(PDDoc doc) {
    return IsLiveDocument(doc) ? doc->pageCount : 0;
}

ASUns32 DocGetPermissions(PDDoc doc) {
    return IsLiveDocument(doc) ? doc->permissions : 0;
}

PDPage DocAcquirePage(PDDoc doc, ASInt32 index) {
    if (!IsLiveDocument(doc)) {
        Warn("PDDocAcquirePage of a document the host does not know");
        return nullptr;
    }
    if (index < 0 || index >= doc->pageCount) {
        Warn("there is no page index " + std::to_string(index) + " in " + doc->path + " (" +
             std::to_string(doc->pageCount) + " pages)");
        doc->unreadable.insert(index);   // asked for and not converted
        return nullptr;
    }
    if (PageAcquired()) PageAcquired()(static_cast<int>(index));
    auto key = std::make_pair(doc, static_cast<int>(index));
    auto found = S().pages.find(key);
    if (found != S().pages.end()) {
        ++found->second->refs;
        return found->second;
    }
    pdf_page* loaded = LoadPdfPage(doc, index);
    if (!loaded) return nullptr;
    // Positions past the device range all land on its edge: lines there run
    // into each other.
    if (DeviceBoxClamped(doc, index) && doc->clamped.insert(index).second)
        Warn("page " + std::to_string(index + 1) + " of " + doc->path +
             " reaches beyond the device range of 32767 pixels; what lies beyond is put at "
             "its edge, and lines there may run together");
    PDPage page = new _t_PDPage;
    page->doc = doc;
    page->index = index;
    page->pdfPage = loaded;
    page->page = &loaded->super;
    page->refs = 1;
    S().pages.emplace(key, page);
    S().livePages.insert(page);
    PageRecordMade(page);
    return page;
}

void DropPage(PDPage page) {
    // A content still acquired through the record goes with it: its handles
    // must not outlive the page they point into.
    ForgetPageContent(page);
    PageRecordDropped(page);
    S().pages.erase({page->doc, page->index});
    S().livePages.erase(page);
    DropMuPdfPage(HostContext(), page->page);
    delete page;
}

void PageRelease(PDPage page) {
    if (!IsLivePage(page)) {
        Warn("PDPageRelease of a page that is not acquired");
        return;
    }
    if (--page->refs == 0) DropPage(page);
}

// The layout and render boxes are both the crop box (clipped to the media box)
// in user space.
void CropBox(PDPage page, ASFixedRect* box, const char* op) {
    if (!box) return;
    *box = ASFixedRect{0, 0, 0, 0};
    if (!IsLivePage(page)) {
        Warn(std::string(op) + " of a page that is not acquired");
        return;
    }
    fz_matrix toPage;
    fz_rect user;
    float width, height;
    if (!PageGeometry(page->doc, page->index, &toPage, &user, &width, &height)) return;
    box->left = ToFixed(user.x0);
    box->top = ToFixed(user.y1);
    box->right = ToFixed(user.x1);
    box->bottom = ToFixed(user.y0);
}

void PageGetLayoutBox(PDPage page, ASFixedRect* box) {
    CropBox(page, box, "PDPageGetLayoutBox");
}

void PageGetRenderBox(PDPage page, ASFixedRect* box) {
    CropBox(page, box, "PDPageGetRenderBox");
}

}  // namespace

fz_context* HostContext() {
    static fz_context* ctx = [] {
        fz_context* made = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        if (made) {
            fz_set_warning_callback(made, QuietMuPdf, nullptr);
            fz_set_error_callback(made, QuietMuPdf, nullptr);
        }
        return made;
    }();
    return ctx;
}

int LiveAcquiredPages() {
    int live = 0;
    for (auto& entry : S().pages) live += entry.second->refs;
    return live;
}

bool IsLiveDocument(PDDoc doc) { return doc && S().docs.count(doc); }
bool IsLivePage(PDPage page) { return page && S().livePages.count(page); }

PDDoc OpenPdf(const std::string& path, const std::string& password, std::string* error) {
    if (!HasPdfHeader(path, error)) return nullptr;
    fz_context* ctx = HostContext();
    if (!ctx) {
        *error = "cannot start the PDF engine";
        return nullptr;
    }
    pdf_document* pdf = nullptr;
    fz_try(ctx) pdf = pdf_open_document(ctx, path.c_str());
    fz_catch(ctx) {
        *error = path + " is damaged and cannot be repaired (" + fz_caught_message(ctx) + ")";
        return nullptr;
    }
    int needs = 0, granted = 1, owner = 0;
    bool pageMap = false, lookupKeeps = false;
    fz_var(needs);
    fz_var(granted);
    fz_var(owner);
    fz_var(pageMap);
    fz_var(lookupKeeps);
    std::vector<int> pages;
    std::string failure;
    fz_try(ctx) {
        needs = pdf_needs_password(ctx, pdf);
        if (needs) {
            granted = pdf_authenticate_password(ctx, pdf, password.c_str());
            owner = granted & 4;
        } else if (!password.empty()) {
            // A document that opens without a password may still have an owner
            // password: the one given is tried as that.
            owner = pdf_authenticate_password(ctx, pdf, password.c_str()) & 4;
        }
        if (granted) FindPages(ctx, pdf, &pages, &pageMap, &lookupKeeps);
    }
    fz_catch(ctx) failure = fz_caught_message(ctx);
    if (!granted) {
        *error = password.empty() ? path + " needs a password: give it with --password"
                                  : "the password for " + path + " is not correct";
    } else if (!failure.empty()) {
        *error = path + " is damaged and cannot be repaired (" + failure + ")";
    } else if (pages.empty()) {
        *error = path + " is damaged and cannot be repaired (no pages found)";
    }
    if (!error->empty()) {
        DropPdf(ctx, pdf);
        return nullptr;
    }
    PDDoc doc = new _t_PDDoc;
    doc->pdf = pdf;
    doc->doc = &pdf->super;
    doc->path = AbsolutePath(path);
    doc->password = password;
    doc->pageCount = static_cast<int>(pages.size());
    doc->pageObjects = std::move(pages);
    doc->pageMap = pageMap;
    doc->lookupKeeps = lookupKeeps;
    doc->permissions = PermissionsOf(ctx, pdf, owner != 0);
    S().docs.insert(doc);
    return doc;
}

void ClosePdf(PDDoc doc) {
    if (!IsLiveDocument(doc)) return;
    for (auto it = S().pages.begin(); it != S().pages.end();) {
        PDPage page = it->second;
        ++it;
        if (page->doc != doc) continue;
        Warn("page " + std::to_string(page->index + 1) + " of " + doc->path +
             " was still acquired when the document closed");
        DropPage(page);
    }
    ForgetFile(doc);
    DocumentClosed(doc);
    ForgetBookmarks(doc);
    S().docs.erase(doc);
    DropPdf(HostContext(), doc->pdf, doc->pageMap);
    delete doc;
}

bool PageGeometry(PDDoc doc, int index, fz_matrix* userToPage, fz_rect* userBox,
                  float* width, float* height) {
    if (!IsLiveDocument(doc) || index < 0 || index >= doc->pageCount) return false;
    fz_context* ctx = HostContext();
    fz_rect box = fz_empty_rect;
    fz_matrix ctm = fz_identity;
    bool ok = true;
    pdf_obj* pageObj = nullptr;
    fz_var(pageObj);
    fz_try(ctx) {
        pageObj = pdf_load_object(ctx, doc->pdf, doc->pageObjects[static_cast<size_t>(index)]);
        pdf_page_obj_transform(ctx, pageObj, &box, &ctm);
    }
    fz_always(ctx) pdf_drop_obj(ctx, pageObj);
    fz_catch(ctx) ok = false;
    if (!ok) return false;
    fz_rect shown = fz_transform_rect(box, ctm);
    *userToPage = ctm;
    *userBox = box;
    *width = shown.x1 - shown.x0;
    *height = shown.y1 - shown.y0;
    return true;
}

namespace {

// MuPDF's page lookup gives a reference or, from its page array, the object itself.
int ObjectNumber(fz_context* ctx, pdf_obj* obj) {
    return pdf_is_indirect(ctx, obj) ? pdf_to_num(ctx, obj) : pdf_obj_parent_num(ctx, obj);
}

// The page `index` of `pdf` as the host loads it, on any context; null with
// the reason in `error` when it cannot be read.
pdf_page* LoadCheckedPage(fz_context* ctx, pdf_document* pdf, bool lookupKeeps,
                          const std::vector<int>& pageObjects, int index, char* error,
                          size_t errorSize) {
    pdf_page* loaded = nullptr;
    fz_var(loaded);
    // Loaded afresh each time, by MuPDF's page loader itself: fz_load_page would
    // hand out a page still open instead, and refuse a page past the /Count
    // that the file's own tree claims again after a repair.
    fz_try(ctx) loaded = reinterpret_cast<pdf_page*>(pdf_load_page_imp(ctx, &pdf->super, 0, index));
    fz_catch(ctx) fz_strlcpy(error, fz_caught_message(ctx), errorSize);
    if (loaded && lookupKeeps) pdf_drop_obj(ctx, loaded->obj);   // see LookupKeepsReference
    // The page found at open and no other: never another page's text. (A
    // document made without OpenPdf, as tests and benches make one, has no
    // list: its pages are MuPDF's.)
    const size_t at = static_cast<size_t>(index);
    if (loaded && at < pageObjects.size() && ObjectNumber(ctx, loaded->obj) != pageObjects[at]) {
        DropMuPdfPage(ctx, &loaded->super);
        loaded = nullptr;
        fz_strlcpy(error, "the document no longer has the page it had when opened", errorSize);
    }
    return loaded;
}

}  // namespace

pdf_page* LoadPdfPage(PDDoc doc, int index) {
    if (!doc || !doc->pdf || index < 0 || index >= doc->pageCount) return nullptr;
    char error[256] = "";
    pdf_page* loaded = LoadCheckedPage(HostContext(), doc->pdf, doc->lookupKeeps,
                                       doc->pageObjects, index, error, sizeof error);
    if (!loaded && doc->unreadable.insert(index).second)
        Warn("page " + std::to_string(index + 1) + " of " + doc->path + " cannot be read: " +
             error);
    return loaded;
}

std::vector<int> UnreadablePages(PDDoc doc) {
    if (!IsLiveDocument(doc)) return {};
    return std::vector<int>(doc->unreadable.begin(), doc->unreadable.end());
}

void RegisterDocumentProcs() {
    Implement<op::PDDocGetNumPages>(&DocGetNumPages);
    Implement<op::PDDocAcquirePage>(&DocAcquirePage);
    Implement<op::PDDocGetPermissions>(&DocGetPermissions);
    Implement<op::PDPageRelease>(&PageRelease);
    Implement<op::PDPageGetLayoutBox>(&PageGetLayoutBox);
    Implement<op::PDPageGetRenderBox>(&PageGetRenderBox);
}

PDPageMode InitialPageMode(PDDoc doc) {
    if (!IsLiveDocument(doc)) return PDUseNone;
    fz_context* ctx = HostContext();
    PDPageMode mode = PDUseNone;
    fz_try(ctx) {
        pdf_obj* catalog = pdf_dict_get(ctx, pdf_trailer(ctx, doc->pdf), PDF_NAME(Root));
        const char* name = pdf_to_name(ctx, pdf_dict_get(ctx, catalog, PDF_NAME(PageMode)));
        if (!std::strcmp(name, "UseOutlines")) mode = PDUseBookmarks;
        else if (!std::strcmp(name, "UseThumbs")) mode = PDUseThumbs;
        else if (!std::strcmp(name, "FullScreen")) mode = PDFullScreen;
    }
    fz_catch(ctx) mode = PDUseNone;
    return mode;
}

int PageCountOf(PDDoc doc) { return IsLiveDocument(doc) ? doc->pageCount : 0; }

bool OpenPdfCopy(fz_context* ctx, const std::string& path, const std::string& password,
                 const std::vector<int>& pageObjects, PdfCopy* out) {
    pdf_document* pdf = nullptr;
    fz_var(pdf);
    fz_try(ctx) pdf = pdf_open_document(ctx, path.c_str());
    fz_catch(ctx) return false;
    bool pageMap = false, lookupKeeps = false, found = false;
    fz_var(pageMap);
    fz_var(lookupKeeps);
    fz_var(found);
    std::vector<int> pages;
    fz_try(ctx) {
        const int granted = !pdf_needs_password(ctx, pdf) ||
                            pdf_authenticate_password(ctx, pdf, password.c_str());
        if (granted) {
            FindPages(ctx, pdf, &pages, &pageMap, &lookupKeeps);
            found = true;
        }
    }
    fz_catch(ctx) found = false;
    out->pdf = pdf;
    out->pageMap = pageMap;
    out->lookupKeeps = lookupKeeps;
    out->pageObjects = std::move(pages);
    if (found && out->pageObjects == pageObjects) return true;
    ClosePdfCopy(ctx, out);
    return false;
}

pdf_page* LoadPdfCopyPage(fz_context* ctx, PdfCopy* copy, int index) {
    if (!copy->pdf || index < 0 || static_cast<size_t>(index) >= copy->pageObjects.size())
        return nullptr;
    char error[256] = "";
    return LoadCheckedPage(ctx, copy->pdf, copy->lookupKeeps, copy->pageObjects, index, error,
                           sizeof error);
}

void ClosePdfCopy(fz_context* ctx, PdfCopy* copy) {
    if (copy->pdf) DropPdf(ctx, copy->pdf, copy->pageMap);
    *copy = PdfCopy();
}

void SetPageAcquireObserver(PageAcquireObserver observer) { PageAcquired() = std::move(observer); }

}  // namespace orvane::host
