/*
 * Implements static helpers that other game code calls directly, without an instance of the class.
 * Immediate helpers look up components under an object and write to them at once. Fades are
 * coroutines that hold Refs to the components they found and take one step per frame, so an object
 * may vanish while a fade runs. Timed moves are split in two: the call itself starts the motion on
 * the object's TransformItem, and the returned routine merely watches that item's flag. Scene
 * loads by fade go through FadeAndLoad, and named sorting calls go through FindForSorting before
 * reaching their Transform overloads.
 */
#include "game/core/StaticParams.h"

#include <algorithm>
#include <numeric>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Render.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/core/GameSettings.h"
#include "game/core/Helpers.h"
#include "game/core/PlayerController.h"
#include "game/core/SoundEffectsController.h"
#include "game/core/TransformItem.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Mathf;
using engine::Ref;
using engine::Routine;
using engine::SpriteRenderer;
using engine::Time;
using engine::Transform;
using engine::Vector3;

namespace {
// Collects the components once, inactive children included, as Refs that a coroutine can keep
// across frames and test before each use. Children added later are not picked up. A null object
// gives an empty list.
template <class T>
std::vector<Ref<T>> Under(GameObject* go) {
    std::vector<Ref<T>> out;
    if (go)
        for (T* c : go->GetComponentsInChildren<T>(true))
            out.emplace_back(c);
    return out;
}

// Rewrites alpha and leaves red, green and blue as they are. It works through GetColor and
// SetColor, so one template serves images, texts and sprites; the pointer must not be null.
template <class T>
void SetAlpha(T* c, float a) {
    Color col = c->GetColor();
    col.a = a;
    c->SetColor(col);
}

// An exponential colour step that takes the target once rounding stops it short.
Color Approach(Color cur, Color target, float t) {
    Color next = Color::Lerp(cur, target, t);
    // With t at 0 the blend naturally equals the current colour, so the t > 0 test keeps a frame
    // of zero length from jumping straight to the target.
    if (t > 0 && next.r == cur.r && next.g == cur.g && next.b == cur.b && next.a == cur.a) return target;
    return next;
}
}  // namespace

// ---- sound switch ---------------------------------------------------------------------------

bool StaticParams::isSound() {
    return GameSettings::IsSoundsEnabled();
}
void StaticParams::isSound(bool v) {
    GameSettings::EnableSounds(v);
}

// ---- touch picking ------------------------------------------------------------------------

Transform* StaticParams::InputMethod() {
    // Runs on the frame of the press alone; while the button is merely held the answer is null.
    if (!engine::Input::GetMouseButtonDown(0)) return nullptr;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return nullptr;
    Vector3 screen = engine::Input::mousePosition();
    Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    // The zero direction makes this a test of the single world point under the pointer rather than
    // a sweep along a line.
    engine::RaycastHit2D hit = engine::Physics2D::Raycast({world.x, world.y}, engine::Vector2::zero());
    return hit ? hit.transform.get() : nullptr;
}

bool StaticParams::InputMethod(const std::string& _nameForCompare) {
    Transform* t = InputMethod();
    return t && t->gameObject()->name() == _nameForCompare;
}

// Looks at animator layer 0 alone, so a state playing on another layer does not count. A null
// animator answers false.
bool StaticParams::CkeckIsThisAnimPlaying(engine::Animator* _animator, const std::string& _animationName) {
    return _animator && _animator->GetCurrentAnimatorStateInfo(0).IsName(_animationName);
}

// ---- colour -------------------------------------------------------------------------------

void StaticParams::SetColor(GameObject* _go, float _colorTarget_a) {
    if (!_go) return;
    // Three passes are needed because images, texts and sprites are separate component types.
    // Inactive children are included, so they already have the new alpha when they are shown.
    for (auto* c : _go->GetComponentsInChildren<engine::ui::Image>(true))
        SetAlpha(c, _colorTarget_a);
    for (auto* c : _go->GetComponentsInChildren<engine::ui::Text>(true))
        SetAlpha(c, _colorTarget_a);
    for (auto* c : _go->GetComponentsInChildren<SpriteRenderer>(true))
        SetAlpha(c, _colorTarget_a);
}

