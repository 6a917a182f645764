// Checks of what the scenes near the end of the story look up: the fireflies, the background
// that brightens and the dragon's way in Scene12; the socks, their twins, drop animations and
// hangers in Scene14; the frozen friends, the magic points, the cake pieces and plates of
// Scene16; the templates of their bursts; and the lines and effects they play.
#include <map>
#include <set>

#include "app/contentcheck/ContentCheck.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Render.h"
#include "game/scenes/Scene12.h"
#include "game/scenes/Scene14.h"
#include "game/scenes/Scene16.h"

namespace engine {
// Builds Scene12, Scene14 and Scene16 into object trees and reports what the game's scene code
// would look up there and not find. Each of the three scene checks opens with a BuiltScene, gives
// up if the build failed, and then hands it to the Require helpers, which write errors to the
// shared Context and let the check go on. The trees live until the check returns. LinesCheck
// builds nothing and compares the lines of the scene classes with the voice scripts.
// StoryEndChecks returns all four as named entries.
bool BuildSceneFile(const std::filesystem::path& file, std::vector<GameObject*>& roots, std::string& error);
}  // namespace engine

namespace contentcheck {

namespace {

// A scene file built into trees without hooks, destroyed again when this goes.
class BuiltScene {
public:
    BuiltScene(Context& ctx, const std::string& scene) : where("Scenes/" + scene + ".json") {
        std::string error;
        // Empties the log before the build, so older messages do not mix with those of this scene.
        ctx.TakeLog();
        ok = engine::BuildSceneFile(ctx.ContentDir() / "Scenes" / (scene + ".json"), roots, error);
        if (!ok) ctx.Error(where + ": " + error);
        // Drops what the build logged: only a failed build is reported here, while ScenesCheck
        // reports the logged messages for the scenes of the build list.
        ctx.TakeLog();
    }
    // Destroys the roots even after a failed build, since some may exist by then. The object owns
    // them through plain pointers, so pass it by reference as the helpers do: a copy would destroy
    // the same trees again.
    ~BuiltScene() {
        for (auto* r : roots)
            engine::DestroyImmediate(r);
    }
    // Lists the objects of all trees, root by root in the order the builder returned them. The
    // list is made anew on each call.
    std::vector<engine::GameObject*> All() const {
        std::vector<engine::GameObject*> out;
        for (auto* r : roots)
            r->Walk(true, [&](const engine::GameObject* g) {
                // Walk hands out const objects, but the checks need pointers they can ask for
                // components, so the const is taken off here.
                out.push_back(const_cast<engine::GameObject*>(g));
                return true;
            });
        return out;
    }
    // Gives the first object in walk order whose whole name matches, or null. Where several
    // objects share a name, as the ice covers of Scene16 may, loop over All() instead.
    engine::GameObject* Named(const std::string& name) const {
        for (auto* g : All())
            if (g->name() == name) return g;
        return nullptr;
    }
    // Takes at most one T from each object, so the size of the result counts objects that have a
    // T, not the components themselves.
    template <class T>
    std::vector<T*> Components() const {
        std::vector<T*> out;
        for (auto* g : All())
            if (T* c = g->GetComponent<T>()) out.push_back(c);
        return out;
    }

