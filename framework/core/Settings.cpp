/*
 * Turns the JSON settings text into one shared record and derives versions, store links and
 * storage paths from it. The field and enum tables at the top drive the parsing: FromJson looks up
 * each key there, and a value that cannot be read leaves its default in place. The record is
 * loaded on the first call to settings(), and Init and Override both pass its static-awake flag to
 * AwakeStatic. The path code reads the record each time it resolves a root, so a replaced record
 * changes later paths and asking for a path can trigger the load.
 */
#include "framework/core/Settings.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Text.h"
#include "framework/core/AwakeStatic.h"

namespace engine {

template <>
struct EnumNames<framework::TransitionMethod> {
    // The array size is written by hand and must grow with the enum: too many pairs fail to
    // compile, while too few leave trailing entries with an empty name and the value zero.
    static constexpr std::array<std::pair<framework::TransitionMethod, std::string_view>, 3> values{
        {{framework::TransitionMethod::Default, "Default"},
         {framework::TransitionMethod::Tween, "Tween"},
         {framework::TransitionMethod::None, "None"}}};
};
template <>
struct EnumNames<framework::TextFormat> {
    static constexpr std::array<std::pair<framework::TextFormat, std::string_view>, 6> values{
        {{framework::TextFormat::none, "none"},
         {framework::TextFormat::JsonSingleRoot, "JsonSingleRoot"},
         {framework::TextFormat::XmlSingleRoot, "XmlSingleRoot"},
         {framework::TextFormat::Obsolete, "Obsolete"},
         {framework::TextFormat::JsonSeveralRoot, "JsonSeveralRoot"},
         {framework::TextFormat::XmlSeveralRoot, "XmlSeveralRoot"}}};
};
template <>
struct Record<framework::AudioGroupSettings> {
    static void Fields(FieldTable<framework::AudioGroupSettings>& t) {
        t.Field("isMusicLike", &framework::AudioGroupSettings::isMusicLike)
            .Field("isSoloGroup", &framework::AudioGroupSettings::isSoloGroup)
            .Field("volume_multiplier", &framework::AudioGroupSettings::volume_multiplier);
    }
};
template <>
struct Record<framework::QualityLevelSettings> {
    static void Fields(FieldTable<framework::QualityLevelSettings>& t) {
        t.Field("name", &framework::QualityLevelSettings::name)
            .Field("render_scale", &framework::QualityLevelSettings::render_scale)
            .Field("vsync", &framework::QualityLevelSettings::vsync)
            .Field("particle_share", &framework::QualityLevelSettings::particle_share);
    }
};
template <>
struct Record<framework::PathInfo> {
    static void Fields(FieldTable<framework::PathInfo>& t) {
        t.Field("prefix", &framework::PathInfo::prefix).Field("postfix", &framework::PathInfo::postfix);
    }
};
// The strings here are the exact JSON keys FromJson accepts, including the spelling of
// "asssetbundle_pathes"; renaming one makes existing files report an unknown setting. The hotkey
// is absent because FromJson reads it by hand.
template <>
struct Record<framework::ZunoSettingsData> {
    static void Fields(FieldTable<framework::ZunoSettingsData>& t) {
        using D = framework::ZunoSettingsData;
        t.Field("android_policy_url", &D::android_policy_url)
            .Field("ios_policy_url", &D::ios_policy_url)
            .Field("android_terms_url", &D::android_terms_url)
            .Field("ios_terms_url", &D::ios_terms_url)
            .Field("click_btn_sound", &D::click_btn_sound)
            .Field("audio_controller_debug", &D::audio_controller_debug)
            .Field("audio_standard_lang", &D::audio_standard_lang)
            .Field("audio_groups", &D::audio_groups)
            .Field("scene_loader_debug", &D::scene_loader_debug)
            .Field("transition_duration", &D::transition_duration)
            .Field("first_scene_name", &D::first_scene_name)
            .Field("video_player_scene_name", &D::video_player_scene_name)
            .Field("transition_method", &D::transition_method)
            .Field("available_languages", &D::available_languages)
            .Field("localized_local_storage", &D::localized_local_storage)
            .Field("locale_text_format", &D::locale_text_format)
            .Field("localized_text_path", &D::localized_text_path)
            .Field("asset_bundle_storage_enabled", &D::asset_bundle_storage_enabled)
            .Field("global_bundle_storage_path", &D::global_bundle_storage_path)
            .Field("custom_global_assets_version", &D::custom_global_assets_version)
            .Field("asssetbundle_pathes", &D::asssetbundle_pathes)
            .Field("experimental_logic", &D::experimental_logic)
            .Field("portrait_orientation_only", &D::portrait_orientation_only)
            .Field("static_awake_initialization", &D::static_awake_initialization)
            .Field("locking_capture_aspects", &D::locking_capture_aspects)
            .Field("store_page_url", &D::store_page_url)
            .Field("minimum_app_version", &D::minimum_app_version)
            .Field("quality_levels", &D::quality_levels)
            .Field("hidden_info_code_salt", &D::hidden_info_code_salt)
            .Field("hidden_info_code_hash", &D::hidden_info_code_hash);
    }
};

}  // namespace engine

