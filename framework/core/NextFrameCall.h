#pragma once
// The next-frame queue: the one entry other threads may use. Add() only locks, appends and
// raises the pending flag; the queued actions run on the main thread at the queue's next
// per-frame step.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Delegate.h"
#include "framework/core/ServiceContainer.h"

namespace framework {

class NextFrameCall : public AgentObject<NextFrameCall> {
public:
    using Action = engine::Delegate<void()>;
    static void Add(Action action);
    // Not appended when an equal action is already queued.
    static void AddOneTimeCall(Action action);
    static bool Contains(const Action& action);
    // Any number of requests in one frame cause one save of the preferences.
    static void SavePrefs();
    static bool pending() { return Queue().pending.load(std::memory_order_seq_cst); }
    void Update() override;
    // Runs what is queued now (the agent's per-frame step).
    static void Drain();

    struct QueueState {
        std::mutex lock;
        std::vector<Action> queue, buffer;
        std::atomic<bool> pending{false};
        QueueState() {
            queue.reserve(8);
            buffer.reserve(8);
        }
    };
    static QueueState& Queue();

private:
    static void Append(Action action, bool once);
};

class MainThreadDispatcher : public NextFrameCall {
public:
    static void Enqueue(Action action) { Add(std::move(action)); }
};

}  // namespace framework
