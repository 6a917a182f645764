#pragma once
// Text tables: one list of key and text pairs per language, read from JSON, XML or the legacy
// comma-separated form, found in the resource folder or at a secure web address (cached in the
// temporary folder under "/CachedText/", one file per table and application version).
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/core/Settings.h"
#include "framework/localization/Language.h"
#include "framework/scenes/Loadables.h"

namespace framework {

struct LocalTextData {
    std::string key;
    std::string text;
};

class LocalizationText {
public:
    static constexpr const char* empty = "####";

    Language loaded_lang = Language::None;  // set by the localization service, not read from the file
    std::vector<LocalTextData> data;        // file order

    // The text of the first entry with exactly this key; otherwise `defVal`, or (for an empty
    // default) "####" with an error.
    std::string Get(const std::string& key, const std::string& defVal) const;
    std::string operator()(const std::string& key, const std::string& defVal = "") const {
        return Get(key, defVal);
    }

    // JSON for formats 1 and 4, XML for 2 and 5, the legacy form (column `lang_key`) for 3.
    // Malformed content, format 0 or any other value: false and no table.
    static bool TryParse(const std::string& content, TextFormat format,
                         std::shared_ptr<LocalizationText>& result, const std::string& lang_key);
    // The same, telling why a table was refused.
    static bool TryParse(const std::string& content, TextFormat format,
                         std::shared_ptr<LocalizationText>& result, const std::string& lang_key,
                         std::string& error);
};

// The comma-separated reader behind the legacy table form. A comma splits a line only when an
// even number of double quotes follows it on that line (so never inside a quoted field).
class CSVReader {
public:
    static constexpr const char* SPLIT_RE = R"re(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))re";
    static constexpr const char* LINE_SPLIT_RE = R"re(\r\n|\n\r|\n|\r)re";

    using Value = std::variant<int, float, std::string>;
    using Row = std::map<std::string, Value>;

    static std::vector<Row> Read(const std::string& data);
    static std::vector<std::string> SplitLines(const std::string& data);
    static std::vector<std::string> SplitFields(const std::string& line);
    static std::string ToText(const Value& v);
};

using LoadResult =
    std::function<void(std::shared_ptr<LocalizationText> result, bool successfully, Language lang)>;

// One table load for one language, run by the loadable-resource mechanism.
class LoadableLangText : public LoadableObject {
public:
    static constexpr const char* cacheFolder = "/CachedText/";

    LoadableLangText(const PathInfo& path, TextFormat format, LoadResult onDone, Language lang);

    float progress() const override;
    engine::Enumerator GetInstruction() override;
    bool LoadFromResources();
    // True when a cached copy was read; `cachedPath` is where the cache file belongs (empty
    // when there is no usable cache folder).
    bool LoadFromCache(std::string& cachedPath);
    std::string GetCachePath(const std::string& url);

    std::optional<TextFormat> format;  // none for a refused format: nothing is loaded or reported
    Language targetLang = Language::None;
    LoadResult onDone;
    std::shared_ptr<LocalizationText> result;
    // Limits of a download.
    float timeout = 20.0f;
    size_t maxBytes = 1u << 20;

    // Keeps the result and tells the callback (once per load).
    void Report(std::shared_ptr<LocalizationText> table, bool ok);

private:
    bool Parse(const std::string& content, const std::string& where,
               std::shared_ptr<LocalizationText>& table) const;
};

}  // namespace framework
