/*
 * Connects link views to the ordered views through adapters, one for each live view. Enabling a
 * link component adds its adapter and disabling takes it out; a visibility change travels back
 * through the adapter to Show, which fires the scene's show or hide event. The adapters sit in one
 * shared list that outlasts each registration, so a link switched off and on again gets the same
 * adapter. The click buttons are independent of this: they pick an address for the platform and
 * hand it to the gate.
 */
#include "framework/services/ExternalLinks.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "framework/core/Settings.h"
#include "framework/ui/GrownUpGate.h"

namespace framework {

void ExternalLinksManager::ExternalLinkOrderedView::OnVisibilityChanged(bool visible) {
    if (view) view->Show(visible);
}

// Two adapters match when they wrap the same pointer; the cast gives null for another kind of
// view, which therefore never matches.
bool ExternalLinksManager::ExternalLinkOrderedView::EqualsView(const IOrderedView& other) const {
    auto* o = dynamic_cast<const ExternalLinkOrderedView*>(&other);
    return o && o->view == view;
}

// The returned pointer stays good while the list grows, because an entry owns its adapter on the
// heap and only the entry moves.
ExternalLinksManager::ExternalLinkOrderedView* ExternalLinksManager::AdapterFor(IExternalLinkView* view,
                                                                                bool create) {
    auto& list = *entries_;
    if (!list) list = std::make_shared<std::vector<Entry>>();
    // An adapter is freed only once its view is a destroyed object out of the ring: the ring
    // may still be telling an adapter that was just removed.
    std::erase_if(*list, [](const Entry& e) { return !e.registered && e.life && !e.life->ptr; });
    // A new object can be given the address of a destroyed one, so an entry whose view is dead is
    // passed over even when the pointer matches.
    for (auto& e : *list)
        if (e.adapter->view == view && (!e.life || e.life->ptr)) return e.adapter.get();
    if (!create) return nullptr;
    Entry e;
    e.adapter = std::make_unique<ExternalLinkOrderedView>(view);
    // A view that is no world object has no life to watch: its entry is found by address alone and
    // the sweep above never frees it.
    if (auto* o = dynamic_cast<engine::Object*>(view)) e.life = o->Life();
    list->push_back(std::move(e));
    return list->back().adapter.get();
}

void ExternalLinksManager::AddLink(IExternalLinkView* externalLink) {
    if (!externalLink) {
        engine::Debug::LogError("ExternalLink Views: You trying add is NULL");
        return;
    }
    ExternalLinkOrderedView* a = AdapterFor(externalLink, true);
    for (auto& e : **entries_)
        if (e.adapter.get() == a) e.registered = true;
    OrderedViewsManager::AddView(a, externalLink->IsStatic() ? static_layer : 0);
}

void ExternalLinksManager::DeleteLink(IExternalLinkView* externalLink) {
    if (!externalLink) {
        engine::Debug::LogError("ExternalLink Views: You trying delete is NULL");
        return;
    }
    // Looking up without creating makes deleting an unknown link a quiet no-op.
    ExternalLinkOrderedView* a = AdapterFor(externalLink, false);
    if (!a) return;
    for (auto& e : **entries_)
        if (e.adapter.get() == a) e.registered = false;
    // The adapter stays in the list, unregistered, for the next AddLink or for a later sweep.
    OrderedViewsManager::RemoveView(a);
}

// ---- the link component ---------------------------------------------------------------

void ExternalLinkComponent::OnEnable() {
    // A subclass can return false from CreateLink to stay out of the ordered views.
    if (CreateLink()) ExternalLinksManager::AddLink(this);
}

void ExternalLinkComponent::OnDisable() {
    if (DestroyLink()) ExternalLinksManager::DeleteLink(this);
}

void ExternalLinkComponent::Show(bool param) {
    if (param)
        OnExternalLinkShow.Invoke();
    else
        OnExternalLinkHide.Invoke();
}

// ---- buttons --------------------------------------------------------------------------

void OpenPolicyURL::Start() {
    if (GetURL().empty()) gameObject()->SetActive(false);
}

// Platforms other than the iPhone, desktop ones included, get the Android addresses.
std::string OpenPolicyURL::GetURL() const {
    const ZunoSettingsData& s = ZunoSettings::settings();
    if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer)
        return openTermsOfUse ? s.ios_terms_url : s.ios_policy_url;
    return openTermsOfUse ? s.android_terms_url : s.android_policy_url;
}

void OpenPolicyURL::Click(engine::ui::PointerEventData&) {
    std::string url = GetURL();
    if (!url.empty()) GrownUpGate::OpenURL(url);
}

// An empty override falls back to the common URL.
std::string OpenURL::Target() const {
    if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer && !overrideForIOS.empty())
        return overrideForIOS;
    return URL;
}

void OpenURL::Click(engine::ui::PointerEventData&) {
    std::string url = Target();
    if (!url.empty()) GrownUpGate::OpenURL(url);
}

// The field names are strings of their own, so renaming a C++ member does not rename the
// registered field.
void RegisterExternalLinks() {
    engine::RegisterComponent<ExternalLinkComponent>("ExternalLinkComponent", [](auto& t) {
        t.Field("is_static", &ExternalLinkComponent::is_static)
            .Field("OnExternalLinkShow", &ExternalLinkComponent::OnExternalLinkShow)
            .Field("OnExternalLinkHide", &ExternalLinkComponent::OnExternalLinkHide);
    });
    engine::RegisterComponent<OpenPolicyURL>(
        "OpenPolicyURL", [](auto& t) { t.Field("openTermsOfUse", &OpenPolicyURL::openTermsOfUse); });
    engine::RegisterComponent<OpenURL>("OpenURL", [](auto& t) {
        t.Field("URL", &OpenURL::URL).Field("overrideForIOS", &OpenURL::overrideForIOS);
    });
}

}  // namespace framework