// Replaces alpha together with the colour channels, so a caller that wants to keep the present
// transparency has to put it into _targetCol.
void StaticParams::SetColor(GameObject* _go, Color _targetCol) {
    if (!_go) return;
    for (auto* c : _go->GetComponentsInChildren<engine::ui::Image>(true))
        c->SetColor(_targetCol);
    for (auto* c : _go->GetComponentsInChildren<engine::ui::Text>(true))
        c->SetColor(_targetCol);
    for (auto* c : _go->GetComponentsInChildren<SpriteRenderer>(true))
        c->SetColor(_targetCol);
}

// One shared alpha drives the whole group. It starts from the first sprite, so sprites that began
// at other alphas snap to that value on the first step and fade together from there.
Routine StaticParams::LerpColor(Ref<GameObject> _go, float _colorTarget_a, float _speed) {
    auto renderers = Under<SpriteRenderer>(_go.get());
    if (renderers.empty()) {
        engine::Debug::Log(noColorsMessage);
        co_return;
    }
    float a = renderers.front()->color.a;
    while (true) {
        // Linear step: from 1 to 0 at speed 2 with frames of 0.02 s, alpha drops by 0.04 a frame
        // and arrives after about 25 steps, half a second.
        a = Mathf::MoveTowards(a, _colorTarget_a, Time::deltaTime() * _speed);
        for (auto& r : renderers)
            if (r) SetAlpha(r.get(), a);
        co_yield engine::WaitForEndOfFrame();
        // MoveTowards lands on the target instead of passing it, which is what makes the exact
        // float comparison work. The test follows the yield, so the final alpha is written and its
        // frame ends before the routine does.
        if (a == _colorTarget_a) co_return;
    }
}

// Forwards to the float overload; the value is an alpha on the 0 to 1 scale, not a byte.
Routine StaticParams::LerpColor(Ref<GameObject> _go, int _colorTarget_a, float _speed) {
    return LerpColor(_go, static_cast<float>(_colorTarget_a), _speed);
}

// Unlike the alpha fade, each sprite blends from its own current colour, which is read back every
// frame. A change made elsewhere during the fade is therefore blended onward, not overwritten by a
// stored value.
Routine StaticParams::LerpColor(Ref<GameObject> _go, Color _col, float _speed) {
    auto renderers = Under<SpriteRenderer>(_go.get());
    if (renderers.empty()) {
        engine::Debug::Log(noColorsMessage);
        co_return;
    }
    for (bool first = true;; first = false) {
        // The first sprite decides when the fade ends: on reaching the colour, or when it is
        // destroyed. The first pass skips the colour test, so at least one step is made even if
        // that sprite already matches.
        if (!renderers.front() || (!first && renderers.front()->color == _col)) co_return;
        // The fraction of the remaining distance covered this frame. At speed 5 and 0.02 s it is
        // 0.1, so a channel going from 1 to 0 reads 0.9, then 0.81: quick at first, slow near the
        // end.
        float t = Time::deltaTime() * _speed;
        for (auto& r : renderers)
            if (r) r->color = Approach(r->color, _col, t);
        co_yield engine::WaitForEndOfFrame();
    }
}

Routine StaticParams::LerpColorUI(Ref<GameObject> _go, float _colorTarget_a, float _speed) {
    return LerpColorUI(_go, _colorTarget_a, _speed, {});
}

// The map is taken by value because the coroutine outlives the call and consults it each frame.
// Keys are object names, values are alpha ceilings.
Routine StaticParams::LerpColorUI(Ref<GameObject> _go, float _colorTarget_a, float _speed,
                                  std::map<std::string, float> _list_Exclude) {
    auto images = Under<engine::ui::Image>(_go.get());
    auto texts = Under<engine::ui::Text>(_go.get());
    // The first image supplies the starting alpha for images and texts alike, so an object with
    // texts but no image logs the message and ends without fading.
    if (images.empty()) {
        engine::Debug::Log(noColorsMessage);
        co_return;
    }
    float a = images.front()->color.a;
    while (true) {
        a = Mathf::MoveTowards(a, _colorTarget_a, Time::deltaTime() * _speed);
        for (auto& img : images) {
            if (!img) continue;
            auto ceiling = _list_Exclude.find(img->gameObject()->name());
            // A listed image is written while the shared alpha is below its ceiling and is
            // otherwise left alone. With a ceiling of 0.5 and a fade from 0 to 1, it follows up to
            // the last step under 0.5 and stays there. In a fade from 1 to 0 it keeps its alpha
            // until the shared value drops below 0.5.
            if (ceiling == _list_Exclude.end() || a < ceiling->second) SetAlpha(img.get(), a);
        }
        for (auto& t : texts)
            if (t) SetAlpha(t.get(), a);
        co_yield engine::WaitForEndOfFrame();
        if (a == _colorTarget_a) co_return;
    }
}

