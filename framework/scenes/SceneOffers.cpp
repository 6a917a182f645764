/*
 * Holds the registry of offer factories and the default rules by which an offer steps into a scene
 * switch. TryShow checks the target, the interval and the current scene, then points the running
 * transition at the offer's own scene. When the offer is finished, OnComplete restarts the
 * interval and gives control back to the transition, or starts a switch to the suspended scene if
 * none is running. The sleepless offers use the same question just to set the screen timeout and
 * reply Skipped.
 */
#include "framework/scenes/SceneOffers.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "framework/scenes/SceneLoaderBase.h"

namespace framework {

// A function-local static is built on first use, so Register works even from static initialisers
// that run before this file's own.
static std::vector<SceneOfferFactories::Entry>& Factories() {
    static std::vector<SceneOfferFactories::Entry> f;
    return f;
}

// Names are not checked for duplicates: equal ones are all kept, in the order they were
// registered. Registering B and then A leaves A, B. The insertion and the sort move entries, so
// references taken from All() do not survive another call.
bool SceneOfferFactories::Register(std::string className, Factory f) {
    Factories().push_back({std::move(className), std::move(f)});
    // Registration order across files is not fixed; keep the list in name order.
    std::stable_sort(Factories().begin(), Factories().end(),
                     [](const Entry& a, const Entry& b) { return a.className < b.className; });
    return true;
}

const std::vector<SceneOfferFactories::Entry>& SceneOfferFactories::All() {
    return Factories();
}

// ---- SceneOfferBase -----------------------------------------------------------------

std::vector<std::string> SceneOfferBase::ScenesList() {
    auto s = SceneSet();
    return {s.begin(), s.end()};
}

// The scene check comes second because it logs an error for a scene missing from the build; an
// offer with no scenes is reported empty without that message.
bool SceneOfferBase::IsEmpty() {
    auto list = ScenesList();
    return list.empty() || IsInvalidOfferScene(OfferScene());
}

std::string SceneOfferBase::target_scene() const {
    return SceneLoaderBase::GetTargetSceneName();
}

// The comparison is strict: with a last show at 100 and an interval of 65, it passes only after
// 165. The initial last_show_time is the lowest float, which adding 65 leaves unchanged, so a
// first showing is not held back.
bool SceneOfferBase::IsDelayShowPassed(const std::string& current_scene) {
    return engine::Time::time() > last_show_time + Interval(current_scene);
}

bool SceneOfferBase::IsInvalidOfferScene(const std::string& scene_name) {
    return scene_name.empty() || scene_name == "None" || !SceneExistInBuild(scene_name);
}

bool SceneOfferBase::IsInvalidScenesList(const std::vector<std::string>& scenes_list) {
    return scenes_list.empty();
}

bool SceneOfferBase::SceneExistInBuild(const std::string& scene_name) {
    if (engine::SceneManager::GetBuildIndexByName(scene_name) >= 0) return true;
    engine::Debug::LogError(OfferName() + ": scene " + OfferScene() +
                            " in build not found and offer logic is disabled.");
    return false;
}

bool SceneOfferBase::CanBeShown(const std::string& current_scene) {
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable)
        return false;
    auto s = SceneSet();
    return s.count(current_scene) != 0;
}

OfferReply SceneOfferBase::TryShow(const std::string& current_scene, const std::string& target_scene) {
    if (target_scene == OfferScene()) {
        engine::Debug::LogError("You can't call transition to " + OfferScene() +
                                "! You must configure offer handler in CustomSettings scripts.");
        return OfferReply::Skipped;
    }
    if ((allowOnSameScene || current_scene != target_scene) &&
        engine::Time::time() > last_show_time + Interval(current_scene) && CanBeShown(current_scene)) {
        // OnShow comes before the redirect, so it can still read the requested scene through
        // target_scene().
        OfferReply reply = OnShow(current_scene);
        SceneLoaderBase::SetTargetScene(OfferScene());
        return reply;
    }
    return OfferReply::Skipped;
}

// The interval counts from the end of the offer, not from its showing. The time is stamped first
// because CompleteOffer can start another switch.
void SceneOfferBase::OnComplete() {
    last_show_time = engine::Time::time();
    SceneOfferExtension::CompleteOffer(this);
    OnClose();
}

void SceneOfferExtension::CompleteOffer(ISceneOffer* offer) {
    if (auto h = SceneLoaderBase::GetTransitionHandler()) {
        h->CompleteOffer(offer);
        return;
    }
    std::string suspended = SceneLoaderBase::GetSuspendedSceneName();
    SceneLoaderBase::LogMessage("Complete Offer and continue load: " + suspended);
    SceneLoaderBase::SwitchToScene(suspended, -1);
}

// ---- screen sleep -------------------------------------------------------------------

void SleeplessSceneBaseOffer::SetSleepTimeout(bool neverSleep) {
    engine::Screen::State().sleepTimeout = neverSleep ? -1 : 60;
}

// Asking has a side effect: a never-sleep offer sets the timeout here and then reports itself
// empty.
bool SleeplessSceneBaseOffer::IsEmpty() {
    if (IsNeverSleepScreen()) {
        SetSleepTimeout(true);
        return true;
    }
    return ScenesList().empty();
}

bool SleeplessSceneBaseOffer::IsValid() {
    if (!ScenesList().empty()) return true;
    SetSleepTimeout(false);
    return false;
}

bool SleeplessSceneBaseOffer::IsNotSleep(const std::string& target_scene) {
    auto l = ScenesList();
    return std::find(l.begin(), l.end(), target_scene) != l.end();
}

OfferReply SleeplessSceneBaseOffer::TryShow(const std::string& current_scene,
                                            const std::string& target_scene) {
    // A switch to the same scene leaves the timeout alone; otherwise a listed target keeps the
    // screen awake and an unlisted one restores the normal timeout.
    if (target_scene != current_scene) SetSleepTimeout(IsNotSleep(target_scene));
    return OfferReply::Skipped;
}

// Call once, since a second call would add a second entry under the same name.
void RegisterSceneOffers() {
    SceneOfferFactories::Register("SleeplessSceneOffer",
                                  [] { return std::make_shared<SleeplessSceneOffer>(); });
}

}  // namespace framework
