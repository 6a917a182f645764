/*
 * Polls a shared list of keys once a frame and passes each press to the subscribed handlers. The
 * keys and handlers are static, so they exist apart from the agent, which only supplies the
 * per-frame step. Each change to either list goes through Refresh(), which turns that step on or
 * off.
 */
#include "framework/core/KeyListener.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "framework/scenes/SceneLoaderBase.h"

namespace framework {

void KeyListener::Refresh() {
    if (KeyListener* a = agent()) a->SetEnabled(static_cast<bool>(*event_) && !keys_->empty());
}

EventAccessor<engine::KeyCode> KeyListener::OnKeyPressed() {
    // The accessor creates the agent before the handler is stored. Refresh() has to wait until
    // afterwards, because it tests whether the event has handlers.
    EventAccessor<engine::KeyCode> acc(
        *event_,
        [] {
            CheckAgent();
            return true;
        },
        [] { Refresh(); });
    acc.AfterAdd([] { Refresh(); });
    return acc;
}

// A handler hears every listed key, not just the one added with it, so it should check its
// argument.
void KeyListener::AddKey(engine::KeyCode key, SafeEvent<engine::KeyCode>::Handler on_pressed) {
    if (std::find(keys_->begin(), keys_->end(), key) == keys_->end()) keys_->push_back(key);
    if (on_pressed) OnKeyPressed() += std::move(on_pressed);
    // Still needed when no handler is given, since then no subscription has refreshed the agent.
    Refresh();
}

void KeyListener::RemoveKey(engine::KeyCode key) {
    keys_->remove(key);
    Refresh();
}

void KeyListener::OnAgentAwake() {
    SetEnabled(static_cast<bool>(*event_) && !keys_->empty());
}

void KeyListener::Update() {
    if (SceneLoaderBase::IsLoadingLevel()) return;
    // Handlers may add or remove keys while being called; walking a copy keeps the iterators
    // valid.
    auto keys = *keys_;
    for (engine::KeyCode k : keys)
        if (engine::Input::GetKeyDown(k)) event_->Invoke(k);
}

void DestroyWithDelay::OnStart() {
    engine::Destroy(gameObject(), seconds);
}

void ObsoletedPrefabComponent::Start() {
    engine::Debug::LogError("Game object " + name() + " on scene " +
                            engine::SceneManager::GetActiveScene().name() + " are obsoleted: " + comment);
    gameObject()->SetActive(false);
}

void RegisterKeyListener() {
    engine::RegisterComponent<KeyListener>("KeyListener");
    engine::RegisterComponent<DestroyWithDelay>(
        "DestroyWithDelay", [](auto& t) { t.Field("seconds", &DestroyWithDelay::seconds); });
    engine::RegisterComponent<ObsoletedPrefabComponent>(
        "ObsoletedPrefabComponent", [](auto& t) { t.Field("comment", &ObsoletedPrefabComponent::comment); });
}

}  // namespace framework
