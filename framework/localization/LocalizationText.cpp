/*
 * Reads tables of key and text pairs and loads them for one language. LoadRoutine drives a load:
 * an identifier that is not an https address goes to the resource folder, while an address is
 * looked up in the cache first and downloaded on a miss. Text found in any of these places passes
 * through TryParse, which picks the JSON, XML or legacy reader by format, and the outcome goes to
 * Report, which keeps the table and calls back. A downloaded table is written to the cache after
 * that.
 */
#include "framework/localization/LocalizationText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/net/Url.h"
#include "engine/net/WebRequest.h"
#include "framework/core/Utils.h"

namespace framework {

namespace {

const char* TextFormatName(TextFormat f) {
    switch (f) {
        case TextFormat::none:
            return "none";
        case TextFormat::JsonSingleRoot:
            return "JsonSingleRoot";
        case TextFormat::XmlSingleRoot:
            return "XmlSingleRoot";
        case TextFormat::Obsolete:
            return "Obsolete";
        case TextFormat::JsonSeveralRoot:
            return "JsonSeveralRoot";
        case TextFormat::XmlSeveralRoot:
            return "XmlSeveralRoot";
    }
    // Reached by a value outside the enumerators, such as a cast integer, so the constructor can
    // still build its error message.
    return "unknown";
}

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    // All-blank input must leave here: with b at npos, substr would throw out_of_range.
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Appends to the table while reading, so a refusal halfway leaves earlier entries in it; TryParse
// drops such a table.
bool ParseJson(const std::string& content, LocalizationText& table, std::string& error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(content);
    } catch (const std::exception& e) {
        error = std::string("not valid JSON (") + e.what() + ")";
        return false;
    }
    if (!j.is_object()) {
        error = "the table must be a JSON object";
        return false;
    }
    auto it = j.find("data");
    // A missing or null "data" gives a valid table with no entries, not an error.
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_array()) {
        error = "\"data\" must be an array";
        return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const auto& e = (*it)[i];
        if (!e.is_object()) {
            error = "data[" + std::to_string(i) + "] must be an object";
            return false;
        }
        LocalTextData d;
        // Both members follow the same rules: absent or null leaves an empty string, while a value
        // that is not a string refuses the whole table.
        for (auto [member, out] : {std::pair{"key", &d.key}, std::pair{"text", &d.text}}) {
            auto m = e.find(member);
            if (m == e.end() || m->is_null()) continue;
            if (!m->is_string()) {
                error = "data[" + std::to_string(i) + "]." + member + " must be a string";
                return false;
            }
            *out = m->get<std::string>();
        }
        table.data.push_back(std::move(d));
    }
    return true;
}

bool ParseXml(const std::string& content, LocalizationText& table, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(content.data(), content.size());
    if (!r) {
        error =
            std::string("not valid XML (") + r.description() + " at offset " + std::to_string(r.offset) + ")";
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "LocalizationText") {
        error = "the root element must be LocalizationText";
        return false;
    }
    // pugixml answers a missing child with a null node and a missing attribute with an empty one,
    // so no "data" element means no entries and an absent key or text becomes "".
    for (pugi::xml_node s : root.child("data").children("String"))
        table.data.push_back({s.attribute("key").as_string(), s.attribute("text").as_string()});
    return true;
}

bool ParseLegacy(const std::string& content, const std::string& lang_key, LocalizationText& table,
                 std::string& error) {
    auto rows = CSVReader::Read(content);
    // Read gives no rows for a header alone, or when the first field of each later line is empty.
    if (rows.empty()) {
        error = "no data line";
        return false;
    }
    // Read does not return the header, so the first row's keys stand for it here. A table without
    // this language is refused rather than loaded empty.
    if (!rows.front().count(lang_key)) {
        error = "no column " + lang_key;
        return false;
    }
    for (auto& row : rows) {
        auto k = row.find("Keys");
        auto t = row.find(lang_key);
        if (k == row.end() || t == row.end()) continue;  // an incomplete line has no entry
        // Cells that look like numbers arrive as int or float, so ToText turns them back: the cell
        // " 5 " is held as int 5 and ends as "5".
        table.data.push_back({Trim(CSVReader::ToText(k->second)), Trim(CSVReader::ToText(t->second))});
    }
    return true;
}

