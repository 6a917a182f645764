#include "sdk/Registry.h"

#include "engine/Registry.h"

namespace sdk {

// Each is defined beside what it registers, in the file its name gives.
void RegisterNotificationPlugin();
void RegisterMediation();

void RegisterLayer() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterLayer();
    RegisterMediation();
    RegisterNotificationPlugin();
}

}  // namespace sdk
