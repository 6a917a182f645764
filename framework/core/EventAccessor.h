#pragma once
// `Agent::OnPause() += handler`: an event whose subscription first makes sure its agent
// exists, and whose unsubscription may switch it off.
#include <functional>

#include "framework/core/SafeEvent.h"

namespace framework {

template <class... A>
class EventAccessor {
public:
    using Handler = typename SafeEvent<A...>::Handler;
    // `onAdd` runs before a subscription; returning false refuses it.
    EventAccessor(SafeEvent<A...>& ev, std::function<bool()> onAdd, std::function<void()> onRemove = {})
        : ev_(ev), onAdd_(std::move(onAdd)), onRemove_(std::move(onRemove)) {}
    EventAccessor& operator+=(Handler h) {
        if (onAdd_ && !onAdd_()) return *this;
        ev_ += std::move(h);
        if (onAdded_) onAdded_();
        return *this;
    }
    EventAccessor& operator-=(const Handler& h) {
        ev_ -= h;
        if (onRemove_) onRemove_();
        return *this;
    }
    EventAccessor& AfterAdd(std::function<void()> f) {
        onAdded_ = std::move(f);
        return *this;
    }

private:
    SafeEvent<A...>& ev_;
    std::function<bool()> onAdd_;
    std::function<void()> onRemove_, onAdded_;
};

}  // namespace framework
