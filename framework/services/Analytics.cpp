/*
 * Takes named usage events, checks the name and hands them to a list of delegates; the two sinks
 * defined here translate the fields for the analytics SDK and for the engine's own service. The
 * shared state starts itself: the first call that reaches S() hooks the scene-change event and
 * queues the start event. A scene change passes through the screen handlers, which may rewrite the
 * name, and then leaves as a LogScreen event on the same path as the others. RegisterAnalytics
 * ties each sink to an engine start phase.
 */
#include "framework/services/Analytics.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "framework/core/AwakeStatic.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Utils.h"
#include "sdk/analytics/AnalyticsService.h"

namespace framework {

std::string AnalyticsEventName(AnalyticsEvents e) {
    switch (e) {
        case AnalyticsEvents::StartApplication:
            return "StartApplication";
        case AnalyticsEvents::CloseApplication:
            return "CloseApplication";
        case AnalyticsEvents::LogScreen:
            return "LogScreen";
        case AnalyticsEvents::Promo:
            return "Promo";
        case AnalyticsEvents::VersionApplication:
            return "VersionApplication";
        case AnalyticsEvents::Custom:
            return "Custom";
        case AnalyticsEvents::LevelComplete:
            return "LevelComplete";
        case AnalyticsEvents::DownloadFromServer:
            return "DownloadFromServer";
        case AnalyticsEvents::Notification:
            return "Notification";
    }
    return std::to_string(static_cast<int>(e));
}

// The flag is set before the two registrations, so a call to S() made from inside them finds the
// state started and does not register twice.
AnalyticsManager::State& AnalyticsManager::S() {
    State& s = *state_;
    if (!s.started) {
        s.started = true;
        engine::SceneManager::activeSceneChanged() +=
            engine::Delegate<void(engine::Scene, engine::Scene)>(&AnalyticsManager::OnActiveSceneChanged);
        // Queued instead of logged here because S() may be running inside the first AddSink,
        // before that sink is in the list; an event sent at once would reach nobody.
        NextFrameCall::Add(NextFrameCall::Action(&AnalyticsManager::LogStartApplication));
    }
    return s;
}

void AnalyticsManager::Touch() {
    S();
}

void AnalyticsManager::Log(AnalyticsEvents event_name, const std::string& value) {
    // An empty value becomes null fields, not an empty message. Otherwise the text goes under
    // "message", the key both sinks look up for a screen name.
    if (value.empty()) {
        Log(AnalyticsEventName(event_name), nullptr);
        return;
    }
    AnalyticsFields fields{{"message", value}};
    Log(AnalyticsEventName(event_name), &fields);
}

void AnalyticsManager::Log(const std::string& event_name, const AnalyticsFields* fields) {
    State& s = S();
    // The length is counted in bytes, 1 to 40. The test comes before the platform check, so a bad
    // name is reported on desktop too.
    if (event_name.empty() || event_name.size() > 40) {
        engine::Debug::LogError(std::string(log_tag) + "Invalid parameter name: Param names can be 1.." +
                                "40" + " characters long!");
        return;
    }
    if (!engine::Application::isMobilePlatform()) return;
    // Iterates over a copy, so a sink may add or remove sinks while it runs without breaking the
    // loop; the change counts from the next event.
    auto sinks = s.sinks;
    for (auto& h : sinks) {
        // Caught per sink, so one that throws a standard exception does not keep the event from
        // those after it.
        try {
            h(event_name, fields);
        } catch (const std::exception& e) {
            Utils::LogException(e, log_tag);
        }
    }
}

bool AnalyticsManager::validateParam(const std::string& param) {
    // One space, colon or dot anywhere fails the name: "level_id" passes, "level.id" does not.
    if (param.find_first_of(" :.") != std::string::npos) {
        engine::Debug::LogError(
            std::string(log_tag) +
            "Invalid parameter name: Param names may only contain alphanumeric characters and "
            "underscores '_', and must start with an alphabetic character.\nName: " +
            param);
        return false;
    }
    return true;
}

// Integers keep all their digits, while a double takes the stream's default of six significant
// digits: 0.1234567 becomes 0.123457.
static std::string FieldText(const AnalyticsField& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    std::ostringstream ss;
    ss << std::get<double>(v);
    return ss.str();
}

// The map is sorted by key, so the order of insertion does not show: b=2 and a=x give "a:x;b:2".
// Null and empty fields both give an empty string.
std::string AnalyticsManager::ConvertFieldsToString(const AnalyticsFields* fields) {
    if (!fields || fields->empty()) return "";
    std::string out;
    for (auto& [k, v] : *fields)
        out += (out.empty() ? "" : ";") + k + ":" + FieldText(v);
    return out;
}

void AnalyticsManager::LogStartApplication() {
    Log("StartApplication", nullptr);
}

void AnalyticsManager::OnActiveSceneChanged(engine::Scene, engine::Scene next) {
    State& s = S();
    std::string name = next.name();
    if (name == "None") return;
    // With mode 2 the scene "Level" is reported as "Level_2"; zero or a negative mode leaves the
    // name as it is.
    if (s.gameMode > 0) {
        name += '_';
        name += std::to_string(s.gameMode);
    }
    // Handlers get the name by reference and run in the order they were added, so each sees the
    // edits of those before it. One that empties the name suppresses the LogScreen event below.
    auto handlers = s.screenHandlers;
    for (auto& h : handlers) {
        try {
            h(name, next);
        } catch (const std::exception& e) {
            Utils::LogException(e, "AnalyticsManager OnScreenViewLog");
        }
    }
    if (name.empty()) return;
    AnalyticsFields fields{{"message", name}};
    Log("LogScreen", &fields);
}

void AnalyticsManager::AddSink(EventHandler h) {
    auto& sinks = S().sinks;
    if (std::find(sinks.begin(), sinks.end(), h) == sinks.end()) sinks.push_back(std::move(h));
}
void AnalyticsManager::RemoveSink(const EventHandler& h) {
    auto& sinks = S().sinks;
    auto it = std::find(sinks.begin(), sinks.end(), h);
    if (it != sinks.end()) sinks.erase(it);
}
void AnalyticsManager::AddScreenViewHandler(ScreenViewHandler h) {
    // Unlike AddSink this does not look for duplicates: a handler added twice runs twice and needs
    // two removals.
    S().screenHandlers.push_back(std::move(h));
}
void AnalyticsManager::RemoveScreenViewHandler(const ScreenViewHandler& h) {
    auto& l = S().screenHandlers;
    auto it = std::find(l.begin(), l.end(), h);
    if (it != l.end()) l.erase(it);
}
int AnalyticsManager::game_mode() {
    return S().gameMode;
}
void AnalyticsManager::SetGameMode(int mode) {
    S().gameMode = mode;
}

// ---- the SDK sink -------------------------------------------------------------------

static sdk::AnalyticsValue SdkParameter(const AnalyticsField* v) {
    if (!v) return int64_t{0};
    if (auto* i = std::get_if<int64_t>(v)) return *i;
    if (auto* d = std::get_if<double>(v)) return *d;
    std::string s = std::get<std::string>(*v);
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    // A text of blanks only becomes empty; the npos test must come first, since substr would throw
    // on that position. Trimming before the cut keeps leading blanks from using up the 100 bytes.
    s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    if (s.size() > 100) s.resize(100);
    return s;
}

bool AnalyticsSdk::subscribed() {
    return *subscribed_;
}

void AnalyticsSdk::Subscribe() {
    if (*subscribed_) return;
    *subscribed_ = true;
    engine::Debug::Log(std::string(AnalyticsManager::log_tag) + "analytics SDK sink subscribed");
    AnalyticsManager::AddSink(AnalyticsManager::EventHandler(&AnalyticsSdk::Log));
}

void AnalyticsSdk::Log(const std::string& rawEvent, const AnalyticsFields* fields) {
    try {
        std::string event = rawEvent.size() > 40 ? rawEvent.substr(0, 40) : rawEvent;
        if (event == "CloseApplication" || event == "StartApplication") {
            sdk::AnalyticsService::LogEvent(event);
            return;
        }
        // A screen event is renamed to the SDK's screen view: "message" becomes the screen name
        // and the other fields go along. Without fields it falls through and is sent as plain
        // "LogScreen".
        if (event == "LogScreen" && fields && !fields->empty()) {
            sdk::AnalyticsParams p;
            auto msg = fields->find("message");
            p[sdk::AnalyticsService::ParameterScreenName] =
                msg != fields->end() ? FieldText(msg->second) : std::string();
            p[sdk::AnalyticsService::ParameterScreenClass] = std::string("game.scene");
            for (auto& [k, v] : *fields)
                if (k != "message") p[k] = SdkParameter(&v);
            sdk::AnalyticsService::LogEvent(sdk::AnalyticsService::EventScreenView, p);
            return;
        }
        sdk::AnalyticsParams p;
        if (fields)
            for (auto& [k, v] : *fields)
                p[k] = SdkParameter(&v);
        sdk::AnalyticsService::LogEvent(event, p);
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    }
}

// ---- the engine sink ----------------------------------------------------------------

void AnalyticsEngineLog::Subscrbe() {
    AwakeStatic::Done(typeid(AnalyticsEngineLog));
    if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer) {
        sdk::EngineAnalyticsService::SetLimitUserTracking(true);
        sdk::EngineAnalyticsService::SetDeviceStatsEnabled(false);
    }
    AnalyticsManager::EventHandler h(&AnalyticsEngineLog::Log);
    // AddSink alone already refuses a duplicate; removing first means a repeated call moves the
    // sink to the end of the list.
    AnalyticsManager::RemoveSink(h);
    AnalyticsManager::AddSink(h);
}

