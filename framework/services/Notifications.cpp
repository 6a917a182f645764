/*
 * Turns a localized reminder into a JSON message and hands it to static methods of the Android
 * plugin class. NotificationBuilder::Build picks the text and works out the time, the inner
 * Builder checks the target time and settles the id, and CallNative makes the call. A shared flag
 * starts true and drops to false at the first failed native call, after which later calls return
 * without reaching the plugin. Player prefs hold what must outlast a run: the id counter, the
 * marker of the one-time cleanup and a marker for each repeating reminder already scheduled.
 */
#include "framework/services/Notifications.h"

#include <ctime>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/Utils.h"

namespace engine {
template <>
struct EnumNames<engine::SystemLanguage> {
    // The size is part of the type: an entry too many does not compile, but one too few leaves a
    // pair with an empty name at the end, so change the number together with the list.
    static constexpr std::array<std::pair<engine::SystemLanguage, std::string_view>, 44> values{
        {{engine::SystemLanguage::Afrikaans, "Afrikaans"},
         {engine::SystemLanguage::Arabic, "Arabic"},
         {engine::SystemLanguage::Basque, "Basque"},
         {engine::SystemLanguage::Belarusian, "Belarusian"},
         {engine::SystemLanguage::Bulgarian, "Bulgarian"},
         {engine::SystemLanguage::Catalan, "Catalan"},
         {engine::SystemLanguage::Chinese, "Chinese"},
         {engine::SystemLanguage::Czech, "Czech"},
         {engine::SystemLanguage::Danish, "Danish"},
         {engine::SystemLanguage::Dutch, "Dutch"},
         {engine::SystemLanguage::English, "English"},
         {engine::SystemLanguage::Estonian, "Estonian"},
         {engine::SystemLanguage::Faroese, "Faroese"},
         {engine::SystemLanguage::Finnish, "Finnish"},
         {engine::SystemLanguage::French, "French"},
         {engine::SystemLanguage::German, "German"},
         {engine::SystemLanguage::Greek, "Greek"},
         {engine::SystemLanguage::Hebrew, "Hebrew"},
         {engine::SystemLanguage::Hungarian, "Hungarian"},
         {engine::SystemLanguage::Icelandic, "Icelandic"},
         {engine::SystemLanguage::Indonesian, "Indonesian"},
         {engine::SystemLanguage::Italian, "Italian"},
         {engine::SystemLanguage::Japanese, "Japanese"},
         {engine::SystemLanguage::Korean, "Korean"},
         {engine::SystemLanguage::Latvian, "Latvian"},
         {engine::SystemLanguage::Lithuanian, "Lithuanian"},
         {engine::SystemLanguage::Norwegian, "Norwegian"},
         {engine::SystemLanguage::Polish, "Polish"},
         {engine::SystemLanguage::Portuguese, "Portuguese"},
         {engine::SystemLanguage::Romanian, "Romanian"},
         {engine::SystemLanguage::Russian, "Russian"},
         {engine::SystemLanguage::SerboCroatian, "SerboCroatian"},
         {engine::SystemLanguage::Slovak, "Slovak"},
         {engine::SystemLanguage::Slovenian, "Slovenian"},
         {engine::SystemLanguage::Spanish, "Spanish"},
         {engine::SystemLanguage::Swedish, "Swedish"},
         {engine::SystemLanguage::Thai, "Thai"},
         {engine::SystemLanguage::Turkish, "Turkish"},
         {engine::SystemLanguage::Ukrainian, "Ukrainian"},
         {engine::SystemLanguage::Vietnamese, "Vietnamese"},
         {engine::SystemLanguage::ChineseSimplified, "ChineseSimplified"},
         {engine::SystemLanguage::ChineseTraditional, "ChineseTraditional"},
         {engine::SystemLanguage::Unknown, "Unknown"},
         {engine::SystemLanguage::Hindi, "Hindi"}}};
};
template <>
struct Record<framework::NativeNotifications::Builder> {
    static void Fields(FieldTable<framework::NativeNotifications::Builder>& t) {
        using B = framework::NativeNotifications::Builder;
        // targetTime has two meanings: minutes after midnight inside NotificationBuilder::info,
        // milliseconds since 1970 in a Builder that is about to be sent.
        t.Field("id", &B::id)
            .Field("title", &B::title)
            .Field("message", &B::message)
            .Field("targetTime", &B::targetTime)
            .Field("repeatRate", &B::repeatRate)
            .Field("intentInfo", &B::intentInfo)
            .Field("sound", &B::sound)
            .Field("visibleIcon", &B::visibleIcon)
            .Field("url", &B::url)
            .Field("backgroundName", &B::backgroundName)
            .Field("smallIconName", &B::smallIconName)
            .Field("styleName", &B::styleName);
    }
};
template <>
struct Record<framework::LocalizedNotify> {
    static void Fields(FieldTable<framework::LocalizedNotify>& t) {
        t.Field("lang", &framework::LocalizedNotify::lang)
            .Field("title", &framework::LocalizedNotify::title)
            .Field("message", &framework::LocalizedNotify::message);
    }
};
}  // namespace engine

