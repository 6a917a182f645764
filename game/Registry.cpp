/*
 * Runs the framework's registration and then the game's own through one entry, RegisterLayer. The
 * game's functions are declared here by hand instead of through headers, so a new one needs both a
 * declaration and a call, and a name that matches no definition shows up only at link time. A
 * static flag makes repeated calls do nothing.
 */
#include "game/Registry.h"

#include "framework/Registry.h"

namespace game {

// Each is defined beside what it registers, in the file its name gives.
void RegisterLastParty();
void RegisterNightAndYard();
void RegisterRateMePlay();
void RegisterStoryScenes();
void RegisterStoryStart();
void RegisterTaskScenes();
void RegisterDraggablePieces();
void RegisterGameController();
void RegisterScenes();
void RegisterInputManager();
void RegisterPlayerController();
void RegisterSoundEffectsController();
void RegisterSoundTrack();
void RegisterStaticParams();
void RegisterTalker();
void RegisterTransformItem();
void RegisterMap();
void RegisterMapProgressController();
void RegisterMenuGreeting();
void RegisterMenus();
void RegisterSpokenMenu();
void RegisterCharacterShowcase();
void RegisterPoseHold();
void RegisterOneAnimalScenes();
void RegisterPanelAnimals();
void RegisterScene1();
void RegisterScene10();
void RegisterScene12();
void RegisterScene14();
void RegisterScene16();
void RegisterScene2();
void RegisterScene4();
void RegisterScene6();
void RegisterScene8();
void RegisterWiping();
void RegisterGameAds();

void RegisterLayer() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call that comes back here from one of the functions below
    // returns at once.
    done = true;
    // The qualifier matters: a bare RegisterLayer() would call this very function. The framework
    // goes first because the game's part builds on it; RegisterGameAds, for one, hands it offer
    // factories.
    framework::RegisterLayer();
    RegisterGameAds();
    RegisterLastParty();
    RegisterNightAndYard();
    RegisterRateMePlay();
    RegisterStoryScenes();
    RegisterStoryStart();
    RegisterTaskScenes();
    RegisterDraggablePieces();
    RegisterGameController();
    RegisterScenes();
    RegisterInputManager();
    RegisterPlayerController();
    RegisterSoundEffectsController();
    RegisterSoundTrack();
    RegisterStaticParams();
    RegisterTalker();
    RegisterTransformItem();
    RegisterMap();
    RegisterMapProgressController();
    RegisterMenuGreeting();
    RegisterMenus();
    RegisterSpokenMenu();
    RegisterCharacterShowcase();
    RegisterPoseHold();
    RegisterOneAnimalScenes();
    RegisterPanelAnimals();
    RegisterScene1();
    RegisterScene10();
    RegisterScene12();
    RegisterScene14();
    RegisterScene16();
    RegisterScene2();
    RegisterScene4();
    RegisterScene6();
    RegisterScene8();
    RegisterWiping();
}

}  // namespace game
