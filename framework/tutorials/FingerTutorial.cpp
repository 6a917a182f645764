#include "framework/tutorials/FingerTutorial.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace framework::Zuno_Tutorials {

template <class F>
FingerTutorial::Callback FingerTutorial::Chain(F f) {
    std::weak_ptr<bool> alive = alive_;
    FingerTutorial* self = this;
    return [alive, self, f] {
        if (!alive.lock()) return;
        auto keep = self->weak_from_this().lock();  // an owner's callback may drop the last handle
        f(self);
    };
}

FingerTutorial::FingerTutorial(PrimitivePtr primitive)
    : FingerTutorial(std::vector<PrimitivePtr>{std::move(primitive)}) {}

FingerTutorial::FingerTutorial(std::vector<PrimitivePtr> primitives) {
    std::erase(primitives, nullptr);
    primitiveList = std::move(primitives);
    if (primitiveList.empty()) {
        engine::Debug::LogError("FingerTutorial: no gesture to show");
        return;
    }
    firstPrimitive = primitiveList.front();
    TakeFinger();
    const size_t n = primitiveList.size();
    if (n == 1) {
        firstPrimitive->onCompleteCallbacks.push_back(Chain([](FingerTutorial* t) { t->Stop(); }));
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        std::weak_ptr<TutorialPrimitiveBase> next = primitiveList[i + 1];
        primitiveList[i]->onCompleteCallbacks.push_back(Chain([next](FingerTutorial* t) {
            if (auto p = next.lock()) t->PlayPrimitive(p);
        }));
    }
    lastPrimitive = primitiveList.back();
    lastPrimitive->onCompleteCallbacks.push_back(Chain([](FingerTutorial* t) { t->AddLoop(); }));
}

FingerTutorial::~FingerTutorial() {
    alive_.reset();
    Stop();
}

bool FingerTutorial::IsPlaying() const {
    return isPlaying && holdsFinger_ && LiveFinger();
}

Finger* FingerTutorial::LiveFinger() const {
    Finger* f = finger.get();
    if (!f || f->IsDestroyPending() || f->gameObject()->IsDestroyPending()) return nullptr;
    return f;
}

void FingerTutorial::TakeFinger() {
    finger = FingerManager::GetAvaliableFinger();
    holdsFinger_ = static_cast<bool>(finger);
    for (auto& p : primitiveList)
        p->SetFinger(finger.get());
}

bool FingerTutorial::EnsureFinger() {
    if (!(holdsFinger_ && LiveFinger())) TakeFinger();
    return LiveFinger() != nullptr;
}

void FingerTutorial::ReleaseFinger() {
    if (holdsFinger_)
        if (Finger* f = LiveFinger()) f->Release();
    holdsFinger_ = false;
}

void FingerTutorial::KillHideTween() {
    FingerUtils::KillAndClear(hideFingerTween);
    hideFingerTween = nullptr;
}

void FingerTutorial::PlayPrimitive(const PrimitivePtr& primitive) {
    if (!primitive) return;
    activePrimitive = primitive;
    primitive->Play();
}

void FingerTutorial::AddLoop() {
    --loops;
    if (loops >= 1) {
        PlayPrimitive(firstPrimitive);
        return;
    }
    if (activePrimitive) activePrimitive->Kill();
    Complete();
}

void FingerTutorial::Complete() {
    auto keep = weak_from_this().lock();
    KillHideTween();
    ReleaseFinger();
    // Not playing before the owner hears of it, so a callback may play the hint again.
    isPlaying = false;
    auto calls = OnCompleteCallbacks;
    for (auto& c : calls)
        if (c) c();
}

void FingerTutorial::Play() {
    KillHideTween();
    if (activePrimitive) activePrimitive->Kill();
    if (!firstPrimitive || !EnsureFinger()) {
        isPlaying = false;
        return;
    }
    if (loops < 1) loops = loopsSet_;  // a finished hint plays its full count again
    PlayPrimitive(firstPrimitive);
    if (Finger* f = LiveFinger()) f->Resume();
    isPlaying = true;
}

void FingerTutorial::Show() {
    KillHideTween();
    if (!firstPrimitive || !EnsureFinger()) return;
    LiveFinger()->Show();
    PlayPrimitive(activePrimitive ? activePrimitive : firstPrimitive);
    if (Finger* f = LiveFinger()) f->Resume();  // also after Pause()
    isPlaying = true;
}

void FingerTutorial::Hide() {
    isPlaying = false;
    if (activePrimitive) activePrimitive->Kill();
    KillHideTween();  // one watcher, however often hidden
    Finger* f = holdsFinger_ ? LiveFinger() : nullptr;
    if (!f) return;  // no finger to show again
    f->Hide();
    auto t = engine::tween::Tween::Float(0.0f, 1.0f, FingerUtils::INFINITY_SECONDS, [](float) {});
    t->SetLoops(-1);
    t->SetTarget(f);
    if (onUpdateCallback) t->OnUpdate(onUpdateCallback);
    hideFingerTween = t;
}

void FingerTutorial::Stop() {
    KillHideTween();
    for (auto& p : primitiveList)
        p->Kill();
    ReleaseFinger();
    isPlaying = false;
}

void FingerTutorial::Pause() {
    KillHideTween();
    if (activePrimitive) activePrimitive->Pause();
    if (holdsFinger_)
        if (Finger* f = LiveFinger()) f->Pause();
    isPlaying = false;
}

void FingerTutorial::NextStep() {
    auto keep = weak_from_this().lock();
    KillHideTween();
    if (activePrimitive) activePrimitive->Complete();
}

std::shared_ptr<FingerTutorial> FingerTutorial::SetLoops(int count) {
    loops = loopsSet_ = count;
    return shared_from_this();
}

std::shared_ptr<FingerTutorial> FingerTutorial::OnComplete(Callback callback) {
    if (callback) OnCompleteCallbacks.push_back(std::move(callback));
    return shared_from_this();
}

std::shared_ptr<FingerTutorial> FingerTutorial::OnUpdate(Callback callback) {
    for (auto& p : primitiveList)
        p->onUpdateCallbacks.push_back(callback);
    onUpdateCallback = std::move(callback);
    return shared_from_this();
}

std::shared_ptr<FingerTutorial> FingerTutorial::OnStepComplete(Callback) {
    return shared_from_this();
}

}  // namespace framework::Zuno_Tutorials
