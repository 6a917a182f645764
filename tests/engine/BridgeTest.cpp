/*
 * Registers fake plugin classes with the native bridge and checks how calls by name reach them or
 * fail. FakePlugins fills the bridge's registry in its constructor, and its recording handlers
 * write each call as a line of text that the tests compare. The registry is reached through static
 * functions and outlives a single test, so the destructor takes the classes out again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/platform/NativeBridge.h"

using namespace engine;

namespace {

// A fake plugin registered for one test and removed after it.
class FakePlugins {
public:
    FakePlugins() {
        using K = NativeArgKind;
        // Builds a handler that logs its method name and arguments. The name is captured by value
        // because the handler outlives this call; the captured this means the fake must live as
        // long as anyone can still call the handler.
        auto record = [this](std::string what) {
            return [this, what](const NativeArgs& a) {
                std::ostringstream line;
                line << what;
                for (auto& arg : a) {
                    if (auto* n = std::get_if<int64_t>(&arg)) line << ' ' << *n;
                    if (auto* s = std::get_if<std::string>(&arg)) line << " '" << *s << '\'';
                    // Array elements are written one by one, so a pattern of 0, 100, 50, 100 logs
                    // as "VibratePattern 0 100 50 100".
                    if (auto* v = std::get_if<std::vector<int64_t>>(&arg))
                        for (int64_t x : *v)
                            line << ' ' << x;
                    // Compares ids, so the log shows whether the very activity the bridge calls
                    // current came through.
                    if (auto* act = std::get_if<NativeActivity>(&arg))
                        line << (act->id == NativeBridge::CurrentActivity().id ? " <activity>" : " <other>");
                }
                calls.push_back(line.str());
                return std::string();
            };
        };
        // Each entry holds a method name, the argument kinds it accepts, whether it returns a
        // string, and its handler. The kinds and the return flag are part of the match, as the
        // failure cases below show.
        NativeBridge::RegisterClass(kVibration,
                                    {{"Vibrate", {K::Int64}, false, record("Vibrate")},
                                     {"VibratePattern", {K::Int64Array}, false, record("VibratePattern")},
                                     {"Stop", {}, false, record("Stop")}});
        NativeBridge::RegisterClass(
            kNotification,
            {{"initNotification", {K::Activity, K::String}, false, record("initNotification")},
             {"getAllSavedNotificationsString",
              {K::Activity},
              true,
              [](const NativeArgs&) { return "[1, 2]"; }},
             {"cancelObsoleteNotifications", {K::Activity}, false, [](const NativeArgs&) -> std::string {
                  // A plain standard exception, which the bridge must turn into its own exception
                  // type while keeping the message.
                  throw std::runtime_error("storage unavailable");
              }}});
    }
    ~FakePlugins() {
        NativeBridge::UnregisterClass(kVibration);
        NativeBridge::UnregisterClass(kNotification);
    }
    static constexpr const char* kVibration = "com.zunoplugins.nativevibration.Vibration";
    static constexpr const char* kNotification = "com.zunoplugins.notification.Notification";
    std::vector<std::string> calls;
};

}  // namespace

TEST(Bridge, StaticCallsReachARegisteredClassWithTypedArguments) {
    FakePlugins fake;
    NativeClass vibration = NativeBridge::FindClass(FakePlugins::kVibration);
    vibration.CallStatic("Vibrate", {int64_t{20}});
    vibration.CallStatic("VibratePattern", {std::vector<int64_t>{0, 100, 50, 100}});
    vibration.CallStatic("Stop");
    // The slashed form of the name must find the class registered with dots.
    NativeClass notification = NativeBridge::FindClass("com/zunoplugins/notification/Notification");
    notification.CallStatic("initNotification", {NativeBridge::CurrentActivity(), std::string("{\"id\":7}")});
    EXPECT_EQ(
        notification.CallStaticString("getAllSavedNotificationsString", {NativeBridge::CurrentActivity()}),
        "[1, 2]");
    // The saved notifications query is absent here because its handler returns a fixed string and
    // records nothing.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"Vibrate 20", "VibratePattern 0 100 50 100", "Stop",
                                                    "initNotification <activity> '{\"id\":7}'"}));
    EXPECT_NE(NativeBridge::CurrentActivity().id, 0u);
}

TEST(Bridge, MissingClassesMethodsAndThrowingMethodsRaiseTheBridgesException) {
    FakePlugins fake;
    NativeClass vibration = NativeBridge::FindClass(FakePlugins::kVibration);
    NativeClass notification = NativeBridge::FindClass(FakePlugins::kNotification);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* type;
        const char* message;
    };
    // The expected messages use JVM signatures: J is a long, [J an array of longs and V no result.
    // Asking Stop for a string therefore looks for Stop()Ljava/lang/String;, which does not match
    // the registered method.
    const Case cases[] = {
        {"missing class", [] { NativeBridge::FindClass("com.zunoplugins.missing.Plugin"); },
         kClassNotFoundException, "com.zunoplugins.missing.Plugin"},
        {"missing method", [&] { vibration.CallStatic("Buzz", {int64_t{1}}); }, kNoSuchMethodError,
         "Buzz(J)V"},
        {"wrong argument kind", [&] { vibration.CallStatic("Vibrate", {std::vector<int64_t>{1}}); },
         kNoSuchMethodError, "Vibrate([J)V"},
        {"result expected of a void method", [&] { vibration.CallStaticString("Stop"); }, kNoSuchMethodError,
         "Stop()Ljava/lang/String;"},
        {"throwing method",
         [&] { notification.CallStatic("cancelObsoleteNotifications", {NativeBridge::CurrentActivity()}); },
         kNativeRuntimeException, "storage unavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            // Reached only when the call returns normally, so a failure that goes unreported is
            // caught too.
            ADD_FAILURE() << "no exception";
        } catch (const NativeBridgeException& e) {
            EXPECT_EQ(e.TypeName(), c.type);
            EXPECT_EQ(ExceptionTypeName(e), c.type);  // what the log shows
            // Looks for a fragment, so the bridge may add other text around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Mismatched calls must be turned away before any recording handler runs.
    EXPECT_TRUE(fake.calls.empty());
    // The fake's destructor unregisters this class a second time, so removing an absent class has
    // to be harmless.
    NativeBridge::UnregisterClass(FakePlugins::kVibration);
    EXPECT_FALSE(NativeBridge::HasClass(FakePlugins::kVibration));
    vibration.CallStatic("Stop");  // a class opened before stays usable
    // Exactly one call is logged: the failed ones left nothing, and Stop still reached its handler
    // through the handle found earlier.
    EXPECT_EQ(fake.calls.size(), 1u);
}
