/*
 * Runs the registration functions of the engine's modules from one place, in a fixed order. The
 * functions are declared here by hand instead of through headers, so each declaration must match
 * its definition in signature and namespace or the link fails. Adding a module takes two edits: a
 * declaration above and a call in RegisterLayer.
 */
#include "engine/Registry.h"

namespace engine {

// Each is defined beside what it registers, in the file its name gives.
void RegisterAnimationClip();
void RegisterAnimator();
void RegisterAnimatorController();
void RegisterAudioClip();
void RegisterAudioMixer();
void RegisterAudioSource();
void RegisterHeartbeat();
void RegisterResources();
void RegisterSceneFile();
void RegisterWebRequest();
void RegisterPhysics2D();
void RegisterPlatformTextInput();
void RegisterCamera();
void RegisterGraphics();
void RegisterLineRenderer();
void RegisterParticles();
void RegisterRenderer();
void RegisterTexture();
void RegisterSamples();
void RegisterAnimatorSkeletonLink();
void RegisterBreathAndBlink();
void RegisterSkeletonAnimation();
void RegisterSkeletonData();
namespace tween {
// Declared inside its own namespace because the name is part of what the linker looks up; at
// engine level it would be a different function.
void RegisterTween();
}  // namespace tween
namespace ui {
void RegisterCanvas();
void RegisterEventSystem();
void RegisterGraphic();
void RegisterInputField();
void RegisterLayout();
void RegisterScrollRect();
void RegisterSelectable();
void RegisterText();
}  // namespace ui

// The flag is set before the first call, so a nested call to this function from one of the
// registrations returns at once instead of starting over. It is a plain bool without a lock, so
// the first call should come from one thread.
void RegisterLayer() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterAnimationClip();
    RegisterAnimator();
    RegisterAnimatorController();
    RegisterAudioClip();
    RegisterAudioMixer();
    RegisterAudioSource();
    RegisterHeartbeat();
    RegisterResources();
    RegisterSceneFile();
    RegisterWebRequest();
    RegisterPhysics2D();
    RegisterPlatformTextInput();
    RegisterCamera();
    RegisterGraphics();
    RegisterLineRenderer();
    RegisterParticles();
    RegisterRenderer();
    RegisterTexture();
    RegisterSamples();
    RegisterAnimatorSkeletonLink();
    RegisterBreathAndBlink();
    RegisterSkeletonAnimation();
    RegisterSkeletonData();
    tween::RegisterTween();
    ui::RegisterCanvas();
    ui::RegisterEventSystem();
    ui::RegisterGraphic();
    ui::RegisterInputField();
    ui::RegisterLayout();
    ui::RegisterScrollRect();
    ui::RegisterSelectable();
    ui::RegisterText();
}

}  // namespace engine
