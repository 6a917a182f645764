// Every input a fuzz target once failed on (tests/fixtures/fuzz/<target>/) and every seed of
// its corpus, replayed through the same reader in the normal build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/fuzz/FuzzTargets.h"

namespace {

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(FuzzRegressions, EveryKnownInputReadsWithoutHarm) {
    for (const fuzz::Target& t : fuzz::Targets()) {
        auto files = FilesIn(std::filesystem::path(ZB_FUZZ_DIR) / "corpus" / t.name);
        EXPECT_FALSE(files.empty()) << "no seed corpus for " << t.name;
        for (auto& f : FilesIn(std::filesystem::path(ZB_FIXTURES_DIR) / "fuzz" / t.name))
            files.push_back(f);
        for (auto& f : files) {
            SCOPED_TRACE(f.string());
            std::ifstream in(f, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string bytes = ss.str();
            EXPECT_EQ(t.entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        }
    }
}
