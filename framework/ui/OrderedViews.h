#pragma once
// Overlays that compete for the screen (dialog and warning panels, the banner, link buttons)
// register here with a layer number; only the views of the highest layer are visible, and
// none while a full-screen ad is on screen. Views are told to show or hide and decide how.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/PersistentEvent.h"
#include "engine/core/Statics.h"

namespace framework {

class IOrderedView {
public:
    virtual ~IOrderedView() = default;
    virtual void OnVisibilityChanged(bool visible) = 0;
    // Views may define their own equality; identity by default.
    virtual bool EqualsView(const IOrderedView& other) const { return this == &other; }
};

class OrderedViewsManager {
public:
    // One registered view. The nodes form a ring sorted by layer from `first` (lowest) to
    // `last` (highest).
    class ViewNode {
    public:
        int order = 0;
        IOrderedView* value = nullptr;
        ViewNode* prev = nullptr;
        ViewNode* next = nullptr;

        // The node below, or null from the bottom node (the ring does not wrap here).
        ViewNode* Previous() const;
        ViewNode* InsertBefore(IOrderedView* v, int layer);
        ViewNode* InsertAfter(IOrderedView* v, int layer);
        // False (logged, node dropped) when the view failed.
        bool TryVisibilityChange(bool visible);
        void Delete(bool refresh);
        bool deleted() const { return deleted_; }
        // False once a view that is a world object was destroyed without leaving the ring.
        bool Alive() const;

    private:
        friend class OrderedViewsManager;
        std::shared_ptr<engine::ObjectLife> life_;  // the world object's life, when the view is one
        bool isObject_ = false;
        bool deleted_ = false;
    };

    static void AddView(IOrderedView* view, int order);
    static void RemoveView(IOrderedView* view);
    static void SetVisibility(bool visible);
    static void OnFullscreenAdVisibilityChanged(bool adVisible);
    static void Refresh(bool simple);

    static ViewNode* last();
    static ViewNode* first();
    static bool global_visible();
    // The views from the bottom to the top.
    static std::vector<IOrderedView*> Views();
    static int LayerOf(const IOrderedView* view);  // 0 when not registered

private:
    struct Ring;
    static Ring& R();
    static ViewNode* NewNode(IOrderedView* v, int layer);
    static void Purge();
    static inline engine::Static<std::shared_ptr<Ring>> ring_;
};

// A scene object shown and hidden by the ordered views: it joins at the top when enabled and
// leaves when disabled or destroyed.
class OrderedSceneObject : public engine::Component, public IOrderedView {
public:
    int order = 0;  // kept for scene data; registration always takes the top
    bool ignoreNext = false;
    engine::PersistentEvent<> OnShown, OnHide;

    void OnVisibilityChanged(bool visible) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace framework
