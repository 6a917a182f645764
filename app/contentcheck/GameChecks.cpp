// Checks of the names the game's code looks up: in each scene, the objects it finds by name,
// the components and animator states it relies on; the templates it loads by path; the
// parameters every character's animator must have; the states of the finger's skeleton; the
// menu characters' greetings; the service panels' parts and texts.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>

#include "app/contentcheck/ContentCheck.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Ui.h"
#include "framework/tutorials/Finger.h"
#include "game/core/DraggablePieces.h"
#include "framework/ui/GrownUpGate.h"
#include "framework/ui/PauseManager.h"
#include "framework/ui/WarningPanel.h"
#include "game/menus/MenuGreeting.h"
#include "game/menus/SpokenMenu.h"
#include "game/scenes/OneAnimalScenes.h"
#include "game/scenes/Scene2.h"

namespace engine {
// Declared here by hand, so the signature must stay in step with its definition or the link fails.
// The checks below read it this way: false means `error` holds the reason, and true means `roots`
// holds the top-level objects, which the caller must destroy when done.
bool BuildSceneFile(const std::filesystem::path& file, std::vector<GameObject*>& roots, std::string& error);
}  // namespace engine

namespace contentcheck {

namespace {

// The objects of built trees by name (the last one wins, as the game's lookups do).
using ObjectIndex = std::multimap<std::string, engine::GameObject*>;

// What a scene must hold: objects by name, the components on them and animator states; the
// clips its script asks for by name; and rules of its own over the built objects.
struct Needs {
    // Names that must each occur at least once anywhere in the scene. Duplicates are accepted,
    // because the test is a bare count.
    std::vector<std::string> objects = {};
    // A pair whose object is absent is passed over without an error, so list the object in
    // `objects` as well.
    std::vector<std::pair<std::string, std::string>> components = {};           // object, type name
    // An absent object is reported here, so names such as "Main Camera" or "Pepa" need no entry in
    // `objects`. The states are sought in the animator's first layer.
    std::vector<std::pair<std::string, std::vector<std::string>>> states = {};  // object with an animator
    std::vector<std::string> componentsAnywhere = {};  // type names that must be in the scene
    // Parts of clip names, not full names: each must be contained in exactly one clip of a
    // language's folder. These and `effects` are read by SceneSoundsCheck, which builds no scene.
    std::vector<std::string> voices = {};              // voice lines (clips of each shipped language)
    std::vector<std::string> effects = {};             // language-neutral effect clips
    // Optional, and left empty when a scene has no rules of its own, so test it before calling. It
    // runs after the component tests and before the animator states, while the scene's objects are
    // still alive.
    std::function<void(Context&, const std::string& where, const ObjectIndex&)> rules = {};
};

// Declared ahead of its definition because WithComponent and HidingRules use it first.
engine::Component* ComponentNamed(engine::GameObject* g, const std::string& type);

// Every object carrying a component of the type.
std::vector<engine::GameObject*> WithComponent(const ObjectIndex& index, const std::string& type) {
    // The loop goes over index entries rather than distinct names, so objects that share a name
    // are each tested. The result comes out sorted by object name.
    std::vector<engine::GameObject*> out;
    for (auto& [name, g] : index)
        if (ComponentNamed(g, type)) out.push_back(g);
    return out;
}

// The task scenes' own rules: what their scripts find by name or number.
void DirtRules(Context& ctx, const std::string& where, const ObjectIndex& index) {
    // Counts the spots so that a scene with none is an error, not a silent pass. Without "AllDirt"
    // the count stays 0 and this error joins the one about the missing object.
    int spots = 0;
    auto all = index.find("AllDirt");
    if (all != index.end())
        all->second->Walk(true, [&](const engine::GameObject* g) {
            // A match anywhere in the name counts: "Dirt1" and "Dirt12 (3)" are spots, while
            // "Dirt2" and "AllDirt" itself are not.
            if (g->name().find("Dirt1") == std::string::npos) return true;
            ++spots;
            if (!g->GetComponent<engine::Collider2D>())
                ctx.Error(where + ": the dirt spot \"" + g->name() + "\" has no collider to tap");
            return true;
        });
    if (!spots) ctx.Error(where + ": no dirt spot (a name containing \"Dirt1\") under \"AllDirt\"");
}

// Starts from the objects that carry Scene6_OnPaint and demands three things of each: a twin, a
// collider and an effect child. The twin is found by name alone, so renaming a part means renaming
// its twin: "Roof" needs "Roof_True" somewhere in the scene.
void PaintRules(Context& ctx, const std::string& where, const ObjectIndex& index) {
    for (engine::GameObject* g : WithComponent(index, "Scene6_OnPaint")) {
        if (!index.count(g->name() + "_True"))
            ctx.Error(where + ": the part \"" + g->name() + "\" has no coloured twin \"" + g->name() +
                      "_True\"");
        if (!g->GetComponent<engine::Collider2D>())
            ctx.Error(where + ": the part \"" + g->name() + "\" has no collider to tap");
        // Looks at direct children alone, so a "PaintEffect" nested one level deeper does not
        // satisfy the rule.
        bool sparkles = false;
        for (engine::Transform* c : g->transform()->children())
            sparkles = sparkles || c->gameObject()->name() == "PaintEffect";
        if (!sparkles) ctx.Error(where + ": the part \"" + g->name() + "\" has no child \"PaintEffect\"");
    }
}

// Pairs pieces with places by their `number`. Scene2 uses the same two components but has
// PartyRules instead, since its "TheCandle (1)" would fail the "part" test here.
void VaseRules(Context& ctx, const std::string& where, const ObjectIndex& index) {
    std::vector<engine::GameObject*> places = WithComponent(index, "Scene8_VaseParent");
    for (engine::GameObject* g : WithComponent(index, "Scene8_VaseChild")) {
        if (g->name().find("part") == std::string::npos)
            ctx.Error(where + ": the piece \"" + g->name() +
                      "\" is not named with \"part\" (it could not be picked)");
        // There is no null test because WithComponent has already matched the type name. That
        // relies on the component's TypeName() and its C++ class staying the same word.
        int number = g->GetComponent<game::Scene8_VaseChild>()->number;
        bool found = false;
        for (engine::GameObject* p : places)
            found = found || p->GetComponent<game::Scene8_VaseParent>()->number == number;
        // With places numbered 1 and 2, a piece numbered 3 is an error. Two pieces sharing a
        // number pass, and so does a place that no piece asks for.
        if (!found)
            ctx.Error(where + ": the piece \"" + g->name() + "\" has no place numbered " +
                      std::to_string(number));
    }
}

// An object's animator has these parameters.
void NeedParameters(Context& ctx, const std::string& where, engine::GameObject* g,
                    std::initializer_list<const char*> params) {
    // A missing animator or controller gives one error and ends the test, instead of one error for
    // each parameter. FindParameter answers with a negative index when the name is unknown.
    auto* anim = g->GetComponent<engine::Animator>();
    if (!anim || !anim->controller) {
        ctx.Error(where + ": \"" + g->name() +
                  "\" has no animator with a controller (its parameters are set)");
        return;
    }
    for (const char* p : params)
        if (anim->controller->FindParameter(p) < 0)
            ctx.Error(where + ": the animator of \"" + g->name() + "\" has no parameter \"" + p + "\"");
}

// The birthday scene: each place the cake gives out (1 to 5) is its direct child, and every
// friend's ice can be told to freeze.
void PartyRules(Context& ctx, const std::string& where, const ObjectIndex& index) {
    // "CakeBIG" is also in the scene's object list, so its absence has been reported by then.
    // Returning here also skips the ice covers below.
    auto cake = index.find("CakeBIG");
    if (cake == index.end()) return;
    // The object list already asks for these places anywhere in the scene; this loop is stricter
    // and wants them directly under the cake. For i = 3 it looks for a child named "CandlePos3",
    // and one nested deeper or standing elsewhere is an error.
    for (int i = 1; i <= 5; ++i) {
        bool found = false;
        for (engine::Transform* c : cake->second->transform()->children())
            found = found || c->gameObject()->name() == "CandlePos" + std::to_string(i);
        if (!found)
            ctx.Error(where + ": \"CakeBIG\" has no place \"CandlePos" + std::to_string(i) + "\" of its own");
    }
    // Several friends carry an object of this same name, so the whole range is walked. A single
    // find would test one cover and let the others pass.
    auto [from, to] = index.equal_range("FreezeCharacterR");
    if (from == to) ctx.Error(where + ": no friend wears an ice cover \"FreezeCharacterR\"");
    for (auto it = from; it != to; ++it)
        NeedParameters(ctx, where, it->second, {"freeze", "freezeImmediate"});
}

// Shared by SceneNeeds, which adds these names to each hiding scene's objects, and HidingRules,
// which skips absent ones. Keeping one list is what makes that skip harmless.
const char* const kAnimals[] = {"OrangeFox", "GreenFrog",   "BlueFish", "YellowChicken",
                                "BlackCrow", "BrownLizard", "WhiteBird"};

// A hiding scene: every animal of the panel can be tapped and slides in and out, and the
// animal the heroine turns into is a character that can walk.
void HidingRules(Context& ctx, const std::string& where, const ObjectIndex& index,
                 const std::string& animal) {
    // Each animal is tested in full, so one broken animal can give several errors in a single run.
    for (const char* name : kAnimals) {
        auto it = index.find(name);
        if (it == index.end()) continue;  // reported with the objects
        engine::GameObject* g = it->second;
        if (!ComponentNamed(g, "Panel_AnimalsItem"))
            ctx.Error(where + ": \"" + std::string(name) + "\" has no Panel_AnimalsItem");
        if (!g->GetComponent<engine::Collider2D>())
            ctx.Error(where + ": \"" + std::string(name) + "\" has no collider to tap");
        NeedParameters(ctx, where, g, {"Show", "Pressed"});
        // NeedParameters has just reported a missing animator or controller, so the states are
        // simply skipped in that case. The empty test on `layers` must come before layers[0] is
        // touched.
        auto* anim = g->GetComponent<engine::Animator>();
        if (anim && anim->controller)
            for (const char* s : {"Hidden", "Shown"})
                if (anim->controller->layers.empty() || anim->controller->layers[0].FindState(s) < 0)
                    ctx.Error(where + ": the animator of \"" + std::string(name) + "\" has no state \"" + s +
                              "\"");
    }
    // The animal comes from a template, not from the scene, so it is loaded by path: a row whose
    // animal is "X" needs "Animals/X". Errors about its content start with that path instead of
    // the scene's name.
    std::string path = "Animals/" + animal;
    engine::GameObject* tpl = engine::Resources::LoadTemplate(path);
    if (!tpl)
        ctx.Error(where + ": the animal template \"" + path + "\" does not load");
    else if (!ComponentNamed(tpl, "PlayerController"))
        ctx.Error(path + ": no PlayerController (the bird walks)");
}

// The table of what each scene must hold, keyed by the scene's file name without ".json". It is
// built afresh on each call, once for GameScenesCheck and once for SceneSoundsCheck. The rows are
// filled by position in the order of the fields of Needs. `objects`, `componentsAnywhere`,
// `voices` and `effects` share one type, so a list put in the wrong place, or a reordering of the
// fields, still compiles and checks the wrong thing.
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
                     {"ButtonsInMenu", "MainMenuController", "QuitMenu", "SlidingPanel", "LangButton",
                      "LangToggle", "SpokenMenu"}};
    n["MainMenu"].objects.push_back("Thanks");
    Needs map;
    // Each of the 16 markers brings a second object and its own animator states: i = 7 asks for
    // "Scene (7)" with MapObjects on it, and for "WayScene7". The blank and brackets are part of
    // the name.
    for (int i = 1; i <= 16; ++i) {
        std::string marker = "Scene (" + std::to_string(i) + ")";
        map.objects.push_back(marker);
        map.objects.push_back("WayScene" + std::to_string(i));
        map.components.push_back({marker, "MapObjects"});
        map.states.push_back({marker, {"MapScaleIco", "MapZoomOnce"}});
    }
    map.objects.push_back("Opened");
    map.objects.push_back("Closed");
    map.componentsAnywhere = {"MapController", "SwitchBackToScene"};
    n["Map"] = map;
    // Spells out its component list instead of using the shared one below, which also asks for
    // "SFX".
    n["Scene1"] = {{"Menu", "ButtonMenu"},
                   {{"ButtonMenu", "Button"}, {"Menu", "Animator"}},
                   {{"Menu", {"ButtonMenu", "ButtonMenu_exit"}}, {"Main Camera", {"Zoom"}}},
                   {"Scene1", "PlayerController", "SoundEffectsController", "Talker", "SwitchBackToScene",
                    "PausePanel", "PauseButton"}};
    // Component types that the scenes built through `with` share. Adding a type here makes it
    // required in all of those scenes at once.
    const std::vector<std::string> story = {"PlayerController", "SoundEffectsController", "Talker", "SFX",
                                            "SwitchBackToScene", "PausePanel", "PauseButton"};
    // Takes its list by value, so it can append to it and return it: with({"Scene4"}) gives
    // "Scene4" followed by the seven shared types. `story` is held by reference, so the lambda
    // must not outlive this function.
    auto with = [&story](std::vector<std::string> own) {
        own.insert(own.end(), story.begin(), story.end());
        return own;
    };
    // The state that several rows require of "Dragon", kept in one place so that they cannot drift
    // apart.
    const std::pair<std::string, std::vector<std::string>> tablet = {"Dragon", {"IPadSwipeEndScene"}};
    // The trailing blank in the voice names matters, since names are matched as parts of clip
    // names. "hp - 18 " does not match a clip called "hp - 180", whereas "hp - 18" would.
    n["Scene4"] = {{"AllDirt", "Point1", "Point2"},
                   {},
                   {{"Pepa", {"CleanDirt"}}, tablet},
                   with({"Scene4"}),
                   {"hp - 18 ", "hp - 19 "},
                   {"Вытирает что-то"},
                   DirtRules};
    // The states are sought on the animator of the object called "Scene6", whatever prefix they
    // bear, so they must be spelt as the controller spells them.
    n["Scene6"] = {{"Kartina"},
                   {},
                   {{"Scene6", {"Scene8_ZoomIn", "Scene8_ZoomOut"}}, {"Pepa", {"Draw"}}, tablet},
                   with({"Scene6", "Scene6_OnPaint"}),
                   {"hp - 25 ", "hp - 19 "},
                   {"макнул кисточку в краску", "magic - магия"},
                   PaintRules};
    n["Scene8"] = {{"VaseParent", "DragonWay_1"},
                   {},
                   {tablet},
                   with({"Scene8", "Scene8_VaseChild", "Scene8_VaseParent"}),
                   {"hp - 22 ", "hp - 19 "},
                   {"карандаш", "Звук вылета элементов панели, фруктов с корзины"},
                   VaseRules};
    // The voice lines and effects are taken from game::Scene2 itself, so a line added there is
    // checked without a change here. The fixed names come first, and the loops below add the
    // numbered ones.
    Needs party{{"CakeBIG", "Cake2", "Plates", "SmallGame", "MagicEffectPos", "Dragon_1", "Candle_Fire"},
                {{"CakeBIG", "Scene2_Cake"}, {"CakeBIG", "BoxCollider2D"}, {"SmallGame", "LineRenderer"}},
                {{"Main Camera", {"Zoom"}},
                 {"Dragon", {"Idle", "DancingWithBuben", "IPadSwipeEndScene"}},
                 {"Pepa", {"MagicSwipe"}},
                 {"FreezeCharacterR", {"Frozen"}}},
                with({"Scene2", "Scene2_Cake", "Scene8_VaseChild", "Scene8_VaseParent"}),
                game::Scene2::SpokenLines(),
                game::Scene2::SoundEffects(),
                PartyRules};
    // These points count from zero, "Point0" to "Point5", unlike the candles and their places,
    // which count from one.
    for (int i = 0; i < 6; ++i) {
        std::string point = "Point" + std::to_string(i);
        party.objects.push_back(point);
        party.components.push_back({point, "CircleCollider2D"});
    }
    // Each candle is listed with the place of the same number: i = 2 gives "TheCandle (2)" and
    // "CandlePos2". The sprites are asked for on both, the collider on the candle alone.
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
    // The hiding scenes' rows come from their controllers, so the check follows the scripts.
    std::vector<std::pair<std::string, std::unique_ptr<game::OneAnimalScene>>> hiding;
    // The controllers are created bare, attached to no object. The calls made on them below,
    // row(), SpokenLines() and SoundEffects(), must therefore keep working without a built scene.
    // A new hiding scene needs a line here to be checked.
    hiding.emplace_back("Scene3", std::make_unique<game::Scene3>());
    hiding.emplace_back("Scene5", std::make_unique<game::Scene5>());
    hiding.emplace_back("Scene7", std::make_unique<game::Scene7>());
    hiding.emplace_back("Scene9", std::make_unique<game::Scene9>());
    hiding.emplace_back("Scene11", std::make_unique<game::Scene11>());
    hiding.emplace_back("Scene13", std::make_unique<game::Scene13>());
    hiding.emplace_back("Scene15", std::make_unique<game::Scene15>());
    for (auto& [scene, controller] : hiding) {
        const game::OneAnimalRow& row = controller->row();
        std::vector<std::string> lines;
        // Empty lines are dropped because an empty text is contained in any clip name. It would
        // match the whole folder and be reported as ambiguous.
        for (auto& line : controller->SpokenLines())
            if (!line.empty()) lines.push_back(line);
        // `row.point` is the one object name that varies from row to row. The rule captures the
        // animal by value because it runs after this function has returned and the controllers are
        // gone.
        Needs h{{"Panel_Animals", "Panel_AnimalsObj", "Glaza (2)", "Dragon_1", "Dragon_2", row.point},
                {{"Panel_Animals", "Panel_Animals"}},
                {{"Dragon", {"ipadGet_dino", "ipadLook_dino"}}},
                with({scene, "Panel_Animals", "Panel_AnimalsItem"}),
                lines,
                controller->SoundEffects(),
                [animal = row.animal](Context& ctx, const std::string& where, const ObjectIndex& index) {
                    HidingRules(ctx, where, index, animal);
                }};
        h.objects.insert(h.objects.end(), std::begin(kAnimals), std::end(kAnimals));
        // Scene15 needs one more object and one more state. states[0] is the "Dragon" entry
        // written just above, so that entry must stay first, or "Cry" is asked of another object.
        if (scene == "Scene15") {
            h.objects.push_back("tablet");
            h.states[0].second.push_back("Cry");
        }
        n[scene] = h;
    }
    // No rules are given, so `rules` stays empty and GameScenesCheck goes straight on to the
    // states.
    n["Scene10"] = {{"WipeFingerTutor", "Elements", "Dragon_1"},
                    {},
                    {{"Scene10", {"ZoomIN", "ZoomOut"}}, tablet},
                    with({"Scene10", "MaskCamera", "Cleaning", "InputManager", "Scene10_Moch"}),
                    {"hp - 28", "hp - 19"},
                    {"Вытирает что-то"}};
    return n;
}