int StaticParams::GetNumberFromName(const std::string& itemName) {
    return game::GetNumberFromName(itemName);
}

// ---- scene start and direct loads ---------------------------------------------------------------

Routine StaticParams::AutoFade() {
    co_return;
}

Routine StaticParams::AutoFade(int _scene) {
    return FadeAndLoad(_scene, "");
}

// The index -1 tells FadeAndLoad to load by name.
Routine StaticParams::AutoFade(std::string _scene) {
    return FadeAndLoad(-1, std::move(_scene));
}

Routine StaticParams::AutoFade(std::string _scene, bool _isNeedAds) {
    // Puts the load off until the routine is resumed, so starting it does not change the scene in
    // the same step. This overload does no fade.
    co_yield nullptr;
    engine::SceneManager::LoadScene(_scene);
}

// A non-negative buildIndex selects the scene by index and name is ignored; a negative one selects
// it by name. A missing fade image costs the fade but not the load.
Routine StaticParams::FadeAndLoad(int buildIndex, std::string name) {
    GameObject* go = Helpers::Find("AutoFade");
    Ref<engine::ui::Image> image = go ? go->GetComponent<engine::ui::Image>() : nullptr;
    if (!image) {
        engine::Debug::LogWarning(
            "AutoFade: no object \"AutoFade\" with an image; the scene loads without a fade");
    } else {
        go->SetActive(true);
        // The counter starts at the image's alpha (0..1) and counts up to 255.
        float c = image->color.a;
        // At 220 units per second the count from 0 to 255 takes about 1.16 s. The image is checked
        // again each frame, and if it is destroyed midway the loop ends and the scene loads right
        // away.
        while (c != 255.0f && image) {
            c = Mathf::MoveTowards(c, 255.0f, Time::deltaTime() * 220.0f);
            Color cur = image->color;
            image->color = Color::Bytes(static_cast<int>(cur.r), static_cast<int>(cur.g),
                                        static_cast<int>(cur.b), static_cast<int>(c));
            co_yield engine::WaitForEndOfFrame();
        }
    }
    if (buildIndex >= 0)
        engine::SceneManager::LoadScene(buildIndex);
    else
        engine::SceneManager::LoadScene(name);
}

// ---- moves through TransformItem -----------------------------------------------------------------

namespace {
// Waits on a channel flag chosen by member pointer, so moves, rotations and scalings share one
// wait. A null item, or one destroyed meanwhile, ends the wait. The flag belongs to the channel,
// not to one motion, so a later motion on the same item can prolong an earlier wait.
Routine WaitFlag(Ref<TransformItem> item, bool TransformItem::*flag) {
    co_yield nullptr;
    // Built before the yield: g++ 12 destroys a lambda temporary of a co_yield operand twice.
    engine::YieldInstruction wait = engine::WaitWhile([item, flag] { return item && (*item).*flag; });
    co_yield wait;
}
}  // namespace

// This is a plain function, not a coroutine: the motion starts during the call, even if the
// returned routine is never run. That routine is needed just by callers who want to know when the
// motion is over. The five functions below follow the same pattern.
Routine StaticParams::MoveToCorrectPlace(Ref<Transform> _from, Ref<Transform> _to, float _speed) {
    TransformItem* item = TransformItem::Of(_from.get());
    if (item) item->MoveToCorrectPlace(_from, _to, _speed);
    return WaitFlag(item, &TransformItem::isInMoveNow);
}

Routine StaticParams::MoveToCorrectPlaceTowards(Ref<Transform> _from, Ref<Transform> _to, float _speed) {
    TransformItem* item = TransformItem::Of(_from.get());
    if (item) item->MoveToCorrectPlaceTowards(_from, _to, _speed);
    return WaitFlag(item, &TransformItem::isInMoveNow);
}