namespace framework {

// Only the three constants have names of their own; index 3, for example, gives "Id 3".
std::string AudioGroupSettings::GetDefaultNameGroup(int index) {
    switch (index) {
        case FX:
            return "FX";
        case VOICE:
            return "VOICE";
        case MUSIC:
            return "MUSIC";
        default:
            return "Id " + std::to_string(index);
    }
}

// ---- settings -----------------------------------------------------------------------

ZunoSettingsData ZunoSettings::FromJson(const std::string& text, const std::string& fileName) {
    // Starts from the defaults, so text that does not parse or is not an object returns them
    // whole.
    ZunoSettingsData data;
    engine::Json j;
    try {
        j = engine::Json::parse(text);
    } catch (const std::exception& e) {
        engine::Debug::LogError(fileName + ": not valid JSON (" + std::string(e.what()) +
                                "); using the defaults");
        return data;
    }
    if (!j.is_object()) {
        engine::Debug::LogError(fileName + ": the settings must be a JSON object; using the defaults");
        return data;
    }
    const auto& fields = engine::detail::RecordFields<ZunoSettingsData>();
    engine::LoadContext ctx;
    ctx.file = fileName;
    // Each field on its own: a bad one is reported and keeps its default.
    for (auto it = j.begin(); it != j.end(); ++it) {
        ctx.field = it.key();
        // Handled before the table lookup because it is stored as a key name. A value that is not
        // a string counts as KeyCode::None, and None is reported and leaves the default, so the
        // hotkey cannot be switched off this way.
        if (it.key() == "resized_capture_hotkey") {
            engine::KeyCode k =
                it->is_string() ? engine::KeyCodeFromName(it->get<std::string>()) : engine::KeyCode::None;
            if (k == engine::KeyCode::None)
                engine::Debug::LogError(fileName +
                                        ": resized_capture_hotkey: expected a key name such as \"F12\"");
            else
                data.resized_capture_hotkey = k;
            continue;
        }
        const engine::FieldInfo* f = nullptr;
        for (auto& x : fields)
            if (x.name == it.key()) f = &x;
        if (!f) {
            engine::Debug::LogError(fileName + ": " + it.key() + ": unknown setting; ignored");
            continue;
        }
        // The field is read into a copy, and only a completed read is moved back. A read that
        // throws halfway, say in the third entry of a list, therefore cannot leave a half-filled
        // field in data.
        ZunoSettingsData probe = data;
        try {
            f->read(&probe, *it, ctx);
            data = std::move(probe);
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string(e.what()) + "; keeping the default");
        }
    }
    // A first scene the build does not have would leave the start on a black screen, and the
    // start-up scene itself (build index 0) would keep the game there for good.
    const ZunoSettingsData defaults;
    // The check runs only when the name was changed, an engine exists and the build has the
    // default scene. Without these there is either nothing to look the name up in or no valid
    // scene to fall back to.
    if (data.first_scene_name != defaults.first_scene_name && engine::Engine::Current() &&
        engine::SceneManager::GetBuildIndexByName(defaults.first_scene_name) >= 0) {
        const int index = engine::SceneManager::GetBuildIndexByName(data.first_scene_name);
        // A negative index means the scene is missing and 0 is the start-up scene, so the first
        // acceptable index is 1.
        if (index <= 0) {
            engine::Debug::LogError(
                fileName + ": first_scene_name: " +
                (index < 0 ? "no scene \"" + engine::Excerpt(data.first_scene_name) + "\" in the build"
                           : "\"" + data.first_scene_name + "\" is the start-up scene itself") +
                "; keeping the default \"" + defaults.first_scene_name + "\"");
            data.first_scene_name = defaults.first_scene_name;
        }
    }
    return data;
}

