// The screenshot writer's compressor against libdeflate on the same input: the filtered rows
// of game frames (what the PNG writer hands its compressor). Frames are the PNGs in the folder
// $ZB_BENCH_FRAMES (the screenshots of a headless run), else the scene backgrounds. Each case
// reports its output size (kB) beside its time, over all frames.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Deflate.h"
#include "engine/render/Image.h"

namespace {

namespace fs = std::filesystem;

// The cast to uint8_t stops a byte of 0x80 or more from being sign-extended over the higher bits.
// Bytes 00 00 01 2C give 300. The caller must make sure four bytes exist at that offset.
uint32_t U32BE(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// The filtered rows of a frame: our PNG of it, its IDAT inflated back.
std::string FilteredRows(const engine::Image& img) {
    std::string png, error, idat;
    if (!engine::EncodePNG(img.pixels.data(), img.width, img.height, png, error)) return {};
    // Chunks start after the 8-byte signature. Each has 12 bytes around its data (length, type,
    // checksum), so an empty chunk still fits the loop's condition.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t len = U32BE(png, at);
        // The compressed stream may be split over several IDAT chunks, so the pieces are joined
        // before inflating.
        if (png.compare(at + 4, 4, "IDAT") == 0) idat.append(png, at + 8, len);
        at += 12 + len;
    }
    const bool opaque = std::all_of(img.pixels.begin(), img.pixels.end(), [](auto p) { return p.a == 255; });
    // Each row is one filter byte plus its pixels, three bytes each when opaque: 1280x720 gives
    // 720 * (1280 * 3 + 1) = 2,765,520. If this were too small, uncompress would fail and the
    // frame would come back empty.
    uLongf size = static_cast<uLongf>(img.height) * (static_cast<uLongf>(img.width) * (opaque ? 3 : 4) + 1);
    std::string rows(size, '\0');
    if (uncompress(reinterpret_cast<Bytef*>(rows.data()), &size, reinterpret_cast<const Bytef*>(idat.data()),
                   static_cast<uLong>(idat.size())) != Z_OK)
        return {};
    // uncompress has replaced the capacity in size with the number of bytes it wrote.
    rows.resize(size);
    return rows;
}

// Built on the first call and kept, so both compressors get identical input. The benchmarks call
// it before their timed loops, which keeps loading and inflating out of the results.
const std::vector<std::string>& Frames() {
    static const std::vector<std::string> frames = [] {
        std::vector<fs::path> files;
        std::error_code ec;
        if (const char* dir = std::getenv("ZB_BENCH_FRAMES")) {
            for (auto& e : fs::recursive_directory_iterator(dir, ec))
                if (e.path().extension() == ".png") files.push_back(e.path());
        } else {
            const fs::path art = fs::path(ZB_BENCH_CONTENT_DIR) / "Resources" / "Art";
            files.push_back(art / "Map" / "Background.svg");
            for (auto& e : fs::directory_iterator(art / "Scenes", ec))
                if (fs::exists(e.path() / "Background.svg")) files.push_back(e.path() / "Background.svg");
        }
        // Directory iteration has no specified order; sorting fixes the order of the frames.
        std::sort(files.begin(), files.end());
        std::vector<std::string> out;
        for (auto& f : files) {
            engine::Image img;
            std::string error;
            // A file that fails to load is left out, which shows in the "frames" counter.
            if (!engine::LoadImageFile(f.string(), 1, img, error)) continue;
            for (auto& p : img.pixels)
                p.a = 255;  // a screenshot is opaque
            auto rows = FilteredRows(img);
            if (!rows.empty()) out.push_back(std::move(rows));
        }
        return out;
    }();
    return frames;
}

// Both sizes are totals of one pass over the frames, so only the throughput is multiplied by the
// iterations.
void Report(benchmark::State& state, size_t in, size_t out) {
    state.counters["frames"] = static_cast<double>(Frames().size());
    state.counters["MB_in"] = static_cast<double>(in) / (1 << 20);
    state.counters["kB_out"] = static_cast<double>(out) / 1024;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in));
}

void BM_DeflateRunDeflater(benchmark::State& state) {
    const auto& frames = Frames();
    if (frames.empty()) return state.SkipWithError("no frames");
    size_t in = 0, out = 0;
    for (auto _ : state) {
        in = out = 0;
        for (const auto& rows : frames) {
            // A new compressor for each frame, so its construction is part of the measured time.
            engine::RunDeflater d;
            d.Add(reinterpret_cast<const uint8_t*>(rows.data()), rows.size());
            auto z = d.Finish();
            benchmark::DoNotOptimize(z.data());
            in += rows.size();
            out += z.size();
        }
    }
    Report(state, in, out);
}
BENCHMARK(BM_DeflateRunDeflater)->Unit(benchmark::kMillisecond);

void BM_DeflateLibdeflate(benchmark::State& state) {
    const auto& frames = Frames();
    if (frames.empty()) return state.SkipWithError("no frames");
    // One compressor at the level given by the benchmark's argument serves all frames; allocating
    // it is not timed.
    libdeflate_compressor* c = libdeflate_alloc_compressor(static_cast<int>(state.range(0)));
    std::string z;
    size_t in = 0, out = 0;
    for (auto _ : state) {
        in = out = 0;
        for (const auto& rows : frames) {
            // The bound is the worst case for this input size, so the output always fits.
            z.resize(libdeflate_zlib_compress_bound(c, rows.size()));
            const size_t n = libdeflate_zlib_compress(c, rows.data(), rows.size(), z.data(), z.size());
            benchmark::DoNotOptimize(z.data());
            in += rows.size();
            out += n;
        }
    }
    libdeflate_free_compressor(c);
    Report(state, in, out);
}
BENCHMARK(BM_DeflateLibdeflate)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