Routine StaticParams::Rotate(Ref<Transform> _from, Ref<Transform> _to, float _speed) {
    TransformItem* item = TransformItem::Of(_from.get());
    if (item) item->Rotate(_from, _to, _speed);
    return WaitFlag(item, &TransformItem::isInRotateNow);
}

Routine StaticParams::Rotate(Ref<Transform> _from, Vector3 _to, float _speed) {
    TransformItem* item = TransformItem::Of(_from.get());
    if (item) item->Rotate(_from, _to, _speed);
    return WaitFlag(item, &TransformItem::isInRotateNow);
}

Routine StaticParams::Scale(Ref<Transform> _from, Ref<Transform> _to, float _speed) {
    TransformItem* item = TransformItem::Of(_from.get());
    if (item) item->Scale(_from, _to, _speed);
    return WaitFlag(item, &TransformItem::isInScaleNow);
}

Routine StaticParams::Scale(Ref<Transform> _from, Vector3 _to, float _speed) {
    TransformItem* item = TransformItem::Of(_from.get());
    if (item) item->Scale(_from, _to, _speed);
    return WaitFlag(item, &TransformItem::isInScaleNow);
}

// ---- sorting ------------------------------------------------------------------------------

GameObject* StaticParams::FindForSorting(const std::string& name) {
    GameObject* g = GameObject::Find(name);
    // The second lookup is made only when the first finds nothing.
    return g ? g : Helpers::Find(name);
}

void StaticParams::SetLayer(const std::string& _ObjName, const std::string& _LayerName) {
    if (GameObject* g = FindForSorting(_ObjName)) SetLayer(g->transform(), _LayerName);
}

void StaticParams::SetLayer(Transform* _Obj, const std::string& _LayerName) {
    if (!_Obj) return;
    for (auto* r : _Obj->gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
        r->sortingLayerName = _LayerName;
}

void StaticParams::SetOrderInLayer(const std::string& _ObjName, int _sortingorder) {
    if (GameObject* g = FindForSorting(_ObjName)) SetOrderInLayer(g->transform(), _sortingorder);
}

void StaticParams::SetOrderInLayer(Transform* _Obj, int _sortingorder) {
    if (!_Obj) return;
    // Adding keeps the sprites' order among themselves: 1 and 3 shifted by 10 become 11 and 13.
    // Repeated calls add up, and a shift of -10 takes one back.
    for (auto* r : _Obj->gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
        r->sortingOrder += _sortingorder;
}

// ---- small lookups ------------------------------------------------------------------------

std::vector<int> StaticParams::GenerateRandomMas(int _max) {
    // Keys from the world's seeded generator, so a run with a given seed repeats.
    std::vector<int> out(static_cast<size_t>(std::max(0, _max)));
    // Starts from 0, 1, 2 and so on, so each index occurs exactly once whatever the sort does. A
    // zero or negative _max gives an empty list.
    std::iota(out.begin(), out.end(), 0);
    std::vector<float> keys(out.size());
    for (float& k : keys)
        k = engine::Random::value();
    // Each number looks up its own key, and the keys stay in place while the numbers move. Keys
    // 0.7, 0.2, 0.5 give the order 1, 2, 0. Equal keys leave the smaller number first.
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return out;
}

void StaticParams::PushEffectFireworks() {
    GameObject* effect = engine::Resources::LoadTemplate("Effects/EffectsFireworks");
    // Comes before the check below, so the sound is requested even when there is no effect
    // template or no camera.
    SFX::Play("Фейерверк", 1);
    engine::Camera* cam = engine::Camera::main();
    if (!effect || !cam) return;
    Vector3 at = cam->ScreenToWorldPoint({static_cast<float>(engine::Screen::width()) * 0.5f,
                                          static_cast<float>(engine::Screen::height()) * 0.5f, 10});
    engine::Instantiate(effect, at, engine::Quaternion::identity());
}

// With several players of one type the first in the search order is returned; the caller must
// handle null when there is none.
PlayerController* StaticParams::GetPlayer(PlayerType _PlayerType) {
    for (PlayerController* p : engine::FindObjectsOfType<PlayerController>())
        if (p->playerType == _PlayerType) return p;
    return nullptr;
}

void RegisterStaticParams() {
    engine::RegisterComponent<StaticParams>("StaticParams");
}

}  // namespace game
