#pragma once
// The bridge to the phone's native classes. Native plugins are classes named in full
// ("com.zunoplugins.nativevibration.Vibration"; slashes work as dots) offering static methods
// whose arguments are the current activity, strings, 64-bit integers and arrays of them, and
// which return a string or nothing. Stand-ins register here what a device would provide; a
// build without a plugin simply has no such class.
//
// Failures are exceptions of one type, NativeBridgeException, whose TypeName() is what the
// phone's bridge reports: "java.lang.ClassNotFoundException" for a missing class,
// "java.lang.NoSuchMethodError" for a method missing with that name and signature, and the
// native exception's own type (by default "java.lang.RuntimeException") for a method that
// throws. Callers catch it and turn the feature off.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

// Stands for the phone's current activity; plugins receive it as their first argument.
struct NativeActivity {
    uint64_t id = 0;
    bool operator==(const NativeActivity&) const = default;
};

enum class NativeArgKind { Activity, String, Int64, Int64Array };
using NativeArg = std::variant<NativeActivity, std::string, int64_t, std::vector<int64_t>>;
using NativeArgs = std::vector<NativeArg>;

class NativeBridgeException : public Exception {
public:
    NativeBridgeException(const std::string& message, std::string typeName)
        : Exception(message, std::move(typeName)) {}
};
inline constexpr const char* kClassNotFoundException = "java.lang.ClassNotFoundException";
inline constexpr const char* kNoSuchMethodError = "java.lang.NoSuchMethodError";
inline constexpr const char* kNativeRuntimeException = "java.lang.RuntimeException";

// One static method: its name, parameter kinds and whether it returns a string. The function
// of a method without a result returns "" (ignored).
struct NativeMethod {
    std::string name;
    std::vector<NativeArgKind> parameters;
    bool returnsString = false;
    std::function<std::string(const NativeArgs&)> body;
};

// An opened class: calls go to the registered methods of that name and signature.
class NativeClass {
public:
    struct Data;  // the registered class (opaque)
    const std::string& name() const;
    // A method without a result (a method returning a string is another signature).
    void CallStatic(const std::string& method, const NativeArgs& args = {}) const;
    // A method returning a string.
    std::string CallStaticString(const std::string& method, const NativeArgs& args = {}) const;

private:
    friend class NativeBridge;
    explicit NativeClass(std::shared_ptr<const Data> d) : data_(std::move(d)) {}
    std::string Invoke(const std::string& method, const NativeArgs& args, bool returnsString) const;
    std::shared_ptr<const Data> data_;
};

class NativeBridge {
public:
    // Registers (or replaces) a class; process-wide, like the classes of an installed app.
    static void RegisterClass(const std::string& fullName, std::vector<NativeMethod> methods);
    static void UnregisterClass(const std::string& fullName);
    static bool HasClass(const std::string& fullName);
    // Opens a class; throws NativeBridgeException (ClassNotFoundException) when there is none.
    static NativeClass FindClass(const std::string& fullName);
    // The handle of the current activity.
    static NativeActivity CurrentActivity();
    // The JNI-style signature of a method ("Vibrate(J)V"), as error messages show it.
    static std::string Signature(const std::string& method, const std::vector<NativeArgKind>& parameters,
                                 bool returnsString);
};

}  // namespace engine