// Succeeds only if the whole trimmed text is one number in int range: "12" passes, "12a" and
// "99999999999" fail. from_chars accepts no leading plus, hence the skip.
bool ParseInt(const std::string& s, int& out) {
    std::string t = Trim(s);
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

bool ParseFloat(const std::string& s, float& out) {
    std::string t = Trim(s);
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // from_chars also reads "inf" and "nan"; the finite test turns them down, so Read keeps such
    // words as text.
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

// The cache file of a table: its own file name and the application version, reduced to
// characters that are safe in one file name, so no address can reach outside the folder.
std::string CacheFileName(const std::string& url, const std::string& version) {
    std::string name = engine::UrlFileName(url) + version;
    for (char& c : name) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        unsigned char u = static_cast<unsigned char>(c);
        bool ok = std::isalnum(u) || c == '.' || c == '-' || c == '_';
        if (!ok) c = '_';
    }
    if (!name.empty() && name.front() == '.') name.front() = '_';
    // A name of nothing but dots and underscores gets a word in front: ".." has become "_." by
    // now, turns into "text_." and is returned as "text_..t".
    if (name.empty() || name.find_first_not_of("._") == std::string::npos) name = "text" + name;
    return name + ".t";
}

// Holds the loader by shared pointer, so it stays alive while the coroutine is suspended in the
// download. Without a format it ends with no report.
engine::Routine LoadRoutine(std::shared_ptr<LoadableLangText> self) {
    if (!self->format) co_return;
    const std::string id = self->identifier();
    if (!engine::IsHttpsUrl(id)) {
        self->LoadFromResources();
        co_return;
    }
    std::string cachePath;
    // A hit has already been reported inside LoadFromCache. On a miss, cachePath names the file to
    // write later, or is empty when there is no usable folder.
    if (self->LoadFromCache(cachePath)) co_return;

    // The extension is added for the download only; the cache name is built from the identifier
    // without it.
    std::string ext =
        *self->format == TextFormat::JsonSingleRoot || *self->format == TextFormat::JsonSeveralRoot ? ".json"
                                                                                                    : ".xml";
    auto request = engine::WebRequest::Get(id + ext);
    request->timeout = self->timeout;
    request->maxBodyBytes = self->maxBytes;
    request->httpsOnly = true;
    co_yield request->SendWebRequest();

    std::shared_ptr<LocalizationText> table;
    bool ok = false;
    // An empty body counts as a failed download even when the request succeeded.
    if (request->result() == engine::WebRequestResult::Success && !request->data().empty()) {
        std::string error;
        ok = LocalizationText::TryParse(request->text(), *self->format, table, LanguageName(self->targetLang),
                                        error);
        if (!ok)
            engine::Debug::LogError("LoadableLangText: could not parse " + request->url() + ": " + error);
    } else {
        engine::Debug::LogWarning(
            "LoadableLangText: could not download " + request->url() + ": " +
            (request->error().empty() ? std::string("empty answer") : request->error()));
    }
    // Copied before Dispose because the cache write below still needs the bytes. A body that did
    // not parse is not kept, so it cannot reach the cache.
    std::string body = ok ? request->data() : std::string();
    request->Dispose();
    // Reported before caching: the table is in use even when the cache cannot be written.
    self->Report(table, ok);
    if (ok && !cachePath.empty()) {
        try {
            // Written aside and renamed, so a cut-off write never leaves a half file in place.
            std::filesystem::path target(cachePath);
            // The temporary file lies beside its target, as "texts.t.part" next to "texts.t",
            // which keeps the rename within one folder.
            std::filesystem::path temp = target;
            temp += ".part";
            {
                std::ofstream out(temp, std::ios::binary | std::ios::trunc);
                if (!out) throw std::runtime_error("cannot open " + temp.string());
                out.write(body.data(), static_cast<std::streamsize>(body.size()));
                // Closed by hand so that a failed flush shows in the stream state for the next
                // test; the destructor would hide it and the rename would put a cut file in place.
                out.close();
                if (!out) throw std::runtime_error("cannot write " + temp.string());
            }
            std::filesystem::rename(temp, target);
        } catch (const std::exception& e) {
            Utils::LogException(e, "LoadableLangText: Write cache error:");
        }
    }
}

}  // namespace

// ---- the table ----------------------------------------------------------------------

std::string LocalizationText::Get(const std::string& key, const std::string& defVal) const {
    for (auto& d : data)
        if (d.key == key) return d.text;
    if (!defVal.empty()) return defVal;
    engine::Debug::LogError("LocalizationManager: Text with key '" + key + "'  does not exist .");
    return empty;
}

