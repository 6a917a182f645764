#pragma once
// Application information and control: platform, identifiers, languages, reachability,
// opening an address, quitting; the screen.
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Math.h"

namespace engine {

enum class RuntimePlatform {
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
    LinuxEditor = 16,
};
std::string RuntimePlatformName(RuntimePlatform p);

// Device languages with the platform's numbers.
enum class SystemLanguage {
    Afrikaans = 0,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English = 10,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian = 20,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian = 30,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
    Hindi = 43,
};
std::string SystemLanguageName(SystemLanguage l);
// From a locale such as "ru_RU.UTF-8" or "en"; Unknown when not recognised.
SystemLanguage SystemLanguageFromLocale(const std::string& locale);

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

enum class ScreenOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5
};

struct ApplicationInfo {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    bool isEditor = false;
    std::string identifier;  // the game's, from EngineOptions
    std::string version = "1.0.0";
    std::string productName;
    std::string companyName;
    SystemLanguage systemLanguage = SystemLanguage::English;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string persistentDataPath, temporaryCachePath, streamingAssetsPath, dataPath;
    bool headless = true;
    bool focused = true;
    int targetFrameRate = 60;
    std::vector<std::string> openedUrls;  // every address opened, in order
    // Asked for by the start-up; nothing more to do: every frame starts black where no camera
    // clears.
    bool clearScreenBlack = false;
};

class Application {
public:
    static RuntimePlatform platform();
    static bool isEditor();
    static bool isMobilePlatform();
    static std::string identifier();
    static std::string version();
    static std::string productName();
    static std::string companyName();
    static SystemLanguage systemLanguage();
    static NetworkReachability internetReachability();
    static std::string persistentDataPath();
    static std::string temporaryCachePath();
    static std::string streamingAssetsPath();
    static std::string dataPath();
    static bool isPlaying() { return true; }
    static bool isFocused();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Opens an http(s) or store address with the system's opener (never through a shell);
    // any other scheme is refused with a warning. Headless runs only record the address.
    static bool OpenURL(const std::string& url);
    // Quits at the end of the current frame.
    static void Quit();
    static ApplicationInfo& Info();
};

// Whether an address may leave the game: http, https and the stores' schemes only.
bool IsOpenableUrl(const std::string& url);

// Pixels a notch or rounded corners take on each side of the screen.
struct SafeInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeInsets&) const = default;
};

struct ScreenState {
    int width = 1280, height = 720;
    float dpi = 160;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool autorotateToPortrait = false, autorotateToPortraitUpsideDown = false;
    bool autorotateToLandscapeLeft = true, autorotateToLandscapeRight = true;
    // The safe area follows the screen's size minus the insets, unless a fixed rectangle is set.
    SafeInsets safeInsets;
    Rect safeArea{0, 0, 1280, 720};
    bool safeAreaSet = false;
    int sleepTimeout = -1;
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation o);
    // In screen pixels, origin bottom-left; never larger than the screen nor negative in size.
    static Rect safeArea();
    static ScreenState& State();
};

// Seeded random numbers (the `--seed` of a run makes a run repeatable).
class Random {
public:
    static void InitState(unsigned seed);
    static float value();                      // [0, 1]
    static float Range(float min, float max);  // [min, max]
    static int Range(int min, int maxExclusive);
};

}  // namespace engine
