// The plug-in's page engine on arbitrary page content: the bytes are the content
// stream of a one-page PDF (with the standard fonts and a colour space or two
// in its resources), which the host opens in a document window; the page then
// goes through the text and the HTML page writers as the exports call them
// (words, text layout, rules, regions, spans, the page document). Nothing may
// crash, hang or leak, and every page and page content the engine acquires
// goes back to the host.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExportCommand.h"
#include "PageWriters.h"
#include "page_content.h"
#include "host.h"
#include "host_calls.h"
#include "host_document.h"
#include "PlugInMain.h"
#include "raw_pdf.h"

namespace {

const char* const kFonts[] = {"Helvetica", "Times-Roman", "Courier", "Helvetica-Bold", "Times-Italic", "Symbol"};

// The page around `content`: the fonts as /F1 to /F6, two colour spaces.
std::string PdfAround(const uint8_t* content, size_t size) {
    fixture::RawPdf pdf;
    pdf.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    pdf.objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    pdf.objects[3] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
        "/F2 6 0 R /F3 7 0 R /F4 8 0 R /F5 9 0 R /F6 10 0 R >> /ColorSpace << /CS0 /DeviceCMYK /CS1 /DeviceRGB "
        ">> >> >>";
    pdf.objects[4] = fixture::StreamBody(std::string(reinterpret_cast<const char*>(content), size));
    int number = 5;
    for (const char* font : kFonts)
        pdf.objects[number++] = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + font +
                                (std::string(font) == "Symbol" ? "" : " /Encoding /WinAnsiEncoding") + " >>";
    return pdf.Bytes();
}

// The host with the plug-in linked in, started once. The document and the
// page written are named after this process in the current directory, where
// the engine writes its temporary and diagnostic files too: scripts/fuzz.sh
// runs this target in a scratch folder.
const std::string& StartOnce() {
    static std::string base;
    if (!base.empty()) return base;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) abort();
    base = std::string(cwd) + "/engine-page-" + std::to_string(getpid());
    orvane::host::StartHost();
    orvane::host::SetWarningSink([](const std::string&) {});
    orvane::host::SetAlertSink([](const orvane::host::AlertRecord&) {});
    std::string error;
    if (!orvane::host::LoadPlugInEntry(&PlugInMain, "Orvane (linked in)", &error)) abort();
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& base = StartOnce();
    const std::string path = base + ".pdf";
    const std::string pdf = PdfAround(data, size);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(pdf.data(), 1, pdf.size(), file);
    std::fclose(file);

    orvane::host::OpenResult opened = orvane::host::OpenDocument(path);
    if (opened.doc) {
        AVDoc window = opened.doc;
        PDDoc doc = AVDocGetPDDoc(window);
        g_textFile = std::fopen("/dev/null", "wb");
        if (g_textFile) {
            ExportTextPage(window, doc, 0, "PAGE.txt");
            std::fclose(g_textFile);
            g_textFile = nullptr;
        }
        ExportHtmlPage(window, doc, 0, base.c_str());
        if (orvane::host::LiveAcquiredPages() != 0 || orvane::host::LiveAcquiredContents() != 0) abort();
        orvane::host::CloseDocument(window);
    }
    // MuPDF keeps what it may use again (fonts, glyphs) in its store; emptied,
    // each run frees what it took, and the leak check need not scan the heap
    // after every input.
    fz_empty_store(orvane::host::HostContext());
    unlink(path.c_str());
    unlink((base + "-0001.html").c_str());
    return 0;
}
