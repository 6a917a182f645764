#pragma once
// Animator controllers ("<path>.controller.json"): parameters and the state machine of each
// layer, shared by every animator that uses them.
//
//   { "parameters": [ {"name": "Walk", "type": "bool"}, {"name": "Magic", "type": "trigger"},
//                     {"name": "speed", "type": "float", "default": 1} ],
//     "layers": [ {
//       "name": "Base Layer", "defaultState": "Idle",
//       "states": [
//         { "name": "Idle", "clip": "Hero/Idle",
//           "transitions": [ {"to": "Walk", "conditions": [{"parameter": "Walk", "mode": "if"}]} ] },
//         { "name": "Walk", "clip": "Hero/Walk", "speed": 1.5,
//           "transitions": [ {"to": "Idle", "conditions": [{"parameter": "Walk", "mode": "ifNot"}]} ] },
//         { "name": "Wave", "clip": "Hero/Wave",
//           "transitions": [ {"to": "Idle", "hasExitTime": true, "exitTime": 0.9} ] } ],
//       "anyState": [ {"to": "Wave", "conditions": [{"parameter": "Magic", "mode": "if"}]} ] } ] }
//
// "clip" is a clip's resource path or an inline clip object. Condition modes: if, ifNot
// (bools and triggers), greater, less, equals, notEqual (numbers, against "threshold").
// Transitions switch at once ("duration" is accepted and not blended). A transition needs
// conditions, an exit time, or both; one with neither is ignored with a warning. Without
// "layers", the top level itself is layer 0 ("states", "defaultState", "anyState").
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Resources.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int parameter = -1;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized time of the source state
    float duration = 0;
    float offset = 0;                  // normalized start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
    std::vector<AnimatorTransition> transitions;
    // Seconds of one pass (a state without a clip lasts one second).
    float length() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
    bool loops() const { return clip && clip->loop; }
};

struct AnimatorLayer {
    std::string name = "Base Layer";
    std::vector<AnimatorState> states;
    int defaultState = 0;
    std::vector<AnimatorTransition> anyState;
    int FindState(const std::string& n) const;
};

class AnimatorController : public Resource {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    int FindParameter(const std::string& n) const;
    // Throws an Exception naming `where` and the bad element; clips by path load from the
    // current resource folder.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& where);
};

}  // namespace engine
