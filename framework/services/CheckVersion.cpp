/*
 * Learns from the store page whether a newer version of the game exists and asks the player to
 * update; it also holds a wait for an acceptable network, an update button and a no-network plug.
 * On Android a queued CheckVersion either downloads the page or goes straight to the stored
 * result. A downloaded page runs through ParsePage and CompareVersion, which leaves a newer
 * version in the prefs. The panel and the button read it back from there through
 * IsAvailableUpdateApp, so the prefs must be written before either is told.
 */
#include "framework/services/CheckVersion.h"

#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Ui.h"
#include "framework/core/AwakeStatic.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/Settings.h"
#include "framework/core/Utils.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/GrownUpGate.h"
#include "framework/ui/WarningPanel.h"

namespace framework {

namespace {

bool Online() {
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

bool Russian() {
    return LocalizationManager::GetLanguage() == Language::Russian;
}

// A text of the current language's table, else the given one (also before the tables are read).
std::string Text(const std::string& key, const std::string& fallback) {
    if (!LocalizationManager::localization_text()) return fallback;
    return LocalizationManager::GetString(key, fallback);
}

// Plain http is taken only from this machine (a local page for checks); anything that
// crosses a network must be https with its certificate checked.
bool IsLoopbackHttp(const std::string& url) {
    if (url.rfind("http://", 0) != 0) return false;
    std::string rest = url.substr(7);
    std::string host;
    // A bracketed IPv6 host contains colons itself, so it is cut at its closing bracket and not at
    // the first colon.
    if (!rest.empty() && rest[0] == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        host = rest.substr(0, close + 1);
    } else {
        // Stops at the port, path, query or fragment: "localhost:8080/page" leaves "localhost".
        host = rest.substr(0, rest.find_first_of(":/?#"));
    }
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// Percent-encodes each byte outside the unreserved set, so "a b" becomes "a%20b". The loop
// variable is unsigned to keep c >> 4 within the 16 hex digits for bytes above 127.
std::string EscapeQuery(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// ---- versions -------------------------------------------------------------------------

std::optional<AppVersion> AppVersion::Parse(const std::string& text) {
    AppVersion v;
    std::string part;
    // Runs one step past the end so that the last part is closed by the same branch as the others.
    // An empty part is refused there, which rules out "", "1." and "1..2".
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            if (part.empty()) return std::nullopt;
            // Leading zeros go, so "01" equals "1" and "000" becomes "0". Compare relies on this
            // form, as it takes the longer digit string for the larger number.
            size_t nz = part.find_first_not_of('0');
            v.parts_.push_back(nz == std::string::npos ? "0" : part.substr(nz));
            part.clear();
            continue;
        }
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        part += text[i];
    }
    // Two to four parts are accepted: "7" and "1.2.3.4.5" are both refused.
    if (v.parts_.size() < 2 || v.parts_.size() > 4) return std::nullopt;
    return v;
}

int AppVersion::Compare(const AppVersion& a, const AppVersion& b) {
    // Parts are digit strings, so no number is too long to compare.
    for (size_t i = 0; i < a.parts_.size() && i < b.parts_.size(); ++i) {
        const std::string &x = a.parts_[i], &y = b.parts_[i];
        // For 1.10 against 1.9 the second parts have two digits and one, so 1.10 is newer although
        // "10" sorts before "9" as text. Only parts of equal length are compared digit by digit.
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        if (int c = x.compare(y)) return c < 0 ? -1 : 1;
    }
    if (a.parts_.size() == b.parts_.size()) return 0;
    // With all common parts equal the shorter version counts as older, so 1.2 is below 1.2.0.
    return a.parts_.size() < b.parts_.size() ? -1 : 1;
}

// ---- the check ------------------------------------------------------------------------

SafeEvent<std::string>& CheckVersionModule::OnVersionChecked() {
    return state_->checked;
}

bool CheckVersionModule::IsChecking() {
    return state_->checking;
}

void CheckVersionModule::SetFetchLimits(float timeoutSeconds, size_t maxBytes) {
    state_->timeout = timeoutSeconds;
    state_->maxBytes = maxBytes;
}

void CheckVersionModule::StaticAwake() {
    AwakeStatic::Done(typeid(CheckVersionModule));
    if (engine::Application::platform() != engine::RuntimePlatform::Android) return;
    NextFrameCall::Add(NextFrameCall::Action(&CheckVersionModule::CheckVersion));
}

// An empty result means there is no address to ask; Download then drops any stored update instead
// of sending a request.
std::string CheckVersionModule::StorePageUrl() {
    std::string base = ZunoSettings::settings().store_page_url;
    if (!engine::IsWellFormedHttpUrl(base) || (!engine::IsHttpsUrl(base) && !IsLoopbackHttp(base))) {
        engine::Debug::LogError("CheckVersionModule: store_page_url must be an https address, not \"" +
                                base.substr(0, 200) + "\"; the version is not checked");
        return "";
    }
    std::string alias = ConstSettings::GetApplicationAlias();
    if (alias.empty()) return "";
    // A base that already has a query is extended with '&', so its own parameters survive.
    const char join = base.find('?') == std::string::npos ? '?' : '&';
    return base + join + "id=" + EscapeQuery(alias) + "&hl=en";
}

// One download at a time. When offline, or when the last loaded page is still recent, the result
// already in the prefs is shown instead.
void CheckVersionModule::CheckVersion() {
    if (state_->checking) return;
    if (Online() && Utils::HasTimePassed(dataLastCheckVersionPref, 1.0, true)) {
        // Set before the start, so that if the routine ran straight through, its own clearing of
        // the flag would still come last.
        state_->checking = true;
        CoroutineHandler::Start(engine::Enumerator(std::make_shared<engine::Routine>(Download())));
        return;
    }
    ShowCheckResult();
}

engine::Routine CheckVersionModule::Download() {
    // Clears the flag however the routine ends: a co_return, an exception or the destruction of
    // the suspended routine. Without it one failed check would block all later ones.
    struct Done {
        ~Done() { state_->checking = false; }
    } done;
    std::string url = StorePageUrl();
    if (url.empty()) {
        ForgetUpdate();
        co_return;
    }
    auto request = engine::WebRequest::Get(url);
    request->SetRequestHeader("User-Agent", user_agent);
    // The limits and the https rule have to be in place before the request is sent. Https is
    // waived only when the address passed the loopback test.
    request->timeout = state_->timeout;
    request->maxBodyBytes = state_->maxBytes;
    request->httpsOnly = !IsLoopbackHttp(url);
    co_yield request->SendWebRequest();
    if (request->result() != engine::WebRequestResult::Success) {
        // The check time is not written on this path, so the next CheckVersion may try again at
        // once instead of waiting out the interval.
        engine::Debug::LogWarning("Check version on market failed! Error:" + request->error());
        request->Dispose();
        ForgetUpdate();
        co_return;
    }
    std::string page = request->text();
    request->Dispose();
    // Written before parsing: a page that arrived counts as checked even if no version is found in
    // it.
    Utils::SetCurrentTimeToPref(dataLastCheckVersionPref);
    if (!ParsePage(page)) ForgetUpdate();
}

// Drops the first-found time along with the version, so an update found later starts the day count
// of IsForced from zero.
void CheckVersionModule::ForgetUpdate() {
    engine::PlayerPrefs::DeleteKey(firstRequereUpdatePref);
    engine::PlayerPrefs::DeleteKey(requereUpdateVersionPref);
    NextFrameCall::SavePrefs();
}

// True means the result has been dealt with here; false tells Download to forget the stored
// update.
bool CheckVersionModule::ParsePage(const std::string& page) {
    size_t at = page.find(version_marker);
    if (at == std::string::npos || at == 0) {
        engine::Debug::LogWarning(std::string("Check version on market failed! Error: the page has no \"") +
                                  version_marker + "\"");
        return false;
    }
    // What is left after the marker may be shorter than the window.
    const std::string text = page.substr(at + std::string(version_marker).size(), version_window);
    engine::Debug::Log("CheckVersionModule: " + text);
    // Takes the first '>' that is directly followed by a digit and reads up to the next '<'. In
    // "x>y>1.4.2<" the first '>' is skipped because a letter follows, and the second gives
    // "1.4.2".
    for (size_t gt = text.find('>'); gt != std::string::npos; gt = text.find('>', gt + 1)) {
        if (gt + 1 >= text.size()) break;
        const unsigned char c = static_cast<unsigned char>(text[gt + 1]);
        if (!std::isdigit(c)) continue;
        size_t lt = text.find('<', gt + 1);
        // The number runs past the window, so its end is unknown. Returning true leaves the stored
        // result as it was.
        if (lt == std::string::npos) return true;
        std::string version = text.substr(gt + 1, lt - gt - 1);
        if (!AppVersion::Parse(version)) {
            // Whatever the page shows there, it is no version this game can be sure of.
            engine::Debug::LogWarning("Check version on market failed! Error: wrong version \"" + version +
                                      "\"");
            ForgetUpdate();
            return true;
        }
        // The order matters: CompareVersion writes the prefs that ShowCheckResult reads.
        CompareVersion(version);
        ShowCheckResult();
        return true;
    }
    engine::Debug::LogWarning("Check version on market failed! Error: not found version");
    return false;
}

void CheckVersionModule::CompareVersion(const std::string& loadedVersion) {
    auto store = AppVersion::Parse(loadedVersion);
    auto own = AppVersion::Parse(engine::Application::version());
    // If either version cannot be parsed, the answer is "no update" and the player is not asked.
    if (!store || !own || !(*own < *store)) {
        ForgetUpdate();
        engine::Debug::Log("Version in market: '" + loadedVersion + "' no update required.");
    } else {
        engine::PlayerPrefs::SetString(requereUpdateVersionPref, loadedVersion);
        // The time is kept from the first finding and not renewed by later checks; otherwise the
        // days counted by IsForced would start over with each one.
        if (!engine::PlayerPrefs::HasKey(firstRequereUpdatePref))
            Utils::SetCurrentTimeToPref(firstRequereUpdatePref);
        NextFrameCall::SavePrefs();
        engine::Debug::LogWarning("Version in market: '" + loadedVersion + "' need update.");
    }
    // Raised for both outcomes and after the prefs are written, because listeners such as
    // UpdateAppButton ask IsAvailableUpdateApp instead of using the argument.
    state_->checked.Invoke(loadedVersion);
}

// Compares the stored version with the running one on each call, so once the player has updated, a
// leftover entry answers false without a new download.
bool CheckVersionModule::IsAvailableUpdateApp() {
    std::string stored = engine::PlayerPrefs::GetString(requereUpdateVersionPref, "");
    if (stored.empty()) return false;
    auto store = AppVersion::Parse(stored);
    auto own = AppVersion::Parse(engine::Application::version());
    return store && own && *own < *store;
}

// Forced needs all of these: a network, a known update, an own version below the configured
// minimum, and enough days since the update was first found. With own 1.2, minimum 1.3 and store
// 1.4 only the days decide; with minimum 1.2 it is never forced. A minimum that cannot be parsed
// forces nobody.
bool CheckVersionModule::IsForced() {
    if (!Online() || !IsAvailableUpdateApp()) return false;
    auto minimum = AppVersion::Parse(ZunoSettings::settings().minimum_app_version);
    auto own = AppVersion::Parse(engine::Application::version());
    if (!minimum || !own || !(*own < *minimum)) return false;
    return Utils::HasTimePassed(firstRequereUpdatePref, forced_after_days, false);
}

// The panel speaks the current language: it waits for the text tables and for the scene
// switch under way (a few seconds at most), so it never comes up during the first fade.
bool CheckVersionModule::ReadyToShow() {
    if (SceneLoaderBase::IsLoadingLevel()) return false;
    // With the format set to none there is no table to wait for.
    return ZunoSettings::settings().locale_text_format == TextFormat::none ||
           static_cast<bool>(LocalizationManager::localization_text());
}

engine::Routine CheckVersionModule::ShowWhenReady() {
    // Unscaled time, so a game paused by its time scale cannot stretch the limit. When the limit
    // runs out the panel comes up anyway, with the built-in texts if the tables are still absent.
    const double until = engine::Time::unscaledTimeAsDouble() + show_wait_limit;
    while (!ReadyToShow() && engine::Time::unscaledTimeAsDouble() < until)
        co_yield nullptr;
    state_->showPending = false;
    // Asked again because the stored update may have been forgotten during the wait.
    if (IsAvailableUpdateApp()) ShowUpdatePanel();
}

void CheckVersionModule::ShowCheckResult() {
    // The pending flag keeps a second result from starting another waiting routine and so showing
    // the panel twice.
    if (!IsAvailableUpdateApp() || state_->showPending) return;
    if (!ReadyToShow()) {
        state_->showPending = true;
        CoroutineHandler::Start(engine::Enumerator(std::make_shared<engine::Routine>(ShowWhenReady())));
        return;
    }
    ShowUpdatePanel();
}

void CheckVersionModule::ShowUpdatePanel() {
    const bool forced = IsForced();
    // A question the player may put aside comes back the next day, not at every start.
    if (!forced && !Utils::HasTimePassed(updatePanelShownPref, 1.0, true)) return;
    // Also recorded for a forced panel, though only an optional one is held back by it.
    Utils::SetCurrentTimeToPref(updatePanelShownPref);
    const bool ru = Russian();
    WarningPanel* p = WarningPanel::ShowUpdateApplication();
    p->SetTitle(Text("update_title", ru ? "Вышло важное обновление!" : "Update is available!"))
        ->SetMessage(Text("update_message", ru ? "Пожалуйста, обновите игру!" : "Please update!"));
    if (!forced) {
        p->OnCancel(nullptr, true)->OnFadeClick(nullptr, true);
        return;
    }
    // Forced: the cancel button leaves the game, but only after the quit question; the back
    // key and taps beside the panel do nothing.
    p->SetBackKeyCloses(false)->OnCancel(
        [] {
            WarningPanel::Show(true, true)
                ->SetMessage(Text("quit_dialogue", "Do you want to quit the game?"))
                ->OnAccept([] { engine::Application::Quit(); }, true)
                ->OnCancel(nullptr, true)
                ->OnFadeClick(nullptr, true);
        },
        false);
}

// ---- waiting for the network ----------------------------------------------------------

WaitAllowInternet::WaitAllowInternet(std::function<bool()> isStillWaitReachable,
                                     std::function<bool()> isDisplay)
    : IsStillWaitReachable(std::move(isStillWaitReachable)), isDisplayDialog(std::move(isDisplay)) {}

WaitAllowInternet::~WaitAllowInternet() {
    // A wait dropped by its caller takes its message along.
    if (panel) panel->HideMessage();
}

bool WaitAllowInternet::isUseWiFiOnly() {
    return *wifiOnly_;
}

void WaitAllowInternet::SetUseWiFiOnly(bool v) {
    *wifiOnly_ = v;
}

std::string WaitAllowInternet::LangTextWaitNetworcConnection() {
    return Russian() ? "Ожидание сетевого подключения" : "Waiting for network connection";
}

// Clearing dialogVisible as well lets a later poll show a new message.
void WaitAllowInternet::CloseMessage() {
    if (panel) panel->HideMessage();
    panel = nullptr;
    dialogVisible = false;
}

// Polled by the waiting caller: true means keep waiting, false ends the wait. A local network
// always ends it, mobile data only while the WiFi-only setting is off.
bool WaitAllowInternet::MoveNext() {
    const auto r = engine::Application::internetReachability();
    if (r == engine::NetworkReachability::ReachableViaLocalAreaNetwork ||
        (r == engine::NetworkReachability::ReachableViaCarrierDataNetwork && !isUseWiFiOnly())) {
        CloseMessage();
        return false;
    }
    // The caller's own condition can end the wait with still no network, so the end of the wait
    // does not prove there is a connection.
    if (IsStillWaitReachable && !IsStillWaitReachable()) {
        CloseMessage();
        return false;
    }
    // A change of reachability makes the old message wrong, so it is closed on this poll and the
    // fitting one appears on the next.
    if (static_cast<int>(r) != currentReachability) {
        currentReachability = static_cast<int>(r);
        CloseMessage();
        return true;
    }
    // Only hides the message; the wait goes on, and the message returns once the condition allows
    // it.
    if (isDisplayDialog && !isDisplayDialog()) {
        CloseMessage();
        return true;
    }
    // Shown once per reachability: an answered question does not come back until it changes.
    if (dialogVisible) return true;
    ShowMessage(r);
    dialogVisible = true;
    return true;
}

void WaitAllowInternet::ShowMessage(engine::NetworkReachability r) {
    const bool ru = Russian();
    WarningPanel* p = WarningPanel::Show(true, true);
    panel = p;
    // MoveNext gets here on mobile data only while the WiFi-only setting is on, so the panel asks
    // whether to keep it. Cancelling turns it off, and the next poll then ends the wait.
    if (r == engine::NetworkReachability::ReachableViaCarrierDataNetwork) {
        // The callback holds a checked reference, not the raw pointer, and tests it in case the
        // panel is gone. If the toggle cannot be read, the setting stays as it is.
        engine::Ref<WarningPanel> self = p;
        p->SetMessage(Text("wifi_recommended", ru ? "Рекомендуется использовать только сеть WiFi"
                                                  : "Recommended to use WiFi only"))
            ->SetToggle(Text("wifi_only", ru ? "Использовать WiFi сеть" : "Using WiFi only"), nullptr, true)
            ->OnAccept(
                [self] {
                    bool on = true;
                    if (self && self->TryGetToggleValue(on)) SetUseWiFiOnly(on);
                },
                true)
            ->OnCancel([] { SetUseWiFiOnly(false); }, true);
        return;
    }
    // No answer is asked for here; the message goes when MoveNext sees the network return or the
    // wait ends.
    p->SetMessage(Text("wait_network", LangTextWaitNetworcConnection()))->SetEndlessProgress(true);
}

std::shared_ptr<WaitAllowInternet> NetworkReachabilityHandler::WaitAllowLoading() {
    return std::make_shared<WaitAllowInternet>();
}

std::shared_ptr<WaitAllowInternet> NetworkReachabilityHandler::WaitAllowLoading(
    std::function<bool()> IsStillWaitReachable, std::function<bool()> isDisplayDialog) {
    return std::make_shared<WaitAllowInternet>(std::move(IsStillWaitReachable), std::move(isDisplayDialog));
}

// ---- the update button ----------------------------------------------------------------

void UpdateAppButton::Awake() {
    PointerClickBase::Awake();
    if (engine::Application::platform() != engine::RuntimePlatform::Android) {
        gameObject()->SetActive(false);
        return;
    }
    // With an update already known the button stays visible and needs no event. Otherwise it
    // subscribes and hides until a check finds one.
    if (CheckVersionModule::IsAvailableUpdateApp()) return;
    CheckVersionModule::OnVersionChecked() +=
        SafeEvent<std::string>::Handler::Bind(this, &UpdateAppButton::OnVersionChecked);
    subscribed_ = true;
    gameObject()->SetActive(false);
}

void UpdateAppButton::OnDestroy() {
    // Removal works by equality: Bind builds a handler for the same object and method as in Awake.
    // The flag skips it for a button that never subscribed.
    if (subscribed_)
        CheckVersionModule::OnVersionChecked() -=
            SafeEvent<std::string>::Handler::Bind(this, &UpdateAppButton::OnVersionChecked);
    subscribed_ = false;
}

void UpdateAppButton::OnVersionChecked(std::string) {
    // Only ever shows the button; a later check without an update does not hide it again.
    if (CheckVersionModule::IsAvailableUpdateApp()) gameObject()->SetActive(true);
}

void UpdateAppButton::Click(engine::ui::PointerEventData&) {
    GrownUpGate::OpenURL(ConstSettings::GetApplicationMarketURL());
}

// ---- the no-network plug --------------------------------------------------------------

void NoInternetPlug::OnEnable() {
    // Leaving here keeps running_ false, so OnPointerDown ignores touches too.
    if (forAssetBundlesOnly && !ZunoSettings::AllowedAssetBundles()) return;
    Refresh();
    // The repeated call may outlive the component, so it goes through a reference that is tested
    // each time.
    engine::Ref<NoInternetPlug> self = this;
    action = DelayedCallHandler::InvokeRepeating(
        this,
        [self] {
            if (self) self->Refresh();
        },
        1.0f, false, false);
    running_ = true;
}

void NoInternetPlug::OnDisable() {
    // Each OnEnable starts a new repeat, so the old one has to be stopped here or they would pile
    // up.
    if (action) CoroutineHandler::Stop(action);
    action = {};
    running_ = false;
}

void NoInternetPlug::Refresh() {
    if (plug) plug->SetActive(!Online());
}

void NoInternetPlug::OnPointerDown(engine::ui::PointerEventData&) {
    // Takes the selection only while the plug is active and there is no network.
    if (!running_ || Online()) return;
    if (auto* es = engine::ui::EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

void RegisterCheckVersion() {
    engine::RegisterComponent<UpdateAppButton>("UpdateAppButton");
    engine::RegisterComponent<NoInternetPlug>("NoInternetPlug", [](auto& t) {
        t.Field("plug", &NoInternetPlug::plug)
            .Field("forAssetBundlesOnly", &NoInternetPlug::forAssetBundlesOnly);
    });
    // StaticAwake merely queues the check, so no request is sent from within the entry point
    // itself.
    engine::RegisterEntryPoint(engine::EntryPhase::AfterSceneLoad, "CheckVersionModule.StaticAwake",
                               [] { CheckVersionModule::StaticAwake(); });
}

}  // namespace framework
