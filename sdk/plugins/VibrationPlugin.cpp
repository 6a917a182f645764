/*
 * Registers three methods in the native bridge whose handlers only append their name and arguments
 * to one record shared by the whole process. Calls copies that record out and ClearCalls empties
 * it. Both take the same lock as the handlers, so recording and reading may happen on different
 * threads.
 */
#include "sdk/plugins/VibrationPlugin.h"

#include <mutex>

#include "engine/platform/NativeBridge.h"

namespace sdk {

namespace {
struct Record {
    std::mutex mutex;
    std::vector<VibrationPlugin::Call> calls;
};
Record& R() {
    static Record r;
    return r;
}

// Answers with an empty string, which each handler passes on as its result. At 1024 entries the
// oldest 512 go first, so the next call leaves 513.
std::string Remember(std::string method, std::vector<int64_t> args) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    // The record is a log, not a store: a long session keeps only the latest calls.
    if (r.calls.size() >= 1024) r.calls.erase(r.calls.begin(), r.calls.begin() + 512);
    r.calls.push_back({std::move(method), std::move(args)});
    return "";
}
}  // namespace

void VibrationPlugin::Register() {
    using K = engine::NativeArgKind;
    // Clearing here makes a repeated Register start from an empty record too.
    ClearCalls();
    engine::NativeBridge::RegisterClass(
        class_name,
        {{"Vibrate",
          {K::Int64},
          false,
          [](const engine::NativeArgs& a) { return Remember("Vibrate", {std::get<int64_t>(a.at(0))}); }},
         {"VibratePattern",
          {K::Int64Array},
          false,
          [](const engine::NativeArgs& a) {
              return Remember("VibratePattern", std::get<std::vector<int64_t>>(a.at(0)));
          }},
         {"Stop", {}, false, [](const engine::NativeArgs&) { return Remember("Stop", {}); }}});
}

void VibrationPlugin::Unregister() {
    engine::NativeBridge::UnregisterClass(class_name);
}

bool VibrationPlugin::IsRegistered() {
    return engine::NativeBridge::HasClass(class_name);
}

std::vector<VibrationPlugin::Call> VibrationPlugin::Calls() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    return r.calls;
}

void VibrationPlugin::ClearCalls() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    r.calls.clear();
}

}  // namespace sdk