    std::string where;
    bool ok = false;
    std::vector<engine::GameObject*> roots;
};

// Accepts a null object, so the result of Named can go straight in. No object, no animator, no
// controller and no layers all count as not having the state. Only the first layer is searched.
bool HasState(engine::GameObject* g, const std::string& state) {
    auto* anim = g ? g->GetComponent<engine::Animator>() : nullptr;
    return anim && anim->controller && !anim->controller->layers.empty() &&
           anim->controller->layers[0].FindState(state) >= 0;
}

void Require(Context& ctx, const BuiltScene& s, const std::vector<std::string>& names) {
    for (auto& n : names)
        if (!s.Named(n)) ctx.Error(s.where + ": no object named \"" + n + "\" (the game looks it up)");
}

// A missing object gives the same message as a missing state, so names tested here, such as
// "Dragon", need no Require of their own.
void RequireState(Context& ctx, const BuiltScene& s, const std::string& object, const std::string& state) {
    if (!HasState(s.Named(object), state))
        ctx.Error(s.where + ": \"" + object + "\" has no animator state \"" + state + "\"");
}

void RequireTemplate(Context& ctx, const std::string& where, const engine::GameObject* tpl,
                     const char* field) {
    if (!tpl) ctx.Error(where + ": the " + std::string(field) + " template is missing or does not load");
}

void FirefliesCheck(Context& ctx) {
    BuiltScene s(ctx, "Scene12");
    if (!s.ok) return;
    Require(ctx, s, {"FollowPoints", "bg1", "Dragon_1"});
    // A missing "bg1" was reported by Require just above; the null test keeps it from being
    // reported twice.
    if (auto* bg = s.Named("bg1"); bg && !bg->GetComponent<engine::SpriteRenderer>())
        ctx.Error(s.where + ": \"bg1\" has no sprite to brighten");
    RequireState(ctx, s, "Dragon", "IPadSwipeEndScene");
    auto scenes = s.Components<game::Scene12>();
    // The checks below read scenes[0], so the method has to leave when there is none; with several
    // it would be unclear which one's fields count.
    if (scenes.size() != 1) {
        ctx.Error(s.where + ": " + std::to_string(scenes.size()) + " Scene12 controllers, not one");
        return;
    }
    RequireTemplate(ctx, s.where, scenes[0]->effect.get(), "effect");
    int catchable = 0;
    for (auto* g : s.All()) {
        // Matches the word anywhere in the name, so a parent that merely groups the fireflies must
        // not contain "Firefly" unless it can be caught itself.
        if (g->name().find("Firefly") == std::string::npos) continue;
        auto* c = g->GetComponent<engine::Collider2D>();
        // Needs an enabled collider and the object's own active flag; activeSelf says nothing
        // about an inactive parent.
        if (!c || !c->enabled() || !g->activeSelf())
            ctx.Error(s.where + ": \"" + g->name() + "\" is named like a firefly but cannot be caught");
        else
            ++catchable;
    }
    // Covers both a scene without such names and one where every candidate failed the test above.
    if (catchable == 0) ctx.Error(s.where + ": no firefly to catch");
}

void SocksCheck(Context& ctx) {
    BuiltScene s(ctx, "Scene14");
    if (!s.ok) return;
    Require(ctx, s, {"WinEffectPos", "WayPointDragon_1"});
    RequireState(ctx, s, "Dragon", "IPadSwipeEndScene");
    auto scenes = s.Components<game::Scene14>();
    if (scenes.size() != 1) {
        ctx.Error(s.where + ": " + std::to_string(scenes.size()) + " Scene14 controllers, not one");
        return;
    }
    // The zoom states are looked for on the object that carries the Scene14 component, whatever
    // its name is.
    engine::GameObject* controller = scenes[0]->gameObject();
    for (const char* state : {"Zoom_IN", "Zoom_OUT"})
        if (!HasState(controller, state))
            ctx.Error(s.where + ": the controller's animator has no state \"" + std::string(state) + "\"");
    RequireTemplate(ctx, s.where, scenes[0]->effectGood.get(), "effectGood");
    RequireTemplate(ctx, s.where, scenes[0]->effectBad.get(), "effectBad");
    RequireTemplate(ctx, s.where, scenes[0]->winEffect.get(), "winEffect");

    // Groups the socks by pair number. Being ordered by key, the map makes the pair errors come
    // out in ascending order.
    std::map<int, std::vector<game::Scene14_Sock*>> pairs;
    for (auto* sock : s.Components<game::Scene14_Sock>()) {
        pairs[sock->pairNumber].push_back(sock);
        std::string who = s.where + ": \"" + sock->gameObject()->name() + "\"";
        if (sock->gameObject()->name().find("Sock") == std::string::npos)
            ctx.Error(who + " is a sock whose name lacks \"Sock\" (it could not be grabbed)");
        if (!sock->GetComponent<engine::BoxCollider2D>()) ctx.Error(who + " has no box collider");
        if (!HasState(sock->gameObject(), "Sock_Scale"))
            ctx.Error(who + " has no animator state \"Sock_Scale\"");
        // Only a sock that is not primary needs a drop animation, found by its object's name: one
        // called "Sock_3" needs the template "Socks/Sock_3".
        if (!sock->primary && !engine::Resources::LoadTemplate("Socks/" + sock->gameObject()->name()))
            ctx.Error(who + " has no drop animation \"Socks/" + sock->gameObject()->name() + "\"");
    }
    for (auto& [number, socks] : pairs) {
        int primaries = 0;
        for (auto* sock : socks)
            primaries += sock->primary ? 1 : 0;
        // Both counts matter: two socks that are both primary give 2 and 2 and fail, and so does a
        // number used by a single sock, which gives 1 and either 0 or 1.
        if (socks.size() != 2 || primaries != 1)
            ctx.Error(s.where + ": pair " + std::to_string(number) + " has " + std::to_string(socks.size()) +
                      " socks and " + std::to_string(primaries) + " primary ones, not two and one");
    }
    auto hangers = s.Components<game::Scene14_Hanger>();
    // Spare hangers are allowed; only fewer hangers than distinct pair numbers is an error.
    if (hangers.size() < pairs.size())
        ctx.Error(s.where + ": " + std::to_string(hangers.size()) + " hangers for " +
                  std::to_string(pairs.size()) + " pairs");
    for (auto* h : hangers) {
        std::string who = s.where + ": the hanger \"" + h->gameObject()->name() + "\"";
        bool one = false, two = false, effect = false;
        // Looks at direct children only, so a place nested deeper does not count.
        for (engine::Transform* c : h->transform()->children()) {
            const std::string& n = c->gameObject()->name();
            one = one || n.find('1') != std::string::npos;
            // A name with both digits counts as place 1 only: "Place12" sets one, "Place2" sets
            // two. The two places are therefore always different children.
            two = two || (n.find('2') != std::string::npos && n.find('1') == std::string::npos);
            effect = effect || n == "EffectPos";
        }
        if (!one || !two || !effect)
            ctx.Error(who + " lacks a place with 1, a place with 2, or \"EffectPos\"");
        if (!h->GetComponent<engine::Collider2D>()) ctx.Error(who + " has no collider to be hit");
    }
}

void LastPartyCheck(Context& ctx) {
    BuiltScene s(ctx, "Scene16");
    if (!s.ok) return;
    Require(ctx, s, {"Cake2", "Plates", "CakeBIG", "MagicEffectPos", "SmallGame"});
    // Covers "Point0" to "Point5". A missing point is reported by Require, and the null test below
    // then skips its collider.
    for (int i = 0; i < 6; ++i) {
        std::string point = "Point" + std::to_string(i);
        Require(ctx, s, {point});
        if (auto* g = s.Named(point); g && !g->GetComponent<engine::Collider2D>())
            ctx.Error(s.where + ": \"" + point + "\" has no collider to be touched");
    }
    if (auto* g = s.Named("SmallGame"); g && !g->GetComponent<engine::LineRenderer>())
        ctx.Error(s.where + ": \"SmallGame\" has no line to draw the figure");
    RequireState(ctx, s, "Pepa", "MagicSwipe");
    RequireState(ctx, s, "Pepa", "Joy");
    auto scenes = s.Components<game::Scene16>();
    if (scenes.size() != 1) {
        ctx.Error(s.where + ": " + std::to_string(scenes.size()) + " Scene16 controllers, not one");
        return;
    }
    RequireTemplate(ctx, s.where, scenes[0]->effect.get(), "effect");
    int plates = 0, pieces = 0;
    for (auto* g : s.All()) {
        const std::string& n = g->name();
        if (n.find("CharPlate") != std::string::npos) {
            ++plates;
            if (!g->GetComponent<game::Scene8_VaseParent>() || !g->GetComponent<engine::BoxCollider2D>())
                ctx.Error(s.where + ": the plate \"" + n + "\" needs a Scene8_VaseParent and a box collider");
        }
    }
    // Pieces are counted only below "Cake2". If that object is missing the count stays 0, which
    // also shows up in the comparison with partsLeft.
    if (auto* cake = s.Named("Cake2"))
        for (auto* piece : cake->GetComponentsInChildren<game::Scene8_VaseChild>(true)) {
            ++pieces;
            const std::string& n = piece->gameObject()->name();
            if (n.find("Cake_") == std::string::npos || !piece->GetComponent<engine::BoxCollider2D>() ||
                !piece->GetComponent<engine::SpriteRenderer>())
                ctx.Error(s.where + ": the piece \"" + n +
                          "\" needs \"Cake_\" in its name, a box collider and a sprite");
        }
    // The pieces must equal the controller's partsLeft exactly, while plates may be more. With
    // partsLeft at 4, 4 pieces and 5 plates pass, but 4 pieces and 3 plates fail.
    if (pieces != scenes[0]->partsLeft || plates < pieces)
        ctx.Error(s.where + ": " + std::to_string(pieces) + " pieces and " + std::to_string(plates) +
                  " plates for " + std::to_string(scenes[0]->partsLeft) + " to serve");
    int friends = 0;
    for (auto* g : s.All()) {
        // Compares the whole name, unlike the plates and pieces, so a numbered copy would not be
        // counted as a friend.
        if (g->name() != "FreezeCharacterR") continue;
        ++friends;
        auto* anim = g->GetComponent<engine::Animator>();
        // These are parameters of the controller, not states, so HasState cannot be used; a
        // negative index means the parameter is absent.
        if (!anim || !anim->controller || anim->controller->FindParameter("freeze") < 0 ||
            anim->controller->FindParameter("freezeImmediate") < 0)
            ctx.Error(s.where + ": an ice cover has no animator with \"freeze\" and \"freezeImmediate\"");
    }
    if (friends == 0) ctx.Error(s.where + ": no friend to freeze and thaw");
    // The names come from the scene class itself, so a sound added to that list is checked without
    // a change here.
    for (auto& sound : game::Scene16::SoundEffects())
        if (!ctx.Sounds().contains(sound))
            ctx.Error("Scene16 plays '" + sound + "', which the sound list lacks");
}

// Each line is found by a name the voice script of every language holds, and by no other.
void LinesCheck(Context& ctx) {
    std::vector<std::pair<std::string, std::vector<std::string>>> scripts = {
        {"Scene12", game::Scene12::SpokenLines()},
        {"Scene14", game::Scene14::SpokenLines()},
        {"Scene16", game::Scene16::SpokenLines()}};
    for (auto& [scene, lines] : scripts)
        for (auto& line : lines)
            for (auto& lang : ctx.Languages()) {
                const VoiceScript* vs = ctx.Script(lang);
                // A language without a script is passed over here, with no error from this check.
                if (!vs) continue;
                std::vector<std::string> found;
                for (auto& [name, v] : *vs)
                    if (name.find(line) != std::string::npos) found.push_back(name);
                // The search is by part of a name, so a line can find too many as well as none:
                // "Line_1" would also match "Line_10" and give 2.
                if (found.size() != 1)
                    ctx.Error(scene + " says '" + line + "', which finds " + std::to_string(found.size()) +
                              " lines of the " + lang + " script, not one");
            }
}

}  // namespace

// The first text of each entry is its name, which must match an --only argument exactly; names
// with spaces need quotes in a shell, as in --only "last party".
std::vector<Check> StoryEndChecks() {
    return {
        {"fireflies", "Scene12's fireflies can be caught, its background brightens, the dragon walks in",
         FirefliesCheck},
        {"socks", "Scene14's socks come in pairs with drop animations, its hangers have their places",
         SocksCheck},
        {"last party", "Scene16's points, cake pieces, plates and frozen friends, and the effects it plays",
         LastPartyCheck},
        {"story end lines", "every line Scenes 12, 14 and 16 say finds one line of every language",
         LinesCheck},
    };
}

}  // namespace contentcheck
