#pragma once
// The birthday table: the child puts five candles on the big cake (dragged at 5+, tapped at
// 2+), the heroine counts them and lights them with a little magic, the friends cheer; then the
// dragon dances and the child draws the magic figure by touching glowing points in order
// before a timer runs out. Unless the last hiding scene was played, the dance freezes the
// friends.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/LineRenderer.h"
#include "game/core/DraggablePieces.h"
#include "game/core/GameController.h"
#include "game/core/InputManager.h"

namespace game {

// The big cake: the candle places are its direct children whose names contain "Pos".
class Scene2_Cake : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> list_poses;

    void Awake() override;
    // The place for the candle put when `partsLeft` are still to place: the first whose name
    // contains 6 − partsLeft (places are used in the order 1 to 5), or null.
    engine::Transform* GetCandlePos(int partsLeft) const;
};

class Scene2 : public GameController {
public:
    struct Frozen {
        engine::Ref<engine::GameObject> goFreezeObj;  // the friend's ice cover
        engine::Ref<engine::Animator> animFrozen;     // the ice's animator
        engine::Ref<engine::Animator> animCharacter;  // the friend's own
    };
    static constexpr float candleBurstLife = 5.0f;
    static constexpr float pointBurstLife = 3.0f;
    static constexpr float tryLength = 15.0f;
    static constexpr float followSpeed = 5.0f;

    std::vector<Frozen> list_Frozen;
    std::vector<engine::Ref<engine::GameObject>> firesCandles;
    engine::Ref<engine::GameObject> CakeBIG;
    std::vector<engine::Ref<Scene8_VaseChild>> list_Candles;
    std::vector<engine::Ref<Scene8_VaseParent>> list_CandlesPoses;
    int partsLeft = 5;
    bool candleGame = false;
    bool pressed = false;
    engine::Ref<engine::Transform> hit;
    int layer = 0;
    std::vector<engine::Ref<engine::GameObject>> list_Points;
    engine::Ref<engine::LineRenderer> linerenderer;
    int attempt = 6;
    float timer = tryLength;
    int rightActionsDone = 0;
    bool solved = false;
    bool isSmallGameEnded = false;
    engine::Ref<engine::GameObject> effect;
    int sceneVersion = 0;
    bool controlSwipe = true;

    void Awake() override;
    void Update() override;

    engine::Routine ProcessFirst();
    engine::Routine SmallGame();
    // One frame of the candle task.
    void GameCandles();
    // The count the heroine says when `partsLeft` candles are still to place.
    static std::string SwitchPhrase(int partsLeft);
    void PlacedCorrect(engine::Ref<Scene8_VaseChild> candle, engine::Ref<Scene8_VaseParent> place);
    // The drag hint from the first candle not placed to the first free place; with none left,
    // the hint ends.
    void RunHelper();
    engine::Routine StopStartAnimation(engine::Ref<engine::Animator> animator, bool stop);
    engine::Routine JoyAnim(engine::Ref<engine::Animator> animator);
    // What the script says and plays, for the content checker.
    static std::vector<std::string> SpokenLines();
    static std::vector<std::string> SoundEffects();

protected:
    void StartScript() override;
    // The small game's steps that the last party (Scene16) plays its own way: the start (the
    // friends freeze unless the last hiding scene was played; the hint on the first point), a
    // point touched in turn (the hint stops) and the figure drawn.
    virtual void SmallGameBegins();
    virtual void OnPointCounted(engine::GameObject* point);
    virtual void SmallGameSolved();

private:
    static engine::Routine First(engine::Ref<Scene2> self);
    static engine::Routine Game(engine::Ref<Scene2> self);
    static engine::Routine Joy(engine::Ref<engine::Animator> animator);
    static engine::Routine StopStart(engine::Ref<engine::Animator> animator, bool stop);
    void Place(engine::Ref<Scene8_VaseChild> candle);
    // One frame of a try of the small game: a touch on the point that is due counts.
    void SmallGameFrame();
    TapOnce candleTap_;
    OncePerFrame pointFrame_;
};

}  // namespace game
