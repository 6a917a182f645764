/*
 * Turns analytics calls into JSON lines appended to one local file. LogEvent and CustomEvent both
 * pass their arguments to AnalyticsLog::Append and differ only in the sink name, so the two
 * services share a file and its size limit. Append opens the file anew for each event and keeps
 * nothing in memory between calls. The two engine flags live in a separate static, reached through
 * their setters and getters.
 */
#include "sdk/analytics/AnalyticsService.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"

namespace sdk {

namespace {
struct EngineState {
    bool limitTracking = false;
    bool deviceStats = true;
};
engine::Static<EngineState> g_engine;
}  // namespace

void AnalyticsLog::Append(const std::string& sink, const std::string& event, const AnalyticsParams& params) {
    std::string dir = engine::Application::persistentDataPath();
    if (dir.empty()) return;
    nlohmann::json line;
    line["time"] = static_cast<double>(engine::Time::realtimeSinceStartup());
    line["sink"] = sink;
    line["event"] = event;
    nlohmann::json p = nlohmann::json::object();
    for (auto& [k, v] : params) {
        const std::string& key = k;  // a structured binding is not captured by lambdas everywhere
        // The visit stores each alternative under its own JSON type: an int64_t 3 is written as 3,
        // a string "3" keeps its quotes.
        std::visit([&](auto&& x) { p[key] = x; }, v);
    }
    line["params"] = p;
    std::filesystem::path file = std::filesystem::path(dir) / file_name;
    std::error_code ec;
    // On failure file_size returns the largest uintmax_t, which also exceeds max_bytes; without
    // the !ec test a missing file would be rotated.
    if (std::filesystem::file_size(file, ec) > max_bytes && !ec) {
        std::filesystem::path old = file;
        old += ".1";
        // The rename replaces an earlier .1 file, so one older part is kept at most.
        std::filesystem::rename(file, old, ec);
        if (ec) {
            // The log must stay bounded even when the older half cannot be kept.
            engine::Debug::LogWarning("analytics: cannot move " + file.string() + " aside (" + ec.message() +
                                      "); starting it again");
            std::filesystem::resize_file(file, 0, ec);
        }
    }
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (!out) {
        engine::Debug::LogWarning("analytics: cannot write " + file.string());
        return;
    }
    out << line.dump() << "\n";
}

void AnalyticsService::LogEvent(const std::string& name, const AnalyticsParams& params) {
    AnalyticsLog::Append("sdk", name, params);
}

void EngineAnalyticsService::CustomEvent(const std::string& name, const AnalyticsParams& data) {
    AnalyticsLog::Append("engine", name, data);
}

void EngineAnalyticsService::SetLimitUserTracking(bool limit) { g_engine->limitTracking = limit; }
void EngineAnalyticsService::SetDeviceStatsEnabled(bool enabled) { g_engine->deviceStats = enabled; }
bool EngineAnalyticsService::limitUserTracking() { return g_engine->limitTracking; }
bool EngineAnalyticsService::deviceStatsEnabled() { return g_engine->deviceStats; }

}  // namespace sdk
