#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace engine {

namespace {

// Reads the complete top-level entries of a damaged file, up to where it breaks. An entry
// counts once a comma or the closing brace follows it, or, for a string, once the string is
// closed: a value cut short is never taken for a shorter one. The scan only finds where each
// key and value ends; the JSON parser reads each of them, so they read as in a whole file.
class Salvage {
public:
    explicit Salvage(const std::string& text) : t_(text) {}

    nlohmann::json Run() {
        nlohmann::json found = nlohmann::json::object();
        SkipBlanks();
        if (!Eat('{')) return found;
        for (;;) {
            SkipBlanks();
            if (Eat('}')) return found;
            size_t keyEnd = 0;
            if (!StringEnd(keyEnd)) return found;
            nlohmann::json key = Token(i_, keyEnd);
            if (!key.is_string()) return found;
            i_ = keyEnd;
            SkipBlanks();
            if (!Eat(':')) return found;
            SkipBlanks();
            const size_t start = i_;
            size_t end = 0;
            const bool isString = At('"');
            if (!(isString ? StringEnd(end) : At('{') || At('[') ? NestedEnd(end) : ScalarEnd(end)))
                return found;
            nlohmann::json value = Token(start, end);
            if (value.is_discarded()) return found;
            i_ = end;
            SkipBlanks();
            const bool more = Eat(',');
            if (more || At('}') || isString) found[key.get<std::string>()] = std::move(value);
            if (!more) return found;
        }
    }

private:
    bool At(char c) const { return i_ < t_.size() && t_[i_] == c; }
    bool Eat(char c) {
        if (!At(c)) return false;
        ++i_;
        return true;
    }
    void SkipBlanks() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
            ++i_;
    }
    // One past the closing quote of the string that starts at i_.
    bool StringEnd(size_t& end) const {
        if (!At('"')) return false;
        for (size_t j = i_ + 1; j < t_.size(); ++j) {
            if (t_[j] == '\\')
                ++j;
            else if (t_[j] == '"') {
                end = j + 1;
                return true;
            }
        }
        return false;
    }
    // One past the bracket that closes the array or object at i_ (brackets in strings skipped).
    bool NestedEnd(size_t& end) const {
        size_t depth = 0;
        bool inString = false;
        for (size_t j = i_; j < t_.size(); ++j) {
            const char c = t_[j];
            if (inString) {
                if (c == '\\')
                    ++j;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                end = j + 1;
                return true;
            }
        }
        return false;
    }
    // A number or a literal (true, false, null) runs to the next blank or separator.
    bool ScalarEnd(size_t& end) const {
        size_t j = i_;
        while (j < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[j])) || t_[j] == '-' ||
                                 t_[j] == '+' || t_[j] == '.'))
            ++j;
        end = j;
        return j > i_;
    }
    nlohmann::json Token(size_t from, size_t to) const {
        return nlohmann::json::parse(t_.begin() + static_cast<std::ptrdiff_t>(from),
                                     t_.begin() + static_cast<std::ptrdiff_t>(to), nullptr, false);
    }

    const std::string& t_;
    size_t i_ = 0;
};

// Far beyond what a game stores; a file this large is damage, not preferences.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

}  // namespace

std::map<std::string, PrefsStore::Value> PrefsStore::Parse(const std::string& bytes, const std::string& where,
                                                           std::string& problem) {
    problem.clear();
    // A letter cut in half in one value must not cost the others.
    const std::string text = LossyUtf8(bytes);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
        if (!j.is_object()) {
            problem = "the file does not hold a JSON object";
            j = nlohmann::json::object();
        }
    } catch (const std::exception& e) {
        problem = e.what();
        j = Salvage(text).Run();
    }
    std::map<std::string, Value> values;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = *it;
        if (v.is_number_unsigned() &&
            v.get<unsigned long long>() > static_cast<unsigned long long>(INT64_MAX)) {
            values[it.key()] = static_cast<float>(v.get<unsigned long long>());
        } else if (v.is_number_integer()) {
            const long long n = v.get<long long>();
            if (n >= INT32_MIN && n <= INT32_MAX)
                values[it.key()] = static_cast<int>(n);
            else
                values[it.key()] = static_cast<float>(n);
        } else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
                   std::fabs(v.get<double>()) <= std::numeric_limits<float>::max()) {
            values[it.key()] = static_cast<float>(v.get<double>());
        } else if (v.is_string()) {
            values[it.key()] = v.get<std::string>();
        } else {
            Debug::LogWarning("Preferences file " + where + ": key \"" + Excerpt(it.key()) +
                              "\" has a value that is no int, finite float or string; ignored");
        }
    }
    return values;
}

