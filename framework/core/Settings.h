/*
 * Holds the project settings with their built-in defaults, and describes storage paths and store
 * links that depend on them. ZunoSettings owns the single loaded record and hands it out
 * read-only, loading it when first asked. PathInfo keeps only a prefix and a postfix and resolves
 * them against that record when a path is requested, so a path object may be created before the
 * settings are loaded. ConstSettings keeps no state and works from the running application's
 * platform, identifier and version.
 */
#pragma once
// The framework settings record, loaded once from the resource "ProjectSettings" (JSON),
// the platform constants and store-link builders, and the storage-path descriptor.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Statics.h"
#include "framework/localization/Language.h"

namespace framework {

// A new value also needs its name, and a larger array, in the EnumNames table of Settings.cpp; the
// same goes for TextFormat.
enum class TransitionMethod { Default = 0, Tween = 1, None = 2 };
enum class TextFormat : uint8_t { none = 0, JsonSingleRoot = 1, XmlSingleRoot = 2, Obsolete = 3, JsonSeveralRoot = 4, XmlSeveralRoot = 5 };

struct AudioGroupSettings {
    // Indexes of the groups that GetDefaultNameGroup knows by name.
    static constexpr int FX = 0, VOICE = 1, MUSIC = 2;
    bool isMusicLike = false;
    bool isSoloGroup = false;
    float volume_multiplier = 1.0f;
    static std::string GetDefaultNameGroup(int index);
};

// One quality level of the engine: its name and drawing choices (engine::QualityLevel).
struct QualityLevelSettings {
    std::string name;
    float render_scale = 1.0f;
    bool vsync = true;
    float particle_share = 1.0f;
};

// A storage location in two parts. The prefix decides the root: main_project_folder stands for the
// global storage path of the settings, an empty prefix means no root, and other text is the root
// itself.
class PathInfo {
public:
    static constexpr const char* postfix_bundles = "Bundles";
    static constexpr const char* osx_standalone_unified = "StandaloneOSX";
    static constexpr const char* windows_standalone_unified = "StandaloneWindows";
    static constexpr const char* android_unified = "Android";
    static constexpr const char* ios_unified = "iOS";
    static constexpr const char* separator = "/";
    // A marker to compare with, replaced by the configured path when a root is resolved; it does
    // not appear as a folder name.
    static constexpr const char* main_project_folder = "main";
    // The largest 32-bit value is reserved to mean "no version folder", so it cannot serve as a
    // real version number.
    static constexpr uint32_t without_version_folder = 4294967295u;

    std::string prefix;
    std::string postfix;

    PathInfo() = default;
    PathInfo(std::string prefix_, std::string postfix_) : prefix(std::move(prefix_)), postfix(std::move(postfix_)) {}
    // A string literal as the second argument selects this overload, because a pointer converts to
    // bool before it converts to std::string: PathInfo("a", "b") has an empty prefix and the
    // postfix "a". Pass std::string objects to set both parts.
    PathInfo(std::string postfix_, bool unique) : prefix(unique ? "" : main_project_folder), postfix(std::move(postfix_)) {}

