/*
 * Start looks up the two leads and the friends and launches the endless Script coroutine only when
 * both leads are present. Script plays each round as a fixed series of steps, leaving speech to
 * Say and movement to WalkBoth and waiting for each to finish before the next. The two helpers
 * test their characters again after a wait, since a character may be destroyed while a coroutine
 * sleeps.
 */
#include "game/samples/CharacterShowcase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"

namespace game {

using engine::Ref;
using engine::Routine;

void CharacterShowcase::Start() {
    pepa_ = StaticParams::GetPlayer(PlayerType::pepa);
    dragon_ = StaticParams::GetPlayer(PlayerType::dragon);
    for (PlayerController* p : engine::FindObjectsOfType<PlayerController>())
        if (p->playerType == PlayerType::other) friends_.emplace_back(p);
    if (pepa_ && dragon_) StartCoroutine(Script());
}

// The parameters are taken by value because the coroutine goes on after the call, when a reference
// to a caller's temporary could be dead.
Routine CharacterShowcase::Say(Ref<PlayerController> who, std::string line) {
    if (!who) co_return;
    if (SoundEffectsController::SelectLast(line)) {
        // TalkDelayed is called again each frame and returns false when there is nothing more to
        // wait for.
        while (who && who->TalkDelayed(line))
            co_yield nullptr;
        co_return;
    }
    who->animPlayer->SetBool("IdleTalking", true);
    co_yield engine::WaitForSeconds(mimeSeconds);
    if (who) who->animPlayer->SetBool("IdleTalking", false);
}

Routine CharacterShowcase::WalkBoth(std::string pepaPoint, std::string dragonPoint, float dragonScale) {
    pepa_->Walk(pepaPoint);
    dragon_->Walk(dragonPoint, dragonScale);
    // The wait lasts until the slower of the two has arrived; a character that is gone counts as
    // arrived.
    while ((pepa_ && pepa_->WalkCheck()) || (dragon_ && dragon_->WalkCheck()))
        co_yield nullptr;
}

Routine CharacterShowcase::Script() {
    while (pepa_ && dragon_) {
        for (auto* p : {pepa_.get(), dragon_.get()})
            p->SetSit(true);
        for (auto& f : friends_)
            if (f) f->SetSit(true);
        co_yield engine::WaitForSeconds(1.0f);
        co_yield Say(pepa_, "hp - 1 ");
        // Only the first friend found speaks, and with no friends in the scene the step is left
        // out.
        if (!friends_.empty()) co_yield Say(friends_.front(), "friend hello");

        pepa_->SetSit(false);
        dragon_->SetSit(false);
        co_yield engine::WaitForSeconds(0.5f);
        co_yield WalkBoth("PepaMeet", "DragonMeet", 0.9f);
        pepa_->WalkStop(WalkDirection::right);
        dragon_->WalkStop(WalkDirection::left);
        co_yield Say(dragon_, "dr - 1 ");

        pepa_->SetMagic();
        // One frame lets the animator enter the magic state; without it the check below could
        // still see the old state and end the wait at once.
        co_yield nullptr;
        while (pepa_ && pepa_->CheckAnim("MagicSwipe"))
            co_yield nullptr;
        for (auto& f : friends_)
            if (f) f->animPlayer->Play("Joy");
        co_yield Say(pepa_, "hp - 2 ");

        // The dragon walks to the meeting at scale 0.9 and home at 1.0, so each round starts with
        // him at the same size.
        co_yield WalkBoth("PepaHome", "DragonHome", 1.0f);
        pepa_->WalkStop(WalkDirection::inverse);
        dragon_->WalkStop(WalkDirection::inverse);
        co_yield engine::WaitForSeconds(0.8f);
    }
}

void RegisterCharacterShowcase() {
    engine::RegisterComponent<CharacterShowcase>("CharacterShowcase",
                                                 [](engine::FieldTable<CharacterShowcase>& t) {
                                                     t.Field("mimeSeconds", &CharacterShowcase::mimeSeconds);
                                                 });
}

}  // namespace game
