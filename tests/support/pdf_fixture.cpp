/*
 * Turns a plain description of pages, outline and encryption into a PDF through MuPDF, and gives
 * tests temporary folders, files, environment values and a current directory to work in. WritePdf
 * makes a context for one call and hands it to Build, which adds fonts, pages and outline in that
 * order and then saves. MuPDF reports errors by a long jump, so cleanup sits in fz_always blocks;
 * WritePdf turns the error into a C++ exception, while ParseObject and NewStream leave it on the
 * caller's context. TempDir records its folders in one process-wide list, used to remove them at
 * normal exit.
 */
#include "pdf_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace fixture {
namespace {

// `key` is the name a content stream selects with Tf, `base` the /BaseFont. With `winAnsi` false
// no /Encoding is written and the font's built-in one applies, which Symbol needs because its
// glyphs are not those of WinAnsiEncoding.
struct StdFont {
    const char* key;
    const char* base;
    bool winAnsi;
};
const StdFont kFonts[] = {
    {"F1", "Helvetica", true},    {"F2", "Times-Roman", true}, {"F3", "Courier", true},
    {"F4", "Helvetica-Bold", true}, {"F5", "Times-Italic", true}, {"F6", "Symbol", false},
};

// Changes `into` in place. A value of `from` wins, except where both sides hold a dictionary:
// those are merged key by key, so a /Font entry that adds /F9 keeps /F1 to /F6. Keys and values
// read here are borrowed and must not be dropped.
void MergeDict(fz_context* ctx, pdf_obj* into, pdf_obj* from) {
    int n = pdf_dict_len(ctx, from);
    for (int i = 0; i < n; ++i) {
        pdf_obj* key = pdf_dict_get_key(ctx, from, i);
        pdf_obj* val = pdf_dict_get_val(ctx, from, i);
        pdf_obj* have = pdf_dict_get(ctx, into, key);
        if (pdf_is_dict(ctx, have) && pdf_is_dict(ctx, val))
            MergeDict(ctx, have, val);
        else
            pdf_dict_put(ctx, into, key, val);
    }
}

// Adds `items` under the outline node `parent` (an indirect object), linked
// both ways as writers link them.
void AddOutlineItems(fz_context* ctx, pdf_document* doc, pdf_obj* parent, const std::vector<Bookmark>& items) {
    // Owns a reference to the item just added until its /Next can be set. The last one is dropped
    // after the loop.
    pdf_obj* previous = nullptr;
    for (const Bookmark& b : items) {
        pdf_obj* item = pdf_add_new_dict(ctx, doc, 6);
        pdf_dict_put_text_string(ctx, item, PDF_NAME(Title), b.title.c_str());
        pdf_dict_put(ctx, item, PDF_NAME(Parent), parent);
        if (previous) {
            pdf_dict_put(ctx, item, PDF_NAME(Prev), previous);
            pdf_dict_put(ctx, previous, PDF_NAME(Next), item);
        } else {
            pdf_dict_put(ctx, parent, PDF_NAME(First), item);
        }
        // Overwritten for each item, so the final one stands. For items A and B, /First is A,
        // /Last is B, A's /Next is B and B's /Prev is A.
        pdf_dict_put(ctx, parent, PDF_NAME(Last), item);
        AddOutlineItems(ctx, doc, item, b.children);
        // A positive /Count shows the item open; a leaf gets none.
        if (!b.children.empty()) pdf_dict_put_int(ctx, item, PDF_NAME(Count), static_cast<int64_t>(b.children.size()));
        pdf_drop_obj(ctx, previous);
        previous = item;
    }
    pdf_drop_obj(ctx, previous);
}

void AddOutline(fz_context* ctx, pdf_document* doc, const std::vector<Bookmark>& items) {
    if (items.empty()) return;
    pdf_obj* outlines = pdf_add_new_dict(ctx, doc, 4);
    fz_try(ctx) {
        pdf_dict_put(ctx, outlines, PDF_NAME(Type), PDF_NAME(Outlines));
        AddOutlineItems(ctx, doc, outlines, items);
        pdf_dict_put_int(ctx, outlines, PDF_NAME(Count), static_cast<int64_t>(items.size()));
        // The catalog is reached through the trailer's /Root. This link makes the tree part of the
        // document, and it keeps the outline alive after the local reference is dropped.
        pdf_dict_put(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(Outlines), outlines);
    }
    fz_always(ctx) pdf_drop_obj(ctx, outlines);
    fz_catch(ctx) fz_rethrow(ctx);
}

void Build(fz_context* ctx, const Pdf& spec, const std::string& path) {
    pdf_document* doc = pdf_create_document(ctx);
    fz_buffer* contents = nullptr;
    pdf_obj* resources = nullptr;
    pdf_obj* extra = nullptr;
    // These three change inside fz_try and are read in fz_always. Without fz_var a long jump could
    // leave them with stale register values, and the cleanup would drop the wrong thing.
    fz_var(contents);
    fz_var(resources);
    fz_var(extra);
    fz_try(ctx) {
        // Made once and put into the resources of each page. The fonts in it are indirect objects,
        // so ten pages still share six font objects.
        pdf_obj* fonts = pdf_new_dict(ctx, doc, 8);
        pdf_obj* fontRefs[sizeof kFonts / sizeof kFonts[0]];
        for (size_t i = 0; i < sizeof kFonts / sizeof kFonts[0]; ++i) {
            pdf_obj* font = pdf_new_dict(ctx, doc, 4);
            pdf_dict_put(ctx, font, PDF_NAME(Type), PDF_NAME(Font));
            pdf_dict_put(ctx, font, PDF_NAME(Subtype), PDF_NAME(Type1));
            pdf_dict_put_name(ctx, font, PDF_NAME(BaseFont), kFonts[i].base);
            if (kFonts[i].winAnsi)
                pdf_dict_put(ctx, font, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
            // Both calls take over the reference they are given, so the loop has nothing left to
            // drop.
            fontRefs[i] = pdf_add_object_drop(ctx, doc, font);
            pdf_dict_puts_drop(ctx, fonts, kFonts[i].key, fontRefs[i]);
        }
        for (const Page& page : spec.pages) {
            resources = pdf_new_dict(ctx, doc, 4);
            pdf_dict_put(ctx, resources, PDF_NAME(Font), fonts);
            if (!page.resources.empty()) {
                extra = ParseObject(ctx, doc, page.resources);
                MergeDict(ctx, resources, extra);
                pdf_drop_obj(ctx, extra);
                // Set to null after the drop, as `resources` and `contents` are below: fz_always
                // drops all three again, and an error on a later page would otherwise free them
                // twice.
                extra = nullptr;
            }
            contents = fz_new_buffer_from_copied_data(
                ctx, reinterpret_cast<const unsigned char*>(page.content.data()),
                page.content.size());
            fz_rect box = fz_make_rect(0, 0, static_cast<float>(page.width),
                                       static_cast<float>(page.height));
            // pdf_add_page only makes the page object; pdf_insert_page puts it into the page tree.
            // Position -1 means the end, so the pages keep the order of `spec.pages`.
            pdf_obj* pageObj = pdf_add_page(ctx, doc, box, page.rotate, resources, contents);
            pdf_insert_page(ctx, doc, -1, pageObj);
            pdf_drop_obj(ctx, pageObj);
            pdf_drop_obj(ctx, resources);
            resources = nullptr;
            fz_drop_buffer(ctx, contents);
            contents = nullptr;
        }
        pdf_drop_obj(ctx, fonts);
        AddOutline(ctx, doc, spec.outline);

        pdf_write_options opts = pdf_default_write_options;
        if (spec.encryption.enabled) {
            opts.do_encrypt = PDF_ENCRYPT_RC4_128;
            opts.permissions = spec.encryption.permissions;
            // The passwords go into fixed arrays inside `opts`; one that is too long is cut to
            // fit, with its terminating zero.
            fz_strlcpy(opts.upwd_utf8, spec.encryption.userPassword.c_str(),
                       sizeof opts.upwd_utf8);
            fz_strlcpy(opts.opwd_utf8, spec.encryption.ownerPassword.c_str(),
                       sizeof opts.opwd_utf8);
        }
        pdf_save_document(ctx, doc, path.c_str(), &opts);
    }
    fz_always(ctx) {
        fz_drop_buffer(ctx, contents);
        pdf_drop_obj(ctx, resources);
        pdf_drop_obj(ctx, extra);
        pdf_drop_document(ctx, doc);
    }
    fz_catch(ctx) fz_rethrow(ctx);
}

}  // namespace

void WritePdf(const Pdf& pdf, const std::string& path) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) throw std::runtime_error("cannot create a MuPDF context");
    // The message belongs to the context, so it is copied out before the context is dropped. The
    // C++ exception is thrown only after that, outside the fz_try block, whose bookkeeping it
    // would otherwise bypass.
    std::string error;
    fz_try(ctx) Build(ctx, pdf, path);
    fz_catch(ctx) error = fz_caught_message(ctx);
    fz_drop_context(ctx);
    if (!error.empty()) throw std::runtime_error("fixture " + path + ": " + error);
}

