// Checks of the names the game's code looks up: in each scene, the objects it finds by name,
// the components and animator states it relies on; the templates it loads by path; the
// parameters every character's animator must have; the states of the finger's skeleton; the
// menu characters' greetings.
#include <functional>
#include <map>

#include "app/contentcheck/ContentCheck.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "framework/tutorials/Finger.h"
#include "game/menus/MenuGreeting.h"
#include "game/scenes/OneAnimalScenes.h"
#include "game/scenes/Scene2.h"

namespace engine {
bool BuildSceneFile(const std::filesystem::path& file, std::vector<GameObject*>& roots, std::string& error);
}  // namespace engine

namespace contentcheck {

namespace {

// What a scene must hold: objects by name, the components on them and animator states.
struct Needs {
    std::vector<std::string> objects;
    std::vector<std::pair<std::string, std::string>> components;           // object, type name
    std::vector<std::pair<std::string, std::vector<std::string>>> states;  // object with an animator
    std::vector<std::string> componentsAnywhere;  // type names that must be in the scene
    std::vector<std::pair<std::string, std::vector<std::string>>> parameters;  // object with an animator
};

// The story scripts: what each scene's controller says and plays.
struct Script {
    std::string scene;
    std::vector<std::string> lines, sounds;
};

std::vector<std::unique_ptr<game::OneAnimalScene>> HidingScenes() {
    std::vector<std::unique_ptr<game::OneAnimalScene>> out;
    out.push_back(std::make_unique<game::Scene3>());
    out.push_back(std::make_unique<game::Scene5>());
    out.push_back(std::make_unique<game::Scene7>());
    out.push_back(std::make_unique<game::Scene9>());
    out.push_back(std::make_unique<game::Scene11>());
    out.push_back(std::make_unique<game::Scene13>());
    out.push_back(std::make_unique<game::Scene15>());
    return out;
}
const char* const kHidingSceneNames[] = {"Scene3",  "Scene5",  "Scene7", "Scene9",
                                         "Scene11", "Scene13", "Scene15"};

std::vector<Script> Scripts() {
    std::vector<Script> out{{"Scene2", game::Scene2::SpokenLines(), game::Scene2::SoundEffects()}};
    auto hiding = HidingScenes();
    for (size_t i = 0; i < hiding.size(); ++i)
        out.push_back({kHidingSceneNames[i], hiding[i]->SpokenLines(), hiding[i]->SoundEffects()});
    return out;
}

std::map<std::string, Needs> SceneNeeds() {
    std::map<std::string, Needs> n;
    n["MainMenu"] = {{"ButtonPlay2Age", "ButtonPlay5Age", "PanelMenu", "PanelSettings", "Button_Settings",
                      "ButtonLanguage", "RateMePanel", "SoundOn", "SoundOff", "LanguageScrollBar", "table",
                      "star1", "star2", "star3", "star4", "star5", "true", "false"},
                     {{"ButtonPlay2Age", "Button"},
                      {"ButtonPlay5Age", "Button"},
                      {"RateMePanel", "RateMePanel"},
                      {"SoundOn", "Image"},
                      {"SoundOff", "Image"}},
                     {},
                     {"ButtonsInMenu", "MainMenuController"},
                     {}};
    Needs map;
    for (int i = 1; i <= 16; ++i) {
        std::string marker = "Scene (" + std::to_string(i) + ")";
        map.objects.push_back(marker);
        map.objects.push_back("WayScene" + std::to_string(i));
        map.components.push_back({marker, "MapObjects"});
        map.states.push_back({marker, {"MapScaleIco", "MapZoomOnce"}});
    }
    map.objects.push_back("Opened");
    map.objects.push_back("Closed");
    map.componentsAnywhere = {"MapController"};
    n["Map"] = map;
    n["Scene1"] = {{"Menu", "ButtonMenu"},
                   {{"ButtonMenu", "Button"}, {"Menu", "Animator"}},
                   {{"Menu", {"ButtonMenu", "ButtonMenu_exit"}}, {"Main Camera", {"Zoom"}}},
                   {"Scene1", "PlayerController", "SoundEffectsController", "Talker"},
                   {}};
    Needs party{{"Menu", "ButtonMenu", "CakeBIG", "Cake2", "Plates", "SmallGame", "MagicEffectPos",
                 "Dragon_1", "Candle_Fire"},
                {{"CakeBIG", "Scene2_Cake"}, {"CakeBIG", "BoxCollider2D"}, {"SmallGame", "LineRenderer"}},
                {{"Main Camera", {"Zoom"}},
                 {"Dragon", {"Idle", "DancingWithBuben", "IPadSwipeEndScene"}},
                 {"Pepa", {"MagicSwipe"}},
                 {"FreezeCharacterR", {"Frozen"}}},
                {"Scene2", "PlayerController", "SoundEffectsController", "Talker"},
                {{"FreezeCharacterR", {"freeze"}}}};
    for (int i = 0; i < 6; ++i) {
        std::string point = "Point" + std::to_string(i);
        party.objects.push_back(point);
        party.components.push_back({point, "CircleCollider2D"});
    }
    for (int i = 1; i <= 5; ++i) {
        std::string candle = "TheCandle (" + std::to_string(i) + ")", place = "CandlePos" + std::to_string(i);
        party.objects.insert(party.objects.end(), {candle, place});
        party.components.insert(party.components.end(), {{candle, "Scene8_VaseChild"},
                                                         {candle, "BoxCollider2D"},
                                                         {candle, "SpriteRenderer"},
                                                         {place, "Scene8_VaseParent"},
                                                         {place, "SpriteRenderer"}});
    }
    n["Scene2"] = party;

    auto hiding = HidingScenes();
    for (size_t i = 0; i < hiding.size(); ++i) {
        const game::OneAnimalRow& row = hiding[i]->row();
        Needs h{{"Menu", "ButtonMenu", "Panel_Animals", "Panel_AnimalsObj", "Glaza (2)", "Dragon_1",
                 "Dragon_2", row.point},
                {{"Panel_Animals", "Panel_Animals"}},
                {{"Dragon", {"ipadGet_dino", "ipadLook_dino"}}},
                {kHidingSceneNames[i], "PlayerController", "SoundEffectsController", "Talker"},
                {}};
        if (i + 1 == hiding.size()) {
            h.objects.push_back("tablet");
            h.states[0].second.push_back("Cry");
        }
        for (const char* animal : {"OrangeFox", "GreenFrog", "BlueFish", "YellowChicken", "BlackCrow",
                                   "BrownLizard", "WhiteBird"}) {
            h.objects.push_back(animal);
            h.components.insert(h.components.end(),
                                {{animal, "Panel_AnimalsItem"}, {animal, "CircleCollider2D"}});
            h.states.push_back({animal, {"Hidden", "Shown"}});
            h.parameters.push_back({animal, {"Show", "Pressed"}});
        }
        n[kHidingSceneNames[i]] = h;
    }
    return n;
}

// The objects of built trees by name (the last one wins, as the game's lookups do).
std::multimap<std::string, engine::GameObject*> Index(const std::vector<engine::GameObject*>& roots) {
    std::multimap<std::string, engine::GameObject*> out;
    for (auto* r : roots)
        r->Walk(true, [&](const engine::GameObject* g) {
            out.emplace(g->name(), const_cast<engine::GameObject*>(g));
            return true;
        });
    return out;
}

engine::Component* ComponentNamed(engine::GameObject* g, const std::string& type) {
    for (auto& c : g->components())
        if (c->TypeName() == type) return c.get();
    return nullptr;
}

void GameScenesCheck(Context& ctx) {
    for (auto& [scene, needs] : SceneNeeds()) {
        std::string where = "Scenes/" + scene + ".json";
        std::vector<engine::GameObject*> roots;
        std::string error;
        ctx.TakeLog();
        if (!engine::BuildSceneFile(ctx.ContentDir() / "Scenes" / (scene + ".json"), roots, error)) {
            ctx.Error(where + ": " + error);
            continue;
        }
        ctx.TakeLog();
        auto index = Index(roots);
        for (auto& name : needs.objects)
            if (!index.count(name))
                ctx.Error(where + ": no object named \"" + name + "\" (the game looks it up)");
        for (auto& [name, type] : needs.components) {
            auto it = index.find(name);
            if (it != index.end() && !ComponentNamed(it->second, type))
                ctx.Error(where + ": \"" + name + "\" has no " + type);
        }
        for (auto& type : needs.componentsAnywhere) {
            bool found = false;
            for (auto& [name, g] : index)
                if (ComponentNamed(g, type)) found = true;
            if (!found) ctx.Error(where + ": no " + type + " in the scene");
        }
        for (auto& [name, states] : needs.states) {
            auto it = index.find(name);
            if (it == index.end()) {
                ctx.Error(where + ": no object named \"" + name + "\" (its animator states are played)");
                continue;
            }
            auto* anim = it->second->GetComponent<engine::Animator>();
            if (!anim || !anim->controller) {
                ctx.Error(where + ": \"" + name + "\" has no animator with a controller");
                continue;
            }
            for (auto& s : states)
                if (anim->controller->layers.empty() || anim->controller->layers[0].FindState(s) < 0)
                    ctx.Error(where + ": the animator of \"" + name + "\" has no state \"" + s + "\"");
        }
        for (auto& [name, params] : needs.parameters) {
            auto it = index.find(name);
            auto* anim = it == index.end() ? nullptr : it->second->GetComponent<engine::Animator>();
            if (!anim || !anim->controller) {
                ctx.Error(where + ": \"" + name +
                          "\" has no animator with a controller (its parameters are set)");
                continue;
            }
            for (auto& p : params)
                if (anim->controller->FindParameter(p) < 0)
                    ctx.Error(where + ": the animator of \"" + name + "\" has no parameter \"" + p + "\"");
        }
        for (auto* r : roots)
            engine::DestroyImmediate(r);
    }
}

void GameTemplatesCheck(Context& ctx) {
    for (const char* path : {"FadeScreen", "ServiceMessage", "MapUnlockNewItem", "Effects/EffectsFireworks",
                             "FingerTutorial/Prefabs/FingerPrefab", "UI/InGameButtons",
                             "Scene2/2D_PickItem_02"})
        if (!engine::Resources::LoadTemplate(path))
            ctx.Error(std::string("template \"") + path + "\" does not load");
    // Every animation a hint may play exists on the finger's skeleton.
    if (engine::GameObject* finger = engine::Resources::LoadTemplate("FingerTutorial/Prefabs/FingerPrefab")) {
        auto* skel = finger->GetComponentInChildren<engine::SkeletonAnimation>(true);
        if (!skel || !skel->skeletonDataAsset) {
            ctx.Error("the finger template has no skeleton");
        } else {
            for (int i = 0; i <= static_cast<int>(framework::Zuno_Tutorials::FingerAnimations::Wipe); ++i) {
                std::string name = framework::Zuno_Tutorials::ToString(
                    static_cast<framework::Zuno_Tutorials::FingerAnimations>(i));
                if (!name.empty() && !skel->skeletonDataAsset->FindAnimation(name))
                    ctx.Error("the finger's skeleton has no animation \"" + name + "\"");
            }
        }
    }
}

void CharactersCheck(Context& ctx) {
    const char* kits[] = {"Characters/Pepa/Pepa", "Characters/Dragon/Dragon",
                          "Characters/Friends/Bunny/Bunny", "Characters/Friends/Hedgehog/Hedgehog",
                          "Characters/Friends/BearCub/BearCub"};
    for (const char* path : kits) {
        engine::GameObject* tpl = engine::Resources::LoadTemplate(path);
        if (!tpl) {
            ctx.Error(std::string("character template \"") + path + "\" does not load");
            continue;
        }
        if (!ComponentNamed(tpl, "PlayerController")) ctx.Error(std::string(path) + ": no PlayerController");
        auto* anim = tpl->GetComponent<engine::Animator>();
        if (!anim || !anim->controller) {
            ctx.Error(std::string(path) + ": no animator with a controller");
            continue;
        }
        for (const char* p : {"Walk", "IdleTalking", "sit", "Magic", "fandomOffset"})
            if (anim->controller->FindParameter(p) < 0)
                ctx.Error(std::string(path) + ": the animator has no parameter \"" + p + "\"");
    }
}

// Every line a story script says is in every shipped language, every effect it plays is in the
// sound list, and the animals the heroine turns into are characters that can walk.
void StoryScriptsCheck(Context& ctx) {
    for (auto& script : Scripts()) {
        for (auto& line : script.lines) {
            if (line.empty()) continue;
            for (auto& lang : ctx.Languages())
                if (const VoiceScript* vs = ctx.Script(lang); vs && !vs->count(line))
                    ctx.Error(script.scene + " says '" + line + "', which the " + lang + " script lacks");
        }
        for (auto& sound : script.sounds)
            if (!ctx.Sounds().contains(sound))
                ctx.Error(script.scene + " plays '" + sound + "', which the sound list lacks");
    }
    for (auto& scene : HidingScenes()) {
        std::string path = "Animals/" + scene->row().animal;
        engine::GameObject* tpl = engine::Resources::LoadTemplate(path);
        if (!tpl) {
            ctx.Error("the animal template \"" + path + "\" does not load");
            continue;
        }
        if (!ComponentNamed(tpl, "PlayerController"))
            ctx.Error(path + ": no PlayerController (the bird walks)");
    }
}

// Each character of the menu that greets a tap can wave and talk, and every line it may say is
// in the voice script of every shipped language.
void GreetingsCheck(Context& ctx) {
    const std::string where = "Scenes/MainMenu.json";
    std::vector<engine::GameObject*> roots;
    std::string error;
    ctx.TakeLog();
    if (!engine::BuildSceneFile(ctx.ContentDir() / "Scenes" / "MainMenu.json", roots, error)) {
        ctx.Error(where + ": " + error);
        return;
    }
    ctx.TakeLog();
    int greeters = 0;
    for (auto& [name, g] : Index(roots)) {
        auto* greeting = g->GetComponent<game::MenuGreeting>();
        if (!greeting) continue;
        ++greeters;
        std::string who = where + ": \"" + name + "\"";
        if (greeting->lines.empty()) ctx.Error(who + " greets with no line");
        if (!ComponentNamed(g, "PlayerController"))
            ctx.Error(who + " greets but has no PlayerController to talk");
        if (!ComponentNamed(g, "BoxCollider2D")) ctx.Error(who + " greets but has no collider to be tapped");
        auto* skel = g->GetComponentInChildren<engine::SkeletonAnimation>(true);
        if (!skel || !skel->skeletonDataAsset ||
            !skel->skeletonDataAsset->FindAnimation(greeting->waveAnimation))
            ctx.Error(who + " has no skeleton animation \"" + greeting->waveAnimation + "\" to wave with");
        for (auto& line : greeting->lines)
            for (auto& lang : ctx.Languages())
                if (const VoiceScript* script = ctx.Script(lang); script && !script->count(line))
                    ctx.Error(who + " greets with '" + line + "', which the " + lang + " voice script lacks");
    }
    if (greeters == 0) ctx.Error(where + ": no character greets a tap");
    for (auto* r : roots)
        engine::DestroyImmediate(r);
}

}  // namespace

std::vector<Check> GameChecks() {
    return {
        {"game scenes", "the objects, components and animator states the game looks up in each scene",
         GameScenesCheck},
        {"game templates", "the templates the game loads by path, and every animation of the finger",
         GameTemplatesCheck},
        {"characters",
         "every character template has its controller and the animator parameters it is driven by",
         CharactersCheck},
        {"story scripts", "every line the story scenes say is in every language, every effect they play is listed",
         StoryScriptsCheck},
        {"menu greetings", "the menu's characters can be tapped, wave, and say lines every language voices",
         GreetingsCheck},
    };
}

}  // namespace contentcheck
