#pragma once
// The game's static toolkit: the one sound switch, touch picking, colour and visibility
// fades, sorting helpers, the scene-start hook, direct fade-and-load, timed moves through
// TransformItem, and small lookups. Every timed operation is a routine that the caller starts
// on a host of its own; it steps once a frame at the end of the frame, in game time.
#include <map>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/core/PlayerTypes.h"

namespace game {

class PlayerController;

class StaticParams : public engine::Component {
public:
    static constexpr const char* noColorsMessage = "!!!!!!!!!!!!!!!! No Colors To Lerp";

    // The one sound switch: the FX group's mute. Setting it mutes or unmutes every group.
    static bool isSound();
    static void isSound(bool v);
    static bool isMusic() { return isSound(); }
    static void isMusic(bool v) { isSound(v); }

    // The transform under the primary pointer when it went down this frame, else null.
    static engine::Transform* InputMethod();
    // Whether this frame's press hit an object named `_nameForCompare`.
    static bool InputMethod(const std::string& _nameForCompare);
    static bool CkeckIsThisAnimPlaying(engine::Animator* _animator, const std::string& _animationName);

    // Alpha (or the whole colour) of every UI image, UI text and sprite under `_go`.
    static void SetColor(engine::GameObject* _go, float _colorTarget_a);
    static void SetColor(engine::GameObject* _go, engine::Color _targetCol);
    // Alpha fade of the sprites under `_go` at `_speed` per second, ending exactly on target.
    static engine::Routine LerpColor(engine::Ref<engine::GameObject> _go, float _colorTarget_a, float _speed);
    static engine::Routine LerpColor(engine::Ref<engine::GameObject> _go, int _colorTarget_a, float _speed);
    // Exponential approach of the sprites' colour.
    static engine::Routine LerpColor(engine::Ref<engine::GameObject> _go, engine::Color _col, float _speed);
    // Alpha fade of UI images and texts; `_list_Exclude` caps named images at a ceiling.
    static engine::Routine LerpColorUI(engine::Ref<engine::GameObject> _go, float _colorTarget_a,
                                       float _speed);
    static engine::Routine LerpColorUI(engine::Ref<engine::GameObject> _go, float _colorTarget_a,
                                       float _speed, std::map<std::string, float> _list_Exclude);

    static int GetNumberFromName(const std::string& itemName);

    // The scene-start hook: ends at its first step.
    static engine::Routine AutoFade();
    // Fades the object "AutoFade" to black, then loads the scene directly.
    static engine::Routine AutoFade(int _scene);
    static engine::Routine AutoFade(std::string _scene);
    static engine::Routine AutoFade(std::string _scene, bool _isNeedAds);

    // Start the move on `_from`'s TransformItem and wait until it is done.
    static engine::Routine MoveToCorrectPlace(engine::Ref<engine::Transform> _from,
                                              engine::Ref<engine::Transform> _to, float _speed);
    static engine::Routine MoveToCorrectPlaceTowards(engine::Ref<engine::Transform> _from,
                                                     engine::Ref<engine::Transform> _to, float _speed);
    static engine::Routine Rotate(engine::Ref<engine::Transform> _from, engine::Ref<engine::Transform> _to,
                                  float _speed);
    static engine::Routine Rotate(engine::Ref<engine::Transform> _from, engine::Vector3 _to, float _speed);
    static engine::Routine Scale(engine::Ref<engine::Transform> _from, engine::Ref<engine::Transform> _to,
                                 float _speed);
    static engine::Routine Scale(engine::Ref<engine::Transform> _from, engine::Vector3 _to, float _speed);

    // Sorting of every sprite under the object (inactive ones included).
    static void SetLayer(const std::string& _ObjName, const std::string& _LayerName);
    static void SetLayer(engine::Transform* _Obj, const std::string& _LayerName);
    // Shifts (adds to) the sorting order.
    static void SetOrderInLayer(const std::string& _ObjName, int _sortingorder);
    static void SetOrderInLayer(engine::Transform* _Obj, int _sortingorder);

    // 0 .. _max - 1 in random order.
    static std::vector<int> GenerateRandomMas(int _max);
    static void PushEffectFireworks();
    static PlayerController* GetPlayer(PlayerType _PlayerType);

private:
    static engine::Routine FadeAndLoad(int buildIndex, std::string name);
    static engine::GameObject* FindForSorting(const std::string& name);
};

}  // namespace game