    // Null (nullopt-like: `ok` false) when the language is stored locally.
    bool GetRoot(Language lang, bool allow_local_lang, std::string& root) const;
    bool GetRootForResource(Language lang, bool allow_local_lang, bool force_local, std::string& root) const;
    std::string Path(Language lang) const;
    std::string Path(Language lang, const std::string& platform, const std::string& version, bool allow_editor_redirect) const;
    std::string Path(Language lang, const std::string& local_root, const std::string& platform, const std::string& version,
                     bool allow_editor_redirect, bool allow_local_lang) const;
    std::string PathResource(Language lang, bool allow_local_lang, bool force_local) const;
    bool IsHttps(Language lang, bool allow_local_lang) const;
    bool IsLocal(Language lang, bool allow_local_lang) const;
    // True for an empty prefix and for a custom one alike, since only the main marker counts as
    // shared.
    bool IsUnique() const { return prefix != main_project_folder; }
    // Overwrites the prefix in both cases, so a custom root is lost even when the path was already
    // unique.
    void SetUnique(bool unique) { prefix = unique ? "" : main_project_folder; }
    bool operator==(const PathInfo& o) const { return prefix == o.prefix && postfix == o.postfix; }
    int32_t GetHashCode() const;
    // Shows the root, if there is one, followed by the postfix, without platform, version or
    // language. It reads the settings, so even logging a path can load them.
    std::string ToString() const { return Path(Language::None, "", "", "", false, true); }
    static std::string GetPlatformFolderName(engine::RuntimePlatform platform);
};

// The initialisers are the fallback for keys that are missing or cannot be read. A new field also
// needs an entry in the Record table of Settings.cpp, or its key is reported as unknown and
// ignored.
struct ZunoSettingsData {
    std::string android_policy_url = "https://zunostudio.example/policy/android";
    std::string ios_policy_url = "https://zunostudio.example/policy/ios";
    std::string android_terms_url = "https://zunostudio.example/terms/android";
    std::string ios_terms_url = "https://zunostudio.example/terms/ios";
    std::string click_btn_sound = "Button - Click";
    bool audio_controller_debug = false;
    Language audio_standard_lang = Language::Russian;
    // In the order of the FX, VOICE and MUSIC indexes; only the third is music-like and solo.
    std::vector<AudioGroupSettings> audio_groups = {{false, false, 0.8f}, {false, false, 1.0f}, {true, true, 0.3f}};
    bool scene_loader_debug = false;
    float transition_duration = 0.5f;
    std::string first_scene_name = "MainMenu";
    std::string video_player_scene_name = "VideoPlayer";
    TransitionMethod transition_method = TransitionMethod::Tween;
    std::vector<Language> available_languages = {Language::English, Language::Russian};
    std::vector<Language> localized_local_storage;
    TextFormat locale_text_format = TextFormat::none;
    // The explicit std::string objects select the prefix and postfix constructor; with plain
    // literals the bool overload would win and the text would become the postfix.
    PathInfo localized_text_path{std::string("LanguageText/Text"), std::string()};
    bool asset_bundle_storage_enabled = false;
    std::string global_bundle_storage_path;
    // Equal to PathInfo::without_version_folder, so by default paths have no version folder and
    // the version reads as 1; 0 takes it from the application version.
    uint32_t custom_global_assets_version = 4294967295u;
    std::vector<PathInfo> asssetbundle_pathes;
    bool experimental_logic = false;
    bool portrait_orientation_only = false;
    bool static_awake_initialization = true;
    engine::KeyCode resized_capture_hotkey = engine::KeyCode::F12;
    bool locking_capture_aspects = false;
    // The quality levels, lowest first; the last one is the default.
    std::vector<QualityLevelSettings> quality_levels = {
        {"Low", 0.5f, false, 0.25f}, {"Medium", 0.75f, true, 0.5f}, {"High", 1.0f, true, 1.0f}};
    // The developer window's access code, only as its salted hash (hex; see AccessCode.h).
    std::string hidden_info_code_salt;
    std::string hidden_info_code_hash;
    // The store's public page of the application (the version check adds "?id=<alias>&hl=en").
    std::string store_page_url = "https://apps.store.example/store/apps/details";
    // The maker's own minimum: versions below it cannot dismiss the update question once the
    // store has a newer one (empty: every version may go on playing).
    std::string minimum_app_version;

    uint32_t global_assets_version() const;
    std::string global_assets_version_folder() const;
};

// Separate from the JSON record: FromJson does not fill it, and editor() gives read-only access.
struct EditorZunoSettingsData {
    bool always_local_url_in_editor = true;
    bool project_visualisation = true;
    bool check_version_prototype = true;
    bool allow_asset_bundles_in_editor = true;
    std::string path_buffer_bundles = "Assets/BundlesStorage/CompiledBundles";
    std::string path_reses_assetbundles = "Assets/BundlesStorage/BundleResources";
    std::string name_multilanguage_sounds_folder = "MultiLanguage";
    std::string name_nonlanguage_sounds_folder = "NonLanguage";
    std::string cis_application_name;
    std::string path_game_folder = "Assets/Game";
    int target_editor_platform = 0;
};

class ZunoSettings {
public:
    static const ZunoSettingsData& settings();
    // Loads "ProjectSettings" (once per world); missing or damaged parts keep their defaults.
    static void Init();
    static bool AllowedAssetBundles();
    static bool isUnlockedProgress() { return *unlocked_; }
    static void SetUnlockedProgress(bool v) { *unlocked_ = v; }
    static const EditorZunoSettingsData& editor() { return *editor_; }
    // For tests and tools: replaces the loaded record.
    static void Override(const ZunoSettingsData& data);
    static ZunoSettingsData FromJson(const std::string& text, const std::string& fileName);

private:
    // Null until the first settings() call or an explicit Init or Override; settings() uses the
    // null to decide whether to load.
    static inline engine::Static<std::shared_ptr<ZunoSettingsData>> container_;
    static inline engine::Static<bool> unlocked_{false};
    static inline engine::Static<EditorZunoSettingsData> editor_;
};

// The overloads without arguments pass the running application's platform or version to those that
// take it, so the latter can be called for another platform or version text.
class ConstSettings {
public:
    static std::string GetApplicationAlias();
    static std::string GetApplicationAlias(engine::RuntimePlatform platform);
    static std::string GetMarketURL(const std::string& app_alias);
    static std::string GetUTMLink(const std::string& app_alias, const std::string& utm_source,
                                  const std::string& utm_medium, const std::string& utm_campaign,
                                  const std::string& bundleName);
    static std::string GetApplicationMarketURL();
    static uint32_t GetVersionNumber();
    static uint32_t GetVersionNumber(const std::string& version_str);
    static constexpr const char* app_store_page = "https://apps.apple.com/us/app/id";
    static constexpr const char* dynamic_link_host = "https://zunostudio.example/link/";
};

}  // namespace framework
