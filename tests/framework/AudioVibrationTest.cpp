/*
 * Drives the static Vibration calls against three native sides: a plugin that records its calls, a
 * class that is absent and a class that throws. A test puts the native side in place first, then
 * builds a TestWorld for one platform, acts, and reads back the recorded calls, the log and the
 * preferences. The recorded calls are static, so they are cleared before a check that nothing was
 * called.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/platform/NativeBridge.h"
#include "framework/audio/AudioComponents.h"
#include "framework/audio/Vibration.h"
#include "sdk/plugins/VibrationPlugin.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using Call = sdk::VibrationPlugin::Call;
using engine::RuntimePlatform;
using testing_support::SoundWorld;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {
// Ties the registration to a scope, so it is also undone when a failed ASSERT leaves the test
// early. Declared before the world, it is destroyed after it.
struct PluginInstalled {
    PluginInstalled() { sdk::VibrationPlugin::Register(); }
    ~PluginInstalled() { sdk::VibrationPlugin::Unregister(); }
};
}  // namespace

TEST(Vibration, OnThePhoneThePlayersSettingDecidesAndSurvivesARestart) {
    PluginInstalled plugin;
    // Outlives both worlds below, so the second one starts from the preferences the first one
    // saved.
    TempDir data;
    auto options = SoundWorld(RuntimePlatform::Android);
    options.dataDir = data.path();
    {
        TestWorld w(options);
        EXPECT_TRUE(Vibration::IsEnabled());
        // On is only the default here: reading it must not write the key.
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("vibroEnabled"));
        Vibration::Vibrate(20);
        Vibration::VibratePattern({0, 100, 50, 100});
        Vibration::Cancel();
        EXPECT_EQ(
            sdk::VibrationPlugin::Calls(),
            (std::vector<Call>{{"Vibrate", {20}}, {"VibratePattern", {0, 100, 50, 100}}, {"Stop", {}}}));

        // The second listener throws on purpose. SetEnabled has to catch that and log it, or the
        // exception would end the test.
        std::vector<bool> told;
        Vibration::OnVibroEnabled() += [&](bool on) { told.push_back(on); };
        Vibration::OnVibroEnabled() += [](bool) { throw std::runtime_error("listener broke"); };
        Vibration::SetEnabled(false, true);
        EXPECT_EQ(told, std::vector<bool>{false});
        EXPECT_TRUE(w.log.Contains("Vibration"));
        // Drops the three calls recorded above, so an empty list proves that this Vibrate was held
        // back.
        sdk::VibrationPlugin::ClearCalls();
        Vibration::Vibrate(20);
        EXPECT_TRUE(sdk::VibrationPlugin::Calls().empty());
        w.Frames(1);  // saved on the next frame
    }
    TestWorld w(options);
    EXPECT_FALSE(Vibration::IsEnabled());
    auto* toggle = engine::GameObject::Create("VibroToggle")->AddComponent<AudioToggle>();
    toggle->ToggleType = AudioToggle::Toggles::Vibro;
    toggle->OnEnable();
    EXPECT_TRUE(toggle->isOn);  // crossed out: vibration is off
    // The toggle is inverted: isOn false means vibration on, which is stored as 1.
    toggle->OnValueChanged(false);
    EXPECT_TRUE(Vibration::IsEnabled());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("vibroEnabled"), 1);
}

TEST(Vibration, AMissingOrFailingPluginTurnsVibrationOffForTheRun) {
    {
        TestWorld w(SoundWorld(RuntimePlatform::Android));
        ASSERT_FALSE(engine::NativeBridge::HasClass(Vibration::native_android_class_name));
        Vibration::Vibrate(20);
        Vibration::Vibrate(20);
        int reports = 0;
        // Two Vibrate calls but one report: the first failure marks the state invalid, and the
        // second call stays quiet.
        for (auto& e : w.log.entries)
            if (e.message.find("com.zunoplugins.nativevibration.Vibration class not found!") !=
                std::string::npos)
                ++reports;
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(Vibration::valid_state(), Vibration::code_invalid);
        bool told = false;
        Vibration::OnVibroEnabled() += [&](bool) { told = true; };
        Vibration::SetEnabled(true, true);
        EXPECT_TRUE(told);  // the setting is still stored and told
        EXPECT_FALSE(Vibration::IsEnabled());
    }
    using K = engine::NativeArgKind;
    // This time the class is found, but its one method throws. The outcome must be the same
    // code_invalid as for an absent class.
    engine::NativeBridge::RegisterClass(
        Vibration::native_android_class_name,
        {{"Vibrate", {K::Int64}, false, [](const engine::NativeArgs&) -> std::string {
              throw std::runtime_error("no vibrator");
          }}});
    {
        TestWorld w(SoundWorld(RuntimePlatform::Android));
        Vibration::Vibrate(20);
        EXPECT_EQ(Vibration::valid_state(), Vibration::code_invalid);
    }
    // The class was registered outside the world's block, so it is removed by hand for the tests
    // that follow.
    engine::NativeBridge::UnregisterClass(Vibration::native_android_class_name);
}

TEST(Vibration, OtherPlatformsNeverCallTheNativeSide) {
    PluginInstalled plugin;
    for (auto platform :
         {RuntimePlatform::LinuxPlayer, RuntimePlatform::IPhonePlayer, RuntimePlatform::OSXPlayer}) {
        TestWorld w(SoundWorld(platform));
        sdk::VibrationPlugin::ClearCalls();
        Vibration::Vibrate(20);
        Vibration::VibratePattern({10, 10});
        Vibration::Cancel();
        EXPECT_TRUE(sdk::VibrationPlugin::Calls().empty()) << engine::RuntimePlatformName(platform);
        // The setting stays on here although nothing is called, so IsEnabled alone doesn't tell
        // whether a device will vibrate.
        EXPECT_TRUE(Vibration::IsEnabled());
    }
}
