#pragma once
// Vibration through the phone's native plugin class, with a player setting that turns it off.
// Only Android vibrates; a device without the plugin (or whose plugin fails) turns vibration
// off for the rest of the run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/platform/NativeBridge.h"
#include "framework/audio/AudioStreamContainer.h"

namespace framework {

class Vibration {
public:
    static constexpr const char* native_android_class_name = "com.zunoplugins.nativevibration.Vibration";
    static constexpr const char* settings_enabled = "vibroEnabled";
    static constexpr int code_invalid = -5;
    static constexpr int code_unknown = -1;
    static constexpr int code_disabled = 0;
    static constexpr int code_enabled = 1;

    static bool IsEnabled();
    static void SetEnabled(bool enabled, bool save_settings);
    static void Vibrate(int64_t milliseconds);
    static void VibratePattern(const std::vector<int64_t>& pattern);
    static void Cancel();
    static bool IsAllowPlatform(engine::RuntimePlatform platform) {
        return platform == engine::RuntimePlatform::Android;
    }
    // The current state code (for the settings toggle and tests).
    static int valid_state();
    static AudioGroupEvent<bool>& OnVibroEnabled();

private:
    static void ResolveState();
    static void CallNative(const std::string& nameMethod, const engine::NativeArgs& args);
};

}  // namespace framework