bool LocalizationText::TryParse(const std::string& content, TextFormat format,
                                std::shared_ptr<LocalizationText>& result, const std::string& lang_key) {
    std::string error;
    return TryParse(content, format, result, lang_key, error);
}

bool LocalizationText::TryParse(const std::string& content, TextFormat format,
                                std::shared_ptr<LocalizationText>& result, const std::string& lang_key,
                                std::string& error) {
    // Cleared first, so a caller that reuses its pointer does not keep the previous table after a
    // failure.
    result.reset();
    auto table = std::make_shared<LocalizationText>();
    bool ok = false;
    switch (format) {
        case TextFormat::JsonSingleRoot:
        case TextFormat::JsonSeveralRoot:
            ok = ParseJson(content, *table, error);
            break;
        case TextFormat::XmlSingleRoot:
        case TextFormat::XmlSeveralRoot:
            ok = ParseXml(content, *table, error);
            break;
        case TextFormat::Obsolete:
            ok = ParseLegacy(content, lang_key, *table, error);
            break;
        default:
            error = "no text format";
            break;
    }
    // The table is handed over only when complete; entries read before an error go away with the
    // local pointer.
    if (ok) result = std::move(table);
    return ok;
}

// ---- the comma-separated reader -----------------------------------------------------

std::vector<std::string> CSVReader::SplitLines(const std::string& data) {
    // "a\r\nb\n" gives "a", "b" and "". What follows the last break is pushed even when empty, so
    // empty input gives one empty line.
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < data.size(); ++i) {
        char c = data[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // CR LF and LF CR are one break each; a lone CR or LF is one too.
        if (i + 1 < data.size() && ((c == '\r' && data[i + 1] == '\n') || (c == '\n' && data[i + 1] == '\r')))
            ++i;
        lines.push_back(std::move(line));
        // A moved-from string has an unspecified value, so it must be cleared before it is filled
        // again.
        line.clear();
    }
    lines.push_back(std::move(line));
    return lines;
}

// Counts the quotes first, so the number still to come is known at each comma. In k,"a,b",c the
// total is 2: the first comma has 2 ahead and splits, the inner one has 1 and stays, the last has
// 0 and splits. The quotes remain in the fields.
std::vector<std::string> CSVReader::SplitFields(const std::string& line) {
    size_t quotes = 0;
    for (char c : line)
        if (c == '"') ++quotes;
    std::vector<std::string> fields;
    std::string field;
    size_t seen = 0;
    for (char c : line) {
        if (c == '"') ++seen;
        if (c == ',' && (quotes - seen) % 2 == 0) {
            fields.push_back(std::move(field));
            field.clear();
            continue;
        }
        field += c;
    }
    fields.push_back(std::move(field));
    return fields;
}

