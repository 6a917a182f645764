#pragma once
// The developer window of developer builds (ZB_DEVTOOLS): six quick taps on a hidden spot
// open an access window over the child's scene; the right code replaces that scene with an
// empty "HiddenInfo" scene holding the window (application, device, ad and rate-me facts,
// controls for ads, banner, music, notifications, stored data and the test overlay), and
// closing it loads the scene that was left. A wrong code leaves the child's scene as it was;
// three lock the window for a while (AccessCode). In a build without the developer tools the
// spot does nothing at all.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventSystem.h"
#include "framework/devtools/HiddenWindowSeams.h"
#include "framework/ui/CanvasConstructor.h"

namespace engine::ui {
class ScrollRect;
}

namespace framework {

inline constexpr bool kDevToolsBuilt = ZB_DEVTOOLS != 0;

class HiddenInformation : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    static constexpr const char* sceneName = "HiddenInfo";
    static constexpr int required_clicks = 5;
    // The taps of one series fall within this many seconds of game time from the first.
    static constexpr float seriesSeconds = 8;

    bool active = true;
    int clicksInRow = 0;

    class AccessWindow : public CanvasConstructor {
    public:
        // The stored form of the code: a salt and the salted hash (AccessCode).
        struct Code {
            std::string salt, hash;
        };
        std::function<void(const std::string&)> OnSuccses;
        engine::Ref<engine::ui::InputField> passwordInput;
        engine::Ref<engine::ui::Text> status;
        engine::Ref<engine::ui::Button> enterButton;
        Code targetValue;
        bool destroyWindowOnSuccses = true;
        std::string succsesArg;

        AccessWindow(Code password, std::function<void(const std::string&)> onSuccses, std::string succsesArg,
                     bool destroyWindowOnSuccses);
        // Checks the field's text; an empty field is no try.
        bool CheckValidPassword();
        bool CheckValidPassword(const std::string& content);
        void DestroyWindow();
        // "Cancel": the child's scene is still there, so closing the window is enough.
        void LoadFirstScene();
        // Shows the lock's countdown and keeps the field shut while it lasts.
        void Refresh();
        static std::shared_ptr<AccessWindow> current();
    };

    class HiddenWindow : public CanvasConstructor, public std::enable_shared_from_this<HiddenWindow> {
    public:
        static constexpr float rightScrollOffset = 25.0f;
        using AdType = devtools_seams::AdType;
        using BannerPosition = devtools_seams::BannerPosition;

        // One ad type's state line.
        class AdListener {
        public:
            AdType type = AdType::Banner;
            engine::Ref<engine::ui::Text> info;
            bool completeCalled = false;
            void OnShown();
            void OnShowFailed(const std::string& error);
            void OnClicked();
            void OnCompleted();
            void OnHidden();
            void Set(const std::string& text);
        };

        std::string backToSceneName;
        engine::Ref<engine::RectTransform> mainContentTran;
        engine::Ref<engine::RectTransform> mainViewTran;
        engine::Ref<engine::ui::ScrollRect> mainScrollRect;
        engine::Ref<engine::ui::Text> infoText;
        float safeAreaTopOffset = 0;
        std::shared_ptr<ChangeToggle> debugToggle, bannerDownToggle, bannerVisibleToggle, musicToggle,
            helperToggle;
        engine::Ref<engine::ui::Image> bannerPlace;
        std::array<engine::Ref<engine::ui::Text>, 4> lastAdInfo, currentAdInfo;
        std::array<std::shared_ptr<AdListener>, 4> adListeners;
        int interstiitalInterval = 0;
        // Height of what is built so far.
        float contentHeight = 0;
        bool built = false;

        HiddenWindow(std::string backToSceneName, engine::RectTransform* parent);
        ~HiddenWindow();
        static engine::ui::Canvas* CreateCanvas(engine::RectTransform*& rectTransform);
        void CloseWindow();
        void CreateUtilsHorizontalView(engine::Transform* parent);
        void CreateGameplayHorizontalView(engine::Transform* parent);
        void CreateAdsControllsHorizontalView(engine::Transform* parent);
        void CreateToolsHorizontalView(engine::Transform* parent);
        static void AddProjectInfo(std::string& builder);
        static void AddAdsInfo(std::string& builder);
        static void AddSceneOffersInfo(std::string& builder);
        // A notification ten seconds ahead (the button quits after it, so it can arrive).
        static void TestPush();
        engine::ui::Text* CreateInfoFiled(const std::string& objName, float lineHeight);
        // Whether a banner at `p` is at the bottom, and where its mirror across the screen is.
        static std::pair<bool, BannerPosition> MirrorBannerPosition(BannerPosition p);
        static std::string TypeName(AdType type);
        void MoveBannerTopBot(bool isBot);
        void PlaceBanner(int column);
        void RefreshBannerPlace();
        void UpdateLastInfo(AdType type);
        void ShowInterstitial();
        void ShowRewarded();
        // The three steps of building, one a frame.
        static engine::Routine Build(std::weak_ptr<HiddenWindow> window);
        void BuildInfo();
        void BuildControls();
        void BuildAdLines();
        static std::shared_ptr<HiddenWindow> current();

    private:
        void Unsubscribe();
        int adEvents_ = 0, bannerEvents_ = 0;
        bool closed_ = false;
    };

    static void ShowAccessWindow();
    static void ShowWindow(const std::string& backToSceneName);
    // Leaves `backToSceneName` for the empty "HiddenInfo" scene and opens the window there.
    static void OpenHiddenScene(const std::string& backToSceneName);
    void ClearCountClicks() { clicksInRow = 0; }
    void OnPointerClick(engine::ui::PointerEventData& e) override;
    // One tap on the spot.
    void Tap();
    void OnDestroy() override;

private:
    engine::RoutineHandle clearCall_;
};

}  // namespace framework
