/*
 * Routes the Escape key to whichever open panel was pushed last, or to a scene-wide action when no
 * panel is open. Panels and scene actions sit in two separate lists in one shared state, newest at
 * the back, and registering in either one also hooks the key listener. A panel's entry is used up
 * by the press that closes it, while a scene action stays for later presses. BackKeyPanel ties its
 * entry to being enabled.
 */
#include "framework/ui/BackKey.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Statics.h"
#include "framework/core/KeyListener.h"
#include "framework/core/Utils.h"

namespace framework {

namespace {
// The owner reference turns null once the object is destroyed, which marks the entry as dead; the
// raw id still identifies it for comparisons.
struct Entry {
    engine::Ref<engine::Object> owner;
    const engine::Object* id = nullptr;
    BackKey::Action action;
};
struct State {
    std::vector<Entry> panels;  // bottom to top
    std::vector<Entry> sceneActions;
};
engine::Static<State> g_state;

void DropDead(std::vector<Entry>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return !e.owner; }), list.end());
}

void Erase(std::vector<Entry>& list, const engine::Object* owner) {
    list.erase(std::remove_if(list.begin(), list.end(), [owner](const Entry& e) { return e.id == owner; }),
               list.end());
}

// True even for an empty or throwing action: the press counts as handled and goes no further.
bool Run(const BackKey::Action& action) {
    try {
        if (action) action();
    } catch (const std::exception& e) {
        Utils::LogException(e, "Back key");
    }
    return true;
}
}  // namespace

void BackKey::Listen() {
    KeyListener::AddKey(engine::KeyCode::Escape, &BackKey::OnKey);
}

void BackKey::OnKey(engine::KeyCode key) {
    if (key == engine::KeyCode::Escape) Press();
}

void BackKey::Push(const engine::Object* owner, Action close) {
    if (!owner) return;
    // An owner has one entry at most, so pushing again moves it to the top: with A, B open,
    // pushing A gives B, A.
    Erase(g_state->panels, owner);
    g_state->panels.push_back({const_cast<engine::Object*>(owner), owner, std::move(close)});
    Listen();
}

void BackKey::Remove(const engine::Object* owner) {
    Erase(g_state->panels, owner);
}

bool BackKey::Contains(const engine::Object* owner) {
    DropDead(g_state->panels);
    return std::any_of(g_state->panels.begin(), g_state->panels.end(),
                       [owner](const Entry& e) { return e.id == owner; });
}

const engine::Object* BackKey::Top() {
    DropDead(g_state->panels);
    return g_state->panels.empty() ? nullptr : g_state->panels.back().id;
}

int BackKey::OpenCount() {
    DropDead(g_state->panels);
    return static_cast<int>(g_state->panels.size());
}

void BackKey::SetSceneAction(const engine::Object* owner, Action action) {
    if (!owner) return;
    Erase(g_state->sceneActions, owner);
    g_state->sceneActions.push_back({const_cast<engine::Object*>(owner), owner, std::move(action)});
    Listen();
}

void BackKey::ClearSceneAction(const engine::Object* owner) {
    Erase(g_state->sceneActions, owner);
}

bool BackKey::CloseTop() {
    DropDead(g_state->panels);
    if (g_state->panels.empty()) return false;
    // Off the stack before it runs: a panel that animates closed is no longer open.
    Action close = std::move(g_state->panels.back().action);
    g_state->panels.pop_back();
    return Run(close);
}

bool BackKey::Press() {
    if (CloseTop()) return true;
    DropDead(g_state->sceneActions);
    if (g_state->sceneActions.empty()) return false;
    // Copied because the action may replace or clear its own entry while it is running.
    Action a = g_state->sceneActions.back().action;
    return Run(a);
}

void BackKeyPanel::OnEnable() {
    BackKey::Push(this, [this] { Back(); });
}

void BackKeyPanel::OnDisable() {
    BackKey::Remove(this);
}

void BackKeyPanel::Back() {
    // Any listener replaces the default of hiding the object.
    if (onBack.GetPersistentEventCount() > 0 || onBack.ListenerCount() > 0)
        onBack.Invoke();
    else
        gameObject()->SetActive(false);
}

void RegisterBackKey() {
    engine::RegisterComponent<BackKeyPanel>("BackKeyPanel", [](auto& t) {
        t.Field("onBack", &BackKeyPanel::onBack).Method("Back", &BackKeyPanel::Back);
    });
}

}  // namespace framework
