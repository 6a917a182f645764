/*
 * Starts a headless engine for one test and cleans up after it. The constructor turns the options
 * into engine options, with a temporary folder standing in for a data folder that was not given,
 * and Frames then steps that engine. The log recorder is a member built before the engine, so it
 * also hears messages logged during startup. A namespace-scope constant keeps web requests on this
 * machine from static initialization on.
 */
#include "tests/support/TestWorld.h"

#include <unistd.h>

#include <atomic>
#include <random>

#include "engine/net/WebRequest.h"

namespace testing_support {

std::filesystem::path FixturesDir() { return ZB_FIXTURES_DIR; }
std::filesystem::path BuildContentDir() { return ZB_BUILD_CONTENT_DIR; }

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The process id separates parallel test runs, the counter separates folders within one run,
    // and the random part avoids leftovers of an earlier process with the same id.
    path_ = std::filesystem::temp_directory_path() /
            ("zbtest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

LogRecorder::LogRecorder() {
    // The listener captures this, so the destructor must remove it before entries goes away.
    id_ = engine::Debug::AddListener([this](const engine::LogEntry& e) { entries.push_back(e); });
}
LogRecorder::~LogRecorder() { engine::Debug::RemoveListener(id_); }

bool LogRecorder::Contains(const std::string& text) const {
    for (auto& e : entries)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

int LogRecorder::Count(engine::LogType type) const {
    int n = 0;
    for (auto& e : entries)
        if (e.type == type) ++n;
    return n;
}

TestWorld::TestWorld(WorldOptions o) {
    if (o.dataDir.empty()) {
        temp_ = std::make_unique<TempDir>();
        data_ = temp_->path() / "data";
    } else {
        data_ = o.dataDir;
    }
    engine::EngineOptions eo;
    eo.headless = true;
    eo.identifier = "com.example.testworld";
    eo.productName = "Test World";
    eo.companyName = "Tests";
    eo.contentDir = o.contentDir.empty() ? FixturesDir() : o.contentDir;
    eo.dataDir = data_;
    eo.loadModules = o.modules;
    eo.platform = o.platform;
    eo.locale = o.locale;
    eo.width = o.width;
    eo.height = o.height;
    engine::Debug::SetEchoLevel(engine::LogType::Warning);
    engine_ = std::make_unique<engine::Engine>(eo);
}

// No test reaches or waits for the outside network: content configurations name real hosts.
[[maybe_unused]] const bool kRequestsStayOnThisMachine = [] {
    engine::WebRequest::KeepRequestsOnThisMachine(true);
    return true;
}();

// The engine goes first, while the log still listens and the temporary folder still exists.
TestWorld::~TestWorld() { engine_.reset(); }

void TestWorld::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine_->Step(dt);
}

}  // namespace testing_support
