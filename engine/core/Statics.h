#pragma once
// Per-world static state. Framework and game classes that the design gives static fields
// keep them in a Static<T>; creating or tearing down an Engine resets every one of them to
// its initial value, so each test and each run starts clean.
#include <functional>
#include <utility>

namespace engine {

class WorldStatics {
public:
    static void Register(std::function<void()> reset);
    static void ResetAll();
};

template <class T>
class Static {
public:
    Static() : Static(T{}) {}
    explicit Static(T initial) : initial_(initial), value_(std::move(initial)) {
        WorldStatics::Register([this] { value_ = initial_; });
    }
    Static(const Static&) = delete;
    Static& operator=(const Static&) = delete;
    Static& operator=(T v) {
        value_ = std::move(v);
        return *this;
    }
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    T& Get() { return value_; }
    const T& Get() const { return value_; }

private:
    T initial_;
    T value_;
};

}  // namespace engine