// Walks each root's tree and keeps an entry for every object visited, including those with equal
// names. Walk hands out const pointers; the cast gives back the access that the component lookups
// take. The pointers are good until the roots are destroyed.
ObjectIndex Index(const std::vector<engine::GameObject*>& roots) {
    std::multimap<std::string, engine::GameObject*> out;
    for (auto* r : roots)
        r->Walk(true, [&](const engine::GameObject* g) {
            out.emplace(g->name(), const_cast<engine::GameObject*>(g));
            return true;
        });
    return out;
}

// Compares the type's name exactly, so a derived component that reports another name does not
// match. Going by name lets the table list types whose headers are not included here. Returns null
// when there is none.
engine::Component* ComponentNamed(engine::GameObject* g, const std::string& type) {
    for (auto& c : g->components())
        if (c->TypeName() == type) return c.get();
    return nullptr;
}

// Builds the scenes one after another, indexes each by name and tests it against its row. Within a
// scene the tests do not stop at the first failure, so one run lists all that is wrong. A scene
// that does not build gives one error and the loop moves on.
void GameScenesCheck(Context& ctx) {
    for (auto& [scene, needs] : SceneNeeds()) {
        std::string where = "Scenes/" + scene + ".json";
        std::vector<engine::GameObject*> roots;
        std::string error;
        // The log is emptied before and after the build and the result is dropped both times. What
        // the loader logs about a scene is thus not reported by this check, nor left for whichever
        // check takes the log next.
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
        // Absent objects are passed over because the rows also list them under `objects`, where
        // the loop above has reported them.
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
        if (needs.rules) needs.rules(ctx, where, index);
        // Here an absent object is an error of its own, because many of these names are not in
        // `objects`. One that is in both, such as a map marker, is reported twice.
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
            // Testing for no layers first guards layers[0]. A controller without layers reports
            // each wanted state as missing.
            for (auto& s : states)
                if (anim->controller->layers.empty() || anim->controller->layers[0].FindState(s) < 0)
                    ctx.Error(where + ": the animator of \"" + name + "\" has no state \"" + s + "\"");
        }
        // Must come last, since `index` holds pointers into these trees. It also clears the scene
        // away before the next one is built.
        for (auto* r : roots)
            engine::DestroyImmediate(r);
    }
}

