#pragma once
// A routine with a result that can also wait for things that call back. Inside a task,
// `co_yield` what routines yield (nullptr for the next frame, WaitForSeconds,
// WaitForSecondsRealtime, WaitUntil/WaitWhile, a nested enumerator), and `co_await`:
//   - another Task<T>: runs at once as a step of this one and gives its result;
//   - an AsyncOperationPtr (a scene load): waits until it is done and gives it back;
//   - WhenCalled(start): `start` gets a function to call when the awaited thing happened
//     (a fade's end, an ad's close, a voice line's end); the task goes on inside that call.
//
// Going on inside the callback keeps a task in step with the callbacks it replaces: it runs
// on as a routine started at that moment (same frame, same place in the frame's routine order).
//
//   Task<> Switch(std::shared_ptr<Handler> self) {
//       co_await FadeScreenTo(1, self->duration);           // covered
//       auto op = co_await SceneManager::LoadSceneAsync(self->target);
//       ...
//   }
//
// Await into a variable, not inside an `if` condition: GCC 12 miscompiles a co_await there.
//
// StartTask runs a task on a routine host and returns its handle; the task ends, without
// running on, when its host goes (the per-scene host goes with its scene) or it is cancelled.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace framework {

template <class T = void>
class Task;

namespace task_detail {

class Run;

struct PromiseBase {
    engine::YieldInstruction current;
    std::exception_ptr error;
    PromiseBase* child = nullptr;  // the task being awaited, stepped from here
    bool parked = false;           // waiting for a callback
    std::weak_ptr<Run> run;        // set for tasks run by StartTask (and the tasks they await)
    std::coroutine_handle<> coro;

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(engine::YieldInstruction y) {
        current = std::move(y);
        return {};
    }
    void unhandled_exception() { error = std::current_exception(); }

    // One step: resumes the innermost awaited task; true while the task goes on in a later
    // step of the routine, false once it ended or parked on a callback.
    bool Step();
    bool IsParked() const { return parked || (child && child->IsParked()); }
    engine::YieldInstruction Current() const { return child ? child->Current() : current; }
    bool Done() const { return !coro || coro.done(); }
};

// The state of a task started by StartTask: the host it runs on, the root task, the routine.
class Run : public std::enable_shared_from_this<Run> {
public:
    engine::Ref<engine::Component> host;
    engine::Enumerator root;  // the Task object
    PromiseBase* promise = nullptr;
    engine::RoutineHandle routine;
    bool cancelled = false;
    bool finished = false;
    bool stepping = false;

    std::shared_ptr<void> keep;  // what the awaited callback needs while the task is parked

    void Start();
    // Goes on from a callback: as a routine started now on the same host.
    void Resume();
    void Cancel();
    // Waiting for a callback: the world keeps the task (callbacks hold it weakly, so a
    // callback that never comes leaks nothing past the world).
    void Park(std::shared_ptr<void> keepWhileParked);
};

// Awaits a callback; with no Run (a task stepped as a plain enumerator) it polls instead.
struct CallbackAwaiter {
    using Start = std::function<std::shared_ptr<void>(std::function<void()>)>;
    explicit CallbackAwaiter(Start s) : start(std::move(s)) {}
    // Returns what must live while waiting (a subscription), or null.
    Start start;
    std::shared_ptr<void> keep;
    PromiseBase* promise = nullptr;

    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        promise = &h.promise();
        return Suspend();
    }
    void await_resume() const noexcept {}
    bool Suspend();
};

template <class T>
struct TaskAwaiter;

struct AsyncAwaiter {
    engine::AsyncOperationPtr op;
    bool await_ready() const noexcept { return !op || op->isDone; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        h.promise().current = engine::YieldInstruction(op);
    }
    engine::AsyncOperationPtr await_resume() const noexcept { return op; }
};

}  // namespace task_detail

// What a task awaits for a callback (WhenCalled and the waits made of it).
using CallbackWait = task_detail::CallbackAwaiter;

// Waits until `start`'s argument is called (at once if it is called inside `start`).
inline CallbackWait WhenCalled(std::function<void(std::function<void()>)> start) {
    return task_detail::CallbackAwaiter(
        [s = std::move(start)](std::function<void()> done) -> std::shared_ptr<void> {
            s(std::move(done));
            return nullptr;
        });
}
// The same, for a wait whose subscription returned by `start` must live while waiting.
inline CallbackWait WhenCalledKeeping(std::function<std::shared_ptr<void>(std::function<void()>)> start) {
    return task_detail::CallbackAwaiter(std::move(start));
}

namespace task_detail {

// What a task's promise awaits: another task (its result), a scene load, a callback.
template <class T>
struct PromiseAwaits : PromiseBase {
    Task<T> get_return_object();
    template <class U>
    TaskAwaiter<U> await_transform(Task<U>&& t) {
        return TaskAwaiter<U>(std::move(t));
    }
    AsyncAwaiter await_transform(engine::AsyncOperationPtr op) { return AsyncAwaiter{std::move(op)}; }
    CallbackAwaiter await_transform(CallbackAwaiter a) { return a; }
};

template <class T>
struct Promise : PromiseAwaits<T> {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

template <>
struct Promise<void> : PromiseAwaits<void> {
    void return_void() {}
};

}  // namespace task_detail

template <class T>
class Task : public engine::IEnumerator {
public:
    using promise_type = task_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) { h_.promise().coro = h_; }
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Task() override {
        if (h_) h_.destroy();
    }

    bool MoveNext() override {
        if (!h_ || h_.done()) return false;
        bool more = h_.promise().Step();
        if (h_.promise().error) std::rethrow_exception(std::exchange(h_.promise().error, {}));
        return more;
    }
    engine::YieldInstruction Current() const override {
        return h_ ? h_.promise().Current() : engine::YieldInstruction{};
    }
    bool Done() const { return !h_ || h_.done(); }
    // The returned value once the task has ended (empty if it ended without one).
    const std::optional<T>& Result() const requires(!std::is_void_v<T>) { return h_.promise().value; }
    promise_type& Promise() { return h_.promise(); }

private:
    Handle h_;
};

namespace task_detail {

template <class T>
Task<T> PromiseAwaits<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(static_cast<Promise<T>&>(*this)));
}

// The awaited task becomes the parent's child; its steps are the parent's until it ends.
template <class T>
struct TaskAwaiter {
    explicit TaskAwaiter(Task<T>&& t) : task(std::move(t)) {}
    Task<T> task;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        auto& child = task.Promise();
        child.run = h.promise().run;
        h.promise().child = &child;
    }
    T await_resume() {
        auto& p = task.Promise();
        if (p.error) std::rethrow_exception(std::exchange(p.error, {}));
        if constexpr (!std::is_void_v<T>) return std::move(*p.value);
    }
};

}  // namespace task_detail

// The running task started by StartTask; empty when it could not start.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<task_detail::Run> r) : run_(std::move(r)) {}
    // True until the task ended or was cancelled, also while it waits for a callback.
    bool IsRunning() const;
    // Ends the task where it waits; it never runs on. Safe from inside the task.
    void Cancel() const;
    explicit operator bool() const { return !run_.expired(); }

private:
    std::weak_ptr<task_detail::Run> run_;
};

// Runs `task` on `host` (first step at once). It ends with the host.
TaskHandle StartTask(engine::Component* host, engine::Enumerator task, task_detail::PromiseBase& promise);
template <class T>
TaskHandle StartTask(engine::Component* host, Task<T>&& task) {
    auto t = std::make_shared<Task<T>>(std::move(task));
    auto& p = t->Promise();
    return StartTask(host, std::move(t), p);
}

}  // namespace framework
