#pragma once
// Buttons that leave the game (policy and terms pages, the maker's site) are shown only while
// nothing covers them: they join the ordered views, a static link at the very bottom layer,
// others on top. Whatever they open, they open behind the grown-ups' gate.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/PersistentEvent.h"
#include "engine/core/Statics.h"
#include "framework/ui/ClickBases.h"
#include "framework/ui/OrderedViews.h"

namespace framework {

class IExternalLinkView {
public:
    virtual ~IExternalLinkView() = default;
    virtual bool IsStatic() = 0;
    virtual void Show(bool param) = 0;
};

class ExternalLinksManager {
public:
    static constexpr int static_layer = -1000;

    // Stands for one link in the ordered views; two adapters of one view are equal.
    class ExternalLinkOrderedView : public IOrderedView {
    public:
        explicit ExternalLinkOrderedView(IExternalLinkView* v) : view(v) {}
        IExternalLinkView* view = nullptr;
        void OnVisibilityChanged(bool visible) override;
        bool EqualsView(const IOrderedView& other) const override;
    };

    static void AddLink(IExternalLinkView* externalLink);
    static void DeleteLink(IExternalLinkView* externalLink);

private:
    struct Entry {
        std::unique_ptr<ExternalLinkOrderedView> adapter;
        std::shared_ptr<engine::ObjectLife> life;  // the view's, when it is a world object
        bool registered = false;
    };
    static ExternalLinkOrderedView* AdapterFor(IExternalLinkView* view, bool create);
    static inline engine::Static<std::shared_ptr<std::vector<Entry>>> entries_;
};

// A scene object that is one link: its events show and hide the link's buttons.
class ExternalLinkComponent : public engine::Component, public IExternalLinkView {
public:
    bool is_static = false;
    engine::PersistentEvent<> OnExternalLinkShow, OnExternalLinkHide;

    void OnEnable() override;
    void OnDisable() override;
    bool IsStatic() override { return is_static; }
    void Show(bool param) override;
    virtual bool CreateLink() { return true; }
    virtual bool DestroyLink() { return true; }
};

// Opens the policy or terms page of the settings for this platform; without an address the
// button takes itself away.
class OpenPolicyURL : public PointerClickBase {
public:
    bool openTermsOfUse = false;
    void Start() override;
    std::string GetURL() const;
    void Click(engine::ui::PointerEventData& e) override;
};

class OpenURL : public PointerClickBase {
public:
    std::string URL = "https://zunostudio.example/";
    std::string overrideForIOS;
    std::string Target() const;
    void Click(engine::ui::PointerEventData& e) override;
};

}  // namespace framework