// A name the scripts ask for finds exactly one clip (a clip is found when its name contains
// the asked text), in every shipped language.
void SceneSoundsCheck(Context& ctx) {
    // The voice folder ends in a slash because the language's name is appended to it; the effects
    // folder is used as it stands.
    const std::string voices = "Sounds/MultiLanguage/", effects = "Sounds/NonLanguage";
    // Collects the names that contain the asked text. They are wrapped in quotes so that trailing
    // blanks show in the error.
    auto finds = [](const std::vector<std::string>& pool, const std::string& name) {
        std::vector<std::string> out;
        for (auto& p : pool)
            if (p.find(name) != std::string::npos) out.push_back("'" + p + "'");
        return out;
    };
    // Exactly one match is the sole pass. None reads "no clip", and two or more are listed, as in
    // 'a 1', 'a 12' for the text "a 1", so that the asked name can be made longer until it is
    // unique.
    auto report = [&ctx](const std::string& where, const std::string& name,
                         const std::vector<std::string>& found) {
        if (found.size() == 1) return;
        std::string list;
        for (auto& f : found)
            list += (list.empty() ? "" : ", ") + f;
        ctx.Error(where + ": the script asks for '" + name + "', which finds " +
                  (found.empty() ? std::string("no clip") : list));
    };
    // Voices are sought once for each language, with the language in the error, and effects once
    // for the scene. The same pools are asked for again and again, which is cheap because
    // ClipNames keeps what it has loaded.
    for (auto& [scene, needs] : SceneNeeds()) {
        for (auto& lang : ctx.Languages())
            for (auto& name : needs.voices)
                report(scene + " (" + lang + ")", name, finds(ctx.ClipNames(voices + lang), name));
        for (auto& name : needs.effects)
            report(scene, name, finds(ctx.ClipNames(effects), name));
    }
}

