#pragma once
// Lookups of scene objects by name (inactive ones and templates held in memory included) and
// small list helpers shared by the game's scripts.
#include <algorithm>
#include <iterator>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace game {

// The number in parentheses of a name that ties markers, paths and points together:
// "Scene (7)" gives 7; a name without a readable number gives 0.
int GetNumberFromName(const std::string& itemName);

class Helpers {
public:
    // Every object searched, in a fixed order: the live scene objects in creation order
    // (inactive ones included), then the trees of the loaded templates by resource path.
    static std::vector<engine::GameObject*> AllObjects();

    // The first object named exactly `name`, or null.
    static engine::GameObject* Find(const std::string& name);
    // The first component of type T (or loaded resource of type T) named exactly `name`.
    template <class T>
    static T* Find(const std::string& name) {
        if constexpr (std::is_base_of_v<engine::Resource, T>) {
            for (auto& r : engine::Resources::Store().Loaded(typeid(T)))
                if (r->name == name) return static_cast<T*>(r.get());
        } else {
            for (engine::GameObject* g : AllObjects())
                if (g->name() == name)
                    if (T* c = g->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    // Every object whose name contains `name`, in the order of AllObjects().
    static std::vector<engine::GameObject*> FindAll(const std::string& name);
    // Activates or deactivates the first object named `name`, if there is one.
    static void SetActiveNamed(const std::string& name, bool active) {
        if (engine::GameObject* g = Find(name)) g->SetActive(active);
    }
    // Whether an object's name contains `part` (names tie scene objects to their roles).
    static bool NameContains(const std::string& name, std::string_view part) {
        return name.find(part) != std::string::npos;
    }
};

class Extensions {
public:
    static int GetNumberFromName(const std::string& itemName) { return game::GetNumberFromName(itemName); }

    // A new list with the elements in random order (the given list is left as it is).
    template <class T>
    static std::vector<T> Shuffle(const std::vector<T>& list) {
        std::vector<T> out(list);
        const int count = static_cast<int>(out.size());
        for (int i = 0; i < count; ++i) {
            int j = engine::Random::Range(i, count);
            std::swap(out[static_cast<size_t>(i)], out[static_cast<size_t>(j)]);
        }
        return out;
    }
    template <std::ranges::input_range R>
    requires(!std::is_same_v<std::remove_cvref_t<R>, std::vector<std::ranges::range_value_t<R>>>) static std::
        vector<std::ranges::range_value_t<R>> Shuffle(R&& sequence) {
        std::vector<std::ranges::range_value_t<R>> list(std::ranges::begin(sequence),
                                                        std::ranges::end(sequence));
        return Shuffle(list);
    }

    // An element at a uniformly random index; the sequence must not be empty.
    template <class T>
    static const T& RandomOne(const std::vector<T>& sequence) {
        return sequence[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sequence.size())))];
    }

    // A new list of the non-null elements, in order; each null skipped is logged.
    template <class T>
    static std::vector<T> ClearNulls(const std::vector<T>& list) {
        std::vector<T> out;
        for (const T& e : list) {
            if (e)
                out.push_back(e);
            else
                engine::Debug::Log("NULLL");
        }
        return out;
    }
    // The non-null elements of a sequence, filtered as they are read.
    template <std::ranges::viewable_range R>
    requires(
        !std::is_same_v<std::remove_cvref_t<R>,
                        std::vector<std::ranges::range_value_t<R>>>) static auto ClearNulls(R&& sequence) {
        return std::forward<R>(sequence) |
               std::views::filter([](const auto& e) { return static_cast<bool>(e); });
    }

    // The first element that `pred` accepts, or an empty value when none does (a hint moved
    // on to "the first remaining" piece after the last one finds nothing, and ends).
    template <class T, class Pred>
    static T FirstOrDefault(const std::vector<T>& sequence, Pred pred) {
        for (const T& e : sequence)
            if (pred(e)) return e;
        return T{};
    }

    template <class T>
    static const T& Last(const std::vector<T>& sequence) {
        return sequence[sequence.size() - 1];
    }

    // A new list without the elements that `other` holds (or without `value`).
    template <class T>
    static std::vector<T> Except(const std::vector<T>& list, const std::vector<T>& other) {
        std::vector<T> out;
        for (const T& e : list)
            if (std::find(other.begin(), other.end(), e) == other.end()) out.push_back(e);
        return out;
    }
    template <class T>
    static std::vector<T> Except(const std::vector<T>& list, const T& value) {
        std::vector<T> out;
        for (const T& e : list)
            if (!(e == value)) out.push_back(e);
        return out;
    }
};

}  // namespace game
