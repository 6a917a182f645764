#include "framework/core/Task.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Statics.h"

#include <vector>

namespace framework {
namespace task_detail {

bool PromiseBase::Step() {
    for (;;) {
        if (child) {
            if (child->Step()) return true;
            if (child->IsParked()) return false;
            child = nullptr;  // it ended: this task goes on in the same step
        }
        parked = false;
        coro.resume();
        if (child) continue;  // an awaited task runs its first step at once
        return !parked && !coro.done();
    }
}

namespace {
// What the engine runs for a started task; it holds the run while a step is on.
class RunStep : public engine::IEnumerator {
public:
    explicit RunStep(std::shared_ptr<Run> r) : run_(std::move(r)) {}
    bool MoveNext() override {
        Run& r = *run_;
        if (r.cancelled || !r.root) return false;
        bool more = false;
        r.stepping = true;
        try {
            more = r.root->MoveNext();
        } catch (...) {
            r.stepping = false;
            r.finished = true;
            r.root.reset();
            throw;
        }
        r.stepping = false;
        if (r.cancelled) {
            r.root.reset();
            return false;
        }
        if (more) return true;
        if (r.promise->IsParked()) return false;  // the callback holds the run from here
        r.finished = true;
        r.root.reset();
        return false;
    }
    engine::YieldInstruction Current() const override {
        return run_->root ? run_->root->Current() : engine::YieldInstruction{};
    }

private:
    std::shared_ptr<Run> run_;
};

engine::Static<std::vector<std::shared_ptr<Run>>> g_parked;

void Unpark(Run* r) {
    auto& l = *g_parked;
    std::erase_if(l, [r](const std::shared_ptr<Run>& p) { return p.get() == r; });
}

bool HostAlive(const engine::Ref<engine::Component>& host) {
    return host && host->gameObject() && host->gameObject()->activeInHierarchy();
}
}  // namespace

void Run::Start() {
    auto* e = engine::Engine::Current();
    if (!e || !HostAlive(host)) {
        Cancel();
        return;
    }
    routine = e->StartRoutine(host.get(), std::make_shared<RunStep>(shared_from_this()));
}

void Run::Park(std::shared_ptr<void> keepWhileParked) {
    keep = std::move(keepWhileParked);
    g_parked->push_back(shared_from_this());
}

void Run::Resume() {
    auto self = shared_from_this();
    Unpark(this);
    keep.reset();
    if (cancelled || finished) return;
    // A task whose host went (its scene was unloaded) never runs on.
    if (!HostAlive(host)) {
        Cancel();
        return;
    }
    Start();
}

void Run::Cancel() {
    if (cancelled) return;
    cancelled = true;
    auto self = shared_from_this();
    Unpark(this);
    keep.reset();
    routine.Stop();
    // Inside the task's own step the frame is still running; RunStep lets it go after the step.
    if (!stepping) root.reset();
}

bool CallbackAwaiter::Suspend() {
    struct Shared {
        bool fired = false;
        bool inStart = true;
    };
    auto shared = std::make_shared<Shared>();
    std::shared_ptr<Run> run = promise->run.lock();
    std::weak_ptr<Run> weak = run;
    std::function<void()> done = [shared, weak] {
        if (shared->fired) return;
        shared->fired = true;
        if (shared->inStart) return;
        if (auto r = weak.lock()) r->Resume();
    };
    if (start)
        keep = start(std::move(done));
    else
        shared->fired = true;
    shared->inStart = false;
    if (shared->fired) {  // called inside start: go on at once
        keep.reset();
        return false;
    }
    if (run) {
        promise->parked = true;
        run->Park(std::exchange(keep, nullptr));
    } else {
        // Stepped as a plain enumerator: poll once a frame.
        promise->current = engine::WaitUntil([shared] { return shared->fired; });
    }
    return true;
}

}  // namespace task_detail

bool TaskHandle::IsRunning() const {
    auto r = run_.lock();
    return r && !r->cancelled && !r->finished;
}

void TaskHandle::Cancel() const {
    if (auto r = run_.lock()) r->Cancel();
}

TaskHandle StartTask(engine::Component* host, engine::Enumerator task, task_detail::PromiseBase& promise) {
    if (!task) return {};
    auto run = std::make_shared<task_detail::Run>();
    run->host = host;
    run->root = std::move(task);
    run->promise = &promise;
    promise.run = run;
    run->Start();
    return TaskHandle(run);
}

}  // namespace framework
