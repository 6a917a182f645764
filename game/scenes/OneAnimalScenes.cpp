/*
 * The hiding story runs as coroutines fed by a row of data that each scene's constructor builds.
 * ChooseAndHide plays the shared opening up to the heroine's shrinking; Script then goes on with
 * the common search and return, while Scene15 goes on with Ending instead. The coroutines take the
 * scene as a Ref and test it after waits, because the scene may be destroyed while they sleep.
 * Both endings record the scene as completed before they switch to the map.
 */
#include "game/scenes/OneAnimalScenes.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "framework/core/NextFrameCall.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/Scenes.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/StaticParams.h"
#include "game/core/Talker.h"
#include "game/map/MapProgressController.h"
#include "game/scenes/Panel_Animals.h"
#include "game/scenes/Scene1.h"
#include "game/scenes/StorySteps.h"

namespace game {

using engine::Ref;
using engine::Routine;
using engine::Vector3;

namespace {

// The two scales may be left out, and 0 then means the dragon's default size. Of the scenes below
// only Scene11 passes its own, 0.6 for the first stop and 1.0 for the second.
OneAnimalRow Row(std::string animal, std::string choice, std::string point, std::string look,
                 std::string heroine, std::string dragon, std::vector<float> endWaits, float walk1Scale = 0,
                 float walk2Scale = 0) {
    OneAnimalRow r;
    r.animal = std::move(animal);
    r.choice = std::move(choice);
    r.point = std::move(point);
    r.look = std::move(look);
    r.heroine = std::move(heroine);
    r.dragon = std::move(dragon);
    r.endWaits = std::move(endWaits);
    r.walk1Scale = walk1Scale;
    r.walk2Scale = walk2Scale;
    return r;
}

// Gives the origin when the character is gone, so that callers have a position in any case.
Vector3 PositionOf(const Ref<PlayerController>& who) {
    return who ? who->transform()->position() : Vector3{};
}

}  // namespace

Scene3::Scene3()
    : OneAnimalScene(Row("OrangeFox", "hp - 20 ", "TransPos", "dr - 12 ", "hp - 21 ", "dr - 11 ", {})) {}
Scene5::Scene5()
    : OneAnimalScene(Row("GreenFrog", "hp - 23 ", "TransPos", "dr - 14 ", "hp - 24 ", "dr - 15 ", {0.3f})) {}
Scene7::Scene7()
    : OneAnimalScene(
          Row("BlueFish", "hp - 15 ", "TransformationPosition", "dr - 10 ", "hp - 17 ", "dr - 13 ", {})) {}
// The waits are played one after the other, so two of 0.3 make a pause of 0.6 seconds before the
// map, against 0.3 in Scene5 and none where the list is empty.
Scene9::Scene9()
    : OneAnimalScene(
          Row("YellowChicken", "hp - 26 ", "TransPos", "dr - 16 ", "hp - 27 ", "dr - 17 ", {0.3f, 0.3f})) {}
Scene11::Scene11()
    : OneAnimalScene(
          Row("BlackCrow", "hp - 29 ", "TransPos", "dr - 18 ", "hp - 30 ", "dr - 19 ", {}, 0.6f, 1.0f)) {}
Scene13::Scene13()
    : OneAnimalScene(Row("BrownLizard", "hp - 32 ", "TransPos", "dr - 20 ", "hp - 33 ", "dr - 21 ", {})) {}
// Only the first three values matter here, since Ending and this scene's own SpokenLines name the
// remaining lines themselves.
Scene15::Scene15() : OneAnimalScene(Row("WhiteBird", "hp - 38 ", "TransPos", "", "", "", {})) {}

Routine OneAnimalScene::Process() {
    return Script(this);
}

// This list is kept by hand beside ChooseAndHide and Script, with the scene's own lines taken from
// the row. A line changed in the scripts has to be changed here too, or the checker will look for
// the old one.
std::vector<std::string> OneAnimalScene::SpokenLines() const {
    return {"dr - 5 ", "hp - 13 ", "hp - 14 ", row_.choice,  "dr - 6 ",  "dr - 7 ",
            "dr - 8 ", row_.look,  "hp - 16 ", row_.heroine, row_.dragon};
}

// The click is played by the items of the animals panel, the other sound by ChoiceFrame on a wrong
// choice.
std::vector<std::string> OneAnimalScene::SoundEffects() const {
    return {"wrong(3)", "Button - Click"};
}

// Replaces the base list and does not extend it, because Ending never speaks some of the base
// lines, such as "dr - 6 " and "hp - 16 ".
std::vector<std::string> Scene15::SpokenLines() const {
    return {"dr - 5 ", "hp - 13 ", "hp - 14 ", row().choice, "dr - 22", "hp - 39",
            "hp - 40", "dr - 23",  "dr - 7 ",  "dr - 8 ",    "hp - 41", "dr - 24"};
}

std::vector<std::string> Scene15::SoundEffects() const {
    return {"wrong(3)", "Button - Click", "plazet -динозаврик плачет"};
}

bool OneAnimalScene::ChoiceFrame() {
    engine::Transform* hit = tap_.Take();
    if (!hit) return false;
    // The match is by object name, so the object that takes the tap must be named exactly as in
    // the row, "OrangeFox" in Scene3 for example.
    if (hit->gameObject()->name() == row_.animal) return true;
    engine::Debug::Log(wrongChoiceLog);
    // The reminder is queued only while she is silent, so quick wrong taps do not pile up copies
    // of it; the wrong-choice sound is played for each of them.
    if (pepaController && !pepaController->amITalkingSomethingNow)
        pepaController->TalkQueue("hp - 14 ", false);
    SoundEffectsController::Play_By_Name("wrong(3)");
    return false;
}

// Callers must test the scene again after this coroutine, since it also ends early when the scene
// is destroyed.
Routine OneAnimalScene::ChooseAndHide(Ref<OneAnimalScene> self) {
    // The fade runs beside this script, which does not wait for its end but only for the 1.2
    // seconds below.
    self->StartCoroutine(StaticParams::AutoFade());
    co_yield engine::WaitForSeconds(1.2f);
    if (!self) co_return;
    co_yield Nested(Speak(self->dragonController, "dr - 5 "));
    co_yield Nested(Speak(self->pepaController, "hp - 13 "));
    if (!self) co_return;
    // The panel gets the right animal's name for its hint; it does not report the choice, which
    // the loop below finds out by itself.
    if (Panel_Animals* panel = Panel_Animals::instance->get()) panel->ShowHide(true, self->row_.animal);
    while (self && !self->choiceDone) {
        if (self->ChoiceFrame()) {
            self->choiceDone = true;
            if (Panel_Animals* panel = Panel_Animals::instance->get())
                panel->ShowHide(false, self->row_.animal);
            // Lines still waiting, such as the reminder after a wrong tap, are dropped so that the
            // answer to the right choice does not come after them.
            if (Talker* t = Talker::instance->get()) t->StopTalkingAndClearQueue();
            co_yield Nested(QueueLine(self->pepaController, self->row_.choice));
        }
        co_yield nullptr;
    }
    if (!self) co_return;
    Burst(self->effect, PositionOf(self->pepaController), burstLife);
    // She is shrunk to nothing in x and y and not deactivated, so her controller can still be
    // used; Script later scales her back to defaultPlayerSize.
    if (self->pepaController)
        co_yield Nested(ScaleTowards(self->pepaController->transform(), {0, 0, 1}, scaleSpeed));
}

Routine OneAnimalScene::Script(Ref<OneAnimalScene> self) {
    co_yield Nested(ChooseAndHide(self));
    if (!self) co_return;
    const OneAnimalRow& row = self->row_;
    // Without the named point the animal and the burst appear at the origin, and the story goes
    // on.
    Vector3 at = Vector3{};
    if (engine::GameObject* p = Helpers::Find(row.point)) at = p->transform()->position();
    if (self->sourceTransformationObj)
        self->animal_ =
            engine::Instantiate(self->sourceTransformationObj.get(), at, engine::Quaternion::identity());
    Burst(self->effect, at, burstLife);
    // The object is shown just for the length of the dragon's next line.
    Helpers::SetActiveNamed("Glaza (2)", true);
    co_yield Nested(Speak(self->dragonController, "dr - 6 "));
    Helpers::SetActiveNamed("Glaza (2)", false);
    co_yield Nested(WalkTo(self->dragonController, "Dragon_1", WalkDirection::inverse, row.walk1Scale));
    co_yield Nested(Speak(self->dragonController, "dr - 7 "));
    co_yield Nested(WalkTo(self->dragonController, "Dragon_2", WalkDirection::inverse, row.walk2Scale));
    co_yield Nested(PlayAndWait(self->dragon_anim, "ipadGet_dino"));
    co_yield Nested(Speak(self->dragonController, "dr - 8 "));
    co_yield Nested(PlayAndWait(self->dragon_anim, "ipadLook_dino"));
    co_yield Nested(Speak(self->dragonController, row.look));
    if (!self) co_return;
    if (self->animal_) {
        // The position is read before the animal is destroyed, so the burst appears where it last
        // stood. If no animal was made, `at` still holds the point found at the beginning.
        at = self->animal_->transform()->position();
        engine::Destroy(self->animal_.get());
        self->animal_ = nullptr;
    }
    Burst(self->effect, at, burstLife);
    Burst(self->effect, PositionOf(self->pepaController), burstLife);
    if (self->pepaController)
        co_yield Nested(ScaleTowards(self->pepaController->transform(),
                                     self->pepaController->defaultPlayerSize, scaleSpeed));
    co_yield Nested(Speak(self->pepaController, "hp - 16 "));
    co_yield Nested(Speak(self->pepaController, row.heroine));
    co_yield Nested(Speak(self->dragonController, row.dragon));
    for (float wait : row.endWaits)
        co_yield engine::WaitForSeconds(wait);
    if (!self) co_return;
    // Completion is recorded first, because the switch takes this scene away.
    MapProgressController::SetSceneCompleted();
    SceneLoader::SwitchToScene(Scenes::Map, -1);
}

// ---- Scene15 ------------------------------------------------------------------------------

Routine Scene15::Process() {
    return Ending(this);
}

Routine Scene15::Ending(Ref<Scene15> self) {
    co_yield Nested(ChooseAndHide(self.get()));
    if (!self) co_return;
    if (self->sourceTransformationObj) {
        // Unlike the other animals, the bird is made where the heroine vanished and then moves to
        // the row's point.
        self->transformedPepa =
            engine::Instantiate(self->sourceTransformationObj.get(), PositionOf(self->pepaController),
                                engine::Quaternion::identity());
        // The base class gets the same object, so that animal() answers for this scene too.
        self->animal_ = self->transformedPepa;
    }
    // Stays null when the object has no PlayerController; the bird then appears but does not move.
    Ref<PlayerController> bird =
        self->transformedPepa ? self->transformedPepa->GetComponent<PlayerController>() : nullptr;
    Burst(self->effect, self->transformedPepa ? self->transformedPepa->transform()->position() : Vector3{},
          burstLife);
    if (bird) bird->Walk(self->row().point);
    Helpers::SetActiveNamed("Glaza (2)", true);
    co_yield Nested(Speak(self->dragonController, "dr - 22"));
    Helpers::SetActiveNamed("Glaza (2)", false);
    co_yield Nested(Speak(self->pepaController, "hp - 39"));
    if (!self) co_return;
    // Looked up once and used for both bursts at the tablet, the glow here and the cloud after the
    // heroine's next line.
    Vector3 tabletAt{};
    if (engine::GameObject* tablet = Helpers::Find("tablet")) tabletAt = tablet->transform()->position();
    Burst(self->effectBloomIpad, tabletAt, burstLife);
    co_yield engine::WaitForSeconds(2.0f);
    co_yield Nested(Speak(self->pepaController, "hp - 40"));
    if (!self) co_return;
    Burst(self->effect, tabletAt, burstLife);
    if (self->transformedPepa) {
        // The bird is switched off and not destroyed, so its position can still be read for the
        // burst.
        self->transformedPepa->SetActive(false);
        Burst(self->effect, self->transformedPepa->transform()->position(), burstLife);
    }
    co_yield Nested(Speak(self->dragonController, "dr - 23"));
    co_yield Nested(WalkTo(self->dragonController, "Dragon_1", WalkDirection::left));
    co_yield Nested(Speak(self->dragonController, "dr - 7 "));
    co_yield Nested(WalkTo(self->dragonController, "Dragon_2", WalkDirection::right));
    co_yield Nested(PlayAndWait(self->dragon_anim, "ipadGet_dino"));
    co_yield Nested(Speak(self->dragonController, "dr - 8 "));
    co_yield Nested(PlayAndWait(self->dragon_anim, "ipadLook_dino"));
    co_yield Nested(Speak(self->pepaController, "hp - 41"));
    if (!self) co_return;
    // The crying is started without waiting for it, so the animation and the sound run together
    // under the six-second pause.
    if (self->dragon_anim) self->dragon_anim->Play("Cry");
    SoundEffectsController::Play_By_Name_Delayed("plazet -динозаврик плачет");
    co_yield engine::WaitForSeconds(6.0f);
    co_yield Nested(Speak(self->dragonController, "dr - 24"));
    if (!self) co_return;
    MapProgressController::SetSceneCompleted();
    co_yield engine::WaitForSeconds(1.0f);
    if (!self) co_return;
    engine::PlayerPrefs::SetInt("Scene2Version", 1);
    // The save is asked for after the value is set, so that it takes it in, and before the map is
    // loaded.
    framework::NextFrameCall::SavePrefs();
    SceneLoader::SwitchToScene(Scenes::Map, -1);
}

// The two common fields are described once, for OneAnimalScene, which the scenes name as their
// base; Scene15 adds only its own. A new hiding scene needs a line here as well as its
// constructor.
void RegisterOneAnimalScenes() {
    engine::RegisterComponent<OneAnimalScene, GameController>(
        "OneAnimalScene", [](engine::FieldTable<OneAnimalScene>& t) {
            t.Field("effect", &OneAnimalScene::effect)
                .Field("sourceTransformationObj", &OneAnimalScene::sourceTransformationObj);
        });
    engine::RegisterComponent<Scene3, OneAnimalScene>("Scene3");
    engine::RegisterComponent<Scene5, OneAnimalScene>("Scene5");
    engine::RegisterComponent<Scene7, OneAnimalScene>("Scene7");
    engine::RegisterComponent<Scene9, OneAnimalScene>("Scene9");
    engine::RegisterComponent<Scene11, OneAnimalScene>("Scene11");
    engine::RegisterComponent<Scene13, OneAnimalScene>("Scene13");
    engine::RegisterComponent<Scene15, OneAnimalScene>("Scene15", [](engine::FieldTable<Scene15>& t) {
        t.Field("effectBloomIpad", &Scene15::effectBloomIpad);
    });
}

}  // namespace game
