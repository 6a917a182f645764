// The game executable: in a window, or headless with a fixed frame time and as fast as the
// machine allows.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneWatch.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "framework/core/Settings.h"
#include "framework/devtools/DevTools.h"
#include "game/Registry.h"
#include "game/autoplay/Autoplay.h"
#include "sdk/ads/AdsConfig.h"
#include "sdk/plugins/NotificationPlugin.h"
#include "sdk/plugins/VibrationPlugin.h"

namespace {

int Run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Options o;
    std::string error;
    if (!app::ParseOptions(args, o, error)) {
        std::fprintf(stderr, "dragonbook: %s\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }
    game::RegisterLayer();
    engine::InputScript script;
    if (!o.inputFile.empty() && !engine::InputScript::Load(o.inputFile, script, error)) {
        std::fprintf(stderr, "dragonbook: %s\n", error.c_str());
        return 2;
    }

    if (!o.adsConfig.empty() && !std::filesystem::is_regular_file(o.adsConfig)) {
        std::fprintf(stderr, "dragonbook: --ads-config: no file %s\n", o.adsConfig.c_str());
        return 2;
    }
    engine::EngineOptions eo;
    eo.headless = o.headless;
    eo.dataDir = o.dataDir.empty() ? app::DefaultDataDir() : o.dataDir;
    if (!app::PrepareDataDir(eo.dataDir.string(), error)) {
        std::fprintf(stderr, "dragonbook: %s\n", error.c_str());
        return 2;
    }
    if (!o.contentDir.empty()) eo.contentDir = o.contentDir;
    eo.platform = o.platform;
    eo.width = o.width;
    eo.height = o.height;
    eo.safeInsets = o.safeArea;
    eo.seed = o.seed;
    eo.locale = o.lang;
    eo.offline = o.offline;
    eo.identifier = "com.zunostudio.dragonbook";
    eo.productName = "Dragon Book";
    eo.companyName = "Zuno Studio";
    // The phone build carries the native vibration and notification plugins; other platforms
    // have no such classes.
    if (eo.platform == engine::RuntimePlatform::Android) {
        sdk::VibrationPlugin::Register();
        sdk::NotificationPlugin::Register();
    }
    engine::Engine e(eo);
    if (!o.adsConfig.empty()) sdk::AdsConfig::UseFile(o.adsConfig);
    if (!o.storePage.empty()) {
        framework::ZunoSettingsData settings = framework::ZunoSettings::settings();
        settings.store_page_url = o.storePage;
        framework::ZunoSettings::Override(settings);
    }
    std::optional<engine::SceneWatch> until;
    std::string untilName;
    if (!o.untilScene.empty()) {
        untilName = engine::SceneWatch::ResolveScene(o.untilScene);
        if (untilName.empty()) {
            std::fprintf(stderr, "dragonbook: --until-scene: the build list has no scene \"%s\"\n",
                         o.untilScene.c_str());
            return 2;
        }
        until.emplace(untilName, o.untilSceneCount);
    }

    bool window = false;
    if (!o.headless) {
        engine::WindowOptions w;
        w.title = eo.productName;
        w.width = o.width;
        w.height = o.height;
        w.vsync = o.vsync;
        window = engine::Platform::OpenWindow(w);
        if (!window) {
            engine::Debug::LogWarning("no window could be opened; running headless");
            engine::Platform::UseHeadless(o.width, o.height);
        }
    }
    engine::Debug::Log("dragonbook " + e.app.version + " on " + engine::RuntimePlatformName(e.app.platform) +
                       (window ? ", in a window" : ", headless") + "; data in " + eo.dataDir.string());

    if (!o.recordAudio.empty() &&
        (!engine::AudioMixer::Current() || !engine::AudioMixer::Current()->StartRecording(o.recordAudio))) {
        std::fprintf(stderr, "dragonbook: cannot record audio to %s\n", o.recordAudio.c_str());
        return 2;
    }
    // Headless, frames are drawn only when something looks at them (screenshots, textures).
    // A measured run (--frames) draws every frame.
    if (!window && !o.frames) engine::Graphics::SetDrawOnDemand(true);
    engine::ScreenshotRecorder shots;
    if (!o.screenshots.empty() && !shots.Start(o.screenshots, o.screenshotEvery)) {
        std::fprintf(stderr, "dragonbook: cannot write screenshots to %s\n", o.screenshots.c_str());
        return 2;
    }
    // The child plays from the first frame on; --age alone changes nothing.
    game::Autoplay child({.age = o.age});
    if (o.autoplay) child.Start();
    // Started in a scene, the child has not passed the menu: its age group is stored as the
    // menu's button would store it, so the scene plays the age group's game.
    if (o.autoplay && !o.scene.empty()) engine::PlayerPrefs::SetInt("controlSwipe", o.age == 2 ? 1 : 0);
    if (!e.Boot(o.scene)) return 2;
    // A developer build's screenshot hotkeys and console; nothing in a release build.
    framework::DevTools::Start();

    engine::ScriptPlayer player(std::move(script));
    const float headlessDt = 1.0f / 60.0f;
    bool firstReported = false;
    int activeScene = 0;
    // The run's clock is the simulated one (frames × dt); it goes on while the game is paused.
    while (!e.QuitRequested()) {
        float dt = window ? engine::Platform::FrameDelta() : headlessDt;
        if (o.seconds && e.time.unscaledTime + 1e-9 >= *o.seconds) break;
        player.Feed(e.time.unscaledTime + dt, e.screen.height, e.input);
        e.Step(dt);
        char clock[32];
        std::snprintf(clock, sizeof clock, "%.1f s", e.time.unscaledTime);
        // The log says where the run is, so a damaged file can be told from a damaged scene.
        if (engine::Scene scene = engine::SceneManager::GetActiveScene(); scene.handle() != activeScene) {
            activeScene = scene.handle();
            engine::Debug::Log(std::string(clock) + " scene " + scene.name() + " is active");
        }
        if (o.frames) {
            const long long drawn = engine::Graphics::drawnFrames();
            // The bench scripts time the first frame by this line's arrival.
            if (drawn >= 1 && !firstReported) {
                firstReported = true;
                std::fputs("first frame presented\n", stderr);
                std::fflush(stderr);
            }
            if (drawn >= *o.frames) break;
        }
        if (until && until->Reached()) {
            engine::Debug::Log(std::string(clock) + " " + untilName + " became active (visit " +
                               std::to_string(o.untilSceneCount) + "); quitting");
            break;
        }
    }
    child.Stop();
    e.NotifyQuit();
    if (!o.screenshots.empty())
        engine::Debug::Log("screenshots: " + std::to_string(shots.files().size()) + " in " + o.screenshots);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int code = Run(argc, argv);
    // The world has ended and written what it keeps; what is left (the sound card's thread,
    // the libraries' teardown) is the system's to close, and waiting on it only delays the exit.
    std::fflush(nullptr);
    std::_Exit(code);
}
