/*
 * Builds an AnimatorController from parsed JSON and turns the names in it into indexes, so the
 * finished graph refers to parameters and states by position. FromJson reads the parameters, then
 * hands each layer to ReadLayer, which calls ReadTransition for every transition. Parameters must
 * come first because conditions are looked up in them at once, while destinations wait until the
 * layer's states are complete. Malformed structure throws through Fail and abandons the whole
 * controller; a reference to an unknown parameter, clip or destination state is logged, and
 * loading goes on without that piece.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cctype>

#include "engine/core/JsonNumber.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

using Json = nlohmann::json;

namespace {

// Being noreturn lets callers use it as the last branch of a chain, or before using a value,
// without a return of their own.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw Exception(where + ": " + what, "AnimatorControllerError");
}

// Makes mode and type words case-insensitive, so "ifNot" matches "ifnot". The lambda takes
// unsigned char because std::tolower is undefined for negative char values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// An optional key that is absent gives "", so the caller cannot tell it from an empty string. A
// key that is present with another type, null included, throws even when optional.
std::string String(const Json& j, const char* key, const std::string& where, bool required) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) Fail(where, std::string("needs \"") + key + "\"");
        return "";
    }
    if (!it->is_string()) Fail(where, std::string("\"") + key + "\" must be a string");
    return it->get<std::string>();
}

// Accepts true and false as 1 and 0, so a condition may write "threshold": true. The fallback
// covers only an absent key; a value AsFloat refuses throws.
float Float(const Json& j, const char* key, float fallback, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>() ? 1.0f : 0.0f;
    float f = 0;
    if (!AsFloat(*it, f)) Fail(where, std::string("\"") + key + "\" must be a number within range");
    return f;
}

bool Bool(const Json& j, const char* key, bool fallback, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_boolean()) Fail(where, std::string("\"") + key + "\" must be true or false");
    return it->get<bool>();
}

// The result points into `j` and is good only while that document lives. Null means the key is
// absent; an empty array comes back as a non-null pointer, which callers must check themselves.
const Json* Array(const Json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!it->is_array()) Fail(where, std::string("\"") + key + "\" must be an array");
    return &*it;
}

// A transition already stored in its vector, with the destination name still to be looked up. The
// pointer holds only while that vector neither reallocates nor erases.
struct PendingTransition {
    AnimatorTransition* transition;
    std::string to, where;
};

// Reads a transition; its destination is resolved once every state is known. Returns false
// (with a warning) for a transition that can never fire.
bool ReadTransition(const Json& tj, const AnimatorController& c, AnimatorTransition& t, std::string& to,
                    const std::string& where) {
    if (!tj.is_object()) Fail(where, "a transition is an object");
    to = String(tj, "to", where, true);
    t.hasExitTime = Bool(tj, "hasExitTime", false, where);
    t.exitTime = Float(tj, "exitTime", 1.0f, where);
    // Giving "exitTime" alone turns the exit time on; an explicit "hasExitTime": false still wins.
    if (tj.contains("exitTime") && !tj.contains("hasExitTime")) t.hasExitTime = true;
    t.duration = std::max(0.0f, Float(tj, "duration", 0, where));
    t.offset = Float(tj, "offset", 0, where);
    t.canTransitionToSelf = Bool(tj, "canTransitionToSelf", false, where);
    if (const Json* conds = Array(tj, "conditions", where)) {
        for (size_t i = 0; i < conds->size(); ++i) {
            const Json& cj = (*conds)[i];
            std::string at = where + ": condition " + std::to_string(i);
            if (!cj.is_object()) Fail(at, "a condition is an object");
            AnimatorCondition cond;
            std::string param = String(cj, "parameter", at, true);
            cond.parameter = c.FindParameter(param);
            // The whole transition goes, not just this condition: without it the remaining
            // conditions would hold more often than the file asks. The caller discards the partly
            // filled `t`.
            if (cond.parameter < 0) {
                Debug::LogWarning(at + ": no parameter \"" + param + "\"; the transition is ignored");
                return false;
            }
            std::string mode = Lower(String(cj, "mode", at, false));
            if (mode.empty() || mode == "if")
                cond.mode = AnimatorConditionMode::If;
            else if (mode == "ifnot")
                cond.mode = AnimatorConditionMode::IfNot;
            else if (mode == "greater")
                cond.mode = AnimatorConditionMode::Greater;
            else if (mode == "less")
                cond.mode = AnimatorConditionMode::Less;
            else if (mode == "equals")
                cond.mode = AnimatorConditionMode::Equals;
            else if (mode == "notequal")
                cond.mode = AnimatorConditionMode::NotEqual;
            else
                Fail(at, "unknown mode \"" + mode + "\"");
            cond.threshold = Float(cj, "threshold", 0, at);
            t.conditions.push_back(cond);
        }
    }
    if (t.conditions.empty() && !t.hasExitTime) {
        Debug::LogWarning(where + ": a transition without conditions or exit time never fires; ignored");
        return false;
    }
    return true;
}

// Works in passes: states, transitions with their destination names set aside, destinations, then
// the default state. `c` must already hold its parameters.
void ReadLayer(const Json& lj, AnimatorController& c, AnimatorLayer& layer, const std::string& where) {
    if (!lj.is_object()) Fail(where, "a layer is an object");
    if (lj.contains("name")) layer.name = String(lj, "name", where, true);
    const Json* states = Array(lj, "states", where);
    if (!states || states->empty()) Fail(where, "a layer needs \"states\"");
    // States first (transitions name them), then transitions.
    for (size_t i = 0; i < states->size(); ++i) {
        const Json& sj = (*states)[i];
        std::string at = where + ": state " + std::to_string(i);
        if (!sj.is_object()) Fail(at, "a state is an object");
        AnimatorState s;
        s.name = String(sj, "name", at, true);
        at = where + ": state \"" + s.name + "\"";
        // FindState returns the first match, so a second state of the same name could never be
        // reached by name.
        if (layer.FindState(s.name) >= 0) Fail(at, "duplicate state name");
        s.speed = Float(sj, "speed", 1, at);
        // An absent, null or "" clip leaves the state empty without a warning; only a path that
        // fails to load is logged. An object is parsed in place as an inline clip.
        if (auto clip = sj.find("clip"); clip != sj.end() && !clip->is_null()) {
            if (clip->is_string()) {
                std::string path = clip->get<std::string>();
                if (!path.empty()) {
                    s.clip = Resources::Load<AnimationClip>(path);
                    if (!s.clip)
                        Debug::LogWarning(at + ": clip \"" + path + "\" not found; the state is empty");
                }
            } else {
                s.clip = AnimationClip::FromJson(*clip, at + ": clip");
            }
        }
        layer.states.push_back(std::move(s));
    }
    std::vector<PendingTransition> pending;
    // Every entry either became a state or threw, so index i means the same state in the JSON and
    // in layer.states.
    for (size_t i = 0; i < states->size(); ++i) {
        AnimatorState& s = layer.states[i];
        std::string at = where + ": state \"" + s.name + "\"";
        if (const Json* ts = Array((*states)[i], "transitions", at)) {
            // `pending` keeps pointers to the elements pushed below, and a reallocation would
            // leave them dangling. Skipped transitions only make the final count smaller than the
            // reserve.
            s.transitions.reserve(ts->size());
            for (size_t k = 0; k < ts->size(); ++k) {
                AnimatorTransition t;
                std::string to, tat = at + ": transition " + std::to_string(k);
                if (!ReadTransition((*ts)[k], c, t, to, tat)) continue;
                s.transitions.push_back(std::move(t));
                pending.push_back({&s.transitions.back(), to, tat});
            }
        }
    }
    if (const Json* any = Array(lj, "anyState", where)) {
        layer.anyState.reserve(any->size());
        for (size_t k = 0; k < any->size(); ++k) {
            AnimatorTransition t;
            std::string to, tat = where + ": any-state transition " + std::to_string(k);
            if (!ReadTransition((*any)[k], c, t, to, tat)) continue;
            layer.anyState.push_back(std::move(t));
            pending.push_back({&layer.anyState.back(), to, tat});
        }
    }
    for (auto& p : pending) {
        p.transition->to = layer.FindState(p.to);
        if (p.transition->to < 0)
            Debug::LogWarning(p.where + ": no state \"" + p.to + "\"; the transition is ignored");
    }
    // Drop the transitions that lead nowhere.
    auto dead = [](const AnimatorTransition& t) { return t.to < 0; };
    // Must follow the loop over `pending`: erasing shifts the elements its pointers refer to.
    for (auto& s : layer.states)
        std::erase_if(s.transitions, dead);
    std::erase_if(layer.anyState, dead);

    std::string def = String(lj, "defaultState", where, false);
    // No name, or "", picks state 0, which exists because an empty "states" was refused above. An
    // unknown name gives -1 and throws, unlike an unknown transition target.
    layer.defaultState = def.empty() ? 0 : layer.FindState(def);
    if (layer.defaultState < 0) Fail(where, "the default state \"" + def + "\" does not exist");
}

}  // namespace

// Exact, case-sensitive search; -1 when nothing matches.
int AnimatorLayer::FindState(const std::string& n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(const std::string& n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "a controller is a JSON object");
    auto c = std::make_shared<AnimatorController>();
    if (const Json* params = Array(j, "parameters", where)) {
        for (size_t i = 0; i < params->size(); ++i) {
            const Json& pj = (*params)[i];
            std::string at = where + ": parameter " + std::to_string(i);
            if (!pj.is_object()) Fail(at, "a parameter is an object");
            AnimatorParameter p;
            p.name = String(pj, "name", at, true);
            // Checked before the push, so the search sees only earlier parameters.
            if (c->FindParameter(p.name) >= 0) Fail(at, "duplicate parameter \"" + p.name + "\"");
            std::string type = Lower(String(pj, "type", at, true));
            if (type == "bool")
                p.type = AnimatorParameterType::Bool;
            else if (type == "int" || type == "integer")
                p.type = AnimatorParameterType::Int;
            else if (type == "float")
                p.type = AnimatorParameterType::Float;
            else if (type == "trigger")
                p.type = AnimatorParameterType::Trigger;
            else
                Fail(at, "unknown type \"" + type + "\"");
            // The default is not matched against the declared type. A boolean sets only
            // defaultBool, while a number fills all three fields: 0.5 gives float 0.5 and bool
            // true.
            if (auto d = pj.find("default"); d != pj.end()) {
                if (d->is_boolean())
                    p.defaultBool = d->get<bool>();
                else if (d->is_number()) {
                    // 2147483520 is the largest float below 2^31, so the cast to int that follows
                    // stays in range.
                    if (!AsFloat(*d, p.defaultFloat) || std::fabs(p.defaultFloat) > 2147483520.0f)
                        Fail(at, "\"default\" is out of range");
                    p.defaultInt = static_cast<int>(p.defaultFloat);
                    // A float cannot hold every int: 16777217 becomes 16777216. Where AsInt can
                    // read the number, its result replaces the rounded one.
                    if (int i = 0; AsInt(*d, i)) p.defaultInt = i;
                    p.defaultBool = p.defaultFloat != 0;
                } else
                    Fail(at, "\"default\" must be a number or true/false");
            }
            c->parameters.push_back(std::move(p));
        }
    }
    if (const Json* layers = Array(j, "layers", where)) {
        if (layers->empty()) Fail(where, "\"layers\" is empty");
        // Sized once up front, so each layer is filled in place.
        c->layers.resize(layers->size());
        for (size_t i = 0; i < layers->size(); ++i)
            ReadLayer((*layers)[i], *c, c->layers[i], where + ": layer " + std::to_string(i));
    } else {
        // The top-level object serves as the layer here; when "layers" is present, top-level
        // "states" are not read.
        c->layers.resize(1);
        ReadLayer(j, *c, c->layers[0], where);
    }
    return c;
}

void RegisterAnimatorController() {
    RegisterJsonLoader<AnimatorController>({".controller.json"}, "AnimatorControllerError");
}

}  // namespace engine
