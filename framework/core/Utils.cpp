/*
 * Wraps caught exceptions for the log, keeps time stamps in preferences, drops numeric HTML
 * references and makes weighted random picks. A stamp goes from NowUtcTicks through ToBinary into
 * a preference as decimal text; HasTimePassedSeconds reads it back and compares it with the same
 * clock, test offset included. For a pick, CalcLookups turns weights into cumulative shares and
 * binary_search finds the share a random number falls into. A caller that draws often from the
 * same weights can keep that table, since RandomW rebuilds it on each call.
 */
#include "framework/core/Utils.h"

#include <chrono>
#include <cmath>

#include "engine/core/Prefs.h"
#include "framework/core/NextFrameCall.h"

namespace framework {

namespace {
constexpr const char* kPlaceholder = " (at <00000000000000000000000000000000>:0)";

std::string StripPlaceholder(std::string s) {
    const std::string p = kPlaceholder;
    for (size_t pos; (pos = s.find(p)) != std::string::npos;) s.erase(pos, p.size());
    return s;
}

engine::Static<double> g_clockOffset{0.0};
}  // namespace

// The message reads "prefix Type - what", and the trace of the wrapped exception is copied with
// "^^^" marking its end. The base gets its own type name, so the original one survives only in the
// message and in wrappedType. Source exists only on engine exceptions; others get an empty one.
CatchedException::CatchedException(const std::string& prefix, const std::exception& e)
    : engine::Exception(prefix + " " + engine::ExceptionTypeName(e) + " - " + e.what(), "CatchedException",
                        StripPlaceholder(engine::ExceptionStackTrace(e)) + "\n^^^",
                        dynamic_cast<const engine::Exception*>(&e)
                            ? static_cast<const engine::Exception&>(e).Source()
                            : std::string()),
      wrappedType(engine::ExceptionTypeName(e)) {}

void Utils::LogException(const std::exception& e, const std::string& prefix) {
    engine::Debug::LogException(CatchedException(prefix, e));
}

// Rethrowing is the way to get at the type behind an exception_ptr. A null pointer logs nothing,
// and a thrown value not derived from std::exception has no text to show, so only the prefix is
// logged.
void Utils::LogException(std::exception_ptr p, const std::string& prefix) {
    try {
        if (p) std::rethrow_exception(p);
    } catch (const std::exception& e) {
        LogException(e, prefix);
    } catch (...) {
        engine::Debug::LogError(prefix + " unknown exception");
    }
}

int64_t DateTimeStamp::NowUtcTicks() {
    using namespace std::chrono;
    // Ticks between 0001-01-01 and 1970-01-01.
    constexpr int64_t epochTicks = 621355968000000000LL;
    // One microsecond is ten ticks of 100 ns, so one second gives 1,000,000 * 10 = TicksPerSecond.
    auto since = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return epochTicks + since * 10 + static_cast<int64_t>(*g_clockOffset * TicksPerSecond);
}

void DateTimeStamp::SetTestOffsetSeconds(double seconds) { *g_clockOffset = seconds; }

engine::RuntimePlatform Utils::GetTargetPlatform() { return engine::Application::platform(); }
bool Utils::isEditor() { return engine::Application::isEditor(); }

void Utils::SetCurrentTimeToPref(const std::string& prefKey) {
    engine::PlayerPrefs::SetString(prefKey, std::to_string(DateTimeStamp::ToBinary(DateTimeStamp::NowUtcTicks())));
    NextFrameCall::SavePrefs();
}

bool Utils::HasTimePassed(const std::string& prefKey, double days, bool defVal) {
    return HasTimePassedSeconds(prefKey, days * 86400.0, defVal);
}

// Gives defVal when there is no usable stamp: none stored, not a number, or out of range for
// stoll. The comparison is strict, so a moment exactly delaySeconds after the stamp has not passed
// yet.
bool Utils::HasTimePassedSeconds(const std::string& prefKey, double delaySeconds, bool defVal) {
    std::string stored = engine::PlayerPrefs::GetString(prefKey, "");
    if (stored.empty()) return defVal;
    int64_t binary = 0;
    try {
        size_t used = 0;
        binary = std::stoll(stored, &used);
        // stoll stops quietly at the first odd character, so "12ab" would read as 12 without this
        // check.
        if (used != stored.size()) return defVal;
    } catch (...) {
        return defVal;
    }
    int64_t then = DateTimeStamp::FromBinary(binary);
    int64_t delay = static_cast<int64_t>(delaySeconds * DateTimeStamp::TicksPerSecond);
    return DateTimeStamp::NowUtcTicks() > then + delay;
}

// Speed needed to cover the distance in `duration`: from 2 to 5 in 1.5 gives 2. A zero duration
// gives 0 instead of dividing by it.
float Utils::CalcMultiplier(float current, float target, float duration) {
    return duration == 0 ? 0.0f : std::fabs(target - current) / duration;
}

float Utils::CalcMultiplier(engine::Vector3 current, engine::Vector3 target, float duration) {
    return duration == 0 ? 0.0f : engine::Vector3::Distance(current, target) / duration;
}

std::string Utils::UnencodeHtml(std::string str) {
    // Only a well-formed reference is dropped: "&#", decimal digits or "x" and hex digits,
    // then ";" within a few characters. A stray "&#" on a long page must not swallow
    // everything up to some far ";". One pass, so a long page costs its length.
    constexpr size_t kMaxDigits = 8;
    std::string out;
    out.reserve(str.size());
    for (size_t i = 0; i < str.size();) {
        if (str.compare(i, 2, "&#") == 0) {
            size_t j = i + 2;
            bool hex = j < str.size() && (str[j] == 'x' || str[j] == 'X');
            if (hex) ++j;
            size_t digits = j;
            auto isDigit = [hex](char c) {
                auto u = static_cast<unsigned char>(c);
                return hex ? std::isxdigit(u) != 0 : std::isdigit(u) != 0;
            };
            while (j < str.size() && j - digits < kMaxDigits && isDigit(str[j])) ++j;
            // For "&#39;" j stops at the ";" and the scan jumps past it. Nine digits leave j on a
            // digit, so the text stays. Without digits "&#;" is dropped but "&#x;" is kept. On a
            // mismatch just the "&" is copied and scanning goes on behind it.
            if (j < str.size() && str[j] == ';' && (j > digits || !hex)) {
                i = j + 1;
                continue;
            }
        }
        out += str[i++];
    }
    return out;
}

bool Utils::EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // The size check must come first, because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Weights 1 and 3 give 0.25 and 1. The sums run in double to keep rounding small on long lists; a
// zero total gives zeros instead of a division by zero.
std::vector<float> WeightedRandom::CalcLookups(const std::vector<float>& weights) {
    std::vector<float> lookups(weights.size());
    double total = 0;
    for (float w : weights) total += w;
    double run = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        run += weights[i];
        lookups[i] = total != 0 ? static_cast<float>(run / total) : 0.0f;
    }
    return lookups;
}

