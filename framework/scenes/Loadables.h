#pragma once
// Loadable resources: content that must finish before the next scene (text tables,
// packages, any asynchronous operation), run while a transition covers the screen.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "framework/scenes/SceneOffers.h"

namespace framework {

class ILoadable {
public:
    virtual ~ILoadable() = default;
    virtual std::string identifier() const = 0;
    virtual bool isDone() const = 0;
    virtual float progress() const = 0;
    // Empty when no byte count is known.
    virtual std::string GetProgressBytesString() const = 0;
    // The routine that loads (or waits for) the content; null when there is none.
    virtual engine::Enumerator GetEnumerator() = 0;
    virtual void Dispose() = 0;
};
using LoadablePtr = std::shared_ptr<ILoadable>;

class LoadableObject : public ILoadable, public ISceneOffer, public std::enable_shared_from_this<LoadableObject> {
public:
    static constexpr uint8_t modeNotLoad = 0, modeLoadAsync = 1, modeLoadForNextScene = 2;

    explicit LoadableObject(std::string identifier) : identifier_(std::move(identifier)) {}
    std::string identifier() const override { return identifier_; }
    bool isDone() const override { return isDone_; }
    std::string GetProgressBytesString() const override;
    engine::Enumerator GetEnumerator() override;
    void Dispose() override { isDone_ = true; }
    virtual engine::Enumerator GetInstruction() = 0;

    void LoadForNextScene();
    void Preload() { LoadForNextScene(); }
    void SetNecessaryAll() { LoadForNextScene(); }
    void LoadAsync();
    void LoadOnZeroScene();
    void SetNecessaryFor(std::vector<std::string> necessary_for_scenes);
    void ClearNecessaryAll();
    bool IsValidURL() const;
    static std::string BytesToString(double current, double total);

    // As a scene offer (attached to target scenes).
    int priority() override { return 40; }
    bool IsEmpty() override { return false; }
    bool IsValid() override { return !isDone_ && dependent_scenes.has_value(); }
    OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
    std::vector<std::string> ScenesList() override { return dependent_scenes.value_or(std::vector<std::string>{}); }
    std::string OfferScene() override { return ""; }
    std::string OfferName() const override { return "LoadableObject"; }

    uint8_t loadMode = modeNotLoad;
    bool loadPrepared = false;
    std::optional<std::vector<std::string>> dependent_scenes;
    int64_t content_length = 0;

protected:
    std::string identifier_;
    bool isDone_ = false;
    engine::RoutineHandle asyncLoad_;  // the load LoadAsync started, if any
    engine::Routine DefaultLoader(std::shared_ptr<LoadableObject> self);
};

// A loadable made from any routine; its progress is a sawtooth for routines that cannot
// tell theirs.
class LoadableEnumerator : public LoadableObject {
public:
    LoadableEnumerator(std::string identifier, engine::Enumerator routine)
        : LoadableObject(std::move(identifier)), instruction(std::move(routine)) {}
    float progress() const override;
    engine::Enumerator GetInstruction() override { return instruction; }
    engine::Enumerator instruction;
};

// Waits each frame while a loadable is not done, and no longer than the routine that loads
// it runs (a load that failed ends its routine without finishing).
class WaitUntilDone : public engine::IEnumerator {
public:
    explicit WaitUntilDone(std::shared_ptr<ILoadable> l) : loadable(std::move(l)) {}
    WaitUntilDone(std::shared_ptr<ILoadable> l, engine::RoutineHandle loader)
        : loadable(std::move(l)), loader(std::move(loader)), watchLoader(true) {}
    bool MoveNext() override {
        if (!loadable || loadable->isDone()) return false;
        return !watchLoader || loader.IsRunning();
    }
    engine::YieldInstruction Current() const override { return nullptr; }
    std::shared_ptr<ILoadable> loadable;
    engine::RoutineHandle loader;
    bool watchLoader = false;
};

// Wraps one engine asynchronous operation.
class LoadableAsyncOperation : public ILoadable, public engine::IEnumerator,
                               public std::enable_shared_from_this<LoadableAsyncOperation> {
public:
    explicit LoadableAsyncOperation(engine::AsyncOperationPtr op);
    std::string identifier() const override { return hashCode; }
    bool isDone() const override { return disposed || (operation && operation->isDone); }
    float progress() const override { return operation ? operation->progress : 1.0f; }
    std::string GetProgressBytesString() const override { return ""; }
    engine::Enumerator GetEnumerator() override;
    void Dispose() override { disposed = true; }
    LoadableAsyncOperation& OnComplete(std::function<void(engine::AsyncOperation*)> onComplete);
    void LoadForNextScene();
    bool MoveNext() override { return !disposed && operation && !operation->isDone; }
    engine::YieldInstruction Current() const override { return nullptr; }
    void Reset() override { disposed = false; }

    engine::AsyncOperationPtr operation;
    bool disposed = false;
    bool started = false;
    std::string hashCode;
};

class LoadableExtensions {
public:
    static std::shared_ptr<LoadableAsyncOperation> OnComplete(engine::AsyncOperationPtr operation,
                                                              std::function<void(engine::AsyncOperation*)> callback);
};

}  // namespace framework
