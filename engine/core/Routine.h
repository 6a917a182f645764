#pragma once
// Routines: enumerators advanced by the frame loop. `MoveNext()` runs to the next yield and
// tells whether the routine goes on; `Current()` is what it yielded. Scripts write them as
// C++20 coroutines returning `Routine` and `co_yield` wait instructions:
//
//   Routine Blink(Ref<SpriteRenderer> r) {          // parameters by value: references dangle
//       while (r) { r->enabled = !r->enabled; co_yield WaitForSeconds(0.5f); }
//   }
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Delegate.h"

namespace engine {

class IEnumerator;
class Component;
using Enumerator = std::shared_ptr<IEnumerator>;
struct RoutineState;

// An operation finished by the engine over several frames (scene loads, web requests).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    int priority = 0;
    // Why the operation could not do all it was asked (a scene file that failed to build and
    // loaded empty); empty when it did.
    std::string error;
    // Raised once, on the main thread, when the operation is done.
    Event<AsyncOperation*> completed;
    void Complete() {
        if (isDone) return;
        isDone = true;
        progress = 1.0f;
        completed.Invoke(this);
    }
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

// A handle of a running routine; empty when the routine could not start. Yielding a handle
// waits until that routine ends.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const;
    void Stop() const;
    explicit operator bool() const { return !state_.expired(); }
    bool operator==(const RoutineHandle& o) const {
        return !state_.owner_before(o.state_) && !o.state_.owner_before(state_);
    }
    std::shared_ptr<RoutineState> Lock() const { return state_.lock(); }

private:
    std::weak_ptr<RoutineState> state_;
};

enum class YieldKind { NextFrame, Seconds, RealSeconds, EndOfFrame, FixedStep, Nested, Condition, Async, Routine };

// What a routine step yields.
struct YieldInstruction {
    YieldKind kind = YieldKind::NextFrame;
    float seconds = 0;
    Enumerator nested;
    std::function<bool()> keepWaiting;  // Condition: wait while this returns true
    AsyncOperationPtr async;
    RoutineHandle routine;

    YieldInstruction() = default;
    YieldInstruction(std::nullptr_t) {}               // NOLINT: next frame
    YieldInstruction(Enumerator e);                   // NOLINT: nested routine
    YieldInstruction(AsyncOperationPtr op);           // NOLINT: until done
    YieldInstruction(RoutineHandle h);                // NOLINT: until that routine ends
    template <class R, class = std::enable_if_t<std::is_base_of_v<IEnumerator, R>>>
    YieldInstruction(R&& r) : YieldInstruction(Enumerator(std::make_shared<std::decay_t<R>>(std::move(r)))) {}  // NOLINT
    bool IsNextFrame() const { return kind == YieldKind::NextFrame; }
};

inline YieldInstruction WaitForSeconds(float s) {
    YieldInstruction y;
    y.kind = YieldKind::Seconds;
    y.seconds = s;
    return y;
}
inline YieldInstruction WaitForSecondsRealtime(float s) {
    YieldInstruction y;
    y.kind = YieldKind::RealSeconds;
    y.seconds = s;
    return y;
}
inline YieldInstruction WaitForEndOfFrame() {
    YieldInstruction y;
    y.kind = YieldKind::EndOfFrame;
    return y;
}
inline YieldInstruction WaitForFixedUpdate() {
    YieldInstruction y;
    y.kind = YieldKind::FixedStep;
    return y;
}
// Waits while `cond` is true (polled once a frame).
inline YieldInstruction WaitWhile(std::function<bool()> cond) {
    YieldInstruction y;
    y.kind = YieldKind::Condition;
    y.keepWaiting = std::move(cond);
    return y;
}
// Waits until `cond` is true (polled once a frame).
inline YieldInstruction WaitUntil(std::function<bool()> cond) {
    return WaitWhile([c = std::move(cond)] { return !c(); });
}

class IEnumerator {
public:
    virtual ~IEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual YieldInstruction Current() const = 0;
    // Re-arms the enumerator; those that cannot throw NotSupported.
    virtual void Reset();
};

class NotSupportedException : public Exception {
public:
    explicit NotSupportedException(const std::string& m) : Exception(m, "NotSupportedException") {}
};

// The coroutine implementation of IEnumerator.
class Routine : public IEnumerator {
public:
    struct promise_type {
        YieldInstruction current;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(YieldInstruction y) {
            current = std::move(y);
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() override {
        if (h_) h_.destroy();
    }
    bool MoveNext() override;
    YieldInstruction Current() const override { return h_ ? h_.promise().current : YieldInstruction{}; }
    bool Done() const { return !h_ || h_.done(); }

private:
    Handle h_;
};

// A routine from a plain function called once per step until it returns false.
class LambdaEnumerator : public IEnumerator {
public:
    explicit LambdaEnumerator(std::function<bool()> step) : step_(std::move(step)) {}
    bool MoveNext() override { return step_(); }
    YieldInstruction Current() const override { return nullptr; }

private:
    std::function<bool()> step_;
};

}  // namespace engine
