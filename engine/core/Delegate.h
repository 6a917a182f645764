#pragma once
// Delegates that know their target, and a multicast event over them. Two delegates made from
// the same member function on the same object compare equal, so `+=` can refuse duplicates
// and `-=` removes the first equal call. A delegate bound to a world object does nothing once
// that object is destroyed, so no callback ever reaches a destroyed object.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

namespace detail {
// Other threads make delegates too (calls queued for the next frame): two equal ids would make
// two different calls compare equal, and a one-time call could drop the other.
inline uint64_t NextDelegateId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}  // NOLINT
    // Any callable; copies of the delegate compare equal, separate constructions do not.
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, A...> &&
                                                !std::is_same_v<std::decay_t<F>, Delegate> &&
                                                !std::is_pointer_v<std::decay_t<F>>>>
    Delegate(F f) : fn_(std::move(f)), uniq_(detail::NextDelegateId()) {}  // NOLINT
    Delegate(R (*f)(A...)) : fn_(f) {                                      // NOLINT
        if (f)
            std::memcpy(method_, &f, sizeof f);
        else
            fn_ = nullptr;
    }
    // Member function on a target; the target's identity is part of equality.
    template <class C>
    static Delegate Bind(C* target, R (C::*m)(A...)) {
        Delegate d;
        d.target_ = target;
        d.fn_ = [target, m](A... a) -> R { return (target->*m)(std::forward<A>(a)...); };
        static_assert(sizeof m <= sizeof d.method_);
        std::memcpy(d.method_, &m, sizeof m);
        if constexpr (std::is_base_of_v<Object, C>) d.life_ = static_cast<Object*>(target)->Life();
        return d;
    }
    // A callable whose calls stop once `owner` is destroyed.
    template <class F>
    static Delegate Owned(const Object* owner, F f) {
        Delegate d(std::move(f));
        if (owner) d.life_ = owner->Life();
        d.target_ = owner;
        return d;
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    // Bound to a world object that no longer exists.
    bool IsTargetDead() const { return life_ && !life_->ptr; }
    const void* Target() const { return target_; }

    R operator()(A... a) const {
        if (IsTargetDead() || !fn_) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return fn_(std::forward<A>(a)...);
    }
    R Invoke(A... a) const { return (*this)(std::forward<A>(a)...); }

    bool operator==(const Delegate& o) const {
        if (!fn_ || !o.fn_) return !fn_ && !o.fn_;
        return target_ == o.target_ && uniq_ == o.uniq_ &&
               std::memcmp(method_, o.method_, sizeof method_) == 0;
    }

private:
    std::function<R(A...)> fn_;
    const void* target_ = nullptr;
    unsigned char method_[2 * sizeof(void*)] = {};
    uint64_t uniq_ = 0;
    std::shared_ptr<ObjectLife> life_;
};

// Multicast event: no duplicates; invocation walks a snapshot, so handlers may subscribe or
// unsubscribe anyone during the call; a throwing handler is logged and the rest still run.
template <class... A>
class Event {
public:
    using Handler = Delegate<void(A...)>;
    Event& operator+=(Handler h) {
        if (!h) return *this;
        for (auto& x : list_)
            if (x == h) return *this;
        list_.push_back(std::move(h));
        return *this;
    }
    Event& operator-=(const Handler& h) {
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if (*it == h) {
                list_.erase(it);
                break;
            }
        return *this;
    }
    void Invoke(A... a) {
        if (list_.empty()) return;
        auto snapshot = list_;
        for (auto& h : snapshot) {
            if (h.IsTargetDead()) {
                *this -= h;
                continue;
            }
            Guarded([&] { h(a...); });
        }
    }
    void operator()(A... a) { Invoke(a...); }
    size_t Count() const { return list_.size(); }
    bool Empty() const { return list_.empty(); }
    void Clear() { list_.clear(); }
    explicit operator bool() const { return !list_.empty(); }

private:
    std::vector<Handler> list_;
};

}  // namespace engine
