#pragma once
// The main menu speaks to children who cannot read yet: after a while without a touch a voice
// line invites the child to tap an age button while the hint finger shows it (again after a
// longer pause, a few times at most; any touch stops it), and a flag of the language panel
// says its language's name in that language's voice.
#include <memory>

#include "engine/core/Component.h"
#include "framework/localization/Language.h"
#include "game/core/SoundTrack.h"

namespace engine {
class Camera;
namespace ui {
class Button;
}
}  // namespace engine

namespace framework {
class SlidingPanel;
namespace Zuno_Tutorials {
class FingerTutorial;
}
}  // namespace framework

namespace game {

class SpokenMenu : public engine::Component {
public:
    static constexpr const char* inviteLine = "menu - invite";
    static constexpr const char* languageLine = "menu - language";
    // Objects on this layer are seen by the hint camera (above the UI) and not by the main one.
    static constexpr int hintLayer = 8;

    float firstDelay = 6.0f;    // seconds without a touch before the first invitation
    float repeatDelay = 25.0f;  // and between invitations
    int maxInvites = 3;
    float hintSeconds = 8.0f;  // how long the finger shows the button
    engine::Ref<engine::ui::Button> hintTarget;
    engine::Ref<engine::Camera> hintCamera;
    engine::Ref<framework::SlidingPanel> languagePanel;

    int invites = 0;
    float idleTime = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override { StopInvite(); }

    // The invitation now: the line and the finger on the target.
    void Invite();
    void StopInvite();
    bool IsInviting() const { return static_cast<bool>(finger_) || static_cast<bool>(voice_); }
    // The language's own name in its own voice.
    void SayLanguage(framework::Language lang);
    // Whether the child could tap the target now (shown, interactable and not covered).
    bool TargetReachable() const;

private:
    void StopTrack(engine::Ref<SoundTrack>& track);
    std::shared_ptr<framework::Zuno_Tutorials::FingerTutorial> finger_;
    engine::Ref<SoundTrack> voice_, name_;
    float hintTime_ = 0;
};

}  // namespace game
