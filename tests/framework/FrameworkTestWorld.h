#pragma once
// A world over the framework fixture content (a build list with InitScene, MainMenu, Map,
// Scene1 and an offer scene), with the engine modules on.
#include "tests/support/TestWorld.h"

namespace testing_support {

inline WorldOptions FrameworkWorld(engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxPlayer) {
    WorldOptions o;
    o.contentDir = FixturesDir() / "framework";
    o.modules = true;
    o.platform = platform;
    o.width = 320;
    o.height = 180;
    return o;
}

}  // namespace testing_support
