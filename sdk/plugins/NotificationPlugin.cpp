/*
 * Keeps a list of scheduled notifications in a JSON file and logs each one when its time comes.
 * Game code reaches it through the native bridge, whose calls add entries, drop those of other app
 * versions or list them as text. A system in the input phase looks for due entries about once a
 * second. The file is the only copy of the list: each operation loads it whole, and those that
 * change it write it whole again. Only the replaceable clock is held in memory.
 */
#include "sdk/plugins/NotificationPlugin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/platform/NativeBridge.h"

namespace sdk {

namespace fs = std::filesystem;
using engine::Json;

namespace {

constexpr const char* kTag = "NotificationPlugin ► ";

std::mutex& ClockMutex() {
    static std::mutex m;
    return m;
}
// An empty function means the system clock. Access it only with ClockMutex held.
std::function<int64_t()>& Clock() {
    static std::function<int64_t()> c;
    return c;
}

// The data folder of the running world; none without one.
fs::path File() {
    // The empty path is the signal for "no storage": Load then returns an empty list and Store
    // writes nothing.
    if (!engine::Engine::Current()) return {};
    return fs::path(engine::Application::persistentDataPath()) / NotificationPlugin::file_name;
}

// Whole seconds only: 90500 ms becomes 90 s and prints as 1970-01-01 00:01:30 UTC.
std::string UtcText(int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char s[32];
    std::strftime(s, sizeof s, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return s;
}

// Only an integer id is required; other fields that are absent or of the wrong type become empty
// text or 0. The json and version fields are left for the caller to fill.
bool FromJson(const Json& j, NotificationPlugin::Saved& n) {
    if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer()) return false;
    n.id = j["id"].get<int>();
    auto str = [&](const char* k) {
        return j.contains(k) && j[k].is_string() ? j[k].get<std::string>() : "";
    };
    auto num = [&](const char* k) {
        return j.contains(k) && j[k].is_number_integer() ? j[k].get<int64_t>() : int64_t{0};
    };
    n.title = str("title");
    n.message = str("message");
    n.targetTime = num("targetTime");
    // A negative rate counts as no repeat, so AnnounceDue only ever divides by a positive one.
    n.repeatRate = std::max<int64_t>(0, num("repeatRate"));
    return true;
}

// The saved notifications; a damaged file is set aside with an error naming it, and the
// plugin goes on with none.
std::vector<NotificationPlugin::Saved> Load() {
    std::vector<NotificationPlugin::Saved> out;
    const fs::path file = File();
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) return out;
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        Json root = Json::parse(ss.str());
        for (const Json& e : root.at("notifications")) {
            NotificationPlugin::Saved n;
            if (!e.contains("json") || !e["json"].is_string() ||
                !FromJson(Json::parse(e["json"].get<std::string>()), n))
                throw std::runtime_error("an entry without a notification");
            n.json = e["json"].get<std::string>();
            // The time beside the text wins over the one inside it: AnnounceDue moves a repeating
            // entry's targetTime forward, while its json stays as first registered.
            if (e.contains("targetTime") && e["targetTime"].is_number_integer())
                n.targetTime = e["targetTime"].get<int64_t>();
            n.version = e.value("version", std::string());
            out.push_back(std::move(n));
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string(kTag) + file.string() + " is damaged (" + e.what() +
                                "); it is set aside and no notification is kept");
        // Once the file is moved away, the next Load finds none and starts empty instead of
        // reporting the same damage every second.
        fs::rename(file, fs::path(file.string() + ".damaged"), ec);
        // Entries read before the bad one are already in the list, so they must go too.
        out.clear();
    }
    return out;
}

// Id, title, message and repeat rate are not written separately, since Load parses them again from
// json. Only the values that json cannot supply, or that may have changed since, stand beside it.
void Store(const std::vector<NotificationPlugin::Saved>& list) {
    Json arr = Json::array();
    for (auto& n : list)
        arr.push_back({{"json", n.json}, {"targetTime", n.targetTime}, {"version", n.version}});
    const fs::path file = File();
    if (file.empty()) return;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Written aside and renamed: a cut-off write never loses the earlier list.
    fs::path temp = file;
    temp += ".part";
    {
        // The inner block closes the stream, and so flushes it, before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << Json{{"format", 1}, {"notifications", arr}}.dump(1);
        if (!out) {
            engine::Debug::LogError(std::string(kTag) + "cannot write " + temp.string());
            return;
        }
    }
    fs::rename(temp, file, ec);
    if (ec)
        engine::Debug::LogError(std::string(kTag) + "cannot write " + file.string() + ": " + ec.message());
}

std::string InitNotification(const std::string& json) {
    NotificationPlugin::Saved n;
    Json j;
    try {
        j = Json::parse(json);
    } catch (const std::exception& e) {
        throw engine::NativeBridgeException(std::string("initNotification: not JSON: ") + e.what(),
                                            "org.json.JSONException");
    }
    // A missing target time reads as 0 and is refused here as well.
    if (!FromJson(j, n) || n.targetTime <= 0)
        throw engine::NativeBridgeException("initNotification: a notification needs an id and a target time",
                                            "java.lang.IllegalArgumentException");
    n.json = json;
    n.version = engine::Application::version();
    auto list = Load();
    // An entry with the same id is replaced. Removing it before the size test means that
    // re-registering into a full list pushes out no other entry.
    std::erase_if(list, [&](const NotificationPlugin::Saved& s) { return s.id == n.id; });
    // New entries go to the back, so the front one was registered longest ago and makes room.
    if (list.size() >= NotificationPlugin::max_saved) list.erase(list.begin());
    list.push_back(std::move(n));
    Store(list);
    return "";
}