void AnalyticsEngineLog::Log(const std::string& event, const AnalyticsFields* fields) {
    if (event == "CloseApplication" || event == "StartApplication") {
        sdk::EngineAnalyticsService::CustomEvent(event);
        return;
    }
    if (event == "LogScreen") {
        // Here a screen event without fields is dropped, while the SDK sink still sends it.
        if (!fields || fields->empty()) return;
        auto msg = fields->find("message");
        sdk::EngineAnalyticsService::CustomEvent(
            "LogScreen", {{"screen", msg != fields->end() ? FieldText(msg->second) : std::string()}});
        return;
    }
    sdk::AnalyticsParams data;
    if (fields)
        for (auto& [k, v] : *fields) {
            const std::string& key = k;  // a structured binding is not captured by lambdas everywhere
            // Each value keeps its own type and full text; the trimming and cutting of
            // SdkParameter do not apply to this sink.
            std::visit([&](auto&& x) { data[key] = x; }, v);
        }
    sdk::EngineAnalyticsService::CustomEvent(event, data);
}

void RegisterAnalytics() {
    // This sink joins before the scene loads, and its AddSink also starts the facade, so scene
    // changes are being listened to from then on.
    engine::RegisterEntryPoint(engine::EntryPhase::BeforeSceneLoad, "AnalyticsEngineLog.Subscrbe",
                               [] { AnalyticsEngineLog::Subscrbe(); });
    engine::RegisterEntryPoint(
        engine::EntryPhase::AfterSceneLoad, "AnalyticsSdk.Subscribe", [] { AnalyticsSdk::Subscribe(); }, 70);
}

}  // namespace framework
