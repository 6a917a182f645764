/*
 * Keeps one state code that decides whether a request reaches the native plugin. It starts
 * unknown, is settled from the stored setting on first use and follows SetEnabled after that.
 * Vibrate, VibratePattern and Cancel all go through CallNative, which checks the code and the
 * platform. A failure there makes the code invalid, and no method here leaves that state.
 */
#include "framework/audio/Vibration.h"

#include "engine/core/Prefs.h"
#include "engine/core/Statics.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Utils.h"

namespace framework {

namespace {
struct VibrationState {
    int valid_state = Vibration::code_unknown;
    std::optional<engine::NativeClass> native_android_class;
    AudioGroupEvent<bool> onVibroEnabled;
};
engine::Static<VibrationState> g_vibration;
}  // namespace

// A missing setting counts as enabled. If SetEnabled runs first, the code is no longer unknown, so
// the stored value is not read over it, even when the choice was not saved.
void Vibration::ResolveState() {
    if (g_vibration->valid_state == code_unknown)
        g_vibration->valid_state =
            engine::PlayerPrefs::GetInt(settings_enabled, 1) == 1 ? code_enabled : code_disabled;
}

int Vibration::valid_state() {
    ResolveState();
    return g_vibration->valid_state;
}

AudioGroupEvent<bool>& Vibration::OnVibroEnabled() {
    return g_vibration->onVibroEnabled;
}

bool Vibration::IsEnabled() {
    ResolveState();
    return g_vibration->valid_state == code_enabled;
}

void Vibration::SetEnabled(bool enabled, bool save_settings) {
    if (save_settings) {
        engine::PlayerPrefs::SetInt(settings_enabled, enabled ? 1 : 0);
        NextFrameCall::SavePrefs();
    }
    // An invalid state is kept, so the settings toggle cannot bring back a plugin that has failed.
    if (g_vibration->valid_state != code_invalid)
        g_vibration->valid_state = enabled ? code_enabled : code_disabled;
    g_vibration->onVibroEnabled.Invoke("Vibration", enabled);
}

void Vibration::Vibrate(int64_t milliseconds) {
    CallNative("Vibrate", {milliseconds});
}

void Vibration::VibratePattern(const std::vector<int64_t>& pattern) {
    CallNative("VibratePattern", {pattern});
}

void Vibration::Cancel() {
    CallNative("Stop", {});
}

void Vibration::CallNative(const std::string& nameMethod, const engine::NativeArgs& args) {
    ResolveState();
    VibrationState& s = *g_vibration;
    if (s.valid_state != code_enabled || !IsAllowPlatform(engine::Application::platform())) return;
    try {
        // The class is looked up on the first permitted call and reused afterwards.
        if (!s.native_android_class)
            s.native_android_class = engine::NativeBridge::FindClass(native_android_class_name);
        s.native_android_class->CallStatic(nameMethod, args);
    } catch (const std::exception& e) {
        Utils::LogException(e,
                            std::string("Vibration: ") + native_android_class_name + " class not found!\n");
        s.valid_state = code_invalid;
    }
}

}  // namespace framework