namespace framework {

namespace {
constexpr int64_t kEpochTicks = 621355968000000000LL;  // 0001-01-01 to 1970-01-01 in 100 ns
bool OnAndroid() {
    return engine::Application::platform() == engine::RuntimePlatform::Android;
}
}  // namespace

// One millisecond is 10,000 ticks of 100 ns, so 15,000,000 ticks past the 1970 mark give 1500.
int64_t NativeNotifications::NowMillis() {
    return (DateTimeStamp::NowUtcTicks() - kEpochTicks) / 10000;
}

engine::NativeActivity NativeNotifications::GetActivity() {
    return engine::NativeBridge::CurrentActivity();
}

namespace {
// Called inside a catch block: names a missing class, or the method and its argument count.
void LogNativeFailure(const std::string& nameMethod, const engine::NativeArgs& args) {
    // Rethrowing the exception in flight recovers its real type, so both callers can share these
    // handlers. Outside a catch block the bare throw would end the program.
    try {
        throw;
    } catch (const engine::NativeBridgeException& e) {
        // A missing plugin class gets a message of its own, since the method and argument count
        // would tell nothing about it.
        if (e.TypeName() == engine::kClassNotFoundException) {
            engine::Debug::LogError(std::string("NativeNotifications: ") + NativeNotifications::class_name +
                                    " class not found");
            return;
        }
        Utils::LogException(e, "NativeNotifications: Exeption in method " + nameMethod + " with " +
                                   std::to_string(args.size()) + " args\n");
    } catch (const std::exception& e) {
        Utils::LogException(e, "NativeNotifications: Exeption in method " + nameMethod + " with " +
                                   std::to_string(args.size()) + " args\n");
    }
}
}  // namespace

// Returns nothing: a caller learns of a failure only by reading the flag afterwards, as
// Builder::Build does. Off Android the call is skipped and the flag stays as it was.
void NativeNotifications::CallNative(const std::string& nameMethod, const engine::NativeArgs& args) {
    if (!*valid_class_ || !OnAndroid()) return;
    try {
        engine::NativeClass cls = engine::NativeBridge::FindClass(class_name);
        cls.CallStatic(nameMethod, args);
    } catch (const std::exception&) {
        LogNativeFailure(nameMethod, args);
        *valid_class_ = false;
    }
}

// An empty optional covers three cases: the flag was already down, the platform is not Android, or
// the call threw. The last two also lower the flag, which stops CallNative as well.
std::optional<std::string> NativeNotifications::CallNativeString(const std::string& nameMethod,
                                                                 const engine::NativeArgs& args) {
    if (!*valid_class_) return std::nullopt;
    if (!OnAndroid()) {
        *valid_class_ = false;
        return std::nullopt;
    }
    try {
        return engine::NativeBridge::FindClass(class_name).CallStaticString(nameMethod, args);
    } catch (const std::exception&) {
        LogNativeFailure(nameMethod, args);
    }
    *valid_class_ = false;
    return std::nullopt;
}

// A failed call and a plugin that answers with an empty string look the same to the caller.
std::string NativeNotifications::GetAllNotifications() {
    return CallNativeString("getAllSavedNotificationsString", {GetActivity()}).value_or("");
}

void NativeNotifications::CancelObsoleteNotifications() {
    CallNative("cancelObsoleteNotifications", {GetActivity()});
}

int NativeNotifications::NextId() {
    // With nothing stored the default 49 plus 1 gives 50, the first id. After 1499 the sum 1500 is
    // out of range and the count starts again at 50, so an id comes back after 1450 others have
    // been handed out.
    int id = engine::PlayerPrefs::GetInt(last_id_pref, first_auto_id - 1) + 1;
    if (id < first_auto_id || id > last_auto_id) id = first_auto_id;
    engine::PlayerPrefs::SetInt(last_id_pref, id);
    NextFrameCall::SavePrefs();
    return id;
}

// ---- the builder ----------------------------------------------------------------------

NativeNotifications::Builder& NativeNotifications::Builder::DelayMillis(int64_t delay) {
    // The delay counts from this call, not from Build, so a builder kept for a while fires sooner
    // after it is sent.
    targetTime = NowMillis() + delay;
    return *this;
}

NativeNotifications::Builder& NativeNotifications::Builder::TargetTime(int64_t unixSeconds) {
    // Seconds become the milliseconds that the member holds: 1,700,000 turns into 1,700,000,000.
    targetTime = unixSeconds * 1000;
    return *this;
}

std::string NativeNotifications::Builder::ToJson() const {
    // The ordered variant keeps the keys in the order of insertion; the plain json type would sort
    // them by name. The strings must be valid UTF-8, or dump throws.
    nlohmann::ordered_json j;
    j["id"] = id;
    j["title"] = title;
    j["message"] = message;
    j["targetTime"] = targetTime;
    j["repeatRate"] = repeatRate;
    j["intentInfo"] = intentInfo;
    j["sound"] = sound;
    j["visibleIcon"] = visibleIcon;
    j["url"] = url;
    j["backgroundName"] = backgroundName;
    j["smallIconName"] = smallIconName;
    j["styleName"] = styleName;
    return j.dump();
}

bool NativeNotifications::Builder::Build() {
    // Runs before the checks below, so even a notification that is then refused triggers the
    // cleanup. The marker is set before the call, which makes this a single attempt for as long as
    // the prefs are kept.
    if (engine::PlayerPrefs::GetInt(obsolete_pref, 0) != 1) {
        engine::PlayerPrefs::SetInt(obsolete_pref, 1);
        NextFrameCall::SavePrefs();
        CancelObsoleteNotifications();
    }
    // Zero means that no time was set; a time already in the past is not refused here.
    if (targetTime == 0) {
        engine::Debug::LogError("NativeNotifications: Unable to build a notification without target time.");
        return false;
    }
    if (id == -1) {
        if (repeatRate != 0) {
            // A new id at every start would leave the earlier reminders scheduled beside it.
            engine::Debug::LogError(
                "NativeNotifications: a repeating notification needs an id of its own; nothing is "
                "scheduled.");
            return false;
        }
        // The new id is kept in this builder, so building the same object again reuses it and
        // replaces the earlier notification. It is taken before the platform check, so the counter
        // moves on other platforms too.
        id = NextId();
    }
    if (!*valid_class_ || !OnAndroid()) return false;
    CallNative("initNotification", {GetActivity(), ToJson()});
    if (Utils::isEditor())
        engine::Debug::Log("Build NativeNotification Id: " + std::to_string(id) + "\nMsg: " + title + " | " +
                           message + "\nTime: " + std::to_string(targetTime) +
                           " Repeat: " + std::to_string(repeatRate) + "\nStyle: " + styleName +
                           "\nBackground: " + backgroundName + "\nSmall Icon: " + smallIconName +
                           "\nIcon: " + std::to_string(visibleIcon) + "\nTarget URL: " + url);
    // The flag was true just before the call, so false here can only mean that this call failed.
    return *valid_class_;
}

// ---- the scene component --------------------------------------------------------------

int64_t NotificationBuilder::NextDayAt(int64_t nowUnix, int64_t minutes) {
    // For a moment at 18:30 and 600 minutes the result is 10:00 on the following day, local time.
    // Minutes of 1440 or more run on into later days: 1500 gives 01:00 one day further.
    std::time_t now = static_cast<std::time_t>(nowUnix);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The day may pass the end of the month: 31 becomes 32, which mktime turns into the 1st of the
    // next month, and likewise across the year's end.
    tm.tm_mday += 1;
    tm.tm_hour = 0;
    tm.tm_sec = 0;
    // mktime counts the minutes on from midnight in local time, across a clock change too.
    tm.tm_min = static_cast<int>(minutes);
    // The flag filled in by localtime_r belongs to the current moment; -1 makes mktime find out
    // whether summer time applies on the target day.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

void NotificationBuilder::Awake() {
    if (!awakeBuild || !OnAndroid()) return;
    engine::Ref<NotificationBuilder> self = this;
    NativeNotifications::Builder copy = info;
    std::vector<LocalizedNotify> texts = localizedText;
    // The scene may be gone in three seconds; the notification is built all the same.
    DelayedCallHandler::DelayedCallScaled(
        [copy, texts] {
            // A temporary builder is enough, because Build reads only info and localizedText and
            // needs no scene object.
            NotificationBuilder b;
            b.info = copy;
            b.localizedText = texts;
            b.Build();
        },
        awake_delay, true);
}

bool NotificationBuilder::Build() {
    std::string key;
    if (info.repeatRate != 0) {
        if (info.id == -1) {
            engine::Debug::LogError(
                "NotificationBuilder: a repeating notification needs an id of its own; nothing is "
                "scheduled.");
            return false;
        }
        // For id 7 the key is "BuildNotify_7". Its presence alone counts, so a changed text, time
        // or repeat rate under the same id is not sent again; a new id is needed for that.
        key = std::string(built_pref) + std::to_string(info.id);
        if (engine::PlayerPrefs::HasKey(key)) return false;
    }
    if (localizedText.empty()) {
        engine::Debug::LogError("NotificationBuilder: localized text for not found.");
        return false;
    }
    // A German device with English and French texts gets English; with French and Spanish ones it
    // gets French, the first in the list. If a language is listed twice, its last entry wins,
    // since the loops do not stop at a match.
    const engine::SystemLanguage device = engine::Application::systemLanguage();
    const LocalizedNotify* text = nullptr;
    for (auto& t : localizedText)
        if (t.lang == device) text = &t;
    if (!text)
        for (auto& t : localizedText)
            if (t.lang == engine::SystemLanguage::English) text = &t;
    if (!text) text = &localizedText.front();

    // Works on a copy so that info keeps its minutes; writing the result back would make the next
    // Build read milliseconds as minutes. A one-shot id taken from the counter also stays in the
    // copy, so each further Build gets a new one.
    NativeNotifications::Builder n = info;
    n.TargetTime(NextDayAt(NativeNotifications::NowMillis() / 1000, info.targetTime));
    n.title = text->title;
    n.message = text->message;
    // Leaving here keeps the key unset, so a repeating reminder that failed can be tried again by
    // a later Build.
    if (!n.Build()) return false;
    // Only what the plugin took counts as scheduled.
    if (!key.empty()) {
        engine::PlayerPrefs::SetString(key, "1");
        NextFrameCall::SavePrefs();
    }
    return true;
}

// Info and the entries of localizedText are compound values, whose own fields are described by the
// Record specializations above.
void RegisterNotifications() {
    engine::RegisterComponent<NotificationBuilder>("NotificationBuilder", [](auto& t) {
        t.Field("awakeBuild", &NotificationBuilder::awakeBuild)
            .Field("info", &NotificationBuilder::info)
            .Field("localizedText", &NotificationBuilder::localizedText);
    });
}

}  // namespace framework