// Stores a record even when the resource is missing, which is what lets settings() dereference the
// container right after calling this. The parsing must not call settings() itself: the container
// is still empty then, and Init would start again without end.
void ZunoSettings::Init() {
    auto data = std::make_shared<ZunoSettingsData>();
    if (auto asset = engine::Resources::Store().Load(typeid(engine::TextAsset), "ProjectSettings", false)) {
        auto* text = dynamic_cast<engine::TextAsset*>(asset.get());
        *data = FromJson(text->text, "ProjectSettings.json");
    } else {
        engine::Debug::LogWarning("ProjectSettings.json is not in the resource folder; using the defaults");
    }
    *container_ = data;
    // Has to follow every replacement of the record, as in Override; otherwise AwakeStatic would
    // keep the switch of the previous one.
    AwakeStatic::SetEnabled(data->static_awake_initialization);
}

// The returned reference points into the record held by the container. Init and Override replace
// that record, so copy values that must outlive such a call.
const ZunoSettingsData& ZunoSettings::settings() {
    if (!*container_) Init();
    return **container_;
}

// Takes its own copy, so later changes to the argument do not reach the settings.
void ZunoSettings::Override(const ZunoSettingsData& data) {
    *container_ = std::make_shared<ZunoSettingsData>(data);
    AwakeStatic::SetEnabled(data.static_awake_initialization);
}

// A player follows the project setting alone; in the editor the editor's own switch must be on as
// well.
bool ZunoSettings::AllowedAssetBundles() {
    if (!engine::Application::isEditor()) return settings().asset_bundle_storage_enabled;
    return settings().asset_bundle_storage_enabled && editor().allow_asset_bundles_in_editor;
}

// The custom number has two special values: without_version_folder gives 1, and 0 derives the
// number from the application version, so "1.2.3" gives 123. Another value, such as 7, is returned
// as it is.
uint32_t ZunoSettingsData::global_assets_version() const {
    if (custom_global_assets_version == PathInfo::without_version_folder) return 1;
    if (custom_global_assets_version == 0) return ConstSettings::GetVersionNumber();
    return custom_global_assets_version;
}

std::string ZunoSettingsData::global_assets_version_folder() const {
    // Tested here too because global_assets_version() answers 1 for this value, which would add a
    // folder named "1" instead of none.
    if (custom_global_assets_version == PathInfo::without_version_folder) return "";
    return std::to_string(global_assets_version());
}

// ---- constants and store links ------------------------------------------------------

std::string ConstSettings::GetApplicationAlias() {
    return GetApplicationAlias(engine::Application::platform());
}

std::string ConstSettings::GetApplicationAlias(engine::RuntimePlatform platform) {
    if (platform != engine::RuntimePlatform::IPhonePlayer) return engine::Application::identifier();
    // On the phone's other store the alias is the store's track id, known only from the
    // store information record, which this build does not have.
    return "";
}

std::string ConstSettings::GetMarketURL(const std::string& app_alias) {
    // An alias of one character is treated like an empty one: the error is logged and callers get
    // an empty link.
    if (app_alias.size() < 2) {
        engine::Debug::LogError("ConstSettings: GetMarketURL( app_alias ) is empty");
        return "";
    }
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::OSXPlayer:
        case engine::RuntimePlatform::WindowsPlayer:
            return "";
        case engine::RuntimePlatform::IPhonePlayer:
            return std::string(app_store_page) + app_alias;
        // Covers the editor platforms as well as Android, so a link built in a desktop editor has
        // the Android form.
        default:
            return "market://details?id=" + app_alias;
    }
}

