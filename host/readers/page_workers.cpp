#include "page_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_internal.h"

namespace orvane::host {
namespace {

std::atomic<int> g_failIndex{-1};
std::atomic<int> g_failCount{0};
long g_used = 0;
long g_failed = 0;

// A worker's MuPDF store: its fonts and images between pages. Enough for the
// fonts of a document; a smaller store only costs reloading.
constexpr size_t kWorkerStore = 8u << 20;

enum class State { Queued, Running, Done };

struct Job {
    State state = State::Queued;
    std::unique_ptr<PageReading> reading;   // when done: null if the preparation failed
};

struct Pool {
    std::string path;
    std::string password;
    std::vector<int> pageObjects;   // the pages the host found at open
    int pageCount = 0;
    int mainRepaired = 0;   // the host's document had been repaired when the pool began

    std::mutex mutex;
    std::condition_variable work;    // a job was queued, or the pool stops
    std::condition_variable ready;   // a job is done
    std::map<int, Job> jobs;         // by page index
    std::deque<int> queue;           // jobs not begun, in the order to begin them
    unsigned parts = 0;
    DrawingAsked drawing;            // for the jobs that draw
    bool stop = false;
    // A document was repaired after it was opened: readings made before and
    // after a repair need not agree, so nothing prepared is used any more.
    bool diverged = false;
    std::vector<std::thread> threads;
};

std::map<PDDoc, std::unique_ptr<Pool>>& Pools() {
    static std::map<PDDoc, std::unique_ptr<Pool>> pools;
    return pools;
}

void Quiet(void*, const char*) {}

bool TakeFailure(int index) {
    if (g_failIndex.load() != index) return false;
    if (g_failCount.fetch_sub(1) > 0) return true;
    g_failCount = 0;
    return false;
}

// The reading of one page on a worker's own document; null when the page
// cannot be loaded (or a test says it fails).
std::unique_ptr<PageReading> Prepare(fz_context* ctx, PdfCopy* pdf, int index, unsigned parts,
                                     const DrawingAsked& drawing) {
    if (TakeFailure(index)) return nullptr;
    pdf_page* page = LoadPdfCopyPage(ctx, pdf, index);
    if (!page) return nullptr;
    return ReadAndDropPage(ctx, page, parts, drawing);
}

void Serve(Pool* pool, fz_context* ctx, PdfCopy* pdf) {
    const int repairedAtOpen = pdf_was_repaired(ctx, pdf->pdf);
    for (;;) {
        int index = 0;
        unsigned parts = 0;
        DrawingAsked drawing;
        {
            std::unique_lock<std::mutex> lock(pool->mutex);
            pool->work.wait(lock, [&] { return pool->stop || !pool->queue.empty(); });
            if (pool->stop) return;
            index = pool->queue.front();
            pool->queue.pop_front();
            pool->jobs[index].state = State::Running;
            parts = pool->parts;
            drawing = pool->drawing;
        }
        std::unique_ptr<PageReading> reading = Prepare(ctx, pdf, index, parts, drawing);
        const bool repaired = pdf_was_repaired(ctx, pdf->pdf) != repairedAtOpen;
        std::lock_guard<std::mutex> lock(pool->mutex);
        if (repaired) pool->diverged = true;
        auto found = pool->jobs.find(index);
        if (found != pool->jobs.end()) {
            found->second.state = State::Done;
            if (!repaired && reading && reading->clean) found->second.reading = std::move(reading);
        }
        pool->ready.notify_all();
        if (repaired) return;   // this document is no longer the one the host opened
    }
}

// A worker: its own context, its own document, then jobs until the pool stops.
// A worker that cannot start claims no job, so the host reads those pages.
void Work(Pool* pool) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, kWorkerStore);
    if (!ctx) return;
    fz_set_warning_callback(ctx, Quiet, nullptr);
    fz_set_error_callback(ctx, Quiet, nullptr);
    // What the worker keeps across a longjmp lives outside its fz_try frames.
    auto pdf = std::make_unique<PdfCopy>();
    if (OpenPdfCopy(ctx, pool->path, pool->password, pool->pageObjects, pdf.get())) {
        Serve(pool, ctx, pdf.get());
        ClosePdfCopy(ctx, pdf.get());
    }
    pdf.reset();
    fz_drop_context(ctx);
}

Pool* PoolOf(PDDoc doc) {
    auto found = Pools().find(doc);
    return found == Pools().end() ? nullptr : found->second.get();
}

Pool* StartPool(PDDoc doc) {
    auto pool = std::make_unique<Pool>();
    pool->path = doc->path;
    pool->password = doc->password;
    pool->pageObjects = doc->pageObjects;
    pool->pageCount = doc->pageCount;
    pool->mainRepaired = pdf_was_repaired(HostContext(), doc->pdf);
    Pool* raw = pool.get();
    Pools().emplace(doc, std::move(pool));
    const int workers = std::min(PageJobs() - 1, std::max(doc->pageCount - 1, 0));
    try {
        for (int i = 0; i < workers; ++i) raw->threads.emplace_back(Work, raw);
    } catch (...) {
        // Fewer threads than asked for: the ones started do the work.
    }
    return raw;
}