Page TextPage(const std::string& text, double x, double y, double size) {
    Page page;
    // With the default arguments, "Hi" gives "BT /F1 12 Tf 72 720 Td (Hi) Tj ET". The page keeps
    // its default size of 612 x 792.
    std::ostringstream out;
    out << "BT /F1 " << size << " Tf " << x << " " << y << " Td " << PdfString(text)
        << " Tj ET\n";
    page.content = out.str();
    return page;
}

pdf_obj* ParseObject(fz_context* ctx, pdf_document* doc, const std::string& text) {
    // The stream reads the bytes of `text` in place, without a copy. That holds because it is
    // dropped before this function returns.
    fz_stream* stm = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(text.data()),
                                    text.size());
    pdf_lexbuf lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf, PDF_LEXBUF_SMALL);
    pdf_obj* obj = nullptr;
    fz_try(ctx) obj = pdf_parse_stm_obj(ctx, doc, stm, &lexbuf);
    fz_always(ctx) {
        pdf_lexbuf_fin(ctx, &lexbuf);
        fz_drop_stream(ctx, stm);
    }
    fz_catch(ctx) fz_rethrow(ctx);
    return obj;
}

pdf_obj* NewStream(fz_context* ctx, pdf_document* doc, const std::string& dictText,
                   const std::string& data) {
    // Parsed before fz_try: if the text is malformed, the error leaves here with nothing yet to
    // release.
    pdf_obj* dict = ParseObject(ctx, doc, dictText);
    fz_buffer* buf = nullptr;
    pdf_obj* ref = nullptr;
    fz_var(buf);
    fz_try(ctx) {
        buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(data.data()),
                                             data.size());
        // The final 1 says the data is already in its stored form, so a /Filter in `dictText` is
        // kept and must describe `data` as given.
        ref = pdf_add_stream(ctx, doc, buf, dict, 1);
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, dict);
        fz_drop_buffer(ctx, buf);
    }
    fz_catch(ctx) fz_rethrow(ctx);
    return ref;
}