// Adds campaign tags to the store link. An empty utm_source returns the plain link, and an empty
// medium or campaign is left out. The values are appended without escaping, so they must already
// be fit for a URL.
std::string ConstSettings::GetUTMLink(const std::string& app_alias, const std::string& utm_source,
                                      const std::string& utm_medium, const std::string& utm_campaign,
                                      const std::string& bundleName) {
    std::string market = GetMarketURL(app_alias);
    if (market.empty() || utm_source.empty()) return market;
    auto platform = engine::Application::platform();
    if (platform == engine::RuntimePlatform::IPhonePlayer) {
        // The store page travels as the "link" parameter of the dynamic link, and the tags follow
        // as ordinary parameters of the outer address.
        std::string link = std::string(dynamic_link_host) + app_alias + "?link=" + app_store_page + app_alias;
        if (!bundleName.empty()) link += "&ibi=" + bundleName + "&isi=" + app_alias;
        link += "&utm_source=" + utm_source;
        if (!utm_medium.empty()) link += "&utm_medium=" + utm_medium;
        if (!utm_campaign.empty()) link += "&utm_campaign=" + utm_campaign;
        return link + "&efr=1";
    }
    if (platform == engine::RuntimePlatform::Android) {
        // The referrer value is itself a query string, so its "=" and "&" are written as %3D and
        // %26 to keep it one parameter. Source "s" and medium "m" give
        // referrer=utm_source%3Ds%26utm_medium%3Dm, which decodes to utm_source=s&utm_medium=m.
        std::string link = market + "&referrer=utm_source%3D" + utm_source;
        if (!utm_medium.empty()) link += "%26utm_medium%3D" + utm_medium;
        if (!utm_campaign.empty()) link += "%26utm_campaign%3D" + utm_campaign;
        return link;
    }
    return market;
}

// The alias also serves as the bundle name, and the empty campaign is left out. On IPhonePlayer
// the alias is empty, so GetMarketURL logs its error and the result is an empty string.
std::string ConstSettings::GetApplicationMarketURL() {
    std::string alias = GetApplicationAlias();
    return GetUTMLink(alias, "OpenSelf", "zuno_referral", "", alias);
}

uint32_t ConstSettings::GetVersionNumber() {
    return GetVersionNumber(engine::Application::version());
}

// Joins the digits and ignores everything else: "1.2.3" becomes 123 and "2.0" becomes 20. Text
// without digits, or a number too large for 32 bits, gives 1.
uint32_t ConstSettings::GetVersionNumber(const std::string& version_str) {
    std::string digits;
    for (char c : version_str)
        if (c >= '0' && c <= '9') digits += c;
    // Ten digits are enough for the largest 32-bit value and keep stoull from throwing on
    // overflow. A ten-digit number can still be too large, such as 5000000000, so the value is
    // checked again below.
    if (digits.empty() || digits.size() > 10) return 1;
    unsigned long long v = std::stoull(digits);
    if (v > 4294967295ull) return 1;
    return static_cast<uint32_t>(v);
}

// ---- paths --------------------------------------------------------------------------

static bool StoredLocally(Language lang) {
    for (Language l : ZunoSettings::settings().localized_local_storage)
        if (l == lang) return true;
    return false;
}

static std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 may have.
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// On false the language is stored locally and root is left untouched. True does not promise a
// usable root: it can be empty when the prefix or the global storage path is, and Path then takes
// its local branch.
bool PathInfo::GetRoot(Language lang, bool allow_local_lang, std::string& root) const {
    if (allow_local_lang && StoredLocally(lang)) return false;
    root = prefix == main_project_folder ? ZunoSettings::settings().global_bundle_storage_path : prefix;
    return true;
}

// Differs from GetRoot in two ways: an empty prefix gives false, and local storage shortens the
// root instead of refusing it.
bool PathInfo::GetRootForResource(Language lang, bool allow_local_lang, bool force_local,
                                  std::string& root) const {
    if (prefix.empty()) return false;  // no root of its own
    std::string r =
        prefix == main_project_folder ? ZunoSettings::settings().global_bundle_storage_path : prefix;
    if (force_local || (allow_local_lang && StoredLocally(lang))) {
        // Keep only what follows the second-to-last separator.
        size_t last = r.rfind('/');
        // "a/b/c/" becomes "c/" and "a/b/c" becomes "b/c"; a root with fewer than two separators
        // stays whole. The test for position 0 matters because last - 1 would wrap to the largest
        // size_t, and the search would find the same separator again.
        size_t second = last == std::string::npos || last == 0 ? std::string::npos : r.rfind('/', last - 1);
        if (second != std::string::npos) r = r.substr(second + 1);
    }
    root = r;
    return true;
}