void GameTemplatesCheck(Context& ctx) {
    // Paths that code passes to the loader as text, so a renamed template shows up here and not in
    // a build. Add a path when the game starts loading a new one.
    for (const char* path : {"FadeScreen", "ServiceMessage", "MapUnlockNewItem", "Effects/EffectsFireworks",
                             "FingerTutorial/Prefabs/FingerPrefab", "UI/InGameButtons", "Effects/CleanSmoke",
                             "Effects/SparkleBurst", "Effects/MagicBurst",
                             "Scene2/2D_PickItem_02"})
        if (!engine::Resources::LoadTemplate(path))
            ctx.Error(std::string("template \"") + path + "\" does not load");
    // Every animation a hint may play exists on the finger's skeleton.
    if (engine::GameObject* finger = engine::Resources::LoadTemplate("FingerTutorial/Prefabs/FingerPrefab")) {
        auto* skel = finger->GetComponentInChildren<engine::SkeletonAnimation>(true);
        if (!skel || !skel->skeletonDataAsset) {
            ctx.Error("the finger template has no skeleton");
        } else {
            // Walks the enumeration by number from 0 to Wipe. The values must stay without gaps
            // and Wipe must stay last: one added after it would go unchecked.
            for (int i = 0; i <= static_cast<int>(framework::Zuno_Tutorials::FingerAnimations::Wipe); ++i) {
                std::string name = framework::Zuno_Tutorials::ToString(
                    static_cast<framework::Zuno_Tutorials::FingerAnimations>(i));
                // An empty name stands for a value with no animation to look for, so it is
                // skipped.
                if (!name.empty() && !skel->skeletonDataAsset->FindAnimation(name))
                    ctx.Error("the finger's skeleton has no animation \"" + name + "\"");
            }
        }
    }
}

