/*
 * Keeps a process-wide table of classes, each a list of callable methods, and routes calls to them
 * by exact signature. Opening a class hands out a shared reference to its immutable data, so later
 * calls need neither the table nor its lock. A call derives the argument kinds from the values,
 * looks for the method that matches, and turns whatever goes wrong into the bridge's one exception
 * type.
 */
#include "engine/platform/NativeBridge.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace engine {

struct NativeClass::Data {
    std::string name;
    std::vector<NativeMethod> methods;
};

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const NativeClass::Data>> classes;
};
// Built on first use, so static initialisers elsewhere can register classes whatever order they
// run in.
Registry& R() {
    static Registry r;
    return r;
}

// "java/util/Locale" and "java.util.Locale" name the same class.
std::string Canonical(std::string name) {
    std::replace(name.begin(), name.end(), '/', '.');
    return name;
}

NativeArgKind KindOf(const NativeArg& a) {
    // The index follows the order of alternatives in NativeArg; reordering that variant without
    // these cases would mislabel arguments.
    switch (a.index()) {
        case 0:
            return NativeArgKind::Activity;
        case 1:
            return NativeArgKind::String;
        case 2:
            return NativeArgKind::Int64;
        default:
            return NativeArgKind::Int64Array;
    }
}

const char* Code(NativeArgKind k) {
    switch (k) {
        case NativeArgKind::Activity:
            return "Landroid/app/Activity;";
        case NativeArgKind::String:
            return "Ljava/lang/String;";
        case NativeArgKind::Int64:
            return "J";
        case NativeArgKind::Int64Array:
            return "[J";
    }
    return "?";
}

}  // namespace

// For example, "Play" with an activity and an integer array, returning a string, gives
// "Play(Landroid/app/Activity;[J)Ljava/lang/String;".
std::string NativeBridge::Signature(const std::string& method, const std::vector<NativeArgKind>& parameters,
                                    bool returnsString) {
    std::string s = method + "(";
    for (NativeArgKind k : parameters)
        s += Code(k);
    return s + ")" + (returnsString ? "Ljava/lang/String;" : "V");
}

// Replacing a class swaps the table entry only: a NativeClass opened earlier holds the old data
// and goes on calling the old methods.
void NativeBridge::RegisterClass(const std::string& fullName, std::vector<NativeMethod> methods) {
    auto d = std::make_shared<NativeClass::Data>();
    d->name = Canonical(fullName);
    d->methods = std::move(methods);
    std::lock_guard lock(R().mutex);
    // std::move is just a cast, so d->name is still readable as the key; the pointer is taken over
    // when the assignment runs.
    R().classes[d->name] = std::move(d);
}

void NativeBridge::UnregisterClass(const std::string& fullName) {
    std::lock_guard lock(R().mutex);
    R().classes.erase(Canonical(fullName));
}

bool NativeBridge::HasClass(const std::string& fullName) {
    std::lock_guard lock(R().mutex);
    return R().classes.count(Canonical(fullName)) != 0;
}

NativeClass NativeBridge::FindClass(const std::string& fullName) {
    std::string name = Canonical(fullName);
    std::lock_guard lock(R().mutex);
    auto it = R().classes.find(name);
    if (it == R().classes.end()) throw NativeBridgeException(name, kClassNotFoundException);
    return NativeClass(it->second);
}

NativeActivity NativeBridge::CurrentActivity() {
    return NativeActivity{1};
}

const std::string& NativeClass::name() const {
    return data_->name;
}

void NativeClass::CallStatic(const std::string& method, const NativeArgs& args) const {
    Invoke(method, args, false);
}

std::string NativeClass::CallStaticString(const std::string& method, const NativeArgs& args) const {
    return Invoke(method, args, true);
}

// Kinds must match exactly, with no conversions, and the first match in registration order wins.
// The registry lock isn't held here, so a method body may itself open or register classes without
// deadlocking.
std::string NativeClass::Invoke(const std::string& method, const NativeArgs& args, bool returnsString) const {
    std::vector<NativeArgKind> kinds;
    for (auto& a : args)
        kinds.push_back(KindOf(a));
    // The class stays usable while the call runs, even if it is unregistered meanwhile.
    std::shared_ptr<const Data> keep = data_;
    for (const NativeMethod& m : keep->methods) {
        // An entry with an empty function counts as absent, so the call ends in the no-such-method
        // error instead of std::bad_function_call.
        if (m.name != method || m.parameters != kinds || m.returnsString != returnsString || !m.body)
            continue;
        try {
            return m.body(args);
        } catch (const NativeBridgeException&) {
            // Must come before the std::exception handler: a body that throws the bridge's own
            // exception keeps its type name and message.
            throw;
        } catch (const std::exception& e) {
            // Other exceptions keep their text and gain the class and method, since the caller
            // sees only the generic runtime type.
            throw NativeBridgeException(std::string(e.what()) + " (in " + keep->name + "." + method + ")",
                                        kNativeRuntimeException);
        } catch (...) {
            throw NativeBridgeException("unknown failure (in " + keep->name + "." + method + ")",
                                        kNativeRuntimeException);
        }
    }
    throw NativeBridgeException("no static method \"" +
                                    NativeBridge::Signature(method, kinds, returnsString) + "\" in class " +
                                    keep->name,
                                kNoSuchMethodError);
}

}  // namespace engine
