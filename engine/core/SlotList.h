#pragma once
// The enabled members of a kind (renderers, colliders) in one vector, each knowing its index,
// so enabling and disabling are constant time; the order is not kept.
#include <vector>

namespace engine {

template <class T>
void SlotListAdd(std::vector<T*>& list, T* item, int T::*slot) {
    if (item->*slot >= 0) return;
    item->*slot = static_cast<int>(list.size());
    list.push_back(item);
}

template <class T>
void SlotListRemove(std::vector<T*>& list, T* item, int T::*slot) {
    const int at = item->*slot;
    if (at >= 0 && at < static_cast<int>(list.size()) && list[static_cast<size_t>(at)] == item) {
        list[static_cast<size_t>(at)] = list.back();
        list[static_cast<size_t>(at)]->*slot = at;
        list.pop_back();
    }
    item->*slot = -1;  // last: the item may have been the one moved into its own place
}

}  // namespace engine