// With the lock held: after a repair of the host's document nothing prepared
// before it is used.
bool Usable(Pool* pool, PDDoc doc) {
    if (!pool->diverged && pdf_was_repaired(HostContext(), doc->pdf) != pool->mainRepaired)
        pool->diverged = true;
    if (pool->diverged) {
        for (auto it = pool->jobs.begin(); it != pool->jobs.end();)
            it = it->second.state == State::Running ? std::next(it) : pool->jobs.erase(it);
        pool->queue.clear();
    }
    return !pool->diverged;
}

}  // namespace

int PageJobs() { return std::max(1, Config().jobs); }

int DefaultPageJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

void PrepareAfter(PDDoc doc, int index, unsigned parts, const DrawingAsked& drawing) {
    if (PageJobs() <= 1 || !parts || !IsLiveDocument(doc) || doc->pageCount < 2) return;
    try {
        Pool* pool = PoolOf(doc);
        if (!pool) pool = StartPool(doc);
        if (pool->threads.empty()) return;
        std::lock_guard<std::mutex> lock(pool->mutex);
        if (!Usable(pool, doc)) return;
        if ((parts & kPartDrawing) && !(pool->drawing == drawing)) {
            // Drawings prepared for another matrix or size are of no use.
            for (auto it = pool->jobs.begin(); it != pool->jobs.end();)
                it = it->second.state == State::Done ? pool->jobs.erase(it) : std::next(it);
            pool->drawing = drawing;
        }
        pool->parts = parts;
        // Two pages ahead per worker: enough to find each page ready, few
        // enough to keep memory flat; one where each holds a page's pixels.
        const int ahead = (parts & kPartDrawing ? 1 : 2) * int(pool->threads.size());
        const int last = std::min(index + ahead, pool->pageCount - 1);
        for (auto it = pool->jobs.begin(); it != pool->jobs.end();) {
            const bool inside = it->first >= index && it->first <= last;
            it = inside || it->second.state == State::Running ? std::next(it) : pool->jobs.erase(it);
        }
        auto& queue = pool->queue;
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [&](int i) { return !pool->jobs.count(i); }),
                    queue.end());
        for (int i = index + 1; i <= last; ++i) {
            if (pool->jobs.count(i)) continue;
            pool->jobs[i];
            queue.push_back(i);
        }
        pool->work.notify_all();
    } catch (...) {
        // Out of memory: the pages are read on demand.
    }
}

std::unique_ptr<PageReading> TakePrepared(PDDoc doc, int index, unsigned parts) {
    Pool* pool = PoolOf(doc);
    if (!pool) return nullptr;
    std::unique_lock<std::mutex> lock(pool->mutex);
    if (!Usable(pool, doc)) return nullptr;
    auto found = pool->jobs.find(index);
    if (found == pool->jobs.end()) return nullptr;
    if (found->second.state == State::Queued) {
        // Not begun: the host reads it now rather than wait for a worker.
        auto& queue = pool->queue;
        queue.erase(std::remove(queue.begin(), queue.end(), index), queue.end());
        pool->jobs.erase(found);
        return nullptr;
    }
    pool->ready.wait(lock, [&] { return found->second.state == State::Done; });
    std::unique_ptr<PageReading> reading = std::move(found->second.reading);
    pool->jobs.erase(found);
    if (!reading) ++g_failed;
    if (pool->diverged || !reading || (reading->parts & parts) != parts) return nullptr;
    ++g_used;
    return reading;
}

void StopPageWorkers(PDDoc doc) {
    auto found = Pools().find(doc);
    if (found == Pools().end()) return;
    Pool* pool = found->second.get();
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->stop = true;
        pool->work.notify_all();
    }
    for (std::thread& t : pool->threads) t.join();
    Pools().erase(found);
}

int PreparedReadings() {
    int n = 0;
    for (auto& entry : Pools()) {
        std::lock_guard<std::mutex> lock(entry.second->mutex);
        for (auto& job : entry.second->jobs)
            if (job.second.reading) ++n;
    }
    return n;
}

void SettlePreparations() {
    for (auto& entry : Pools()) {
        Pool* pool = entry.second.get();
        std::unique_lock<std::mutex> lock(pool->mutex);
        // Bounded: workers that could not open the document claim no job.
        pool->ready.wait_for(lock, std::chrono::seconds(30), [&] {
            if (pool->stop || pool->diverged) return true;
            for (auto& job : pool->jobs)
                if (job.second.state != State::Done) return false;
            return true;
        });
    }
}

long PreparedReadingsUsed() { return g_used; }
long PreparationsFailed() { return g_failed; }

void FailPreparationOf(int index) {
    g_failCount = 1;
    g_failIndex = index;
}

}  // namespace orvane::host
