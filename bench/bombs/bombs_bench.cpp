// Time and peak memory of `orvane -f html` on content bombs: small PDFs whose
// deflated page content repeats a drawing operator millions of times. The
// target: each run's peak memory under 100 MB (a page cut by the limits ends
// the run with status 1 and its alert). Beside them, for time only, a page of
// 100,000 words each in a colour of its own, whose styles are found in constant
// time; its memory is the host's word list, much as the text export's.
//
// Usage: bombs_bench [--keep DIR]
#include <zlib.h>

#include <cstdio>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_process.h"
#include "pdf_fixture.h"
#include "raw_pdf.h"

namespace {

constexpr long kTargetPeakKiB = 100 * 1024;

// A one-page PDF whose content stream is `content`, deflated.
std::string DeflatedPagePdf(const std::string& content) {
    uLongf size = compressBound(uLong(content.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(content.data()),
              uLong(content.size()), 9);
    packed.resize(size);
    fixture::RawPdf pdf;
    pdf.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    pdf.objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    pdf.objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                     "/Resources << /Font << /F1 5 0 R >> >> >>";
    pdf.objects[4] = "<< /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
                     "\nendstream";
    pdf.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    return pdf.Bytes();
}

std::string Repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

std::string DistinctRules(size_t count) {
    std::string out;
    char op[64];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(op, sizeof op, "%zu %zu m %zu %zu l S\n", i % 600, (i / 600) % 780, i % 600, (i / 600) % 780 + 5);
        out += op;
    }
    return out;
}

std::string OnePath(size_t segments) {
    std::string out = "0 0 m\n";
    char op[48];
    for (size_t i = 0; i < segments; ++i) {
        std::snprintf(op, sizeof op, "%zu %zu l\n", i % 600, (i / 600) % 780);
        out += op;
    }
    return out + "S\n";
}

std::string WordsInOwnColours(size_t words) {
    std::string out = "BT /F1 10 Tf\n";
    char op[96];
    for (size_t i = 0; i < words; ++i) {
        std::snprintf(op, sizeof op, "%.2f %.2f %.2f rg 1 0 0 1 %zu %zu Tm (w%zu) Tj\n", (i % 100) / 100.0,
                      (i / 100 % 100) / 100.0, (i / 10000 % 100) / 100.0, 20 + (i % 20) * 28,
                      780 - (i / 20 % 390) * 2, i);
        out += op;
    }
    return out + "ET\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = fixture::TempDir("bombs_bench");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) dir = argv[++i];
    // Each fixture is made by a process of its own: a command started from
    // this one counts this process's peak memory as its own.
    struct Bomb {
        const char* name;
        std::function<std::string()> content;
        bool memoryTarget;
    } bombs[] = {
        {"rules1m", [] { return Repeated("0 0 m 1 1 l S\n", 1000000); }, true},
        {"rules20m", [] { return Repeated("0 0 m 1 1 l S\n", 20000000); }, true},
        {"distinct1m", [] { return DistinctRules(1000000); }, true},
        {"onepath2m", [] { return OnePath(2000000); }, true},
        {"colours100k", [] { return WordsInOwnColours(100000); }, false},
    };
    std::printf("%-12s %10s %8s %9s %12s %s\n", "fixture", "PDF bytes", "seconds", "peak MB", "HTML bytes", "");
    int failed = 0;
    for (Bomb& b : bombs) {
        const std::string pdfPath = dir + "/" + b.name + ".pdf";
        const bool made = bench::InChild([&] {
            const std::string pdf = DeflatedPagePdf(b.content());
            FILE* f = std::fopen(pdfPath.c_str(), "wb");
            const bool written = f && std::fwrite(pdf.data(), 1, pdf.size(), f) == pdf.size();
            if (f) std::fclose(f);
            return written;
        });
        if (!made) {
            std::printf("%-12s cannot be written\n", b.name);
            ++failed;
            continue;
        }
        const long pdfBytes = bench::FileSize(pdfPath);
        const bench::ChildRun run =
            bench::RunChild({ORVANE_BIN_DIR "/orvane", "-q", "-f", "html", "-o", dir + "/" + b.name + ".html", pdfPath});
        std::string upper = b.name;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        const bool within = !b.memoryTarget || run.peakKiB < kTargetPeakKiB;
        failed += within ? 0 : 1;
        std::printf("%-12s %10ld %8.2f %9.1f %12ld %s\n", b.name, pdfBytes, run.seconds, run.peakKiB / 1024.0,
                    bench::FileSize(dir + "/" + upper + "-0001.html"), within ? "" : "over 100 MB");
    }
    return failed ? 1 : 0;
}
