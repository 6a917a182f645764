#pragma once
// Stand-ins for the outside analytics SDK and the engine's analytics service. Each event is
// appended as one JSON line to `analytics.jsonl` in the user's data folder:
//   {"time": 12.5, "sink": "sdk", "event": "screen_view", "params": {...}}
// with typed values. Nothing that identifies the device or the child is ever recorded; the
// file is capped in size (the older half moves to analytics.jsonl.1).
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace sdk {

using AnalyticsValue = std::variant<std::string, int64_t, double>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

class AnalyticsLog {
public:
    static constexpr const char* file_name = "analytics.jsonl";
    static constexpr uintmax_t max_bytes = 1024 * 1024;
    static void Append(const std::string& sink, const std::string& event, const AnalyticsParams& params);
};

// The analytics SDK: named events with typed parameters and a standard screen-view event.
class AnalyticsService {
public:
    static constexpr const char* EventScreenView = "screen_view";
    static constexpr const char* ParameterScreenName = "screen_name";
    static constexpr const char* ParameterScreenClass = "screen_class";
    static void LogEvent(const std::string& name, const AnalyticsParams& params = {});
};

// The engine's own analytics service: custom events with a data dictionary.
class EngineAnalyticsService {
public:
    static void CustomEvent(const std::string& name, const AnalyticsParams& data = {});
    static void SetLimitUserTracking(bool limit);
    static void SetDeviceStatsEnabled(bool enabled);
    static bool limitUserTracking();
    static bool deviceStatsEnabled();
};

}  // namespace sdk
