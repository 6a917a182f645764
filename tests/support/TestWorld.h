#pragma once
// A fresh world per test: temporary data folder, content from the fixtures (or the build's
// content), modules off unless asked for, and a log recorder.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace testing_support {

std::filesystem::path FixturesDir();
std::filesystem::path BuildContentDir();
// A fresh empty folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    std::vector<engine::LogEntry> entries;
    bool Contains(const std::string& text) const;
    int Count(engine::LogType type) const;

private:
    int id_;
};

struct WorldOptions {
    std::filesystem::path contentDir;  // empty: fixtures
    bool modules = false;
    engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxPlayer;
    std::filesystem::path dataDir;  // empty: a fresh temporary one
    std::string locale = "en_US.UTF-8";
    // The screen in pixels; logic tests use a small one so drawn frames stay cheap.
    int width = 1280, height = 720;
};

class TestWorld {
public:
    explicit TestWorld(WorldOptions o = {});
    ~TestWorld();
    engine::Engine& engine() { return *engine_; }
    engine::Engine* operator->() { return engine_.get(); }
    const std::filesystem::path& dataDir() const { return data_; }
    // Steps n frames of dt seconds.
    void Frames(int n, float dt = 1.0f / 60.0f);
    // Steps until cond() or the time limit (seconds of frames); false on timeout.
    template <class F>
    bool RunUntil(F cond, float limitSeconds = 10.0f, float dt = 1.0f / 60.0f) {
        for (float t = 0; t < limitSeconds; t += dt) {
            if (cond()) return true;
            engine_->Step(dt);
        }
        return cond();
    }
    LogRecorder log;

private:
    std::unique_ptr<TempDir> temp_;
    std::filesystem::path data_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
