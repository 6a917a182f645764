#pragma once
// Small shared tools: wrapped-exception logging, lists, time stamps, formatting.
#include <algorithm>
#include <any>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Statics.h"

namespace framework {

// An exception wrapping another, the one way caught exceptions are reported.
class CatchedException : public engine::Exception {
public:
    CatchedException(const std::string& prefix, const std::exception& e);
    std::string wrappedType;
};

// Local date-times as the platform's 64-bit date value: UTC ticks of 100 ns since
// 1 January of year 1, with the top bit set as the local-time flag.
struct DateTimeStamp {
    static constexpr int64_t TicksPerSecond = 10000000;
    static constexpr uint64_t LocalFlag = 0x8000000000000000ull;
    // Now, as UTC ticks; tests may shift the clock.
    static int64_t NowUtcTicks();
    static void SetTestOffsetSeconds(double seconds);
    static int64_t ToBinary(int64_t utcTicks) { return static_cast<int64_t>(static_cast<uint64_t>(utcTicks) | LocalFlag); }
    static int64_t FromBinary(int64_t binary) {
        return static_cast<int64_t>(static_cast<uint64_t>(binary) & 0x3FFFFFFFFFFFFFFFull);
    }
};

class Utils {
public:
    // Logs CatchedException(prefix, e) as an exception.
    static void LogException(const std::exception& e, const std::string& prefix);
    static void LogException(std::exception_ptr e, const std::string& prefix);

    template <class T>
    static void ShuffleThis(std::vector<T>& list) {
        for (size_t n = list.size(); n >= 2; --n) {
            size_t k = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(n)));
            std::swap(list[n - 1], list[k]);
        }
    }
    template <class T>
    static std::vector<T> CopyAndAddToEnd(const std::vector<T>& array, T element) {
        std::vector<T> out(array);
        out.push_back(std::move(element));
        return out;
    }
    template <class T>
    static std::string ConvertToString(const std::vector<T>& list) {
        std::ostringstream ss;
        ss << "Length = " << list.size();
        for (size_t i = 0; i < list.size(); ++i) ss << "\n" << i << ":\t" << list[i];
        return ss.str();
    }
    static engine::RuntimePlatform GetTargetPlatform();
    static bool isEditor();

    // Stores the current local time stamp under `prefKey` and asks for a coalesced save.
    static void SetCurrentTimeToPref(const std::string& prefKey);
    static bool HasTimePassed(const std::string& prefKey, double days, bool defVal);
    static bool HasTimePassedSeconds(const std::string& prefKey, double delaySeconds, bool defVal);

    static float CalcMultiplier(float current, float target, float duration);
    static float CalcMultiplier(engine::Vector3 current, engine::Vector3 target, float duration);
    // Drops every numeric character reference ("&#39;", "&#x27;"); any other "&#" is kept.
    static std::string UnencodeHtml(std::string str);

    template <class E, size_t N>
    static E ToEnum(const std::string& value, E defaultValue, const std::pair<E, const char*> (&names)[N]) {
        for (auto& [v, n] : names)
            if (EqualsIgnoreCase(value, n)) return v;
        return defaultValue;
    }
    static bool EqualsIgnoreCase(const std::string& a, const std::string& b);
};

// Weighted random choice over cumulative shares.
class WeightedRandom {
public:
    static std::vector<float> CalcLookups(const std::vector<float>& weights);
    static int binary_search(float needle, const std::vector<float>& lookups);
    // -1 for an empty table; never the entry count (clamped to the last entry).
    static int PrecalculatedRandomW(const std::vector<float>& lookups);
    static int PrecalculatedRandomW(const std::vector<float>& lookups, float random01);
    static int RandomW(const std::vector<float>& weights);
};

// A shuffled list that cycles through its elements.
template <class T>
class RandomList {
public:
    RandomList() = default;
    explicit RandomList(std::vector<T> items) : items(std::move(items)) {}
    std::vector<T> items;
    int last_shuffled = -3;
    int index = 0;
    T Get() {
        int count = static_cast<int>(items.size());
        if (count == 0) return T{};
        if (std::abs(last_shuffled - count) > 1) {
            Utils::ShuffleThis(items);
            last_shuffled = count;
            index = 0;
        }
        index = (index + 1) % count;
        return items[static_cast<size_t>(index)];
    }
    void ForceShuffle() { last_shuffled = -3; }
};

// A global key-value buffer.
class BufferManager {
public:
    template <class T>
    static T GetVar(const std::string& key, T defVar = T{}) {
        auto& b = *buffer;
        if (!b) return defVar;
        auto it = b->find(key);
        if (it == b->end()) return defVar;
        if (auto* v = std::any_cast<T>(&it->second)) return *v;
        return defVar;
    }
    template <class T>
    static void SetVar(const std::string& key, T value) {
        auto& b = *buffer;
        if (!b) b = std::map<std::string, std::any>{};
        (*b)[key] = std::move(value);
    }
    static void RemoveVar(const std::string& key) {
        auto& b = *buffer;
        if (!b) return;
        b->erase(key);
        if (b->empty()) b.reset();
    }

private:
    static inline engine::Static<std::optional<std::map<std::string, std::any>>> buffer;
};

}  // namespace framework
