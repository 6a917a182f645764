/*
 * Answers questions about the running application, its screen and its random numbers from state
 * held by the current Engine. The static methods are thin accessors over that state, so what is
 * written through Info() or State() shows in the next getter call. Besides them stand the language
 * lookup, which works from one table and needs no engine, and the opening of addresses, where
 * IsOpenableUrl must accept the text before OpenURL records it and starts another program.
 */
#include "engine/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

// POSIX leaves this declaration to the program. It is handed to the spawn call so the opener
// inherits the whole environment.
extern char** environ;

namespace engine {

// Dereferences without a check, so an Engine must be current before any accessor below is called.
static Engine& E() { return *Engine::Current(); }

std::string RuntimePlatformName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::OSXEditor: return "OSXEditor";
        case RuntimePlatform::OSXPlayer: return "OSXPlayer";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::LinuxEditor: return "LinuxEditor";
    }
    return "Unknown";
}

namespace {
struct LangRow {
    SystemLanguage lang;
    const char* name;
    const char* iso;
};
// Searched by value, by name and by code, never by index, so the row order need not follow the
// enum. An empty `iso` marks a row that no language code may select.
const LangRow kLanguages[] = {
    {SystemLanguage::Afrikaans, "Afrikaans", "af"},   {SystemLanguage::Arabic, "Arabic", "ar"},
    {SystemLanguage::Basque, "Basque", "eu"},         {SystemLanguage::Belarusian, "Belarusian", "be"},
    {SystemLanguage::Bulgarian, "Bulgarian", "bg"},   {SystemLanguage::Catalan, "Catalan", "ca"},
    {SystemLanguage::Chinese, "Chinese", "zh"},       {SystemLanguage::Czech, "Czech", "cs"},
    {SystemLanguage::Danish, "Danish", "da"},         {SystemLanguage::Dutch, "Dutch", "nl"},
    {SystemLanguage::English, "English", "en"},       {SystemLanguage::Estonian, "Estonian", "et"},
    {SystemLanguage::Faroese, "Faroese", "fo"},       {SystemLanguage::Finnish, "Finnish", "fi"},
    {SystemLanguage::French, "French", "fr"},         {SystemLanguage::German, "German", "de"},
    {SystemLanguage::Greek, "Greek", "el"},           {SystemLanguage::Hebrew, "Hebrew", "he"},
    {SystemLanguage::Hungarian, "Hungarian", "hu"},   {SystemLanguage::Icelandic, "Icelandic", "is"},
    {SystemLanguage::Indonesian, "Indonesian", "id"}, {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Japanese, "Japanese", "ja"},     {SystemLanguage::Korean, "Korean", "ko"},
    {SystemLanguage::Latvian, "Latvian", "lv"},       {SystemLanguage::Lithuanian, "Lithuanian", "lt"},
    {SystemLanguage::Norwegian, "Norwegian", "no"},   {SystemLanguage::Polish, "Polish", "pl"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"}, {SystemLanguage::Romanian, "Romanian", "ro"},
    {SystemLanguage::Russian, "Russian", "ru"},       {SystemLanguage::SerboCroatian, "SerboCroatian", "sh"},
    {SystemLanguage::Slovak, "Slovak", "sk"},         {SystemLanguage::Slovenian, "Slovenian", "sl"},
    {SystemLanguage::Spanish, "Spanish", "es"},       {SystemLanguage::Swedish, "Swedish", "sv"},
    {SystemLanguage::Thai, "Thai", "th"},             {SystemLanguage::Turkish, "Turkish", "tr"},
    {SystemLanguage::Ukrainian, "Ukrainian", "uk"},   {SystemLanguage::Vietnamese, "Vietnamese", "vi"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified", ""},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional", ""},
    {SystemLanguage::Unknown, "Unknown", ""},         {SystemLanguage::Hindi, "Hindi", "hi"},
};
}  // namespace

std::string SystemLanguageName(SystemLanguage l) {
    for (auto& r : kLanguages)
        if (r.lang == l) return r.name;
    return "Unknown";
}

// Tries the full name first, then the language code before the first separator: "ru_RU.UTF-8" is
// lowered to "ru_ru.utf-8", cut to "ru" and found as Russian. Input that matches neither way, such
// as "" or "C", gives Unknown.
SystemLanguage SystemLanguageFromLocale(const std::string& locale) {
    std::string l = locale;
    // The lambda takes unsigned char because tolower is undefined for negative values, which plain
    // char may hold for non-ASCII bytes.
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
    // Full names are accepted too ("russian").
    for (auto& r : kLanguages) {
        std::string n = r.name;
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
        if (n == l) return r.lang;
    }
    // With no separator find_first_of returns npos, and substr then keeps the whole string.
    std::string code = l.substr(0, l.find_first_of("_.-@"));
    // Must come before the table search, where "zh" would match the plain Chinese row. The region
    // or script decides: "zh_TW" and "zh-Hant" give Traditional, while "zh" and "zh_CN" give
    // Simplified.
    if (code == "zh") {
        if (l.find("tw") != std::string::npos || l.find("hk") != std::string::npos ||
            l.find("hant") != std::string::npos)
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::ChineseSimplified;
    }
    // These codes are missing from the table, which holds one code per language, so they are
    // folded into the nearest entry.
    if (code == "nb" || code == "nn") return SystemLanguage::Norwegian;
    if (code == "sr" || code == "hr" || code == "bs") return SystemLanguage::SerboCroatian;
    // The check for an empty `iso` matters when the code is empty too, as for "" or "_x": without
    // it the ChineseSimplified row would match.
    for (auto& r : kLanguages)
        if (*r.iso && code == r.iso) return r.lang;
    return SystemLanguage::Unknown;
}

RuntimePlatform Application::platform() { return E().app.platform; }
bool Application::isEditor() { return E().app.isEditor; }
bool Application::isMobilePlatform() {
    return E().app.platform == RuntimePlatform::Android || E().app.platform == RuntimePlatform::IPhonePlayer;
}
std::string Application::identifier() { return E().app.identifier; }
std::string Application::version() { return E().app.version; }
std::string Application::productName() { return E().app.productName; }
std::string Application::companyName() { return E().app.companyName; }
SystemLanguage Application::systemLanguage() { return E().app.systemLanguage; }
NetworkReachability Application::internetReachability() { return E().app.reachability; }
std::string Application::persistentDataPath() { return E().app.persistentDataPath; }
std::string Application::temporaryCachePath() { return E().app.temporaryCachePath; }
std::string Application::streamingAssetsPath() { return E().app.streamingAssetsPath; }
std::string Application::dataPath() { return E().app.dataPath; }
bool Application::isFocused() { return E().app.focused; }
int Application::targetFrameRate() { return E().app.targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { E().app.targetFrameRate = fps; }
void Application::Quit() { E().RequestQuit(); }
ApplicationInfo& Application::Info() { return E().app; }

bool IsOpenableUrl(const std::string& url) {
    // Sixteen characters are enough to hold the longest scheme below, which has 13, so a long
    // address is not lowered in full.
    std::string lower = url.substr(0, 16);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* scheme : {"http://", "https://", "market://", "itms-apps://", "itms-appss://"})
        if (lower.rfind(scheme, 0) == 0 && url.size() > std::string(scheme).size()) {
            // No control characters: the address goes to another program as one argument.
            for (unsigned char c : url)
                if (c < 0x20 || c == 0x7f) return false;
            return true;
        }
    return false;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Debug::LogWarning("OpenURL refused (only http, https and store addresses open): " + url.substr(0, 200));
        return false;
    }
    auto& app = E().app;
    // Recorded ahead of the headless check, so a run that opens nothing still shows which
    // addresses were asked for.
    app.openedUrls.push_back(url);
    if (app.headless) {
        Debug::Log("OpenURL (headless, not opened): " + url);
        return true;
    }
    // The system opener with an argument list; never a shell.
    pid_t pid = 0;
    // argv needs writable char pointers and a closing null, hence a string of our own for the
    // program name.
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    // posix_spawnp returns the error number itself, so any nonzero result is a failure. Success
    // means that the opener was started, not that it could show the address.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Debug::LogWarning("OpenURL: no system opener (xdg-open) found");
        return false;
    }
    // Reap it later without blocking the frame.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}

