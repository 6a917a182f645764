#pragma once
// The on-screen console: a scrolling panel with the engine's log, a button that clears it and
// a toggle that collapses repeated messages. It builds its interface when created and listens
// to the log while enabled, also while its panel is hidden; it keeps at most `kMaxLogs`
// entries and shows at most `kMaxShownChars` characters, dropping whole entries (never part
// of one, so no colour tag is cut in two).
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "framework/devtools/LogInbox.h"

namespace engine::ui {
class Text;
class Toggle;
}  // namespace engine::ui

namespace framework {

class CustomConsole : public engine::Component {
public:
    enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
    struct Log {
        std::string Message;
        std::string StackTrace;
        LogType Type = LogType::Log;
    };

    static constexpr size_t kMaxLogs = 1000;
    static constexpr size_t kMaxShownChars = 14000;
    // Once the shown text is too long, the oldest entries go until at least this much is gone,
    // so trimming does not happen again on every message.
    static constexpr size_t kTrimChars = 5000;

    bool Show = false;
    std::vector<LogType> Filter{LogType::Warning, LogType::Exception, LogType::Log};

    engine::Ref<engine::ui::Text> _textUi;
    engine::Ref<engine::ui::Toggle> _collapseToggle;
    engine::Ref<engine::GameObject> _canvasContainer;
    std::deque<Log> _logs;

    bool Collapse() const { return _collapse; }
    void SetCollapse(bool collapse);
    void ClearLog();
    void HandleCollapseChange();
    void HandleLog(const std::string& message, const std::string& stackTrace, LogType type);
    // The shown text: the entries joined in order.
    std::string ShownText() const;
    size_t ShownLength() const { return shownChars_; }
    static LogType FromEngine(engine::LogType type);
    static std::string AddToBuilder(const Log& logItem);
    static engine::GameObject* CreateChild(engine::GameObject* parent, const std::string& childName);
    // Shows or hides the panel (its canvas object); the console listens either way.
    void SetVisible(bool visible);
    bool IsVisible() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void BuildInterface();
    void Append(const Log& logItem);
    void Trim();

    LogInbox inbox_{kMaxLogs};
    bool _collapse = false;
    // The shown entries' texts, oldest first (the builder of the shown text).
    std::deque<std::string> shown_;
    size_t shownChars_ = 0;
    bool dirty_ = false;
};

}  // namespace framework
