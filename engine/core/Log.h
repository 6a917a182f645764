#pragma once
// Logging with levels and a listener list; every line also goes to stderr unless muted.
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

enum class LogType { Log, Warning, Error, Exception };

// Base of the engine's exceptions: carries a type name, a stack-trace text and a source, as
// framework code reports them.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, std::string typeName = "Exception", std::string stackTrace = "",
                       std::string source = "")
        : std::runtime_error(message), typeName_(std::move(typeName)), stackTrace_(std::move(stackTrace)),
          source_(std::move(source)) {}
    const std::string& TypeName() const { return typeName_; }
    virtual std::string StackTrace() const { return stackTrace_; }
    virtual std::string Source() const { return source_; }

private:
    std::string typeName_, stackTrace_, source_;
};

class ArgumentException : public Exception {
public:
    ArgumentException(const std::string& message, std::string paramName = "")
        : Exception(paramName.empty() ? message : message + " (Parameter '" + paramName + "')",
                    "ArgumentException"),
          paramName(std::move(paramName)) {}
    ArgumentException(const std::string& message, std::string paramName, std::string typeName)
        : Exception(paramName.empty() ? message : message + " (Parameter '" + paramName + "')", std::move(typeName)),
          paramName(std::move(paramName)) {}
    std::string paramName;
};

class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string paramName)
        : ArgumentException("Value cannot be null.", std::move(paramName), "ArgumentNullException") {}
};

// Type name of any exception: ours carry one, others are demangled.
std::string ExceptionTypeName(const std::exception& e);
std::string ExceptionStackTrace(const std::exception& e);
// The unqualified, demangled name of a type ("ServiceFade").
std::string TypeNameOf(const std::type_info& t);

struct LogEntry {
    LogType type;
    std::string message;
    std::string stackTrace;
};

using LogListener = std::function<void(const LogEntry&)>;

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(const std::exception& e);
    static void LogException(std::exception_ptr e);
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Listeners hear every line; the id removes it again.
    static int AddListener(LogListener listener);
    static void RemoveListener(int id);
    // stderr output on/off (tests mute it; listeners still hear everything).
    static void SetEcho(bool echo);
    static void SetEchoLevel(LogType minimum);
};

// Runs f and logs anything it throws; returns false when it threw. The engine wraps every
// hook, routine step and callback in this.
template <class F>
bool Guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogError("unknown exception");
    }
    return false;
}

}  // namespace engine