int Screen::width() { return E().screen.width; }
int Screen::height() { return E().screen.height; }
float Screen::dpi() { return E().screen.dpi; }
ScreenOrientation Screen::orientation() { return E().screen.orientation; }
// Only stores the value; width and height are left as they are.
void Screen::SetOrientation(ScreenOrientation o) { E().screen.orientation = o; }
// A fixed rectangle wins; otherwise the insets are cut from the current size on each call, so a
// resize needs no update. On a 1280x720 screen with left 40 and bottom 20 the result is x 40, y
// 20, 1240 wide and 700 high. Insets larger than the screen give a size of 0, with the origin held
// at the screen's edge.
Rect Screen::safeArea() {
    auto& s = E().screen;
    if (s.safeAreaSet) return s.safeArea;
    const SafeInsets& i = s.safeInsets;
    float w = static_cast<float>(std::max(0, s.width - i.left - i.right));
    float h = static_cast<float>(std::max(0, s.height - i.top - i.bottom));
    return {static_cast<float>(std::min(i.left, s.width)), static_cast<float>(std::min(i.bottom, s.height)),
            w, h};
}
ScreenState& Screen::State() { return E().screen; }

// All the draws below share this one generator, so adding or removing a draw shifts every later
// result of a seeded run.
void Random::InitState(unsigned seed) { E().rng.seed(seed); }
float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(E().rng); }
float Random::Range(float min, float max) {
    // Equal bounds return without drawing, so the generator does not advance. Reversed bounds are
    // swapped: Range(5, 2) covers the same span as Range(2, 5).
    if (min == max) return min;
    if (min > max) std::swap(min, max);
    return min + (max - min) * value();
}
int Random::Range(int min, int maxExclusive) {
    // The distribution requires its lower bound not to exceed its upper one, so an empty or
    // reversed range yields `min` and is not swapped as in the float version. Range(0, 3) draws 0,
    // 1 or 2. Past this check `maxExclusive - 1` cannot overflow.
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(E().rng);
}

}  // namespace engine