// The service panels: the named parts their code relies on, their picture and their texts in
// every shipped language.
void ServicePanelsCheck(Context& ctx) {
    if (engine::GameObject* tpl = engine::Resources::LoadTemplate(framework::WarningPanel::prefab_path)) {
        auto* p = tpl->GetComponent<framework::WarningPanel>();
        if (!p) {
            ctx.Error("WarningPanel: the template has no WarningPanel");
        } else {
            // Each pointer is turned into a bool here, true when the template has it set. The
            // names are the field names as spelt in the class, so an error can be searched for
            // directly. A new field the panel relies on needs its own entry.
            std::pair<const char*, bool> parts[] = {
                {"panel", p->panel}, {"tigle_text", p->tigle_text}, {"warning_text", p->warning_text},
                {"toggle", p->toggle}, {"toggle_text", p->toggle_text}, {"image", p->image},
                {"process_indicator", p->process_indicator}, {"accept_button", p->accept_button},
                {"cancel_button", p->cancel_button}, {"animator", p->animator}};
            for (auto& [name, set] : parts)
                if (!set) ctx.Error(std::string("WarningPanel: no ") + name);
            // A missing animator is already reported by the list above, so this test just guards
            // the lookups.
            if (p->animator && p->animator->controller)
                for (const char* trigger : {"Show", "Hide"})
                    if (p->animator->controller->FindParameter(trigger) < 0)
                        ctx.Error(std::string("WarningPanel: the animator has no trigger \"") + trigger + "\"");
        }
    } else {
        ctx.Error("template \"WarningPanel\" does not load");
    }
    if (!engine::Resources::Load<engine::Sprite>(framework::WarningPanel::nointernet_sprite))
        ctx.Error(std::string("the picture \"") + framework::WarningPanel::nointernet_sprite + "\" does not load");
    if (engine::GameObject* tpl = engine::Resources::LoadTemplate(framework::GrownUpGate::prefab_path)) {
        // One message covers all the gate's parts, so it does not say which is missing. The order
        // of the tests matters, because `g` must be known to be set before its fields are read.
        // Ten keys are wanted and none may be null.
        auto* g = tpl->GetComponent<framework::GrownUpGate>();
        if (!g || !g->question || !g->entered || !g->close_button || g->keys.size() != 10 ||
            std::any_of(g->keys.begin(), g->keys.end(), [](auto& k) { return !k; }))
            ctx.Error("GrownUpGate: the template needs its question, entry, close button and the keys 0 to 9");
    } else {
        ctx.Error("template \"GrownUpGate\" does not load");
    }
    // A template that does not load is left to GameTemplatesCheck, which has the same path in its
    // list.
    if (engine::GameObject* tpl = engine::Resources::LoadTemplate("UI/InGameButtons")) {
        // `show_on_esc` must be off, so a panel that has it on fails even when its body and
        // blocker are set.
        auto* pause = tpl->GetComponentInChildren<framework::PausePanel>(true);
        // In the story scenes the back key closes the pause panel or goes to the map.
        if (!pause || pause->show_on_esc || !pause->pannel || !pause->blocker)
            ctx.Error("UI/InGameButtons: needs a PausePanel with its body and blocker, not toggled by the back key");
    }
    // Text keys wanted in each language; the loop below adds "digit_0" to "digit_9". A key that
    // code starts to use must be added here to be checked.
    std::vector<std::string> keys = {"quit_dialogue", "yes", "no", "pause", "gate_title", "gate_question",
                                     "gate_wrong", "rate_thanks"};
    for (int d = 0; d <= 9; ++d) keys.push_back("digit_" + std::to_string(d));
    for (const std::string& lang : ctx.Languages()) {
        std::string lower = lang;
        // The file name holds the language in lower case: "English" reads
        // "LanguageText/Textenglish.json". The parameter is an unsigned char because tolower is
        // undefined for negative values, which a plain char can hold.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string file = "LanguageText/Text" + lower + ".json";
        std::ifstream in(ctx.ResourceDir() / file);
        // The last argument turns exceptions off, so bad text gives a discarded value. A file that
        // cannot be opened reads as empty input and ends the same way, which is why one message
        // serves both.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.contains("data")) {
            ctx.Error(file + ": missing or damaged");
            continue;
        }
        // Entries that are not objects or have no key are ignored. If a key occurs twice, the
        // later text replaces the earlier one.
        std::map<std::string, std::string> texts;
        for (auto& e : j["data"])
            if (e.is_object() && e.value("key", "") != "") texts[e["key"]] = e.value("text", "");
        // Looking up an absent key inserts an empty text, so a missing key and a blank text give
        // the same error.
        for (auto& k : keys)
            if (texts[k].empty()) ctx.Error(file + ": no text for \"" + k + "\"");
        // The text must hold the literal {0}. When "gate_question" is missing altogether, this
        // error comes on top of the one from the loop above.
        if (texts["gate_question"].find("{0}") == std::string::npos)
            ctx.Error(file + ": \"gate_question\" has no {0} for the numbers");
    }
}

