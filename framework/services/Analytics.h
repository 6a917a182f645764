#pragma once
// Usage events (application start, every screen shown) through one facade that validates
// them and hands them to the subscribed sinks. Events flow only on phone platforms.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Scene.h"
#include "engine/core/Statics.h"

namespace framework {

enum class AnalyticsEvents {
    StartApplication = 0,
    CloseApplication = 1,
    LogScreen = 2,
    Promo = 3,
    VersionApplication = 4,
    Custom = 7,
    LevelComplete = 10,
    DownloadFromServer = 11,
    Notification = 12,
};
std::string AnalyticsEventName(AnalyticsEvents e);

using AnalyticsField = std::variant<std::string, int64_t, double>;
using AnalyticsFields = std::map<std::string, AnalyticsField>;

class AnalyticsManager {
public:
    using EventHandler = engine::Delegate<void(const std::string&, const AnalyticsFields*)>;
    using ScreenViewHandler = engine::Delegate<void(std::string&, engine::Scene)>;
    static constexpr const char* log_tag = "Analytics ► ";

    static void Log(AnalyticsEvents event_name, const std::string& value);
    static void Log(const std::string& event_name, const AnalyticsFields* fields);
    static bool validateParam(const std::string& param);
    static std::string ConvertFieldsToString(const AnalyticsFields* fields);
    static void LogStartApplication();
    static void OnActiveSceneChanged(engine::Scene current, engine::Scene next);

    static void AddSink(EventHandler h);
    static void RemoveSink(const EventHandler& h);
    static void AddScreenViewHandler(ScreenViewHandler h);
    static void RemoveScreenViewHandler(const ScreenViewHandler& h);
    static int game_mode();
    static void SetGameMode(int mode);
    // Makes sure the facade has started (scene-change listening, the start event).
    static void Touch();

private:
    struct State {
        bool started = false;
        std::vector<EventHandler> sinks;
        std::vector<ScreenViewHandler> screenHandlers;
        int gameMode = 0;
    };
    static State& S();
    static inline engine::Static<State> state_;
};

// Forwards events to the analytics SDK.
class AnalyticsSdk {
public:
    static void Subscribe();
    static void Log(const std::string& event, const AnalyticsFields* fields);
    static bool subscribed();

private:
    static inline engine::Static<bool> subscribed_{false};
};

// Forwards events to the engine's own analytics service.
class AnalyticsEngineLog {
public:
    static void Subscrbe();
    static void Log(const std::string& event, const AnalyticsFields* fields);
};

}  // namespace framework
