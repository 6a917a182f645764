#pragma once
// Stand-in for the phone's native notification plugin: the class
// "com.zunoplugins.notification.Notification" with the static methods
// initNotification(activity, json), cancelObsoleteNotifications(activity) and
// getAllSavedNotificationsString(activity). It exists in the native bridge only once
// registered (the phone build registers it at start).
//
// Like the phone, it keeps what it was given across runs: the notifications live in
// "notifications.json" in the data folder, one per id (a notification with a known id
// replaces the earlier one, as the phone's notification service does). While a game world
// runs, a notification that falls due is announced with a log line; a one-shot one is then
// gone, a repeating one moves on to its next time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sdk {

class NotificationPlugin {
public:
    static constexpr const char* class_name = "com.zunoplugins.notification.Notification";
    static constexpr const char* file_name = "notifications.json";
    static constexpr size_t max_saved = 256;  // a runaway caller cannot fill the disk

    struct Saved {
        int id = 0;
        std::string title, message;
        int64_t targetTime = 0;  // ms since 1970 (UTC)
        int64_t repeatRate = 0;  // ms; 0: once
        std::string json;        // what the game sent
        std::string version;     // the application version that scheduled it
    };

    // Registers the class in the bridge (idempotent).
    static void Register();
    static void Unregister();
    static bool IsRegistered();

    // What the current world's data folder holds, by id.
    static std::vector<Saved> SavedNotifications();
    // The text getAllSavedNotificationsString answers: one line a notification, or "".
    static std::string ListText();
    // Announces every notification due at `nowMs` and returns them.
    static std::vector<Saved> AnnounceDue(int64_t nowMs);
    // Milliseconds since 1970 (UTC) for the due check; tests may replace the clock ({} resets).
    static int64_t NowMs();
    static void SetClockForTests(std::function<int64_t()> nowMs);
};

}  // namespace sdk
