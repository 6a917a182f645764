#pragma once
// Local notifications through the phone's native plugin class. A notification is described
// by a Builder and sent to the plugin as JSON; NotificationBuilder (a scene component)
// schedules a localized one for a time of day on the next day.
//
// Ids: a notification with a known id replaces the earlier one in the plugin. A repeating
// notification must carry a stable id of its own (without one it is refused, so a reminder
// never piles up under new ids at every start); a one-shot one without an id gets the next
// one of a stored counter.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Statics.h"
#include "engine/platform/NativeBridge.h"

namespace framework {

class NativeNotifications {
public:
    static constexpr const char* class_name = "com.zunoplugins.notification.Notification";
    static constexpr const char* obsolete_pref = "ObsoleteNotifications";
    // The last one-shot id handed out.
    static constexpr const char* last_id_pref = "NotificationLastId";
    static constexpr int first_auto_id = 50, last_auto_id = 1499;

    class Builder {
    public:
        int32_t id = -1;
        std::string title;
        std::string message;
        int64_t targetTime = 0;  // ms since 1970-01-01 00:00 UTC; 0: not set
        int64_t repeatRate = 0;  // 0: once
        std::string intentInfo;
        int32_t sound = 1;
        int32_t visibleIcon = 1;
        std::string url;
        std::string backgroundName = "zuno_style_1";
        std::string smallIconName = "ic_notify_small_gamepad";
        std::string styleName = "zuno_notification_default";

        Builder() = default;
        Builder(std::string title_, std::string message_)
            : title(std::move(title_)), message(std::move(message_)) {}

        Builder& DelayMillis(int64_t delay);
        Builder& DelaySeconds(int64_t delay) { return DelayMillis(delay * 1000); }
        // A local date-time given as seconds since 1970 (UTC), the form std::time_t takes.
        Builder& TargetTime(int64_t unixSeconds);
        // The twelve members in their order.
        std::string ToJson() const;
        // Sends it to the plugin; false when nothing was scheduled.
        bool Build();
    };

    static engine::NativeActivity GetActivity();
    static void CallNative(const std::string& nameMethod, const engine::NativeArgs& args);
    static std::optional<std::string> CallNativeString(const std::string& nameMethod,
                                                       const engine::NativeArgs& args);
    static std::string GetAllNotifications();
    static void CancelObsoleteNotifications();
    static bool valid_class() { return *valid_class_; }
    // The next one-shot id of the stored counter (50 to 1499, then round again).
    static int NextId();
    // Milliseconds since 1970 (UTC) now, on the clock time stamps use.
    static int64_t NowMillis();

private:
    static inline engine::Static<bool> valid_class_{true};
};

struct LocalizedNotify {
    engine::SystemLanguage lang = engine::SystemLanguage::English;
    std::string title;
    std::string message;
};

// Schedules `info` for the next day at `info.targetTime` minutes after local midnight, in
// the device's language (else English, else the first text). A repeating one is scheduled
// once per installation.
class NotificationBuilder : public engine::Component {
public:
    static constexpr const char* built_pref = "BuildNotify_";
    static constexpr float awake_delay = 3.0f;

    bool awakeBuild = true;
    NativeNotifications::Builder info;
    std::vector<LocalizedNotify> localizedText;

    void Awake() override;
    // False when nothing was scheduled (also when it already was).
    bool Build();
    // Seconds since 1970 of local midnight of the day after `nowUnix`, plus `minutes`.
    static int64_t NextDayAt(int64_t nowUnix, int64_t minutes);
};

}  // namespace framework