std::vector<CSVReader::Row> CSVReader::Read(const std::string& data) {
    std::vector<Row> rows;
    auto lines = SplitLines(data);
    if (lines.size() < 2) return rows;
    auto header = SplitFields(lines[0]);
    for (size_t l = 1; l < lines.size(); ++l) {
        auto values = SplitFields(lines[l]);
        // Drops blank lines, among them the empty one that SplitLines adds after a final break.
        if (values.empty() || values[0].empty()) continue;
        Row row;
        // Stops at the shorter of the two: cells beyond the header are ignored, and columns a
        // short line lacks are absent from its row.
        for (size_t j = 0; j < header.size() && j < values.size(); ++j) {
            std::string v = values[j];
            // Strips every quote at both ends but none inside; a cell of quotes alone becomes
            // empty.
            size_t b = v.find_first_not_of('"');
            v = b == std::string::npos ? "" : v.substr(b, v.find_last_not_of('"') - b + 1);
            std::erase(v, '\\');
            int i = 0;
            float f = 0;
            // The order matters, since the float parser would accept whole numbers too: "5"
            // becomes int, "1.5" float, and "abc" or an empty cell stays text.
            if (ParseInt(v, i))
                row[header[j]] = i;
            else if (ParseFloat(v, f))
                row[header[j]] = f;
            else
                row[header[j]] = v;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string CSVReader::ToText(const Value& v) {
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) {
        char buf[64];
        // to_chars writes the shortest digits that read back as the same float, whatever the
        // locale: 1.5 gives "1.5".
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, *f);
        return ec == std::errc() ? std::string(buf, ptr) : std::string();
    }
    return std::get<std::string>(v);
}

// ---- the loader ---------------------------------------------------------------------

LoadableLangText::LoadableLangText(const PathInfo& path, TextFormat f, LoadResult done, Language lang)
    : LoadableObject(path.PathResource(lang, true, false)), targetLang(lang) {
    switch (f) {
        case TextFormat::JsonSingleRoot:
        case TextFormat::XmlSingleRoot:
        case TextFormat::JsonSeveralRoot:
        case TextFormat::XmlSeveralRoot:
            format = f;
            onDone = std::move(done);
            break;
        // The legacy format is refused here although TryParse can read it. Neither format nor
        // onDone is set, so the callback does not fire for such a loader.
        default:
            engine::Debug::LogError(std::string("LoadableLangText: are not supported text format ") +
                                    TextFormatName(f));
            break;
    }
}

// Does not measure the load: it is the fraction of the current clock second, so at 12.75 it is
// 0.75 and it starts again from 0 each second.
float LoadableLangText::progress() const {
    double t = engine::Time::timeAsDouble();
    return static_cast<float>(t - std::floor(t));
}

// The loader must already be owned by a shared_ptr, or shared_from_this has nothing to share.
engine::Enumerator LoadableLangText::GetInstruction() {
    return std::make_shared<engine::Routine>(
        LoadRoutine(std::static_pointer_cast<LoadableLangText>(shared_from_this())));
}

void LoadableLangText::Report(std::shared_ptr<LocalizationText> table, bool ok) {
    // Stored before the call, so a callback that looks at the loader finds the same table there.
    result = table;
    if (onDone) onDone(std::move(table), ok, targetLang);
}

bool LoadableLangText::Parse(const std::string& content, const std::string& where,
                             std::shared_ptr<LocalizationText>& table) const {
    std::string error;
    // Reads *format without a test, so a format must be set before this is called; LoadRoutine and
    // LoadFromResources check it first.
    if (LocalizationText::TryParse(content, *format, table, LanguageName(targetLang), error)) return true;
    engine::Debug::LogError("LoadableLangText: could not parse " + where + ": " + error);
    return false;
}

bool LoadableLangText::LoadFromResources() {
    if (!format) return false;
    std::shared_ptr<LocalizationText> table;
    bool ok = false;
    try {
        // A missing asset is not logged here; ok stays false and the callback gets a null table.
        if (auto asset = engine::Resources::LoadText(identifier_))
            ok = Parse(asset->text, identifier_, table);
    } catch (const std::exception& e) {
        Utils::LogException(e, "LoadableLangText: could not read resources " + identifier_ + "\n");
        ok = false;
        table.reset();
    }
    Report(ok ? table : nullptr, ok);
    return ok;
}

std::string LoadableLangText::GetCachePath(const std::string& url) {
    std::string base = engine::Application::temporaryCachePath();
    if (base.empty()) return "";
    try {
        // Joined as strings because cacheFolder starts with a slash: the path operator "/" would
        // take it as a root and drop the base.
        std::filesystem::path folder = std::filesystem::path(base + cacheFolder);
        std::filesystem::create_directories(folder);
        return (folder / CacheFileName(url, engine::Application::version())).string();
    } catch (const std::exception& e) {
        Utils::LogException(e, "LoadableLangText");
        return "";
    }
}

bool LoadableLangText::LoadFromCache(std::string& cachedPath) {
    // Filled before any return, because LoadRoutine writes the download to this path after a miss.
    cachedPath = GetCachePath(identifier_);
    if (cachedPath.empty()) return false;
    std::error_code ec;
    // The error_code form does not throw; a failed check counts as no cached copy.
    if (!std::filesystem::exists(cachedPath, ec)) return false;
    std::string content;
    try {
        std::ifstream in(cachedPath, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + cachedPath);
        std::ostringstream ss;
        ss << in.rdbuf();
        content = ss.str();
    } catch (const std::exception& e) {
        Utils::LogException(e, "LoadableLangText: Read cache error:");
        content.clear();
    }
    std::shared_ptr<LocalizationText> table;
    // An empty, unreadable or malformed file falls through to the removal below and counts as a
    // miss.
    if (!content.empty() && Parse(engine::LossyUtf8(content), cachedPath, table)) {
        Report(table, true);
        return true;
    }
    // A damaged copy goes, so the table is downloaded again.
    try {
        std::filesystem::remove(cachedPath);
    } catch (const std::exception& e) {
        Utils::LogException(e, "LoadableLangText: Delete cache error:");
    }
    return false;
}

}  // namespace framework
