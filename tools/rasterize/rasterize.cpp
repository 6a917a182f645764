// rasterize: makes the ready-made rasters of every SVG under a folder (the content build's
// resource folder), on all cores; pictures whose raster is up to date are left alone.
//   rasterize DIR
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Image.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rasterize DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    // The list is complete before the threads start and is not changed afterwards, so workers read
    // it without a lock.
    std::vector<fs::path> svgs;
    for (auto& e : fs::recursive_directory_iterator(argv[1], ec))
        if (e.is_regular_file() && e.path().extension() == ".svg") svgs.push_back(e.path());
    if (ec) {
        std::fprintf(stderr, "rasterize: %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::atomic<size_t> next{0};
    std::atomic<int> made{0}, failed{0};
    std::mutex out;
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker. A worker stops when its
        // index is past the end, so a slow picture holds up only the thread that drew it.
        for (size_t i; (i = next++) < svgs.size();) {
            std::string error;
            switch (engine::MakeSvgRaster(svgs[i], error)) {
                case engine::RasterMade::Made:
                    ++made;
                    break;
                case engine::RasterMade::UpToDate:
                    break;
                case engine::RasterMade::Failed: {
                    std::lock_guard lock(out);
                    std::fprintf(stderr, "rasterize: error: %s\n", error.c_str());
                    ++failed;
                    break;
                }
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into
    // one thread. With 3 pictures on 8 cores, the loop below starts 3 threads; with no pictures,
    // none.
    const size_t n = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
    std::vector<std::thread> pool;
    for (size_t t = 0; t < std::min(n, svgs.size()); ++t)
        pool.emplace_back(work);
    // The workers use this function's locals by reference, so all must end before the totals are
    // read and main returns.
    for (auto& t : pool)
        t.join();
    if (made) std::printf("content: %d of %zu rasters made\n", made.load(), svgs.size());
    return failed ? 1 : 0;
}
