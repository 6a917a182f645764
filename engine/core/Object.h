#pragma once
// Base of everything that lives in the world (objects and components) and the weak handle
// that refers to it: a handle tests false once its target has been destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

struct ObjectLife {
    Object* ptr = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t GetInstanceID() const { return id_; }
    const std::shared_ptr<ObjectLife>& Life() const { return life_; }
    // True once Destroy has been asked for (the object goes at the end of the frame).
    bool IsDestroyPending() const { return destroyPending_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Component;
    std::shared_ptr<ObjectLife> life_;
    uint64_t id_;

protected:
    bool destroyPending_ = false;
    bool dying_ = false;  // destruction in progress
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* p) : ptr_(p) {  // NOLINT: handles convert from pointers like engine references
        if (p) life_ = static_cast<const Object*>(p)->Life();
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}  // NOLINT

    T* get() const { return life_ && life_->ptr ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }  // NOLINT
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void Reset() {
        life_.reset();
        ptr_ = nullptr;
    }
    // The raw target even after destruction: only for identity (never dereferenced).
    const T* Raw() const { return ptr_; }

private:
    std::shared_ptr<ObjectLife> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine
