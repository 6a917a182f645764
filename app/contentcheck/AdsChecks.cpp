// The ads' content: the ad configuration, its house-ad picture and store addresses, and this
// application's store records.
#include "app/contentcheck/ContentCheck.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/render/Render.h"
#include "framework/ads/LastPageAd.h"
#include "sdk/ads/AdsConfig.h"

namespace contentcheck {

namespace {

// Stops early only when there is no text or no parsed configuration to look at. The later tests do
// not depend on one another, so one run can list several faults.
void AdsConfigCheck(Context& ctx) {
    auto text = engine::Resources::LoadText(sdk::AdsConfig::resource_path);
    if (!text) {
        ctx.Error(std::string("no ad configuration \"") + sdk::AdsConfig::resource_path + "\"");
        return;
    }
    auto config = sdk::AdsConfig::FromJson(text->text, std::string(sdk::AdsConfig::resource_path) + ".json");
    // Messages logged since the check began are reported before the null test, so that reasons
    // logged while parsing are not lost when there is no configuration.
    for (auto& m : ctx.TakeLog())
        ctx.Error(m);
    if (!config) return;
    if (config->allowedTypes == 0) ctx.Error("the ad configuration allows no ad type");
    // The picture is optional: an empty name is skipped, and any other has to load as a sprite.
    if (!config->housePicture.empty() && !engine::Resources::Load<engine::Sprite>(config->housePicture))
        ctx.Error("the house ad's picture \"" + config->housePicture + "\" does not load");
    using framework::StoreText;
    // Pairs each address with the key named in its message. The pointers lead into config, which
    // has to outlive the loop.
    std::pair<const char*, const std::string*> hosts[] = {{"play_store_host", &config->playStoreHost},
                                                          {"app_store_host", &config->appStoreHost},
                                                          {"itunes_host", &config->itunesHost},
                                                          {"link_host", &config->linkHost}};
    for (auto& [name, host] : hosts)
        if (!StoreText::IsHttpsUrl(*host))
            ctx.Error(std::string("last_page_ad.") + name + " is no https address");
    std::pair<const char*, const sdk::LastPageAdContent*> defaults[] = {
        {"default_android", &config->defaultAndroid}, {"default_ios", &config->defaultIos}};
    for (auto& [name, c] : defaults) {
        if (!StoreText::IsHttpsUrl(c->destinationURL))
            ctx.Error(std::string("last_page_ad.") + name + ": the destination is no https address");
        // Unlike the destination, the image and the icon may be left empty; they are tested only
        // when given.
        for (const std::string* url : {&c->imageURL, &c->iconURL})
            if (!url->empty() && !StoreText::IsHttpsUrl(*url))
                ctx.Error(std::string("last_page_ad.") + name + ": a picture is no https address");
    }
}

void StoreInfoCheck(Context& ctx) {
    // Both stores' records are tested in each run, and a record that does not load is reported
    // without keeping the other from its turn.
    for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer}) {
        auto info = framework::ApplicationInfo::GetCurrentFromResources(platform);
        const char* name =
            platform == engine::RuntimePlatform::Android ? "AndroidAppStoreInfo" : "iOSAppStoreInfo";
        if (!info) {
            ctx.Error(std::string(name) + " does not load");
            continue;
        }
        // The form of the account id depends on the platform, while the bundle id has to pass the
        // same test for both.
        if (!framework::StoreText::IsAccountId(info->accountId(), platform))
            ctx.Error(std::string(name) + ": artistId \"" + info->accountId() + "\" is no store account id");
        if (!framework::StoreText::IsAndroidAppId(info->bundleId))
            ctx.Error(std::string(name) + ": bundleId \"" + info->bundleId + "\" is no application id");
    }
}

}  // namespace

// The first text of each entry is the name that Run compares with its list of wanted checks.
std::vector<Check> AdsChecks() {
    return {
        {"ads", "the ad configuration reads cleanly, its house-ad picture loads, its addresses are https",
         AdsConfigCheck},
        {"store info", "this application's store records load with a valid account and application id",
         StoreInfoCheck},
    };
}

}  // namespace contentcheck
