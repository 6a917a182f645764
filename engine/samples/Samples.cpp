/*
 * Implements the sample behaviours and registers them by name with their editable fields. The
 * tween sample builds its whole sequence once at start, while the cycler and the spinner advance
 * their own state on each update.
 */
#include "engine/samples/Samples.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace engine {

void TweenShowcase::Start() {
    using namespace tween;
    Transform* t = transform();
    // Fewer than two points make no path, and the scale and colour tweens are skipped too.
    if (points.size() < 2) return;
    auto seq = Sequence::Create();
    seq->Append(Tween::Path(t, points, duration, PathOptions{})->SetEase(Ease::InOutSine));
    seq->Append(Tween::Scale(t, t->localScale().x * 1.25f, 0.25f)->SetEase(Ease::OutBack));
    // Both scale targets are computed now, before the sequence plays, so a scale of 1 goes to 1.25
    // and back to 1.
    seq->Append(Tween::Scale(t, t->localScale().x, 0.25f)->SetEase(Ease::InQuad));
    if (auto* c = GetComponent<SpriteRenderer>())
        seq->Join(Tween::Tint(c, Color::Bytes(255, 210, 120), 0.5f)->SetLoops(2, LoopType::Yoyo));
    seq->SetLoops(-1, LoopType::Yoyo);
    seq->SetTarget(gameObject());
}

void ClickCounter::Increment() {
    ++count;
    if (label) label->text = format + std::to_string(count);
}

void SkeletonCycler::Start() {
    until_ = 0;
}

void SkeletonCycler::Update() {
    // The empty check also guards the modulo below. With until_ at 0 the first animation starts
    // without waiting a period.
    if (animations.empty() || Time::time() < until_) return;
    until_ = Time::time() + period;
    if (auto* s = GetComponent<SkeletonAnimation>()) s->state.SetAnimation(0, animations[next_], true);
    next_ = (next_ + 1) % animations.size();
}

void Spinner::Update() {
    angle_ += radiansPerFrame;
    // Sets the whole rotation from the running sum, so x and y become 0 and any starting z angle
    // is replaced.
    transform()->SetLocalEulerAngles({0, 0, static_cast<float>(angle_ * Mathf::Rad2Deg)});
}

void RegisterSamples() {
    RegisterComponent<TweenShowcase>("TweenShowcase", [](auto& t) {
        t.Field("points", &TweenShowcase::points).Field("duration", &TweenShowcase::duration);
    });
    RegisterComponent<ClickCounter>("ClickCounter", [](auto& t) {
        t.Field("label", &ClickCounter::label)
            .Field("format", &ClickCounter::format)
            .Method("Increment", &ClickCounter::Increment);
    });
    RegisterComponent<SkeletonCycler>("SkeletonCycler", [](auto& t) {
        t.Field("animations", &SkeletonCycler::animations).Field("period", &SkeletonCycler::period);
    });
    RegisterComponent<Spinner>("Spinner",
                               [](auto& t) { t.Field("radiansPerFrame", &Spinner::radiansPerFrame); });
}

}  // namespace engine
