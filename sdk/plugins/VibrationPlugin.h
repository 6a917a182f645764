#pragma once
// Stand-in for the phone's native vibration plugin: the class
// "com.zunoplugins.nativevibration.Vibration" with the static methods Vibrate(long),
// VibratePattern(long[]) and Stop(). It exists in the native bridge only once registered (the
// phone build registers it at start); every call is recorded, so tests and the headless game
// can read what the device was asked to do.
#include <cstdint>
#include <string>
#include <vector>

namespace sdk {

class VibrationPlugin {
public:
    static constexpr const char* class_name = "com.zunoplugins.nativevibration.Vibration";

    struct Call {
        std::string method;         // "Vibrate", "VibratePattern" or "Stop"
        std::vector<int64_t> args;  // the duration, the pattern, or nothing
        bool operator==(const Call&) const = default;
    };

    // Registers the class in the bridge (idempotent) and forgets earlier calls.
    static void Register();
    static void Unregister();
    static bool IsRegistered();
    static std::vector<Call> Calls();
    static void ClearCalls();
};

}  // namespace sdk
