/*
 * Runs the registration functions of the layer below and then of this layer, once per process. The
 * functions are declared here by hand rather than through headers, and their definitions are found
 * at link time. A new one therefore needs both a declaration and a call in RegisterLayer: a
 * declaration alone still builds but registers nothing.
 */
#include "framework/Registry.h"

#include "sdk/Registry.h"

namespace framework {

// Each is defined beside what it registers, in the file its name gives.
void RegisterAudioComponents();
void RegisterSoundShowcase();
void RegisterApplicationEvents();
void RegisterKeyListener();
void RegisterNextFrameCall();
void RegisterRoutines();
void RegisterTweenInit();
void RegisterLangButton();
void RegisterLanguageText();
void RegisterLanguageTextKey();
void RegisterLocalizationManager();
void RegisterSlidingPanel();
void RegisterSceneComponents();
void RegisterSceneLoader();
void RegisterSceneOffers();
void RegisterAnalytics();
void RegisterCheckVersion();
void RegisterExternalLinks();
void RegisterNotifications();
void RegisterBackKey();
void RegisterClickBases();
void RegisterDialoguePanel();
void RegisterGrownUpGate();
void RegisterLayout();
void RegisterOrderedViews();
void RegisterPauseManager();
void RegisterQuitMenu();
void RegisterServiceMessage();
void RegisterWarningPanel();
void RegisterAdsManager();
void RegisterBannerLifecycle();
void RegisterCustomConsole();
void RegisterHiddenInformation();
void RegisterQualitySettingsMenu();
void RegisterTestHelper();
namespace RateMePlugin {
// Declared inside its own namespace because the linker matches the qualified name; moved out to
// framework, it would name a different function.
void RegisterRateMe();
}  // namespace RateMePlugin
namespace Zuno_Tutorials {
void RegisterFinger();
void RegisterHintShowcase();
}  // namespace Zuno_Tutorials

void RegisterLayer() {
    static bool done = false;
    if (done) return;
    // Set before the calls below, so a nested call to RegisterLayer made during registration
    // returns at once instead of recursing.
    done = true;
    // The lower layer goes first, so what it registers is already in place when this layer's
    // functions run.
    sdk::RegisterLayer();
    RegisterAdsManager();
    RegisterBannerLifecycle();
    RegisterCustomConsole();
    RegisterHiddenInformation();
    RegisterQualitySettingsMenu();
    RegisterTestHelper();
    RegisterAudioComponents();
    RegisterSoundShowcase();
    RegisterApplicationEvents();
    RegisterKeyListener();
    RegisterNextFrameCall();
    RegisterRoutines();
    RegisterTweenInit();
    RegisterLangButton();
    RegisterLanguageText();
    RegisterLanguageTextKey();
    RegisterLocalizationManager();
    RegisterSlidingPanel();
    RegisterSceneComponents();
    RegisterSceneLoader();
    RegisterSceneOffers();
    RegisterAnalytics();
    RegisterCheckVersion();
    RegisterExternalLinks();
    RegisterNotifications();
    // Calls into the nested namespaces must be qualified, since unqualified lookup from framework
    // does not search them.
    RateMePlugin::RegisterRateMe();
    Zuno_Tutorials::RegisterFinger();
    Zuno_Tutorials::RegisterHintShowcase();
    RegisterBackKey();
    RegisterClickBases();
    RegisterDialoguePanel();
    RegisterGrownUpGate();
    RegisterLayout();
    RegisterOrderedViews();
    RegisterPauseManager();
    RegisterQuitMenu();
    RegisterServiceMessage();
    RegisterWarningPanel();
}

}  // namespace framework