// Fills in the streaming assets folder, the running platform and the configured version, and lets
// locally stored languages skip the root.
std::string PathInfo::Path(Language lang) const {
    return Path(lang, engine::Application::streamingAssetsPath(),
                GetPlatformFolderName(engine::Application::platform()),
                ZunoSettings::settings().global_assets_version_folder(), false, true);
}

std::string PathInfo::Path(Language lang, const std::string& platform, const std::string& version,
                           bool) const {
    return Path(lang, engine::Application::streamingAssetsPath(), platform, version, false, true);
}

// Builds root, platform, version, language and postfix in that order. The local branch uses
// local_root instead and has no version folder. With root "r/", platform "AndroidBundles", version
// "3", no language and postfix "x" the result is "r/AndroidBundles/3/x".
std::string PathInfo::Path(Language lang, const std::string& local_root, const std::string& platform,
                           const std::string& version, bool, bool allow_local_lang) const {
    std::string root;
    bool has = GetRoot(lang, allow_local_lang, root);
    std::string result;
    if (has && !root.empty()) {
        // No separator is added after the root, so a configured root must end with its own; "r"
        // would give "rAndroidBundles/".
        result = root;
        if (!platform.empty()) result += platform + "/";
        if (!version.empty()) result += version + "/";
    } else {
        if (!local_root.empty()) result += local_root + "/";
        if (!platform.empty()) result += platform + "/";
    }
    // The language name runs straight into the postfix, so a postfix meant as a subfolder or file
    // has to begin with "/".
    if (lang != Language::None) result += Lower(LanguageName(lang));
    return result + postfix;
}

std::string PathInfo::PathResource(Language lang, bool allow_local_lang, bool force_local) const {
    std::string root;
    // The result can be ignored: on false root stays empty, and the path is just the language and
    // the postfix.
    GetRootForResource(lang, allow_local_lang, force_local, root);
    std::string result = root;
    if (lang != Language::None) result += Lower(LanguageName(lang));
    return result + postfix;
}

bool PathInfo::IsHttps(Language lang, bool allow_local_lang) const {
    std::string root;
    return GetRoot(lang, allow_local_lang, root) && root.rfind("https://", 0) == 0;
}

// The exact opposite of IsHttps for the same arguments; a change to one test must be made in both.
bool PathInfo::IsLocal(Language lang, bool allow_local_lang) const {
    std::string root;
    return !GetRoot(lang, allow_local_lang, root) || root.rfind("https://", 0) != 0;
}

static int32_t StringHash(const std::string& s) {
    // A fixed, platform-independent string hash (FNV-1a folded to 32 bits).
    uint32_t h = 2166136261u;
    // Reading the bytes as unsigned keeps characters above 127 from being sign-extended, which
    // would change the hash between platforms. The unsigned multiplication wraps by definition.
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

// Combines both parts in unsigned arithmetic, where wrapping is defined. It uses the same two
// fields as operator==, so equal paths have equal hashes; a field added to one belongs in the
// other.
int32_t PathInfo::GetHashCode() const {
    uint32_t h = static_cast<uint32_t>(StringHash(postfix)) -
                 static_cast<uint32_t>(StringHash(prefix)) * 1521134295u + 1637367427u;
    return static_cast<int32_t>(h);
}

// Editor and player of the same desktop system share one folder, so both find the same bundles.
// Android gives "AndroidBundles"; a platform outside the list uses the engine's name for it.
std::string PathInfo::GetPlatformFolderName(engine::RuntimePlatform platform) {
    using P = engine::RuntimePlatform;
    switch (platform) {
        case P::OSXEditor:
        case P::OSXPlayer:
            return std::string(osx_standalone_unified) + postfix_bundles;
        case P::WindowsEditor:
        case P::WindowsPlayer:
            return std::string(windows_standalone_unified) + postfix_bundles;
        case P::IPhonePlayer:
            return std::string(ios_unified) + postfix_bundles;
        case P::Android:
            return std::string(android_unified) + postfix_bundles;
        default:
            return engine::RuntimePlatformName(platform) + postfix_bundles;
    }
}

}  // namespace framework
