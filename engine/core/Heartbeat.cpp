/*
 * Logs a numbered beat at a steady interval from a coroutine that OnEnable starts and OnDisable
 * stops.
 */
#include "engine/core/Heartbeat.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace engine {

void RegisterHeartbeat() {
    RegisterComponent<Heartbeat>("Heartbeat", [](auto& t) {
        t.Field("key", &Heartbeat::key)
            .Field("interval", &Heartbeat::interval)
            .Field("message", &Heartbeat::message);
    });
}

// Beats while enabled and active.
void Heartbeat::OnEnable() {
    StartCoroutine(Beat());
}
void Heartbeat::OnDisable() {
    // Without this, enabling again would leave two loops counting. beats_ is not reset, so
    // numbering goes on.
    StopAllCoroutines();
}

Routine Heartbeat::Beat() {
    for (;;) {
        // Waiting comes first, so no beat falls at time zero.
        co_yield WaitForSeconds(interval);
        ++beats_;
        if (!key.empty()) PlayerPrefs::SetInt(key, PlayerPrefs::GetInt(key) + 1);
        Debug::Log(message + " " + std::to_string(beats_) + " at " + std::to_string(Time::time()) + " s");
    }
}

}  // namespace engine
