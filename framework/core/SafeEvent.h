#pragma once
// An event list that survives failing subscribers: a subscriber that throws is logged and
// removed, the others are still called. The walk uses a snapshot, so subscribers may add or
// remove anyone during a call (a subscriber removed by an earlier one is not called).
#include <algorithm>
#include <exception>
#include <list>
#include <vector>

#include "engine/core/Delegate.h"
#include "framework/core/Utils.h"

namespace framework {

template <class... A>
class SafeEvent {
public:
    using Handler = engine::Delegate<void(A...)>;

    SafeEvent& operator+=(Handler call) {
        if (!call) return *this;
        for (auto& h : list_)
            if (h == call) return *this;
        list_.push_back(std::move(call));
        return *this;
    }
    SafeEvent& operator-=(const Handler& call) {
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if (*it == call) {
                list_.erase(it);
                break;
            }
        return *this;
    }
    explicit operator bool() const { return !list_.empty(); }
    int Count() const { return static_cast<int>(list_.size()); }
    void Clear() { list_.clear(); }
    bool Contains(const Handler& call) const { return std::find(list_.begin(), list_.end(), call) != list_.end(); }

    void Invoke(A... args) {
        if (list_.empty()) return;
        std::vector<Handler> snapshot(list_.begin(), list_.end());
        for (auto& h : snapshot) {
            if (!Contains(h)) continue;  // removed by an earlier subscriber
            if (!h || h.IsTargetDead()) {
                *this -= h;
                continue;
            }
            try {
                h(args...);
            } catch (const std::exception& e) {
                Utils::LogException(e, "SafeEvent");
                *this -= h;
            } catch (...) {
                engine::Debug::LogError("SafeEvent unknown exception; subscriber removed");
                *this -= h;
            }
        }
    }

    // Detaches the list first, so subscriptions made by the callees land in the new list.
    void InvokeAndClear(A... args) {
        if (list_.empty()) return;
        std::list<Handler> detached;
        detached.swap(list_);
        for (auto& h : detached) {
            if (!h || h.IsTargetDead()) continue;
            try {
                h(args...);
            } catch (const std::exception& e) {
                Utils::LogException(e, "SafeEvent");
            } catch (...) {
                engine::Debug::LogError("SafeEvent unknown exception");
            }
        }
        detached.clear();
    }

private:
    std::list<Handler> list_;
};

}  // namespace framework