namespace {

namespace fs = std::filesystem;

// Tests take permissions away from folders on purpose; give them back to the
// owner, so that everything below can be listed and removed.
void OpenUp(const fs::path& folder) {
    std::error_code ec;
    // Comes before the listing, which needs read and search permission. Errors go to `ec` and are
    // not thrown, since this runs from a destructor.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::directory_iterator it(folder, ec), end;
    // is_directory follows links, so the symlink test keeps the walk from changing permissions
    // outside the folder.
    for (; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) OpenUp(it->path());
}

// The folders this process made; a child forked by a test that exits
// normally must not remove what its parent still uses.
class Made {
public:
    void Add(const std::string& folder) {
        std::lock_guard<std::mutex> lock(mutex_);
        folders_.push_back(folder);
    }
    ~Made() {
        const char* keep = std::getenv("ORVANE_KEEP_TEST_FILES");
        // An empty variable counts as unset.
        if (getpid() != owner_ || (keep && *keep)) return;
        for (const std::string& folder : folders_) {
            OpenUp(folder);
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }

private:
    // Taken when the object is made; a forked child inherits the value and so no longer matches
    // it.
    const pid_t owner_ = getpid();
    std::mutex mutex_;
    std::vector<std::string> folders_;
};

// Made on first use and destroyed at normal exit; a process that ends by _exit or a signal skips
// the removal.
Made& MadeFolders() {
    static Made made;
    return made;
}

}  // namespace

std::string TempDir(const std::string& name) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvane-" + name + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it gets its own copy and `pattern` stays
    // whole for the error message.
    std::string buf = pattern;
    Made& made = MadeFolders();
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create " + pattern);
    made.Add(buf);
    return buf;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::ostringstream out;
    // An empty file only sets the fail bit on `out`, and the result is still "". A caller cannot
    // tell it from an unreadable file.
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // One test covers opening, writing and flushing, as the fail state persists. Without the
    // flush, a full disk might show only in the destructor, where the error is lost.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

TempCurrentDir::TempCurrentDir(const std::string& name) : dir_(TempDir(name)) {
    // With a null buffer getcwd allocates the result, hence the free.
    char* cwd = getcwd(nullptr, 0);
    if (cwd) saved_ = cwd;
    std::free(cwd);
    EXPECT_EQ(chdir(dir_.c_str()), 0);
}

// The current directory belongs to the whole process, so nested objects must end in reverse order.
// The folder itself stays until exit.
TempCurrentDir::~TempCurrentDir() { EXPECT_EQ(chdir(saved_.c_str()), 0); }

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name.c_str());
    // Tells a variable that was set but empty from one that was unset. The old value is copied
    // because setenv may invalidate the pointer.
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (hadOld_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

std::string PdfString(const std::string& text) {
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

}  // namespace fixture