std::string CancelObsolete() {
    auto list = Load();
    const std::string version = engine::Application::version();
    size_t before = list.size();
    std::erase_if(list, [&](const NotificationPlugin::Saved& s) { return s.version != version; });
    if (list.size() != before) Store(list);
    return "";
}

// Exceptions end here, so a failed check is logged and does not reach the frame loop.
void CheckDue(bool first) {
    if (!NotificationPlugin::IsRegistered()) return;
    try {
        // As a phone's notification list would show them when the game starts.
        if (first) {
            // The list is taken before AnnounceDue runs, so entries that fell due while the game
            // was closed still appear in it.
            std::string list = NotificationPlugin::ListText();
            engine::Debug::Log(std::string(kTag) +
                               std::to_string(NotificationPlugin::SavedNotifications().size()) + " saved" +
                               (list.empty() ? "" : ":\n" + list.substr(0, list.size() - 1)));
        }
        NotificationPlugin::AnnounceDue(NotificationPlugin::NowMs());
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string(kTag) + "due check failed: " + e.what());
    }
}

}  // namespace

// While a world runs, once a second of its real time.
void RegisterNotificationPlugin() {
    engine::RegisterEngineModule({
        "notification-plugin",
        2000,
        [](engine::Engine& e) {
            // The shared pointer lets the const lambda keep its next check time between frames.
            // The value -1 marks that no check has run yet.
            auto next = std::make_shared<double>(-1.0);
            e.AddSystem(engine::FramePhase::Input, [next] {
                const double now = engine::Time::unscaledTimeAsDouble();
                if (now < *next) return;
                // Must be read before next is overwritten. Counting from now rather than from the
                // old value gives one check after a stall: with next at 4.25, a frame at 9.0
                // checks once and sets 10.0.
                const bool first = *next < 0;
                *next = now + 1.0;
                CheckDue(first);
            });
        },
        nullptr,
    });
}

void NotificationPlugin::Register() {
    using K = engine::NativeArgKind;
    engine::NativeBridge::RegisterClass(
        class_name,
        {{"initNotification",
          {K::Activity, K::String},
          false,
          [](const engine::NativeArgs& a) { return InitNotification(std::get<std::string>(a.at(1))); }},
         {"cancelObsoleteNotifications",
          {K::Activity},
          false,
          [](const engine::NativeArgs&) { return CancelObsolete(); }},
         {"getAllSavedNotificationsString", {K::Activity}, true, [](const engine::NativeArgs&) {
              return ListText();
          }}});
}

// The saved file stays; CheckDue does nothing until the class is registered again.
void NotificationPlugin::Unregister() {
    engine::NativeBridge::UnregisterClass(class_name);
}

bool NotificationPlugin::IsRegistered() {
    return engine::NativeBridge::HasClass(class_name);
}

std::vector<NotificationPlugin::Saved> NotificationPlugin::SavedNotifications() {
    return Load();
}

std::string NotificationPlugin::ListText() {
    std::ostringstream out;
    for (auto& n : Load()) {
        out << '#' << n.id << ' ' << UtcText(n.targetTime);
        if (n.repeatRate > 0) out << " every " << n.repeatRate / 1000 << " s";
        out << ": " << n.title << " | " << n.message << '\n';
    }
    return out.str();
}

// An entry is due when its time equals nowMs or lies before it. One without a repeat is removed,
// so it is announced once.
std::vector<NotificationPlugin::Saved> NotificationPlugin::AnnounceDue(int64_t nowMs) {
    auto list = Load();
    std::vector<Saved> due;
    bool changed = false;
    for (auto it = list.begin(); it != list.end();) {
        if (it->targetTime > nowMs) {
            ++it;
            continue;
        }
        engine::Debug::Log(std::string(kTag) + "due: #" + std::to_string(it->id) + " " + it->title + " | " +
                           it->message);
        // Copied before the time moves on, so the caller sees the time that fell due.
        due.push_back(*it);
        changed = true;
        if (it->repeatRate > 0) {
            // The next time after now (a long absence is not made up for with a pile).
            int64_t missed = (nowMs - it->targetTime) / it->repeatRate + 1;
            // With target 1000, rate 300 and now 1750, missed is 750 / 300 + 1 = 3 and the new
            // target 1900. The added 1 keeps the result later than now even on an exact hit: now
            // 1000 gives 1300.
            it->targetTime += missed * it->repeatRate;
            ++it;
        } else {
            it = list.erase(it);
        }
    }
    if (changed) Store(list);
    return due;
}

int64_t NotificationPlugin::NowMs() {
    {
        std::lock_guard lock(ClockMutex());
        // The replacement clock runs with the lock held, so it must not call NowMs or
        // SetClockForTests itself.
        if (Clock()) return Clock()();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Passing an empty function brings the system clock back.
void NotificationPlugin::SetClockForTests(std::function<int64_t()> nowMs) {
    std::lock_guard lock(ClockMutex());
    Clock() = std::move(nowMs);
}

}  // namespace sdk
