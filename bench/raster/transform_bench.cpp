// Seconds of CDibImage's transforms on a 4000 x 3000 24-bit picture against
// ImageMagick's convert doing the same operation on the same picture, and the
// ratio of the two (1.00 = as fast as convert, higher = slower).
//
// convert reads the picture as raw RGB from a RAM-backed folder and writes
// nothing (null:); its figure is its run with the operation less its run
// without, so that start-up and reading are not counted against it. It works on
// one thread, as the transforms do. Run: build/bin/transform_bench [iterations];
// ORVANE_CONVERT names another convert (default /usr/bin/convert, then PATH).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_process.h"
#include "dib_image.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// A photo-like picture: smooth colour waves, fine noise and a few flat areas,
// so that every depth reduction has many colours to place.
void PaintPhoto(CDibImage& image) {
    uint32_t seed = 4711;
    auto noise = [&] { return seed = seed * 1103515245u + 12345u, int((seed >> 16) % 17) - 8; };
    auto clamp = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = image.GetBits() + size_t(y) * size_t(image.GetStride());
        for (int x = 0; x < kWidth; ++x) {
            const bool flat = (x / 500 + y / 500) % 5 == 0;
            const double r = flat ? 240 : 128 + 110 * std::sin(x / 310.0 + y / 530.0);
            const double g = flat ? 236 : 128 + 100 * std::sin(x / 470.0 - y / 290.0 + 1);
            const double b = flat ? 220 : 120 + 90 * std::cos((x + y) / 610.0);
            row[3 * x] = clamp(b + noise());
            row[3 * x + 1] = clamp(g + noise());
            row[3 * x + 2] = clamp(r + noise());
        }
    }
}

bool WriteRawRgb(const CDibImage& image, const std::string& path) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    for (int r = 0; r < kHeight; ++r) {
        const uint8_t* from = image.GetBits() + size_t(kHeight - 1 - r) * size_t(image.GetStride());
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = from[3 * x + 2];
            row[3 * x + 1] = from[3 * x + 1];
            row[3 * x + 2] = from[3 * x];
        }
        fwrite(row.data(), 1, row.size(), f);
    }
    return fclose(f) == 0;
}

std::string ConvertProgram() {
    if (const char* named = getenv("ORVANE_CONVERT")) return named;
    return access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
}

struct Operation {
    const char* name;
    std::function<bool(CDibImage&)> ours;
    std::vector<std::string> peer;   // convert's options between input and output
};

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(1, atoi(argv[1])) : 2;
    char dirTemplate[] = "/dev/shm/transform_bench_XXXXXX";
    char fallbackTemplate[] = "/tmp/transform_bench_XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) dir = mkdtemp(fallbackTemplate);
    if (!dir) return 1;
    // convert keeps pixels it has no room for in files; let those be RAM too.
    setenv("MAGICK_TEMPORARY_PATH", dir, 1);
    const std::string input = std::string(dir) + "/photo.rgb";

    CDibImage photo(kWidth, kHeight, 24, IMAGE_FORMAT_BMP);
    PaintPhoto(photo);
    if (!WriteRawRgb(photo, input)) return 1;

    const std::string convert = ConvertProgram();
    auto peerArgs = [&](const std::vector<std::string>& op) {
        std::vector<std::string> args = {convert, "-limit", "thread", "1", "-size",
                                         std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                         "-depth", "8", "rgb:" + input};
        args.insert(args.end(), op.begin(), op.end());
        args.push_back("null:");
        return args;
    };
    if (!bench::RunChild(peerArgs({})).ok) {
        fprintf(stderr, "transform_bench: %s cannot read the picture; install ImageMagick with "
                        "ORVANE_BENCH=1 scripts/install-deps.sh\n", convert.c_str());
        unlink(input.c_str());
        rmdir(dir);
        return 1;
    }

    const std::string half = std::to_string(kWidth / 2) + "x" + std::to_string(kHeight / 2) + "!";
    const std::string twice = std::to_string(kWidth * 2) + "x" + std::to_string(kHeight * 2) + "!";
    const Operation operations[] = {
        {"rotate 30 degrees", [](CDibImage& i) { return i.Rotate(30); }, {"-rotate", "30"}},
        {"bilinear to half", [](CDibImage& i) { return i.Resize(kWidth / 2, kHeight / 2, false); },
         {"-filter", "Triangle", "-resize", half}},
        {"bilinear to double", [](CDibImage& i) { return i.Resize(kWidth * 2, kHeight * 2, false); },
         {"-filter", "Triangle", "-resize", twice}},
        {"reduce to 8 bits", [](CDibImage& i) { return i.ReduceDepth(8, nullptr); }, {"+dither", "-colors", "256"}},
        {"reduce to 4 bits", [](CDibImage& i) { return i.ReduceDepth(4, nullptr); }, {"+dither", "-colors", "16"}},
        {"reduce to 1 bit", [](CDibImage& i) { return i.ReduceDepth(1, nullptr); }, {"+dither", "-monochrome"}},
    };

    printf("picture %d x %d, 24 bits; best of %d runs each; convert on one thread, reading raw RGB,\n"
           "its start-up and reading (%s) taken off; ratio = ours / convert\n",
           kWidth, kHeight, iterations, "the same run without the operation");
    printf("%-20s %10s %12s %10s %7s\n", "operation", "ours s", "convert s", "read s", "ratio");
    int status = 0;
    for (const Operation& op : operations) {
        double ours = 1e30, peer = 1e30, baseline = 1e30;
        for (int i = 0; i < iterations; ++i) {
            CDibImage image(IMAGE_FORMAT_BMP);
            image.CopyFrom(&photo);
            const auto t0 = std::chrono::steady_clock::now();
            if (!op.ours(image)) status = 1;
            ours = std::min(ours, bench::Seconds(t0));
            const bench::ChildRun withOp = bench::RunChild(peerArgs(op.peer));
            const bench::ChildRun without = bench::RunChild(peerArgs({}));
            if (!withOp.ok || !without.ok) status = 1;
            peer = std::min(peer, withOp.seconds);
            baseline = std::min(baseline, without.seconds);
        }
        const double peerOp = std::max(peer - baseline, 1e-6);
        printf("%-20s %10.3f %12.3f %10.3f %7.2f\n", op.name, ours, peerOp, baseline, ours / peerOp);
        fflush(stdout);
    }
    unlink(input.c_str());
    rmdir(dir);
    if (status) fprintf(stderr, "transform_bench: an operation failed\n");
    return status;
}
