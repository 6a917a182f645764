#include "framework/core/NextFrameCall.h"

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "framework/core/Utils.h"

namespace framework {

NextFrameCall::QueueState& NextFrameCall::Queue() {
    static QueueState q;
    return q;
}

// A new world starts with an empty queue.

void NextFrameCall::Append(Action action, bool once) {
    if (!action) {
        engine::Debug::LogError("NextFrameCall Add empty Action");
        return;
    }
    auto& q = Queue();
    {
        std::lock_guard l(q.lock);
        if (once)
            for (auto& a : q.queue)
                if (a == action) return;
        q.queue.push_back(std::move(action));
        q.pending.store(true, std::memory_order_seq_cst);
    }
    // Objects are only touched on the main thread; the engine module drains for other threads.
    if (engine::Engine::IsMainThread()) {
        try {
            CheckAgent();
        } catch (const std::exception& e) {
            Utils::LogException(e, "NextFrameCall");
        }
    }
}

void NextFrameCall::Add(Action action) {
    Append(std::move(action), false);
}
void NextFrameCall::AddOneTimeCall(Action action) {
    Append(std::move(action), true);
}

bool NextFrameCall::Contains(const Action& action) {
    auto& q = Queue();
    std::lock_guard l(q.lock);
    for (auto& a : q.queue)
        if (a == action) return true;
    return false;
}

static void SavePrefsNow() {
    engine::PlayerPrefs::Save();
}

void NextFrameCall::SavePrefs() {
    AddOneTimeCall(Action(&SavePrefsNow));
}

void NextFrameCall::Drain() {
    auto& q = Queue();
    // `pending` only says whether to take the lock; the queue itself is read under it.
    if (!q.pending.load(std::memory_order_seq_cst)) return;
    {
        std::lock_guard l(q.lock);
        if (!q.queue.empty()) {
            q.buffer.insert(q.buffer.end(), q.queue.begin(), q.queue.end());
            q.queue.clear();
        }
        q.pending.store(false, std::memory_order_seq_cst);
    }
    // Actions queued by these run at the next step.
    std::vector<Action> run;
    run.swap(q.buffer);
    for (auto& a : run) {
        try {
            a();
        } catch (const std::exception& e) {
            Utils::LogException(e, "NextFramecall");
        }
    }
    run.clear();
    if (q.buffer.empty()) q.buffer.swap(run);
}

void NextFrameCall::Update() {
    Drain();
}

// Actions queued from other threads before any main-thread use still run: the first frame
// that sees them pending creates the agent.
void RegisterNextFrameCall() {
    engine::WorldStatics::Register([] {
        auto& q = NextFrameCall::Queue();
        std::lock_guard l(q.lock);
        q.queue.clear();
        q.pending = false;
    });
    engine::RegisterEngineModule({"framework.nextframe", 100,
                                  [](engine::Engine& e) {
                                      e.AddSystem(engine::FramePhase::Input, [] {
                                          if (NextFrameCall::pending() && !NextFrameCall::agent())
                                              NextFrameCall::CheckAgent();
                                      });
                                  },
                                  nullptr});
    engine::RegisterComponent<NextFrameCall>("NextFrameCall");
    engine::RegisterComponent<MainThreadDispatcher>("MainThreadDispatcher");
}

}  // namespace framework
