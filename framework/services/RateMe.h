#pragma once
// The rate-me module: after Scene5 and Scene9 a scene offer sends the switch through
// "RateMeScene", which asks, with a text and a voice line in the current language, for a
// rating with a row of stars, a rate button and a close button.
//
// Stars only light up and record the answer. A positive answer (the rate button, or a second
// after a positive star) asks the grown-ups' gate, and only its right answer opens the store
// page and counts a rating; a gate closed without it leaves the dialogue open. A negative
// answer or the close button counts a refusal and goes on with the story. One rating, two
// negative answers, three closings or three showings end the offers for good.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Statics.h"
#include "engine/ui/EventSystem.h"
#include "framework/audio/AudioStream.h"
#include "framework/core/SafeEvent.h"
#include "framework/localization/Language.h"
#include "framework/scenes/SceneOffers.h"
#include "framework/ui/OrderedViews.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Image;
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace framework::RateMePlugin {

enum class DialogState : int { Hided = 0, ShowOnScene = 1, ShowPrefab = 2 };

struct LocalisedData {
    AudioClipPtr audio;
    std::optional<std::string> txt;
};

class RateMeModule {
public:
    static constexpr const char* closed_var = "RateMeModule:closed";
    static constexpr const char* negative_var = "RateMeModule:negative";
    static constexpr const char* positive_var = "RateMeModule:positive";
    static constexpr int negative_limit = 2;
    static constexpr int closed_limit = 3;
    static constexpr const char* clip_prefix = "rateme";
    static constexpr const char* res_folder = "RateMeModuleRes/";
    static constexpr const char* text_resource = "RateMeModuleRes/RateMeText";
    static constexpr const char* prefab_path = "RateMeModuleRes/RateMeCanvas";
    // The text in the game's text tables, and the voice line among each language's voices.
    static constexpr const char* text_key = "rateme_text";
    static constexpr const char* voice_folder = "Sounds/MultiLanguage/";
    static constexpr float rate_delay = 1.0f;

    static bool ShowDialogue(bool show, bool forse, bool load_scene);
    static bool CanShow(float t);
    static bool IsValidEvaluation();
    static bool IsVisible();
    static bool IsOnline();
    static void SetInterval(float delay);
    static void SetIntervalNotScene(float delay);
    static void ActivatePanel(bool show);
    static void PlaySound(bool play);
    // Opens the store page behind the grown-ups' gate; `opened` runs once it opened (at once
    // when there is no address to open).
    static void RateApplication(std::function<void()> opened = {});
    static Language GetLang();
    static std::string GetLocalisedText();
    static AudioClipPtr GetLocalisedAudio();
    static bool IsLangAvailable(Language lang);
    static void LoadResources();
    static void LoadTexts();
    static void LoadSounds();
    static void LoadPrefab();
    static void GetVariables();
    static void Subscribe();
    static void Unsubscribe();
    static void OnStarClicked(bool _positive, float x);
    static void OnRateClicked();
    static void OnClosed();
    static void SetVal(const std::string& var, int val);
    static void InitializeAudio() {}
    // The lines of a text resource ("English:text") into `into`.
    static void ParseTexts(const std::string& text, std::map<Language, LocalisedData>& into);
    // The language named as the enumeration does, or given by its number.
    static bool TryReadLanguage(const std::string& name, Language& out);

    static SafeEvent<bool>& OnCloseDialogue();
    // State, for the scene's components and tests.
    static bool positive();
    static void SetPositive(bool p);
    static DialogState is_shown();
    static int closed_val();
    static int negative_val();
    static int positive_val();
    static float last_time();
    static float time_interval();
    static bool IsRatePending();
    static bool IsAskingGrownUp();
    static const std::map<Language, LocalisedData>& localised_data();
    static engine::GameObject* rate_me_panel();

private:
    struct State;
    static State& S();
    static engine::Routine DelayedRateClicked();
    static void Finish(bool positive);
    static inline engine::Static<std::shared_ptr<State>> state_;
};

class RataMeBaseOffer : public SceneOfferBase {
public:
    int priority() override { return 50; }
    bool IsEmpty() override;
    bool CanBeShown(const std::string& current_scene) override;
    OfferReply OnShow(const std::string& current_scene) override;
    virtual bool ExtraConditions(const std::string& current_scene, const std::string& target_scene) {
        return true;
    }
    virtual void OnShowDialog(const std::string& current_scene, const std::string& target_scene) {}
    virtual bool IsCanBeShown(const std::string& current_scene) { return true; }
    void OnCloseDialog(bool positive);
};

class RateMeOffer : public RataMeBaseOffer {
public:
    static constexpr const char* count_pref = "CountShowRateMe";
    static constexpr int max_showings = 3;
    std::set<std::string> rate_me_after_end{"Scene5", "Scene9"};

    std::set<std::string> SceneSet() override { return rate_me_after_end; }
    std::string OfferScene() override { return "RateMeScene"; }
    std::string OfferName() const override { return "RateMeOffer"; }
    bool CanBeShown(const std::string& current_scene) override;
    OfferReply OnClose() override { return OfferReply::Skipped; }
};

// The dialogue's dim background: fades in, joins the ordered views, plays the voice line and
// answers the back key with the close button's answer.
class PanelScript : public engine::Component, public IOrderedView {
public:
    static constexpr float target_alpha = 0.3921568691730499f;
    bool animate = false;
    engine::Ref<engine::ui::Image> img;
    int order = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    float SetAlpha(float step);
    void ShowBackground();
    void ActivatePanel(bool param);
    void OnVisibilityChanged(bool visible) override;
};

class StarScript : public engine::Component, public engine::ui::IPointerDownHandler {
public:
    static constexpr float dim_alpha = 0.39215687f;
    bool positive = false;
    engine::Ref<engine::ui::Image> starImage;

    static SafeEvent<bool, float>& OnStarClicked();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    virtual void SetActive(bool active);
    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void CheckIfActive(bool positive, float x);

private:
    static inline engine::Static<SafeEvent<bool, float>> clicked_;
};

class RateButtonScript : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    bool ignoreStars = false;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::ui::Button> btn;

    static SafeEvent<>& OnRateClicked();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerClick(engine::ui::PointerEventData& e) override;
    void OnStarPressed(bool positive, float x);

private:
    static inline engine::Static<SafeEvent<>> clicked_;
};

class CloseButton : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    static SafeEvent<>& OnClose();
    void OnPointerClick(engine::ui::PointerEventData& e) override;

private:
    static inline engine::Static<SafeEvent<>> close_;
};

class TextScript : public engine::Component {
public:
    engine::Ref<engine::ui::Text> rateMeText;
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    bool tableSeen_ = false;
};

}  // namespace framework::RateMePlugin
