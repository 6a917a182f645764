/*
 * Keeps the quality levels and the index of the current one in a single shared state. The setters
 * keep the list non-empty and the index inside it, which is why current() needs no check. They
 * also raise the version that tells readers to apply the settings again.
 */
#include "engine/render/Quality.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Statics.h"

namespace engine {

namespace {
struct QualityState {
    std::vector<QualityLevel> levels{QualityLevel{}};
    int current = 0;
    uint64_t version = 1;
};
Static<QualityState> g_quality;

// Infinity and NaN become 1 before clamping, as clamp would let a NaN through.
QualityLevel Sane(QualityLevel l) {
    l.renderScale = std::isfinite(l.renderScale) ? std::clamp(l.renderScale, 0.25f, 1.0f) : 1.0f;
    l.particleShare = std::isfinite(l.particleShare) ? std::clamp(l.particleShare, 0.0f, 1.0f) : 1.0f;
    return l;
}
}  // namespace

const std::vector<QualityLevel>& QualitySettings::levels() {
    return g_quality->levels;
}

void QualitySettings::SetLevels(std::vector<QualityLevel> levels) {
    QualityState& s = *g_quality;
    if (levels.empty()) levels.push_back(QualityLevel{});
    for (auto& l : levels)
        l = Sane(std::move(l));
    s.levels = std::move(levels);
    // The choice is kept by position, not by name: index 3 becomes 1 when the new list has two
    // levels.
    s.current = std::clamp(s.current, 0, static_cast<int>(s.levels.size()) - 1);
    ++s.version;
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (auto& l : g_quality->levels)
        out.push_back(l.name);
    return out;
}

int QualitySettings::GetQualityLevel() {
    return g_quality->current;
}

void QualitySettings::SetQualityLevel(int index, bool) {
    QualityState& s = *g_quality;
    int clamped = std::clamp(index, 0, static_cast<int>(s.levels.size()) - 1);
    // Choosing the current level again leaves the version alone.
    if (clamped == s.current) return;
    s.current = clamped;
    ++s.version;
}

const QualityLevel& QualitySettings::current() {
    return g_quality->levels[static_cast<size_t>(g_quality->current)];
}

uint64_t QualitySettings::version() {
    return g_quality->version;
}

}  // namespace engine
