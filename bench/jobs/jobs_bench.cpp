// The whole command as a user runs it, `orvane -j 1` (every page read in turn)
// and `orvane` with its default page workers, for each output form, beside the
// established tools on the same document: wall time and peak memory of each
// child process, best of three, and the two orvane runs' files compared byte
// for byte. --memory measures the peak at 100, 1,000 and 5,000 pages instead.
//
// Usage: jobs_bench [PAGES] [--keep DIR] [--forms text,html,png] [--memory]
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_process.h"
#include "pdf_fixture.h"
#include "run_orvane.h"

namespace {

// ORVANE_BIN_DIR must be defined by the build as a quoted string, since it is joined to "/orvane"
// by literal concatenation.
const std::string kOrvane = ORVANE_BIN_DIR "/orvane";

// Builds and writes the document inside the callable given to bench::InChild and passes its result
// on; callers stop when it is false.
bool MakeDocument(fixture::Pdf (*make)(int), int pages, const std::string& path) {
    return bench::InChild([&] {
        fixture::WritePdf(make(pages), path);
        return true;
    });
}

// Every file of `a` is in `b` with the same bytes, and no other.
bool SameFiles(const std::string& a, const std::string& b) {
    // The name lists are compared whole, so the byte comparison below can walk `fa` alone. Two
    // empty folders count as a difference, so runs that wrote nothing cannot pass as equal.
    const std::vector<std::string> fa = fixture::Files(a), fb = fixture::Files(b);
    if (fa != fb || fa.empty()) {
        std::printf("  the runs wrote different files (%zu and %zu)\n", fa.size(), fb.size());
        return false;
    }
    // -1 is taken as "no difference". The first file that differs ends the walk, so later ones are
    // not named.
    for (const std::string& f : fa)
        if (bench::FirstDifference(a + "/" + f, b + "/" + f) != -1) {
            std::printf("  %s differs\n", f.c_str());
            return false;
        }
    return true;
}

// Merges the rounds field by field: least wall time, the CPU time of that same round, highest
// peak, and ok only if every round was ok. Rounds of 2.0 s (cpu 6.0), 1.5 s (cpu 5.0) and 1.8 s
// (cpu 4.0) give 1.5 s with cpu 5.0, not 4.0.
bench::ChildRun Best(const std::vector<std::string>& args, const std::string& cwd, int rounds) {
    bench::ChildRun best;
    best.seconds = 1e30;
    best.ok = true;
    for (int i = 0; i < rounds; ++i) {
        bench::ChildRun r = bench::RunChild(args, cwd);
        best.ok = best.ok && r.ok;
        // Has to stand before the minimum is updated; after it the comparison could never hold and
        // the CPU time would never be taken.
        if (r.seconds < best.seconds) best.cpuSeconds = r.cpuSeconds;
        best.seconds = std::min(best.seconds, r.seconds);
        best.peakKiB = std::max(best.peakKiB, r.peakKiB);
    }
    return best;
}

void Print(const char* label, const bench::ChildRun& r) {
    if (r.ok)
        std::printf("  %-34s %8.3f s  cpu %7.3f s  peak %7ld KiB\n", label, r.seconds, r.cpuSeconds, r.peakKiB);
    else std::printf("  %-34s failed or not installed\n", label);
}

// `name` is both the value of -f and the start of the folder names; `ext` only ends the output
// file, as in -f text writing out.txt under text-j1.
struct Form {
    const char* name;
    const char* ext;
};

// One form: orvane -j 1, orvane with workers, the peers; returns false when
// the two orvane runs disagree.
bool RunForm(const Form& form, const std::string& pdf, const std::string& dir, int pages,
             const std::vector<std::pair<const char*, std::vector<std::string>>>& peers) {
    std::printf("%s, %d pages\n", form.name, pages);
    // Each run gets its own folder because both write the same file name, which also lets
    // SameFiles match files by name.
    const std::string one = dir + "/" + form.name + "-j1", many = dir + "/" + form.name + "-jN";
    mkdir(one.c_str(), 0755);
    mkdir(many.c_str(), 0755);
    const std::string out = std::string("out.") + form.ext;
    bench::ChildRun alone = Best({kOrvane, "-q", "-j", "1", "-f", form.name, "-o", out, pdf}, one, 3);
    bench::ChildRun workers = Best({kOrvane, "-q", "-f", form.name, "-o", out, pdf}, many, 3);
    Print("orvane -j 1", alone);
    Print("orvane (default jobs)", workers);
    // Below 1 the workers are faster: 4.0 s alone and 1.0 s with workers print 0.25.
    if (alone.ok && workers.ok)
        std::printf("  %-34s %8.2f  (target 0.3 or less)\n", "default / -j 1 wall time", workers.seconds / alone.seconds);
    // Files are compared only when both runs succeeded, so a failed run is reported as DIFFERENT
    // and makes the function return false.
    const bool same = alone.ok && workers.ok && SameFiles(one, many);
    std::printf("  %-34s %s\n", "output byte for byte", same ? "the same" : "DIFFERENT");
    for (const auto& peer : peers) {
        // A peer that fails or is not installed only loses its figures; it does not change the
        // result of the form.
        bench::ChildRun r = Best(peer.second, dir, 3);
        Print(peer.first, r);
        // This ratio has the peer below the line, so above 1 means orvane -j 1 is slower: 3.0 s
        // against 2.0 s prints 1.50.
        if (r.ok && alone.ok)
            std::printf("  %-34s %8.2f  (cpu %.2f)\n", (std::string("-j 1 / ") + peer.first).c_str(),
                        alone.seconds / r.seconds, alone.cpuSeconds / r.cpuSeconds);
    }
    return same;
}

// Runs each size once per setting, not best of three. A failed run is marked in its row and the
// table goes on; only a document that cannot be made ends it with 1.
int Memory(const std::string& dir) {
    std::printf("peak memory of orvane -f text (KiB)\n  %8s %10s %10s\n", "pages", "-j 1", "default");
    for (int pages : {100, 1000, 5000}) {
        const std::string pdf = dir + "/manual-" + std::to_string(pages) + ".pdf";
        if (!MakeDocument(bench::ManualDocument, pages, pdf)) return 1;
        bench::ChildRun one = bench::RunChild({kOrvane, "-q", "-j", "1", "-o", "m1.txt", pdf}, dir);
        bench::ChildRun many = bench::RunChild({kOrvane, "-q", "-o", "mN.txt", pdf}, dir);
        std::printf("  %8d %10ld %10ld%s\n", pages, one.peakKiB, many.peakKiB, one.ok && many.ok ? "" : "  (a run failed)");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int pages = 400;
    std::string dir, forms = "text,html,png";
    bool memory = false;
    // Whatever is not a known option with its value is read as the page count, and a word that is
    // no number becomes 0 and is raised to 1.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) dir = argv[++i];
        else if (std::strcmp(argv[i], "--forms") == 0 && i + 1 < argc) forms = argv[++i];
        else if (std::strcmp(argv[i], "--memory") == 0) memory = true;
        else pages = std::max(1, std::atoi(argv[i]));
    }
    if (dir.empty()) dir = fixture::TempDir("jobs-bench");
    // Leaves before the two regular documents are made, so PAGES and --forms have no effect with
    // --memory.
    if (memory) return Memory(dir);
    const std::string manual = dir + "/manual.pdf", report = dir + "/report.pdf";
    if (!MakeDocument(bench::ManualDocument, pages, manual) || !MakeDocument(bench::ReportDocument, pages, report)) {
        std::fprintf(stderr, "cannot write the documents in %s\n", dir.c_str());
        return 1;
    }
    std::printf("documents: %s (%ld bytes), %s (%ld bytes)\n", manual.c_str(), bench::FileSize(manual),
                report.c_str(), bench::FileSize(report));
    // RunForm stands on the left of && below so that each chosen form still runs after an earlier
    // one disagreed; `same` on the left would skip it.
    bool same = true;
    // Forms are looked up as substrings, so their order and separators in --forms do not matter.
    if (forms.find("text") != std::string::npos)
        same = RunForm({"text", "txt"}, manual, dir, pages,
                       {{"mutool draw -F txt", {"mutool", "draw", "-q", "-F", "txt", "-o", dir + "/mutool.txt", manual}},
                        {"pdftotext -layout", {"pdftotext", "-layout", manual, dir + "/pdftotext.txt"}}}) && same;
    if (forms.find("html") != std::string::npos) {
        same = RunForm({"html", "html"}, manual, dir, pages,
                       {{"pdftohtml -c", {"pdftohtml", "-c", "-q", manual, dir + "/poppler-manual"}},
                        {"mutool convert -F html", {"mutool", "convert", "-F", "html", "-o", dir + "/mutool-manual.html", manual}}}) && same;
        // Pages without pictures: text and ruled tables only.
        mkdir((dir + "/report").c_str(), 0755);
        // The form name is html again, so a folder of its own keeps these html-j1 and html-jN
        // apart from those of the manual.
        same = RunForm({"html", "html"}, report, dir + "/report", pages,
                       {{"mutool convert -F html", {"mutool", "convert", "-F", "html", "-o", dir + "/mutool-report.html", report}}}) && same;
    }
    if (forms.find("png") != std::string::npos) {
        // The page view's default width: fit-width zoom 65536/51000 of 612 points.
        const std::string width = "786";
        same = RunForm({"png", "png"}, manual, dir, pages,
                       {{"mutool draw (PNG, same width)", {"mutool", "draw", "-q", "-w", width, "-o", dir + "/mutool-%d.png", manual}}}) && same;
    }
    return same ? 0 : 1;
}
