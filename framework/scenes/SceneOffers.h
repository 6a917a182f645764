#pragma once
// Scene offers: asked at every scene switch, once the screen is covered, whether they want
// to show a scene of their own or a full-screen ad first.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace framework {

enum class OfferReply : uint8_t { Skipped = 0, ShownNoAds = 1, ShowWithAds = 2 };

class ISceneOffer {
public:
    virtual ~ISceneOffer() = default;
    virtual bool IsEmpty() = 0;
    virtual bool IsValid() = 0;
    virtual int priority() = 0;
    virtual OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) = 0;
    virtual std::vector<std::string> ScenesList() = 0;
    // The offer's own scene; empty when it has none.
    virtual std::string OfferScene() = 0;
    // Class name for log lines.
    virtual std::string OfferName() const = 0;
};
using SceneOfferPtr = std::shared_ptr<ISceneOffer>;

// Offers created once when the registry is first used (the marked offer classes).
class SceneOfferFactories {
public:
    using Factory = std::function<SceneOfferPtr()>;
    static bool Register(std::string className, Factory f);
    struct Entry {
        std::string className;
        Factory create;
    };
    static const std::vector<Entry>& All();
};

class SceneOfferBase : public ISceneOffer, public std::enable_shared_from_this<SceneOfferBase> {
public:
    static constexpr float default_interval = 65.0f;
    float last_show_time = std::numeric_limits<float>::lowest();
    bool allowOnSameScene = false;

    OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
    std::vector<std::string> ScenesList() override;
    bool IsValid() override { return true; }
    bool IsEmpty() override;
    virtual std::set<std::string> SceneSet() = 0;
    virtual bool CanBeShown(const std::string& current_scene);
    virtual float Interval(const std::string& current_scene) { return default_interval; }
    virtual OfferReply OnShow(const std::string& current_scene) { return OfferReply::ShownNoAds; }
    // To be called when what the offer showed is finished.
    virtual void OnComplete();
    virtual OfferReply OnClose() { return OfferReply::Skipped; }

    std::string target_scene() const;
    bool IsDelayShowPassed(const std::string& current_scene);
    bool IsInvalidOfferScene(const std::string& scene_name);
    bool IsInvalidScenesList(const std::vector<std::string>& scenes_list);
    bool SceneExistInBuild(const std::string& scene_name);
};

class SceneOfferExtension {
public:
    static void CompleteOffer(ISceneOffer* offer);
};

class SleeplessSceneBaseOffer : public ISceneOffer {
public:
    int priority() override { return 80; }
    virtual bool IsNeverSleepScreen() { return false; }
    bool IsValid() override;
    bool IsEmpty() override;
    OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
    virtual bool IsNotSleep(const std::string& target_scene);
    std::string OfferScene() override { return ""; }
    static void SetSleepTimeout(bool neverSleep);
};

class SleeplessSceneOffer : public SleeplessSceneBaseOffer {
public:
    std::set<std::string> slepless_scenes;
    std::vector<std::string> ScenesList() override { return {slepless_scenes.begin(), slepless_scenes.end()}; }
    std::string OfferName() const override { return "SleeplessSceneOffer"; }
};

}  // namespace framework