void CharactersCheck(Context& ctx) {
    // Template paths of the characters. A new character is checked once its path is added here.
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
        // Without a controller there is nothing to look parameters up in, so the loop goes on to
        // the next character after one error.
        auto* anim = tpl->GetComponent<engine::Animator>();
        if (!anim || !anim->controller) {
            ctx.Error(std::string(path) + ": no animator with a controller");
            continue;
        }
        // Asked of all the characters alike, so a parameter added here must exist in each
        // character's controller.
        for (const char* p : {"Walk", "IdleTalking", "sit", "Magic", "fandomOffset"})
            if (anim->controller->FindParameter(p) < 0)
                ctx.Error(std::string(path) + ": the animator has no parameter \"" + p + "\"");
    }
}

// The voice lines the game's code names itself (the story's lines are named by the scenes).
void GameLinesCheck(Context& ctx) {
    // The names are the constants the menu itself uses, so the check follows a change to them.
    // Unlike the scene sounds, a line must equal a script key exactly, trailing blanks included. A
    // language with no script is skipped here.
    for (const char* name : {game::SpokenMenu::inviteLine, game::SpokenMenu::languageLine})
        for (auto& lang : ctx.Languages())
            if (const VoiceScript* script = ctx.Script(lang); script && !script->count(name))
                ctx.Error(lang + ": the voice script has no line '" + name + "' (the menu speaks it)");
}

