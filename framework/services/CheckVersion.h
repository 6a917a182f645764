#pragma once
// The store version check, the wait for the network and the plug shown without it.
//
// On Android the game looks, at most once a day, at the store's public page of the
// application for a newer version (entry point CheckVersionModule.StaticAwake). A newer one
// is remembered and offered with the update panel, at most once a day; its button and the
// menu's update button open the store only behind the grown-ups' gate. Versions are strict
// dotted numbers of two to four parts; anything else on the page means no update. The panel
// can always be dismissed, unless the maker's minimum version (settings) says this version
// must update, two weeks have passed since the update was first seen and the device is
// online: an offline game is never forced.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Routine.h"
#include "engine/core/Statics.h"
#include "engine/ui/EventSystem.h"
#include "framework/core/SafeEvent.h"
#include "framework/ui/ClickBases.h"

namespace engine {
class GameObject;
}

namespace framework {

class WarningPanel;

// A dotted version of two to four whole numbers ("1.2", "1.0.10", "2.0.0.7"). A missing part
// counts as lower than any present one (1.2 < 1.2.0).
class AppVersion {
public:
    // Empty unless the text is exactly ^\d+(\.\d+){1,3}$.
    static std::optional<AppVersion> Parse(const std::string& text);
    // < 0, 0 or > 0.
    static int Compare(const AppVersion& a, const AppVersion& b);
    bool operator<(const AppVersion& o) const { return Compare(*this, o) < 0; }
    const std::vector<std::string>& parts() const { return parts_; }

private:
    std::vector<std::string> parts_;  // digits without leading zeros ("0" for zero)
};

class CheckVersionModule {
public:
    static constexpr const char* dataLastCheckVersionPref = "dateVersLastCheck";
    static constexpr const char* firstRequereUpdatePref = "dateFirstRequereUpdate";
    static constexpr const char* requereUpdateVersionPref = "requereVersionUpdateStr";
    // When the update panel was last shown (it comes at most once a day).
    static constexpr const char* updatePanelShownPref = "dateUpdatePanelShown";
    static constexpr const char* user_agent =
        "Mozilla/5.0 (Windows; U; WindowsNT 5.1; en-US; rv1.8.1.6) Gecko/20070725 Firefox/2.0.0.6";
    static constexpr const char* version_marker = ">Current Version<";
    static constexpr size_t version_window = 120;  // characters after the marker
    static constexpr float fetch_timeout = 20.0f;
    static constexpr size_t max_page_bytes = 4u << 20;
    static constexpr double forced_after_days = 14;
    static constexpr double show_wait_limit = 10;  // seconds the panel waits for the texts

    // Entry point: on Android, the check runs in the next frame.
    static void StaticAwake();
    // Fetches the store page when the device has a network and a day has passed since the
    // last successful fetch; otherwise shows what is stored.
    static void CheckVersion();
    static bool IsAvailableUpdateApp();
    static void ShowCheckResult();
    static void CompareVersion(const std::string& loadedVersion);
    // False when the page has no usable version marker.
    static bool ParsePage(const std::string& page);
    // The page asked for: the store page setting with the application's alias and hl=en.
    // Empty (with an error) when the setting is no https address (or http on this machine).
    static std::string StorePageUrl();
    // Whether the open update panel may not be dismissed.
    static bool IsForced();
    static SafeEvent<std::string>& OnVersionChecked();
    // Whether a fetch runs now.
    static bool IsChecking();
    // Tests: a shorter time limit and body cap for the fetch (per world).
    static void SetFetchLimits(float timeoutSeconds, size_t maxBytes);

private:
    static engine::Routine Download();
    static engine::Routine ShowWhenReady();
    static void ShowUpdatePanel();
    static bool ReadyToShow();
    static void ForgetUpdate();
    struct State {
        SafeEvent<std::string> checked;
        bool checking = false;
        bool showPending = false;
        float timeout = fetch_timeout;
        size_t maxBytes = max_page_bytes;
    };
    static inline engine::Static<State> state_;
};

// A routine step that waits for a usable network: the carrier network counts unless the
// player asked for Wi-Fi only. Without one it shows a waiting message; on the carrier network
// with Wi-Fi only asked for, it recommends Wi-Fi with a check box.
class WaitAllowInternet : public engine::IEnumerator {
public:
    static constexpr int none_seen = 255;
    WaitAllowInternet() = default;
    WaitAllowInternet(std::function<bool()> isStillWaitReachable, std::function<bool()> isDisplayDialog);
    ~WaitAllowInternet() override;

    static bool isUseWiFiOnly();
    static void SetUseWiFiOnly(bool v);
    static std::string LangTextWaitNetworcConnection();

    std::function<bool()> IsStillWaitReachable, isDisplayDialog;
    bool dialogVisible = false;
    int currentReachability = none_seen;
    engine::Ref<WarningPanel> panel;

    bool MoveNext() override;
    engine::YieldInstruction Current() const override { return nullptr; }
    void CloseMessage();

private:
    void ShowMessage(engine::NetworkReachability r);
    static inline engine::Static<bool> wifiOnly_{false};
};

class NetworkReachabilityHandler {
public:
    static bool isUseWiFiOnly() { return WaitAllowInternet::isUseWiFiOnly(); }
    static void SetUseWiFiOnly(bool v) { WaitAllowInternet::SetUseWiFiOnly(v); }
    static std::shared_ptr<WaitAllowInternet> WaitAllowLoading();
    static std::shared_ptr<WaitAllowInternet> WaitAllowLoading(std::function<bool()> IsStillWaitReachable,
                                                               std::function<bool()> isDisplayDialog);
    static std::string LangTextWaitNetworcConnection() {
        return WaitAllowInternet::LangTextWaitNetworcConnection();
    }
};

// The menu's update button: visible on Android while the store has a newer version; a tap
// asks the grown-ups' gate, then opens the store page.
class UpdateAppButton : public PointerClickBase {
public:
    void Awake() override;
    void OnDestroy() override;
    void OnVersionChecked(std::string newVersion);
    void Click(engine::ui::PointerEventData& e) override;

private:
    bool subscribed_ = false;
};

// Shows `plug` exactly while the device has no network (checked every second), and keeps a
// press on it from reaching other controls.
class NoInternetPlug : public engine::Component, public engine::ui::IPointerDownHandler {
public:
    engine::Ref<engine::GameObject> plug;
    bool forAssetBundlesOnly = false;
    engine::RoutineHandle action;

    void OnEnable() override;
    void OnDisable() override;
    void Refresh();
    void OnPointerDown(engine::ui::PointerEventData& e) override;

private:
    bool running_ = false;
};

}  // namespace framework
