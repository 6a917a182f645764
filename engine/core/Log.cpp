/*
 * Turns messages and exceptions into log entries, prints them to stderr and hands them to
 * registered listeners. The logging calls funnel into Debug::Write, which reads the shared state
 * under its mutex, then prints and calls the listeners with the mutex released. Exceptions are
 * first reduced to text: the engine's own type supplies its name and stack trace, while others get
 * a demangled type name and an empty trace.
 */
#include "engine/core/Log.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace engine {

namespace {
// Shared by all threads; the mutex guards the other fields, so take it before reading or changing
// them.
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, LogListener>> listeners;
    int nextId = 1;
    bool echo = true;
    LogType echoLevel = LogType::Log;
};
// Built on first use, so code that logs during static initialisation still finds a constructed
// state.
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogType t) {
    switch (t) {
        case LogType::Log: return "";
        case LogType::Warning: return "warning: ";
        case LogType::Error: return "error: ";
        case LogType::Exception: return "exception: ";
    }
    return "";
}
}  // namespace

std::string ExceptionTypeName(const std::exception& e) {
    if (auto* ours = dynamic_cast<const Exception*>(&e)) return ours->TypeName();
    return TypeNameOf(typeid(e));
}

std::string TypeNameOf(const std::type_info& t) {
    int status = 0;
    const char* mangled = t.name();
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    // Falls back to the raw name when demangling fails. Otherwise "engine::ArgumentException" is
    // cut after its last "::" to "ArgumentException".
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

std::string ExceptionStackTrace(const std::exception& e) {
    if (auto* ours = dynamic_cast<const Exception*>(&e)) return ours->StackTrace();
    return "";
}

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    LogEntry entry{type, std::string(message), std::string(stackTrace)};
    // Listeners are copied so they run without the lock: one that logs, adds or removes listeners
    // would otherwise block on a mutex its own thread holds. A listener removed meanwhile by
    // another thread can still receive this entry.
    std::vector<LogListener> snapshot;
    bool echo;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        echo = s.echo && static_cast<int>(type) >= static_cast<int>(s.echoLevel);
        snapshot.reserve(s.listeners.size());
        for (auto& [id, l] : s.listeners) snapshot.push_back(l);
    }
    if (echo) std::fprintf(stderr, "%s%.*s\n", Prefix(type), static_cast<int>(message.size()), message.data());
    // A listener that throws or logs must not take the logger down with it.
    static thread_local int depth = 0;
    // Nested calls on one thread reach listeners at depths 0, 1 and 2; a fourth level is only
    // echoed, which ends the recursion of a listener that logs.
    if (depth > 2) return;
    ++depth;
    for (auto& l : snapshot) {
        try {
            l(entry);
        } catch (...) {
        }
    }
    --depth;
}

void Debug::Log(std::string_view m) { Write(LogType::Log, m); }
void Debug::LogWarning(std::string_view m) { Write(LogType::Warning, m); }
void Debug::LogError(std::string_view m) { Write(LogType::Error, m); }
void Debug::LogException(const std::exception& e) {
    Write(LogType::Exception, ExceptionTypeName(e) + ": " + e.what(), ExceptionStackTrace(e));
}
void Debug::LogException(std::exception_ptr p) {
    try {
        // A null pointer logs nothing; rethrowing it would be undefined.
        if (p) std::rethrow_exception(p);
    } catch (const std::exception& e) {
        LogException(e);
    } catch (...) {
        LogError("unknown exception");
    }
}

int Debug::AddListener(LogListener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids start at 1 and are not reused after removal, so an old id cannot remove a newer
    // listener.
    int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Debug::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

void Debug::SetEcho(bool echo) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

void Debug::SetEchoLevel(LogType minimum) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echoLevel = minimum;
}

}  // namespace engine