// Each character of the menu that greets a tap can wave and talk, and every line it may say is
// in the voice script of every shipped language.
void GreetingsCheck(Context& ctx) {
    const std::string where = "Scenes/MainMenu.json";
    std::vector<engine::GameObject*> roots;
    std::string error;
    // Empties the log around the build, as GameScenesCheck does, so that loader messages do not
    // carry over into another check.
    ctx.TakeLog();
    if (!engine::BuildSceneFile(ctx.ContentDir() / "Scenes" / "MainMenu.json", roots, error)) {
        ctx.Error(where + ": " + error);
        return;
    }
    ctx.TakeLog();
    // Counted so that a menu in which nobody greets is an error; otherwise the loop would find
    // nothing to test and pass.
    int greeters = 0;
    for (auto& [name, g] : Index(roots)) {
        // The component itself marks a greeter, so a new character in the menu is checked without
        // being named here.
        auto* greeting = g->GetComponent<game::MenuGreeting>();
        if (!greeting) continue;
        ++greeters;
        std::string who = where + ": \"" + name + "\"";
        if (greeting->lines.empty()) ctx.Error(who + " greets with no line");
        if (!ComponentNamed(g, "PlayerController"))
            ctx.Error(who + " greets but has no PlayerController to talk");
        // Wants a BoxCollider2D by its exact type name, whereas the task scenes accept whatever
        // GetComponent finds as a Collider2D.
        if (!ComponentNamed(g, "BoxCollider2D")) ctx.Error(who + " greets but has no collider to be tapped");
        auto* skel = g->GetComponentInChildren<engine::SkeletonAnimation>(true);
        // The tests run left to right, so the skeleton and its data are known to exist before the
        // animation is sought. All three failures share one message.
        if (!skel || !skel->skeletonDataAsset ||
            !skel->skeletonDataAsset->FindAnimation(greeting->waveAnimation))
            ctx.Error(who + " has no skeleton animation \"" + greeting->waveAnimation + "\" to wave with");
        // Each line is tested against each language, so a line absent from two scripts gives two
        // errors. Keys are compared exactly, and a language with no script is skipped.
        for (auto& line : greeting->lines)
            for (auto& lang : ctx.Languages())
                if (const VoiceScript* script = ctx.Script(lang); script && !script->count(line))
                    ctx.Error(who + " greets with '" + line + "', which the " + lang + " voice script lacks");
    }
    if (greeters == 0) ctx.Error(where + ": no character greets a tap");
    // Comes after the loop because the index holds pointers into these trees.
    for (auto* r : roots)
        engine::DestroyImmediate(r);
}

}  // namespace

// Each entry's name is what Run's `only` list is compared with, so renaming a check changes what
// callers must ask for. A function above that is not listed here does not run.
std::vector<Check> GameChecks() {
    return {
        {"game scenes", "the objects, components and animator states the game looks up in each scene",
         GameScenesCheck},
        {"game templates", "the templates the game loads by path, and every animation of the finger",
         GameTemplatesCheck},
        {"scene sounds", "every voice line and effect a scene's script asks for finds its one clip",
         SceneSoundsCheck},
        {"service panels", "the warning panel, the grown-ups' gate and the pause panel, their picture and texts",
         ServicePanelsCheck},
        {"characters",
         "every character template has its controller and the animator parameters it is driven by",
         CharactersCheck},
        {"menu greetings", "the menu's characters can be tapped, wave, and say lines every language voices",
         GreetingsCheck},
        {"game lines", "every shipped language has the voice lines the game's code asks for", GameLinesCheck},
    };
}

}  // namespace contentcheck
