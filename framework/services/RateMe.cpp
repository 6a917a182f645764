/*
 * Runs the rating dialogue: it decides when the dialogue may appear, picks its text and voice line
 * by language, and turns the player's answers into counters kept in player prefs. Stars and
 * buttons do not handle their own clicks; they raise static events, and RateMeModule subscribes to
 * these when its shared state is first requested through S(). A counted answer ends in Finish,
 * which hides the dialogue and then raises OnCloseDialogue, the signal on which a waiting scene
 * offer completes. The offers at the end force the dialogue open for their scene, so they check
 * the answer limits themselves beforehand.
 */
#include "framework/services/RateMe.h"

#include <cmath>
#include <regex>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "framework/ads/AdsManager.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/Settings.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/scenes/SceneLoaderBase.h"
#include "framework/ui/BackKey.h"
#include "framework/ui/GrownUpGate.h"

namespace framework::RateMePlugin {

struct RateMeModule::State {
    // Working copies of the three counters in player prefs. They are read once when the state is
    // made, and each later increment goes to both places through SetVal.
    int closed_val = 0, negative_val = 0, positive_val = 0;
    float time_interval = 60;
    // Despite its name, this is the time that must have passed before an unforced showing is
    // allowed: ShowDialogue sets it to the current time plus time_interval. It is not stored, so
    // it starts at 0 with each new state.
    float last_time = 0;
    DialogState is_shown = DialogState::Hided;
    bool positive = false;
    SafeEvent<bool> onCloseDialogue;
    PlayingSound playing_sound;
    // An entry may hold a text, a clip or both, so finding a language here does not mean that both
    // fields are set.
    std::map<Language, LocalisedData> localised_data;
    engine::Ref<engine::GameObject> rate_me_panel;
    // The pending automatic rating after a positive star. It is set only while the delay runs, and
    // whoever stops the routine must also empty it, because IsRatePending reads it.
    engine::RoutineHandle d_rate;
    // The gate asked for this dialogue's rating, while it is open.
    engine::Ref<GrownUpGate> gate;
};

RateMeModule::State& RateMeModule::S() {
    auto& s = *state_;
    if (!s) {
        // The state is stored before the loaders run because they read state_ directly and would
        // otherwise dereference an empty pointer. Subscribing here, once per state, keeps one
        // click from being handled twice.
        s = std::make_shared<State>();
        LoadResources();
        GetVariables();
        Subscribe();
    }
    return *s;
}

SafeEvent<bool>& RateMeModule::OnCloseDialogue() {
    return S().onCloseDialogue;
}
bool RateMeModule::positive() {
    return S().positive;
}
void RateMeModule::SetPositive(bool p) {
    S().positive = p;
}
DialogState RateMeModule::is_shown() {
    return S().is_shown;
}
int RateMeModule::closed_val() {
    return S().closed_val;
}
int RateMeModule::negative_val() {
    return S().negative_val;
}
int RateMeModule::positive_val() {
    return S().positive_val;
}
float RateMeModule::last_time() {
    return S().last_time;
}
float RateMeModule::time_interval() {
    return S().time_interval;
}
bool RateMeModule::IsRatePending() {
    return static_cast<bool>(S().d_rate);
}
bool RateMeModule::IsAskingGrownUp() {
    return static_cast<bool>(S().gate);
}
const std::map<Language, LocalisedData>& RateMeModule::localised_data() {
    return S().localised_data;
}
engine::GameObject* RateMeModule::rate_me_panel() {
    return S().rate_me_panel.get();
}

// ---- loading --------------------------------------------------------------------------

bool RateMeModule::TryReadLanguage(const std::string& name, Language& out) {
    if (TryParseLanguage(name, out)) return true;
    // Digits only, and at most nine of them: the largest accepted value, 999999999, fits an int,
    // so std::stoi cannot throw. Signs, spaces and empty names are rejected here too.
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int v = std::stoi(name);
    // A number is accepted only if the enumeration defines it, so the cast below cannot produce an
    // unknown language. `out` is left alone by this numeric path when it fails.
    if (!IsDefinedLanguage(v)) return false;
    out = static_cast<Language>(v);
    return true;
}

void RateMeModule::ParseTexts(const std::string& text, std::map<Language, LocalisedData>& into) {
    // The two-character break comes first in the pattern, so "\r\n" counts as one separator. The
    // index -1 below asks for the pieces between the matches, which are the lines themselves.
    static const std::regex lines("\r\n|\r|\n");
    for (std::sregex_token_iterator it(text.begin(), text.end(), lines, -1), end; it != end; ++it) {
        const std::string line = *it;
        const size_t colon = line.find(':');
        // Lines without a colon, or with nothing before it, are skipped. Only the first colon
        // separates: "English:Rate us: now" gives the text "Rate us: now". If a language occurs
        // twice, its later line wins.
        if (colon == std::string::npos || colon == 0) continue;
        Language lang;
        if (!TryReadLanguage(line.substr(0, colon), lang)) continue;
        into[lang].txt = line.substr(colon + 1);
    }
}

void RateMeModule::LoadTexts() {
    auto asset = std::dynamic_pointer_cast<engine::TextAsset>(
        engine::Resources::Store().Load(typeid(engine::TextAsset), text_resource, false));
    if (asset) ParseTexts(asset->text, (*state_)->localised_data);
}

void RateMeModule::LoadSounds() {
    auto& data = (*state_)->localised_data;
    for (auto& clip : engine::Resources::LoadAll<engine::AudioClip>(res_folder)) {
        const std::string name = clip->name;
        const size_t sep = name.find('_');
        // The part before the first underscore must be exactly the prefix. For "rateme_English_2"
        // the underscores are at 6 and 14, so the language is the 7 characters from position 7;
        // without a second underscore it is all the rest.
        if (sep == std::string::npos || name.substr(0, sep) != clip_prefix) continue;
        const size_t next = name.find('_', sep + 1);
        Language lang;
        if (!TryReadLanguage(
                name.substr(sep + 1, next == std::string::npos ? std::string::npos : next - sep - 1), lang))
            continue;
        data[lang].audio = clip;
    }
    // The game's own voice line of each shipped language, made with the other voices.
    std::vector<Language> langs = ZunoSettings::settings().available_languages;
    // English is tried even if the settings do not list it, because GetLocalisedAudio falls back
    // to it. A repeated entry does no harm, since a language that already has a clip is skipped.
    langs.push_back(Language::English);
    for (Language l : langs) {
        // count comes before the index operator because data[l] would insert an empty entry, and
        // IsLangAvailable would then report a language that has neither text nor voice.
        if (data.count(l) && data[l].audio) continue;
        auto clip = std::dynamic_pointer_cast<engine::AudioClip>(engine::Resources::Store().Load(
            typeid(engine::AudioClip), voice_folder + LanguageName(l) + "/" + clip_prefix, false));
        if (clip) data[l].audio = clip;
    }
}

// Works on state_ without creating it, so a direct call is valid only after something has gone
// through S(). Clearing first means a reload keeps no entries from the previous one.
void RateMeModule::LoadResources() {
    (*state_)->localised_data.clear();
    LoadTexts();
    LoadSounds();
}

void RateMeModule::GetVariables() {
    State& s = **state_;
    s.closed_val = engine::PlayerPrefs::GetInt(closed_var, 0);
    s.negative_val = engine::PlayerPrefs::GetInt(negative_var, 0);
    s.positive_val = engine::PlayerPrefs::GetInt(positive_var, 0);
}

void RateMeModule::LoadPrefab() {
    State& s = S();
    // One panel is made and then reused, so repeated calls cost nothing while it is alive.
    if (s.rate_me_panel) return;
    engine::GameObject* tpl = engine::Resources::LoadTemplate(prefab_path);
    if (!tpl) {
        engine::Debug::LogError("RateMeModuleRes contains no RateMeCanvas prefab");
        return;
    }
    // The template is switched off before it is copied, so the copy starts inactive too.
    // PanelScript::OnEnable, which starts the voice line and takes the back key, then waits until
    // ActivatePanel(true).
    tpl->SetActive(false);
    engine::GameObject* copy = engine::Instantiate(tpl);
    engine::DontDestroyOnLoad(copy);
    s.rate_me_panel = copy;
}

// ---- languages ------------------------------------------------------------------------

bool RateMeModule::IsLangAvailable(Language lang) {
    return S().localised_data.count(lang) != 0;
}

Language RateMeModule::GetLang() {
    Language lang = LocalizationManager::GetLanguage();
    // Ukrainian and Belarusian fall back to Russian before English, and only when they have no
    // entry of their own. The second test then covers Russian as well. English is returned even
    // without an entry, so callers must still check their lookup.
    if (!IsLangAvailable(lang) && (lang == Language::Ukrainian || lang == Language::Belarusian))
        lang = Language::Russian;
    if (!IsLangAvailable(lang)) lang = Language::English;
    return lang;
}

std::string RateMeModule::GetLocalisedText() {
    auto& data = S().localised_data;
    auto it = data.find(GetLang());
    std::string own = it != data.end() && it->second.txt ? *it->second.txt : std::string();
    // The game's text tables come first; a text resource of the module is the fallback.
    if (!LocalizationManager::localization_text()) return own;
    return LocalizationManager::GetString(text_key, own);
}

AudioClipPtr RateMeModule::GetLocalisedAudio() {
    auto& data = S().localised_data;
    auto it = data.find(GetLang());
    if (it != data.end() && it->second.audio) return it->second.audio;
    // The chosen language may have an entry with only a text, so English is tried again here for
    // its voice. The result may be null, which PlaySound accepts.
    auto en = data.find(Language::English);
    return en != data.end() ? en->second.audio : nullptr;
}

// ---- showing --------------------------------------------------------------------------

bool RateMeModule::IsOnline() {
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

bool RateMeModule::IsValidEvaluation() {
    State& s = S();
    // With the limits in the header, one rating, a second negative answer or a third closing makes
    // this false. The counters are never lowered here, so the refusal outlasts a restart through
    // the prefs.
    return s.positive_val < 1 && s.negative_val < negative_limit && s.closed_val < closed_limit;
}

bool RateMeModule::CanShow(float t) {
    // The time test is strict: with last_time at 160, a showing at 160 is refused and one just
    // after it is allowed.
    return IsOnline() && S().last_time < t && IsValidEvaluation();
}
bool RateMeModule::IsVisible() {
    return S().is_shown != DialogState::Hided;
}
void RateMeModule::SetInterval(float delay) {
    S().time_interval = delay;
}
void RateMeModule::SetIntervalNotScene(float delay) {
    S().time_interval = delay;
}

void RateMeModule::ActivatePanel(bool show) {
    // The interstitial timer is reset only when the panel is being shown, not when it is hidden.
    if (show) AdsManager::ResetLastInterstitialTime();
    LoadPrefab();
    if (engine::GameObject* p = S().rate_me_panel.get()) p->SetActive(show);
}

void RateMeModule::PlaySound(bool play) {
    State& s = S();
    if (!play) {
        s.playing_sound.Stop();
        // The handle is replaced after stopping, so a second stop does not act on the old sound
        // again.
        s.playing_sound = PlayingSound::Empty;
        return;
    }
    AudioClipPtr clip = GetLocalisedAudio();
    if (!clip) return;
    s.playing_sound =
        AudioControllerBase::Play(std::vector<AudioClipPtr>{clip}).Group(AudioGroupSettings::VOICE).Start();
}

// Opens or closes the dialogue and returns false if nothing was done. With `load_scene` a showing
// only records the state, since a scene displays the dialogue; otherwise the module's own panel is
// switched on. `forse` skips CanShow and with it the network, interval and answer limits.
bool RateMeModule::ShowDialogue(bool show, bool forse, bool load_scene) {
    if (!engine::Application::isMobilePlatform() && !engine::Application::isEditor()) return false;
    State& s = S();
    const float now = engine::Time::time();
    if (show && !forse && !CanShow(now)) return false;
    if (show) s.positive = false;
    // Tests the state from before this call, so the pause is counted from closing an open
    // dialogue, or from showing it again over itself. Closing at 100 s with an interval of 60
    // blocks unforced showings until after 160 s.
    if (s.is_shown != DialogState::Hided) s.last_time = now + s.time_interval;
    if (show) {
        s.is_shown = load_scene ? DialogState::ShowOnScene : DialogState::ShowPrefab;
        if (load_scene) return true;
        ActivatePanel(true);
        return true;
    }
    // Decides whether to leave the module's panel alone. A dialogue shown by a scene has no such
    // panel to hide, while one shown from the prefab is hidden even if `load_scene` is true, which
    // is what Finish passes. It must be worked out before is_shown is overwritten.
    const bool keep =
        s.is_shown == DialogState::ShowOnScene || (s.is_shown != DialogState::ShowPrefab && load_scene);
    s.is_shown = DialogState::Hided;
    if (!keep) ActivatePanel(false);
    PlaySound(false);
    return true;
}

void RateMeModule::RateApplication(std::function<void()> opened) {
    const std::string address = ConstSettings::GetApplicationMarketURL();
    // An address of one character or none counts as missing. `opened` still runs, so a caller that
    // ends the dialogue there does not leave the player stuck in it.
    if (address.size() <= 1) {
        engine::Debug::LogError("RateMeDialogue: package_name is empty");
        if (opened) opened();
        return;
    }
    State& s = S();
    // The store is outside the game: nothing opens without a grown-up's answer.
    s.gate = GrownUpGate::Ask(
        [address, opened] {
            (*state_)->gate = nullptr;
            engine::Debug::Log("RateMeDialogue: open URL=" + address);
            engine::Application::OpenURL(address);
            if (opened) opened();
        },
        [] {
            // A refusal only forgets the gate and does not run `opened`, so the dialogue stays
            // open for another answer. The state is tested because this may run after it has gone.
            if (*state_) (*state_)->gate = nullptr;
        });
}

// ---- answers --------------------------------------------------------------------------

engine::Routine RateMeModule::DelayedRateClicked() {
    // The handle is emptied before OnRateClicked because that function stops any pending routine,
    // which would be this one while it is still running.
    co_yield engine::WaitForSeconds(rate_delay);
    (*state_)->d_rate = {};
    OnRateClicked();
}

void RateMeModule::OnStarClicked(bool _positive, float) {
    State& s = S();
    s.positive = _positive;
    // Every star restarts the wait: positive stars at 0 s and 0.5 s lead to one request at about
    // 1.5 s. After a star that is not positive nothing is pending, and the answer waits for the
    // rate button.
    if (s.d_rate) CoroutineHandler::Stop(s.d_rate);
    s.d_rate = {};
    // A positive star asks for the rating a second later; another star changes the answer.
    if (_positive)
        s.d_rate = CoroutineHandler::Start(
            engine::Enumerator(std::make_shared<engine::Routine>(DelayedRateClicked())));
}

void RateMeModule::SetVal(const std::string& var, int val) {
    engine::PlayerPrefs::SetInt(var, val);
    NextFrameCall::SavePrefs();
}

void RateMeModule::Finish(bool positive) {
    // The dialogue is closed before the event is raised, so listeners already find it hidden and
    // its voice line stopped. The `positive` argument is passed to them only; the counters were
    // changed by the caller.
    ShowDialogue(false, false, true);
    OnCloseDialogue().Invoke(positive);
}

void RateMeModule::OnRateClicked() {
    State& s = S();
    // A click on the button overtakes the pending automatic request. Stopping it first keeps one
    // answer from being handled twice.
    if (s.d_rate) CoroutineHandler::Stop(s.d_rate);
    s.d_rate = {};
    // Ignored when no dialogue is recorded as shown, or while the gate is already asking, so
    // repeated clicks neither count twice nor open a second gate.
    if (!IsVisible() || s.gate) return;
    if (!s.positive) {
        SetVal(negative_var, ++s.negative_val);
        Finish(false);
        return;
    }
    // Counted as a rating only once the store page opened.
    RateApplication([] {
        // Runs after the gate's answer, possibly much later, so it fetches the state afresh
        // instead of keeping the reference from the click.
        State& st = S();
        SetVal(positive_var, ++st.positive_val);
        Finish(true);
    });
}

void RateMeModule::OnClosed() {
    State& s = S();
    if (s.d_rate) CoroutineHandler::Stop(s.d_rate);
    s.d_rate = {};
    if (!IsVisible()) {
        // Opened without its offer (nothing waits for the answer): the close button still leaves.
        if (!OnCloseDialogue() && !SceneLoaderBase::IsLoadingLevel())
            SceneLoaderBase::SwitchToScene(SceneLoaderBase::first_scene(), -1);
        return;
    }
    // The gate is closed before the dialogue, so that no question stays on screen for a dialogue
    // that has ended.
    if (s.gate) GrownUpGate::Close();
    // No grown-up sent a rating, whatever star was lit: a closing.
    SetVal(closed_var, ++s.closed_val);
    Finish(false);
}

void RateMeModule::Subscribe() {
    StarScript::OnStarClicked() += &RateMeModule::OnStarClicked;
    RateButtonScript::OnRateClicked() += &RateMeModule::OnRateClicked;
    CloseButton::OnClose() += &RateMeModule::OnClosed;
}

// Mirrors Subscribe and must name the same handlers. S() subscribes only when it makes a new
// state, so after this call the module hears no clicks until Subscribe is called again.
void RateMeModule::Unsubscribe() {
    StarScript::OnStarClicked() -= &RateMeModule::OnStarClicked;
    RateButtonScript::OnRateClicked() -= &RateMeModule::OnRateClicked;
    CloseButton::OnClose() -= &RateMeModule::OnClosed;
}

// ---- offers ---------------------------------------------------------------------------

bool RataMeBaseOffer::IsEmpty() {
    // The same platform test as in ShowDialogue. Where that refuses to open, the close event would
    // never be raised and an offer that had been shown would wait for it forever.
    if (!engine::Application::isMobilePlatform() && !engine::Application::isEditor()) return true;
    return SceneOfferBase::IsEmpty();
}

bool RataMeBaseOffer::CanBeShown(const std::string& current_scene) {
    return SceneOfferBase::CanBeShown(current_scene) && ExtraConditions(current_scene, target_scene()) &&
           IsCanBeShown(current_scene) && RateMeModule::IsValidEvaluation();
}

OfferReply RataMeBaseOffer::OnShow(const std::string& current_scene) {
    // The handler is added before the dialogue opens, so no closing can be missed. The showing is
    // forced because CanBeShown has already checked the answer limits.
    RateMeModule::OnCloseDialogue() += SafeEvent<bool>::Handler::Bind(this, &RataMeBaseOffer::OnCloseDialog);
    RateMeModule::ShowDialogue(true, true, true);
    OnShowDialog(current_scene, target_scene());
    return SceneOfferBase::OnShow(current_scene);
}

void RataMeBaseOffer::OnCloseDialog(bool) {
    // Removed on the first closing, so an offer shown again does not complete twice. The answer
    // itself is ignored: the story goes on after either one.
    RateMeModule::OnCloseDialogue() -= SafeEvent<bool>::Handler::Bind(this, &RataMeBaseOffer::OnCloseDialog);
    OnComplete();
}

bool RateMeOffer::CanBeShown(const std::string& current_scene) {
    const int n = engine::PlayerPrefs::GetInt(count_pref, 0);
    if (n >= max_showings) return false;
    // The base conditions come before the counter, so a refused offer uses up no showing. A true
    // result does use one, which means this must be asked once per showing: stored counts 0, 1 and
    // 2 pass, and 3 is refused.
    if (!RataMeBaseOffer::CanBeShown(current_scene)) return false;
    engine::PlayerPrefs::SetInt(count_pref, n + 1);
    NextFrameCall::SavePrefs();
    return true;
}

// ---- components -----------------------------------------------------------------------

void PanelScript::Awake() {
    img = GetComponent<engine::ui::Image>();
}

void PanelScript::OnEnable() {
    ShowBackground();
    OrderedViewsManager::AddView(this, order);
    RateMeModule::PlaySound(true);
    // The back key answers as the close button does.
    BackKey::Push(this, [] { RateMeModule::OnClosed(); });
}

void PanelScript::OnDisable() {
    OrderedViewsManager::RemoveView(this);
    BackKey::Remove(this);
}

void PanelScript::Update() {
    if (!animate) return;
    // The exact comparison of floats is sound because SetAlpha returns target_alpha itself once
    // the rest is within one step. Unscaled time lets the fade run while the game's time is
    // stopped; from 0 it takes about 0.39 s.
    if (SetAlpha(engine::Time::unscaledDeltaTime()) == target_alpha) animate = false;
}

float PanelScript::SetAlpha(float step) {
    // Without an image the target is reported as reached, so Update stops animating.
    if (!img) return target_alpha;
    engine::Color c = img->color;
    // Towards the target by `step`; a distance of zero counts as upwards.
    const float d = target_alpha - c.a;
    c.a = std::fabs(d) <= step ? target_alpha : engine::Mathf::Clamp01(c.a + (d >= 0 ? step : -step));
    img->color = c;
    return c.a;
}

void PanelScript::ShowBackground() {
    // Minus the current alpha: from at or below the target this starts the fade at 0.
    if (img) SetAlpha(-img->color.a);
    animate = true;
}

void PanelScript::ActivatePanel(bool param) {
    OnVisibilityChanged(param);
}

void PanelScript::OnVisibilityChanged(bool visible) {
    // Hides by scale and leaves the object active. Switching it off would run OnDisable, which
    // takes the panel out of the ordered views and gives up the back key.
    transform()->SetLocalScale(visible ? engine::Vector3{1, 1, 1} : engine::Vector3{0, 0, 0});
}

SafeEvent<bool, float>& StarScript::OnStarClicked() {
    return *clicked_;
}

void StarScript::Awake() {
    starImage = GetComponent<engine::ui::Image>();
}

void StarScript::OnEnable() {
    SetActive(false);
    OnStarClicked() += SafeEvent<bool, float>::Handler::Bind(this, &StarScript::CheckIfActive);
}

void StarScript::OnDisable() {
    OnStarClicked() -= SafeEvent<bool, float>::Handler::Bind(this, &StarScript::CheckIfActive);
}

void StarScript::SetActive(bool active) {
    if (!starImage) return;
    engine::Color c = starImage->color;
    c.a = active ? 1.0f : dim_alpha;
    starImage->color = c;
}

void StarScript::CheckIfActive(bool, float x) {
    // Lights the clicked star and those to its left, so the row must be laid out along x. With
    // stars at 1, 2 and 3, a click on 2 lights the first two and dims the third.
    SetActive(transform()->position().x <= x);
}

void StarScript::OnPointerDown(engine::ui::PointerEventData&) {
    if (OnStarClicked()) OnStarClicked().Invoke(positive, transform()->position().x);
}

SafeEvent<>& RateButtonScript::OnRateClicked() {
    return *clicked_;
}

void RateButtonScript::Awake() {
    btn = GetComponent<engine::ui::Button>();
}

void RateButtonScript::OnEnable() {
    // A button that ignores stars can be pressed at once and never subscribes. OnDisable relies on
    // the same flag, so ignoreStars must not change while the component is enabled.
    if (ignoreStars) {
        if (btn) btn->interactable = true;
        return;
    }
    if (btn) btn->interactable = false;
    StarScript::OnStarClicked() +=
        SafeEvent<bool, float>::Handler::Bind(this, &RateButtonScript::OnStarPressed);
    if (animator) animator->SetEnabled(false);
}

void RateButtonScript::OnDisable() {
    if (ignoreStars) return;
    StarScript::OnStarClicked() -=
        SafeEvent<bool, float>::Handler::Bind(this, &RateButtonScript::OnStarPressed);
}

void RateButtonScript::OnStarPressed(bool, float) {
    if (btn) btn->interactable = true;
    if (animator) animator->SetEnabled(true);
}

void RateButtonScript::OnPointerClick(engine::ui::PointerEventData&) {
    // No star has recorded an answer in this mode, and ShowDialogue resets it to negative, so
    // without this line the click would be counted as a refusal.
    if (ignoreStars) RateMeModule::SetPositive(true);
    if ((!btn || btn->interactable) && OnRateClicked()) OnRateClicked().Invoke();
}

SafeEvent<>& CloseButton::OnClose() {
    return *close_;
}

void CloseButton::OnPointerClick(engine::ui::PointerEventData&) {
    // With no module subscribed there is nobody to close the dialogue, so the button leaves for
    // the first scene itself.
    if (OnClose()) {
        OnClose().Invoke();
        return;
    }
    SceneLoaderBase::SwitchToScene(SceneLoaderBase::first_scene(), -1);
}

void TextScript::Awake() {
    rateMeText = GetComponent<engine::ui::Text>();
}

void TextScript::OnEnable() {
    // Remembers whether the tables were there for this text, so Update fills it in again at most
    // once after they arrive.
    tableSeen_ = static_cast<bool>(LocalizationManager::localization_text());
    if (rateMeText) rateMeText->text = RateMeModule::GetLocalisedText();
}

void TextScript::Update() {
    // A scene started before the text tables were read gets its text once they are.
    if (tableSeen_ || !LocalizationManager::localization_text()) return;
    OnEnable();
}

void RegisterRateMe() {
    engine::RegisterComponent<PanelScript>("PanelScript",
                                           [](auto& t) { t.Field("order", &PanelScript::order); });
    engine::RegisterComponent<StarScript>("StarScript",
                                          [](auto& t) { t.Field("positive", &StarScript::positive); });
    engine::RegisterComponent<RateButtonScript>("RateButtonScript", [](auto& t) {
        t.Field("ignoreStars", &RateButtonScript::ignoreStars).Field("animator", &RateButtonScript::animator);
    });
    engine::RegisterComponent<CloseButton>("CloseButton");
    engine::RegisterComponent<TextScript>("TextScript");
    // The factory makes a new offer on each call. The number of showings survives that because it
    // is kept in player prefs, not in the offer.
    SceneOfferFactories::Register("RateMeOffer", [] { return std::make_shared<RateMeOffer>(); });
}

}  // namespace framework::RateMePlugin
