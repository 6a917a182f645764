/*
 * Turns raw bytes into calls on the engine's and the framework's readers, one function per fuzz
 * target, and lists those functions by name in a table. All but SvgSize first make sure that one
 * shared engine exists; each then reads its input and returns 0 whether the reader accepts or
 * refuses it. A target fails by crashing, by letting an exception escape, or through
 * __builtin_trap, which Prefs and SvgSize use to check the result itself.
 */
#include "tests/fuzz/FuzzTargets.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Text.h"
#include "engine/platform/InputScript.h"
#include "engine/render/Image.h"
#include "engine/skeleton/SkeletonData.h"
#include "framework/Registry.h"
#include "framework/ads/LastPageAd.h"
#include "framework/core/Settings.h"
#include "framework/localization/LocalizationText.h"

namespace fuzz {

namespace {

// One quiet world for the whole run, over the source content, so scene inputs find the
// templates and pictures real scenes use (each loaded once and kept).
// It lives until the process ends: tearing it down among the other statics at exit would
// only risk their order.
void EnsureWorld() {
    static engine::Engine* world = nullptr;
    // The pointer is set only by the last line of the first call, so later inputs stop here and
    // share that engine.
    if (world) return;
    framework::RegisterLayer();
    engine::Debug::SetEcho(false);
    engine::EngineOptions o;
    o.contentDir = ZB_SOURCE_CONTENT_DIR;
    o.loadModules = false;
    o.locale = "en_US.UTF-8";
    world = new engine::Engine(o);
}

std::string Text(const uint8_t* data, size_t size) {
    // The size is passed along, so a zero byte inside the input stays in the text instead of
    // ending it.
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace

int SceneFile(const uint8_t* data, size_t size) {
    EnsureWorld();
    const std::string text = Text(data, size);
    std::string error;
    engine::GameObject* root = nullptr;
    // The tree is deleted here only after a successful build; the scene roots below follow the
    // same rule, so accepted inputs do not pile up in the shared world.
    if (engine::BuildTemplateText(text, "Fuzz.prefab.json", root, error)) engine::DeleteDormantTree(root);
    std::vector<engine::GameObject*> roots;
    if (engine::BuildSceneText(text, "Fuzz.json", roots, error))
        for (engine::GameObject* g : roots)
            engine::DeleteDormantTree(g);
    return 0;
}

int Prefs(const uint8_t* data, size_t size) {
    EnsureWorld();
    std::string problem;
    auto values = engine::PrefsStore::Parse(Text(data, size), "prefs.json", problem);
    // A whole file loses nothing: every key of a JSON object with a usable value reads back.
    if (problem.empty()) {
        // nlohmann refuses invalid UTF-8, so the bytes go through LossyUtf8 first, and the false
        // makes a parse error a discarded value, not an exception. For {"a":1,"b":2.5,"c":[]} only
        // "a" must be among the values; a float or an array is not checked.
        auto j = nlohmann::json::parse(engine::LossyUtf8(Text(data, size)), nullptr, false);
        for (auto it = j.begin(); it != j.end(); ++it)
            if ((it->is_string() || it->is_number_integer()) && !values.count(it.key())) __builtin_trap();
    }
    return 0;
}

int TextTable(const uint8_t* data, size_t size) {
    EnsureWorld();
    const std::string text = Text(data, size);
    for (auto format : {framework::TextFormat::JsonSingleRoot, framework::TextFormat::XmlSingleRoot,
                        framework::TextFormat::Obsolete}) {
        // Declared inside the loop, so no format starts with the table or error of the one before.
        std::shared_ptr<framework::LocalizationText> table;
        std::string error;
        framework::LocalizationText::TryParse(text, format, table, "English", error);
    }
    return 0;
}

int InputScript(const uint8_t* data, size_t size) {
    EnsureWorld();
    engine::InputScript script;
    std::string error;
    if (engine::InputScript::Parse(Text(data, size), script, error)) {
        // Only a script that parsed is played, and into an InputState local to this call, so its
        // events do not reach the next input.
        engine::ScriptPlayer player(std::move(script));
        engine::InputState input;
        player.Feed(1e9, 720, input);
        input.BeginFrame();
    }
    return 0;
}

int Settings(const uint8_t* data, size_t size) {
    EnsureWorld();
    // Nothing is caught here, so an exception leaving FromJson fails the target.
    framework::ZunoSettings::FromJson(Text(data, size), "ProjectSettings.json");
    return 0;
}

int AnimationFiles(const uint8_t* data, size_t size) {
    EnsureWorld();
    const nlohmann::json j = nlohmann::json::parse(Text(data, size), nullptr, false);
    if (j.is_discarded()) return 0;
    // A refused file throws what the loader logs.
    try {
        // Each reader has its own try, so a refusal by one still lets the next see the same JSON.
        // Only engine::Exception counts as a refusal.
        engine::SkeletonData::FromJson(j, "Fuzz.skel.json");
    } catch (const engine::Exception&) {
    }
    try {
        engine::AnimatorController::FromJson(j, "Fuzz.controller.json");
    } catch (const engine::Exception&) {
    }
    try {
        engine::AnimationClip::FromJson(j, "Fuzz.anim.json");
    } catch (const engine::Exception&) {
    }
    return 0;
}

int StorePage(const uint8_t* data, size_t size) {
    EnsureWorld();
    const std::string text = Text(data, size);
    // The four page parsers stand outside the try below: they must take any text without throwing.
    framework::AccountInfo::ParseAndroidPage(text);
    framework::AccountInfo::ParseiOSPage(text);
    framework::ApplicationInfoLoader::ParseAndroidPage(text);
    framework::ApplicationInfoLoader::ParseiOSPage(text);
    try {
        framework::LastPageAd::ContentFromJson(engine::Json::parse(text));
    } catch (const engine::Json::exception&) {
        // Not JSON: the cache reader says so and keeps its default.
    }
    return 0;
}

int SvgSize(const uint8_t* data, size_t size) {
    double w = 0, h = 0;
    // Written as a negation so that NaN traps too, which a test for w <= 0 would let through. A
    // declared 100 by 0 also traps.
    if (engine::SvgDeclaredSize(Text(data, size), w, h) && !(w > 0 && h > 0)) __builtin_trap();
    return 0;
}

const std::vector<Target>& Targets() {
    // The regression test walks this table and fails for a name without seed files, so a new entry
    // needs a corpus folder of the same name.
    static const std::vector<Target> targets = {
        {"scene_file", SceneFile},     {"prefs", Prefs},          {"text_table", TextTable},
        {"input_script", InputScript}, {"settings", Settings},    {"animation_files", AnimationFiles},
        {"svg_size", SvgSize},         {"store_page", StorePage},
    };
    return targets;
}

}  // namespace fuzz