void PrefsStore::Open(const std::filesystem::path& dir) {
    dir_ = dir;
    file_ = dir / "prefs.json";
    values_.clear();
    dirty_ = false;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::string problem;
    const std::uintmax_t size = std::filesystem::file_size(file_, ec);
    if (!ec && size > kMaxFileBytes) {
        problem = "it holds " + std::to_string(size) + " bytes";
    } else {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        values_ = Parse(ss.str(), file_.string(), problem);
    }
    if (problem.empty()) return;
    // Keep the damaged file for inspection; what could be read of it stays.
    std::filesystem::path aside = file_;
    aside += ".damaged";
    for (int i = 1; std::filesystem::exists(aside, ec) && i < 100; ++i) {
        aside = file_;
        aside += ".damaged." + std::to_string(i);
    }
    std::filesystem::rename(file_, aside, ec);
    const std::string where =
        ec ? "could not move it aside (" + ec.message() + ")" : "moved it to " + aside.string();
    const std::string kept =
        values_.empty() ? "started with defaults"
                        : "kept the " + std::to_string(values_.size()) + " entries before the damage";
    Debug::LogError("Preferences file " + file_.string() + " is damaged (" + Excerpt(problem, 200) + "); " +
                    where + " and " + kept);
    if (!values_.empty()) dirty_ = true;  // the next save writes a whole file again
}

bool PrefsStore::Save() {
    if (file_.empty()) return false;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v))
            j[k] = *i;
        else if (auto* f = std::get_if<float>(&v))
            j[k] = static_cast<double>(*f);
        else
            j[k] = std::get<std::string>(v);
    }
    // A string that is no valid UTF-8 (a letter cut in half) is saved with a replacement
    // character rather than failing the save.
    std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::filesystem::path tmp = file_;
    tmp += ".tmp";
    // Write, flush to disk, then rename over the old file: the old file stays whole until
    // the new one is complete.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Debug::LogError("Cannot write preferences to " + tmp.string());
        return false;
    }
    size_t off = 0;
    while (off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n <= 0) {
            ::close(fd);
            Debug::LogError("Cannot write preferences to " + tmp.string());
            return false;
        }
        off += static_cast<size_t>(n);
    }
    // A file whose bytes may not be on the disk must not replace the one that is.
    const bool synced = ::fsync(fd) == 0;
    if (::close(fd) != 0 || !synced) {
        Debug::LogError("Cannot write preferences to " + tmp.string() + " (" + std::strerror(errno) + ")");
        return false;
    }
    if (std::rename(tmp.c_str(), file_.c_str()) != 0) {
        Debug::LogError("Cannot replace " + file_.string() + " (" + std::strerror(errno) + ")");
        return false;
    }
    // The rename lives in the folder: until the folder is synced, a power cut may bring back
    // the old file or none at all.
    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
    if (int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    dirty_ = false;
    ++saves_;
    return true;
}

int PrefsStore::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return def;
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return def;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

void PrefsStore::Set(const std::string& key, Value v) {
    if (auto* f = std::get_if<float>(&v); f && !std::isfinite(*f)) {
        Debug::LogWarning("Preferences: \"" + key + "\" set to a non-finite number; stored 0");
        v = 0.0f;
    }
    values_[key] = std::move(v);
    dirty_ = true;
}

void PrefsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

void PrefsStore::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

PrefsStore& PlayerPrefs::Store() {
    return Engine::Current()->prefs;
}
int PlayerPrefs::GetInt(const std::string& key, int def) {
    return Store().GetInt(key, def);
}
float PlayerPrefs::GetFloat(const std::string& key, float def) {
    return Store().GetFloat(key, def);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    return Store().GetString(key, def);
}
void PlayerPrefs::SetInt(const std::string& key, int v) {
    Store().SetInt(key, v);
}
void PlayerPrefs::SetFloat(const std::string& key, float v) {
    Store().SetFloat(key, v);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& v) {
    Store().SetString(key, v);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return Store().HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Store().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
}
void PlayerPrefs::Save() {
    Store().Save();
}

}  // namespace engine
