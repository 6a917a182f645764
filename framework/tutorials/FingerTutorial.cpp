#include "framework/tutorials/FingerTutorial.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/core/Routines.h"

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
    if (primitiveList.size() > 1) lastPrimitive = primitiveList.back();
    TakeFinger();
    // Each primitive tells the chain of its completion from its own list, after the callbacks
    // its maker gave it, as a step of that list.
    for (size_t i = 0; i < primitiveList.size(); ++i)
        primitiveList[i]->onCompleteCallbacks.push_back(Chain([i](FingerTutorial* t) { t->Completed(i); }));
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

Task<> FingerTutorial::Steps(size_t from) {
    const size_t n = primitiveList.size();
    do {
        for (size_t i = from; i < n; ++i) {
            Activate(primitiveList[i]);
            co_await Completion(i);
        }
        from = 0;
        if (n == 1) {  // a lone gesture ends the hint when it completes, whatever the loops
            Stop();
            co_return;
        }
    } while (--loops >= 1);
    if (activePrimitive) activePrimitive->Kill();
    Complete();
}

// On the persistent host: a hidden finger, or another scene becoming active, must not end a
// chain its tutorial can still show again. The tutorial ends it when it goes.
void FingerTutorial::StartSteps(size_t from) {
    EndSteps();
    steps_ = CoroutineHandler::StartTask(Steps(from));
}

void FingerTutorial::EndSteps() {
    awaited_ = kNone;
    goOn_ = nullptr;
    steps_.Cancel();
}

CallbackWait FingerTutorial::Completion(size_t index) {
    return WhenCalled([this, index](Callback goOn) {
        awaited_ = index;
        goOn_ = std::move(goOn);
    });
}

void FingerTutorial::Completed(size_t index) {
    if (index != awaited_ || !goOn_) return;  // a gesture the chain is not waiting for
    awaited_ = kNone;
    auto goOn = std::exchange(goOn_, nullptr);  // the chain may end itself inside
    goOn();
}

void FingerTutorial::Activate(const PrimitivePtr& primitive) {
    activePrimitive = primitive;
    primitive->Play();
}

void FingerTutorial::PlayPrimitive(const PrimitivePtr& primitive) {
    if (!primitive) return;
    if (awaited_ != kNone && primitiveList[awaited_] == primitive && steps_.IsRunning()) {
        Activate(primitive);  // the chain waits for it already
        return;
    }
    auto at = std::find(primitiveList.begin(), primitiveList.end(), primitive);
    if (at == primitiveList.end()) {
        Activate(primitive);  // not one of the chain's: it plays alone
        return;
    }
    StartSteps(static_cast<size_t>(at - primitiveList.begin()));
}

void FingerTutorial::AddLoop() {
    if (--loops >= 1) {
        StartSteps(0);
        return;
    }
    EndSteps();
    if (activePrimitive) activePrimitive->Kill();
    Complete();
}

void FingerTutorial::Complete() {
    auto keep = weak_from_this().lock();
    EndSteps();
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
    EndSteps();
    if (activePrimitive) activePrimitive->Kill();
    if (!firstPrimitive || !EnsureFinger()) {
        isPlaying = false;
        return;
    }
    if (loops < 1) loops = loopsSet_;  // a finished hint plays its full count again
    StartSteps(0);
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
    EndSteps();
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
