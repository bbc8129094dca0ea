// Opens fixture PDFs for the word finder tests as the host holds them.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host_document.h"
#include "pdf_fixture.h"

namespace wordsfixture {

// A document opened through the host's MuPDF context; closed by the destructor.
class OpenDoc {
public:
    // Writes the PDF to a temporary folder and opens that file. A MuPDF error is recorded as a
    // test failure and the constructor still finishes, so the document may be null or its page
    // count unset afterwards.
    explicit OpenDoc(const fixture::Pdf& pdf, const std::string& name = "words") {
        const std::string path = fixture::TempDir(name) + "/doc.pdf";
        fixture::WritePdf(pdf, path);
        fz_context* ctx = orvane::host::HostContext();
        // The flag lasts as long as the process, so it counts on HostContext returning the same
        // context each time.
        static bool registered = false;
        fz_document* doc = nullptr;
        // fz_try is built on setjmp; without fz_var the value assigned inside the block could be
        // lost when an error jumps out of it.
        fz_var(doc);
        fz_try(ctx) {
            if (!registered) {
                fz_register_document_handlers(ctx);
                registered = true;
            }
            doc = fz_open_document(ctx, path.c_str());
            m_doc.pageCount = fz_count_pages(ctx, doc);
        }
        fz_catch(ctx) {
            ADD_FAILURE() << fz_caught_message(ctx);
        }
        m_doc.doc = doc;
        // This is a view of the same document without a reference of its own, so the destructor
        // drops m_doc.doc alone.
        m_doc.pdf = doc ? pdf_specifics(ctx, doc) : nullptr;
        m_doc.path = path;
    }
    ~OpenDoc() {
        fz_context* ctx = orvane::host::HostContext();
        fz_try(ctx) fz_drop_document(ctx, m_doc.doc);
        // The error is swallowed here because nothing may escape from a destructor.
        fz_catch(ctx) {}
    }
    // Points into this object, so a word finder made from it must be destroyed first.
    PDDoc doc() { return &m_doc; }

    // Loads page `index` (the caller drops it with DropPage).
    fz_page* LoadPage(int index) {
        // Returns null after a failed load, with the failure already recorded.
        fz_context* ctx = orvane::host::HostContext();
        fz_page* page = nullptr;
        fz_var(page);
        fz_try(ctx) page = fz_load_page(ctx, m_doc.doc, index);
        fz_catch(ctx) ADD_FAILURE() << fz_caught_message(ctx);
        return page;
    }
    static void DropPage(fz_page* page) {
        fz_context* ctx = orvane::host::HostContext();
        fz_try(ctx) fz_drop_page(ctx, page);
        fz_catch(ctx) {}
    }

private:
    _t_PDDoc m_doc;
};

inline fixture::Page ContentPage(const std::string& content, const std::string& resources = "") {
    fixture::Page page;
    page.content = content;
    page.resources = resources;
    return page;
}

}  // namespace wordsfixture