// Finds the first entry not below `needle` in an ascending table; the result is the entry count
// when all are smaller, which PrecalculatedRandomW clamps. With 0.25 and 1, a needle of 0.3 gives
// 1.
int WeightedRandom::binary_search(float needle, const std::vector<float>& lookups) {
    int n = static_cast<int>(lookups.size());
    if (n < 2) return 0;
    int lo = 0, hi = n - 1, mid = 0;
    while (lo < hi) {
        mid = (lo + hi) / 2;
        if (lookups[static_cast<size_t>(mid)] < needle) lo = mid + 1;
        else if (lookups[static_cast<size_t>(mid)] > needle) hi = mid - 1;
        else return mid;
    }
    if (lo == hi) return lookups[static_cast<size_t>(lo)] >= needle ? lo : lo + 1;
    // Reached when hi fell below lo: then mid equalled lo, its entry is above the needle and
    // everything before it is below, so mid is the answer.
    return mid;
}

int WeightedRandom::PrecalculatedRandomW(const std::vector<float>& lookups, float random01) {
    if (lookups.empty()) return -1;
    int i = binary_search(random01, lookups);
    // Float rounding can leave the last share just below 1; never return the entry count.
    return std::clamp(i, 0, static_cast<int>(lookups.size()) - 1);
}

int WeightedRandom::PrecalculatedRandomW(const std::vector<float>& lookups) {
    return PrecalculatedRandomW(lookups, engine::Random::value());
}

int WeightedRandom::RandomW(const std::vector<float>& weights) { return PrecalculatedRandomW(CalcLookups(weights)); }

}  // namespace framework
