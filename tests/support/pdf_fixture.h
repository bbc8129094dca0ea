// Small PDFs written by the tests themselves, through MuPDF's PDF-writing API,
// so every fixture shows its content in the test that uses it.
//
// Every page offers these standard fonts (WinAnsiEncoding unless noted):
//   /F1 Helvetica   /F2 Times-Roman   /F3 Courier   /F4 Helvetica-Bold
//   /F5 Times-Italic   /F6 Symbol (built-in encoding)
// and whatever a page adds in `resources`, a PDF dictionary text merged into
// the page's resource dictionary (for colour spaces, XObjects, ...).
#pragma once

#include <string>
#include <vector>

struct fz_context;
struct pdf_document;
struct pdf_obj;

namespace fixture {

struct Page {
    double width = 612;
    double height = 792;
    int rotate = 0;
    std::string content;      // the content stream, as text
    std::string resources;    // e.g. "<< /ColorSpace << /CS0 /DeviceCMYK >> >>"
};

struct Encryption {
    bool enabled = false;
    // Permission bits of the standard security handler: -1 allows everything;
    // clear bit 0x10 to forbid copying.
    int permissions = -1;
    std::string userPassword;
    std::string ownerPassword = "owner";
};

// An item of the document outline; its title is UTF-8.
struct Bookmark {
    std::string title;
    std::vector<Bookmark> children;
};

struct Pdf {
    std::vector<Page> pages;
    Encryption encryption;
    std::vector<Bookmark> outline;   // none: the document has no /Outlines
};

// Writes the document to `path`; throws std::runtime_error with MuPDF's message.
void WritePdf(const Pdf& pdf, const std::string& path);

// A page with one line of Helvetica text at (x, y) in user space.
Page TextPage(const std::string& text, double x = 72, double y = 720, double size = 12);

// A fresh directory under the system temp folder ($TMPDIR, else /tmp). It is
// removed with all it holds when the process that made it exits, unless
// ORVANE_KEEP_TEST_FILES is set (to look at what a failing test wrote).
std::string TempDir(const std::string& name);

// Reads a whole file as bytes ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// Writes `bytes` to `path`; throws std::runtime_error when it cannot.
void WriteBytes(const std::string& path, const std::string& bytes);

// A fresh folder (as TempDir makes) as the current directory while it lives;
// then the one before.
class TempCurrentDir {
public:
    explicit TempCurrentDir(const std::string& name);
    ~TempCurrentDir();
    TempCurrentDir(const TempCurrentDir&) = delete;
    TempCurrentDir& operator=(const TempCurrentDir&) = delete;
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_, saved_;
};

// `name` set to `value` in the environment while it lives; then as it was
// before, unset if it was.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool hadOld_ = false;
};

// PDF string literal of `text`: parentheses and backslashes escaped.
std::string PdfString(const std::string& text);

// For tests that edit a written fixture through MuPDF: `text` parsed as one
// PDF object of `doc` (the caller drops it); a syntax error is thrown on `ctx`.
pdf_obj* ParseObject(fz_context* ctx, pdf_document* doc, const std::string& text);

// Likewise a new stream object of `doc` holding `data` as it is, with the
// dictionary `dictText`: the indirect reference to it (the caller drops it).
pdf_obj* NewStream(fz_context* ctx, pdf_document* doc, const std::string& dictText,
                   const std::string& data);

}  // namespace fixture
